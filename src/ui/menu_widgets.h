#pragma once
// The passive widgets the home, rewards and overview screens are made of. Each holds plain
// values that other features write and an UpdateUI() that copies them onto its visual elements;
// UpdateUI() also runs when the widget is first activated. Every visual element is optional: a
// missing text or image is skipped.
//
// Main thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "engine/widgets.h"
#include "ui/currency_display.h"
#include "ui/reward_ad_tiles.h"

namespace ink {

class EpisodeReader;
class GameManager;
class Node;
class UIManager;
class sendToSprite;

// `text` with its placeholders filled the way the reader fills story lines, from the named
// book's current characters (the file's default names until the player renames them). When the
// book has no characters yet (nothing of it read), a reference to the player character reads
// "you" ("You" at a sentence start), a gender pair reads as written, and any other reference
// drops out. Text without "#" comes back unchanged.
std::string FormatBookText(std::string_view text, std::string_view bookTitle,
                           const EpisodeReader* reader);

// Where a caption may grow: its box in canvas units and its largest and smallest font sizes.
// An empty box means the caption is set as it is.
struct CaptionFit {
  Vec2 box{};
  float maxSize = 0;
  float minSize = 0;
};
// Sets `content` into `text` wrapped and shrunk to its box, with an ellipsis only when even the
// smallest size is too tall. `owner` lends its scene's text measurer.
void SetFittedText(Text* text, const std::string& content, const CaptionFit& fit,
                   const Behaviour& owner);

// Shows a picture on an image, or nothing at all (not a blank rectangle) when there is none.
void SetPicture(Image* image, const Sprite& sprite);

class UISerieTile : public Behaviour {
 public:
  Image* image_serie_cover = nullptr;
  Text* text_serie_title = nullptr;
  Node* go_is_full_story = nullptr;
  Sprite serie_cover;
  std::string serie_title;
  bool isFullStory = false;
  void UpdateUI();

 protected:
  void Awake() override { UpdateUI(); }
};

class UISerieCategorie : public Behaviour {
 public:
  std::vector<UISerieTile*> series;
  Text* text_category_title = nullptr;
  std::string category_title;
  int showAmount = 1;  // kept with the catalogue; not used for display
  void UpdateUI();

 protected:
  void Awake() override { UpdateUI(); }
};

class UISerieFeatured : public Behaviour {
 public:
  Image* backgroundImage = nullptr;
  Image* backgroundEffectsImage = nullptr;
  Image* characterImage = nullptr;
  Image* overlayEffectsFirst = nullptr;
  Image* overlayEffectsSecond = nullptr;
  Image* labelImage = nullptr;
  Text* chapterTitle = nullptr;
  Text* chapterSubTitle = nullptr;
  Text* chapterPlayButtonLabel = nullptr;
  Sprite seriesLogo, seriesBackground, backgroundFog, seriesCharacter, seriesEffectsFirst,
      seriesEffectsSecond;
  std::string serie_title = "Episode 1";
  std::string serie_desc;
  std::string serie_btnlabel = "Play";
  Node* playButton = nullptr;
  CaptionFit subTitleFit;  // the description must stay clear of the buttons under it
  void UpdateUI();

 protected:
  void OnEnable() override;
};

class UISerieLibrary : public Behaviour {
 public:
  UISerieFeatured* featuredSerie = nullptr;
  std::vector<UISerieCategorie*> categories;
  int showAmount = 1;                     // category rows shown
  UISerieTile* secondBookTile = nullptr;  // its cover arrives with the catalogue
  void UpdateUI();

 protected:
  void Awake() override { UpdateUI(); }
};

// A book overview panel (phone or tablet); the home handlers write it.
class UISerieOverview : public Behaviour {
 public:
  Text* serieTitle = nullptr;
  Text* serieEpisode = nullptr;
  Text* serieDesc = nullptr;
  Image* serieCover = nullptr;
  Text* playLabel = nullptr;  // the play button's word: "Start" for a book never opened
  CaptionFit descFit;
  // Element k-1 describes chapter k; chapters 1 to 6 can be current.
  std::vector<std::string> velmoraDescriptions;
  std::vector<std::string> zenquilDescriptions;
};

// The chapter's description from a list, or an empty line (with an error) when the chapter has
// none: stored chapters are untrusted.
std::string ChapterDescription(const std::vector<std::string>& list, int chapter);

// The play button's word for a book at `chapter` and `element`: "Start" before it was ever
// opened, else "Resume".
std::string PlayWord(int chapter, int element);

// The second book's tile on the home screen.
class StoryTemplateHandler : public Behaviour {
 public:
  explicit StoryTemplateHandler(const Services& services) : services_(services) {}
  bool isDeviceTablet = false;
  UISerieOverview* serieOverview = nullptr;
  void OpenOverview();
  void StartStory();

 protected:
  void OnEnable() override;

 private:
  Services services_;
};

// The three currency figures of the top bar.
class MenuController : public Behaviour, public CurrencyDisplay {
 public:
  Text* currency_diamonds = nullptr;
  Text* currency_coins = nullptr;
  Text* currency_keys = nullptr;
  // The figures' alpha while the cloud has not confirmed them.
  static constexpr uint8_t kUnsyncedAlpha = 140;
  GameManager* gameManager = nullptr;
  void UpdateCurrencyUI() override;
  void ShowMainMenu() {}  // called after a game save; the figures refresh with the top bar

 protected:
  void Awake() override;
};

class TopBarHandler : public Behaviour {
 public:
  static TopBarHandler* Instance;
  TopBarHandler() { Instance = this; }
  ~TopBarHandler() override;
  Node* logoObject = nullptr;
  Node* homeButtonObject = nullptr;
  bool isNotificationInAction = false;
  void SetLogoObjectActive();  // home-screen state
  void SetHomeButtonObject();  // in-story state
};

class UIAdTile : public Behaviour {
 public:
  Image* image_icon = nullptr;
  Image* image_reward_currency = nullptr;
  Text* text_ad_title = nullptr;
  Text* text_ad_subtitle = nullptr;
  Text* text_reward_value = nullptr;
  Text* text_btn_label = nullptr;
  Node* button = nullptr;
  Sprite ad_icon, reward_currency;
  std::string ad_title, ad_subtitle, ad_btn_label = "Watch";
  int reward_value = 0;
  Sprite inactiveSprite, activeSprite;
  Color activeColor{0x23, 0x20, 0x2B, 255};  // ink on the gold button
  Color inactiveButtonColor{0x4A, 0x4E, 0x78, 255};
  Color activeButtonColor{0xE8, 0xB4, 0x54, 255};
  bool isInteractable = false;
  // The coins of a watched video fly from the tile's button to the top bar.
  sendToSprite* sendSprite = nullptr;
  void UpdateUI();
  void SetActiveLook(bool active);
};

// The "h'h:'m'm:'s's'" countdown from a time of day to the next midnight (5h:3m:9s); the ad
// ladder's countdown gives it UTC, the zone of its reset.
std::string TimeToLocalMidnight(int hour, int minute, int second, int millisecond);

class UIAdsGroup : public Behaviour, public RewardAdTiles {
 public:
  explicit UIAdsGroup(const Services& services) : services_(services) {}
  std::vector<UIAdTile*> ads;
  Text* text_ads_title = nullptr;
  Text* text_ads_timer = nullptr;
  Text* secondText_ads_timer = nullptr;
  std::string ads_title = "Watch and earn";
  int showAmount = 1;
  void UpdateUI();
  void ForceRebuild();
  // Writes the countdown into both timer texts now.
  void WriteCountdown();
  int TileCount() const override { return static_cast<int>(ads.size()); }
  // Sends the fly-to effect of tile `index` (its reward's worth of icons, at least one and at
  // most a burst); an index out of range or a tile without one sends nothing.
  void SendReward(int index);
  void SetTileActiveLook(int index, bool active) override;

 protected:
  void Awake() override { UpdateUI(); }
  void OnEnable() override;

 private:
  Routine Countdown();
  Services services_;
  std::string timer_;  // reused so the countdown does not allocate per tick
};

// The sign-in buttons of the login screens: whenever they come up, Google and Facebook are
// offered and Apple is not (Apple sign-in does nothing on any platform).
class LoginButtonHandler : public Behaviour {
 public:
  Node* googleLoginButton = nullptr;
  Node* facebookLoginButton = nullptr;
  Node* appleLoginButton = nullptr;

 protected:
  void OnEnable() override;
};

// A section that opens and closes when tapped: each click plays "Info_Section" (open) or
// "Info_Animation_Off" (close), alternately.
class InfoSectionHandler : public Behaviour {
 public:
  static constexpr const char* kOpenState = "Info_Section";
  static constexpr const char* kCloseState = "Info_Animation_Off";
  Animator* animatorReference = nullptr;
  bool animationState = true;  // true: the next click opens
  void OnInfoSectionClicked();
};

// The settings screen's on/off toggles.
class ToggleAnimationHandler : public Behaviour {
 public:
  Animator* animatorReference = nullptr;
  bool animationState = true;
  Text* stateText = nullptr;
  static constexpr const char* kOnState = "Toggle_Animation";
  static constexpr const char* kOffState = "Toggle_Animation_Off";
  void PlayToggleAnimation();
  void OnStateOn();
  void OnStateOff();
};

// Clips for the two toggles, sampled from eased curves. A switch knob slides `travel` canvas
// units to the right for "on": the states above play the slide, and "On"/"Off" hold the rest
// poses the "IsActive" bool picks when the screen opens. An info section grows from its
// header (scale y 0 -> 1, fading in) and folds back.
void BuildToggleClips(Animator& knob, float travel, float seconds = 0.22f);
void BuildInfoSectionClips(Animator& section, float seconds = 0.3f);

// Plays and stops the background music on the UI's "Play Music" and "Stop Music" events, while
// active. "Play Music" starts the current book's sound unless the player switched sound off.
class UIMusicPlayer : public Behaviour {
 public:
  explicit UIMusicPlayer(const Services& services) : services_(services) {}
  ~UIMusicPlayer() override;
  UIManager* ui = nullptr;  // whose channel to listen on; GameManager's when not set
  int HeardCount() const { return heard_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnUiEvent(std::string_view event);
  Services services_;
  UIManager* listeningTo_ = nullptr;
  int subscription_ = 0;
  int heard_ = 0;
};

// The settings screen's two switches, set from the stored answers whenever it opens, and
// flipped through the screen manager's handlers when tapped.
class UISettingsPanel : public Behaviour {
 public:
  explicit UISettingsPanel(const Services& services) : services_(services) {}
  ToggleAnimationHandler* soundToggle = nullptr;
  ToggleAnimationHandler* matureToggle = nullptr;
  Image* soundKnob = nullptr;
  Image* matureKnob = nullptr;
  void ToggleSound();
  void ToggleMature();

 protected:
  void OnEnable() override;

 private:
  void Show(ToggleAnimationHandler* t, Image* knob, bool on);
  Services services_;
};

}  // namespace ink
