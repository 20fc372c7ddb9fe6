/*
 * Turns the plain values held by the home, rewards, overview and settings widgets into what their
 * texts, images and animators show, and passes taps on to the screen manager. Most widgets reach
 * the rest of the game through GameManager::Instance and EpisodeReader::Instance, looked up when
 * needed, and log an error or do less when one is null. Placeholder text goes through
 * FormatBookText, then SetFittedText where a caption has a box. The toggles keep their state in
 * ToggleAnimationHandler: it has to be set before the slide is played, because the slide is chosen
 * from it. The rewards countdown is a routine that also starts the new day's ads.
 */
#include "ui/menu_widgets.h"

#include <algorithm>
#include <cctype>

#include <fmt/core.h>

#include "content/download_story.h"
#include "core/books.h"
#include "core/calendar_day.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "economy/currency_management.h"
#include "engine/curve.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "player/player_manager.h"
#include "story/episode_reader.h"
#include "story_screens/text_fit.h"
#include "ui/device_size.h"
#include "ui/fly_to.h"
#include "ui/ui_loading_bar.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {
constexpr int kLastEpisode = 5;  // each book has five playable episodes

// Lowers byte by byte. The cast to unsigned char is needed because std::tolower is undefined for a
// negative char, which bytes above 127 can be.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// True when only spaces stand between the end of `out` and its start or a sentence's end.
bool AtSentenceStart(const std::string& out) {
  // The decrement sits in the test so that the unsigned index can reach 0 without wrapping. The
  // first character that is not a space decides: "Hi. " gives true, "Hi, " gives false.
  for (size_t i = out.size(); i-- > 0;) {
    const char c = out[i];
    if (c == ' ') continue;
    return c == '.' || c == '!' || c == '?' || c == '\n';
  }
  // Empty or all spaces: whatever comes next opens the text.
  return true;
}

// The reader's rule without an episode at hand: "<key>_<field>" picks the first character whose
// key contains the first piece, "male/female" stays as written.
std::string FormatWithoutEpisode(std::string_view s, const std::vector<CharacterJSON>& list) {
  // Copies the text between placeholders and replaces each "#...#" pair. With an empty list, "Hi.
  // #player_name#" becomes "Hi. You" and "Ask #player_name#" becomes "Ask you", while
  // "#player_surname#" leaves nothing.
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t a = s.find('#', pos);
    // When no opening mark is left, b takes npos from a directly; searching from a + 1 would wrap
    // to 0 and find an earlier mark again.
    const size_t b = a == std::string_view::npos ? a : s.find('#', a + 1);
    // A single "#" without a partner ends the loop here, and the final append copies it out
    // unchanged with the rest of the text.
    if (b == std::string_view::npos) break;
    out.append(s.substr(pos, a - pos));
    const std::string_view inner = s.substr(a + 1, b - a - 1);
    const size_t us = inner.find('_');
    // The underscore is tested before the slash, so a piece holding both is read as a character
    // reference. Only the first underscore splits; later ones stay in the field.
    if (us != std::string_view::npos) {
      const std::string who = Lower(inner.substr(0, us));
      const std::string field = Lower(inner.substr(us + 1));
      const CharacterJSON* found = nullptr;
      for (const CharacterJSON& c : list) {
        // An empty first piece, as in "#_name#", has to be ruled out because find("") succeeds on
        // every key and would pick the first character. List order decides when several keys
        // match.
        if (!who.empty() && Lower(c.key).find(who) != std::string::npos) {
          found = &c;
          break;
        }
      }
      // A character that was found but has some other field adds nothing; the "you" fallback is
      // only for a player reference that matched no key.
      if (found) {
        if (field == "name") out += found->name;
        if (field == "nickname") out += found->nickname;
        if (field == "surname") out += found->surname;
        if (field == "gender") out += found->gender;
      } else if (who.find("player") != std::string::npos &&
                 (field == "name" || field == "nickname")) {
        // Looks at the output built so far, not the source text, so a name filled in just before
        // counts as part of the sentence.
        out += AtSentenceStart(out) ? "You" : "you";
      }
    } else if (inner.find('/') != std::string_view::npos) {
      out.append(inner);
    }
    // Continues after the closing mark, so that mark can't open the next pair.
    pos = b + 1;
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace

// Picks one of two fillers: the reader's own when its episode belongs to the named book, otherwise
// the simpler one above with that book's character list. Any title other than the first book's
// selects the second list.
std::string FormatBookText(std::string_view text, std::string_view bookTitle,
                           const EpisodeReader* reader) {
  if (text.find('#') == std::string_view::npos) return std::string(text);
  const bool first = bookTitle == kFirstBookTitle;
  // Without a reader there are no characters, so player names read "you" and other names drop out.
  if (!reader) return FormatWithoutEpisode(text, {});
  const std::vector<CharacterJSON>& list = first ? reader->characterList : reader->characterListZql;
  // The reader's own rule needs this book's episode (its id and pronoun list) and reads the
  // current book's characters; the episode in hand may be the other book's.
  const EpisodeInfo* episode = reader->episode.get();
  // The empty id is refused first because it would be found inside every key and make any episode
  // look like this book's. After that, one character key containing the id is enough.
  const bool episodeOfThisBook = episode && !episode->storyID.empty() &&
                                 reader->IsFirstBook() == first &&
                                 std::any_of(list.begin(), list.end(), [&](const CharacterJSON& c) {
                                   return c.key.find(episode->storyID) != std::string::npos;
                                 });
  if (episodeOfThisBook) return reader->FormatText(text);
  return FormatWithoutEpisode(text, list);
}

void SetFittedText(Text* text, const std::string& content, const CaptionFit& fit,
                   const Behaviour& owner) {
  if (!text) return;
  // Written as negated comparisons so that a NaN size also takes the unfitted path, along with
  // zero and negative ones.
  if (!(fit.box.x > 0) || !(fit.box.y > 0) || !(fit.maxSize > 0)) {
    text->text = content;
    return;
  }
  TextMeasurer* measurer = owner.node().scene() ? owner.node().scene()->textMeasurer() : nullptr;
  FitTextInBox(*text, content, fit.box, fit.maxSize, fit.minSize, measurer);
}

// Only alpha is changed, so the image's tint survives. Alpha is set to fully opaque whenever there
// is a picture, which replaces any partial transparency the image had.
void SetPicture(Image* image, const Sprite& sprite) {
  if (!image) return;
  image->sprite = sprite;
  image->color.a = sprite ? 255 : 0;
}

void UISerieTile::UpdateUI() {
  SetPicture(image_serie_cover, serie_cover);
  if (text_serie_title) text_serie_title->text = serie_title;
  if (go_is_full_story) go_is_full_story->SetActive(isFullStory);
}

void UISerieCategorie::UpdateUI() {
  if (text_category_title) text_category_title->text = category_title;
}

void UISerieFeatured::UpdateUI() {
  // A source image the design leaves empty keeps the target's own look.
  auto copy = [](Image* target, const Sprite& source) {
    if (source) SetPicture(target, source);
  };
  copy(labelImage, seriesLogo);
  copy(backgroundImage, seriesBackground);
  copy(backgroundEffectsImage, backgroundFog);
  copy(characterImage, seriesCharacter);
  copy(overlayEffectsFirst, seriesEffectsFirst);
  copy(overlayEffectsSecond, seriesEffectsSecond);
  if (chapterTitle) chapterTitle->text = serie_title + "/15";
  // The first book's featured text, with the player's current names.
  GameManager* gm = GameManager::Instance;
  // The game manager's reader wins over the shared instance, and both may be null; FormatBookText
  // handles that.
  const EpisodeReader* reader =
      gm && gm->episodeReader ? gm->episodeReader : EpisodeReader::Instance;
  SetFittedText(chapterSubTitle, FormatBookText(serie_desc, kFirstBookTitle, reader), subTitleFit,
                *this);
  if (chapterPlayButtonLabel) chapterPlayButtonLabel->text = serie_btnlabel;
}

// Refreshes on every activation rather than once in Awake, so a name changed since the last
// showing appears in the description.
void UISerieFeatured::OnEnable() {
  UpdateUI();
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  // The shared reader is stored in the game manager for later users as well. The check after it
  // hides the button from chapter 6 on; chapter 5 can still be played.
  if (!gm->episodeReader) gm->episodeReader = EpisodeReader::Instance;
  // The first book read to its end has nothing left to play.
  if (gm->episodeReader && gm->episodeReader->currentChapterVlm > kLastEpisode && playButton)
    playButton->SetActive(false);
}

void UISerieLibrary::UpdateUI() {
  // The index is cast to int rather than showAmount to size_t, so a negative amount hides every
  // row instead of turning into a huge count.
  for (size_t i = 0; i < categories.size(); ++i)
    if (categories[i]) categories[i]->node().SetActive(static_cast<int>(i) < showAmount);
}

std::string ChapterDescription(const std::vector<std::string>& list, int chapter) {
  // Chapters count from 1 and the list from 0: chapter 3 reads element 2. Chapter 0, or 4 in a
  // list of three, falls through to the error.
  if (chapter >= 1 && chapter <= static_cast<int>(list.size())) return list[chapter - 1];
  LogError(fmt::format("Home: no description for chapter {}", chapter));
  return {};
}

void StoryTemplateHandler::OnEnable() {
  isDeviceTablet = IsDeviceTablet(services_.device);
}

// Both positions must be at their start for "Start": chapter 1 with element 0. Chapter 1 with
// element 4, or chapter 2 with element 0, gives "Resume".
std::string PlayWord(int chapter, int element) {
  return chapter <= 1 && element <= 0 ? "Start" : "Resume";
}

void StoryTemplateHandler::OpenOverview() {
  GameManager* gm = GameManager::Instance;
  UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
  EpisodeReader* reader = EpisodeReader::Instance;
  if (!ui || !reader) {
    LogError("StoryTemplateHandler: no screen manager or reader to open the overview");
    return;
  }
  const int m = reader->currentChapterZql;
  // Stands in for the descriptions when no overview panel is set; ChapterDescription then logs the
  // chapter and returns an empty line.
  const std::vector<std::string> none;
  // The second book's details are handed over before the screen is shown, so it doesn't come up
  // with those of the book viewed before.
  ui->ChangeFeaturedInfo(
      std::string(kSecondBookTitle), "Episode " + std::to_string(m),
      ChapterDescription(serieOverview ? serieOverview->zenquilDescriptions : none, m),
      PlayWord(m, reader->currentElementZql), -1);
  ui->ShowScreen(Screens::Overview, 0);
}

void StoryTemplateHandler::StartStory() {
  GameManager* gm = GameManager::Instance;
  UIManager* ui = gm ? gm->userInterfaceManager : nullptr;
  EpisodeReader* reader = EpisodeReader::Instance;
  if (!ui || !reader) {
    LogError("StoryTemplateHandler: no screen manager or reader to start the book");
    return;
  }
  // The book is set before anything loads: the loading screen, the download and every save
  // that follows are this book's, never the one opened last.
  reader->CurrentStoryId = std::string(kSecondBookTitle);
  reader->currentStoryTitle = std::string(kSecondBookTitle);
  ui->ResumeStoryEpisode();
}

void MenuController::Awake() {
  if (!gameManager) gameManager = GameManager::Instance;
}

void MenuController::UpdateCurrencyUI() {
  // Tried again here because the game manager may not have existed yet when Awake ran.
  if (!gameManager) gameManager = GameManager::Instance;
  CurrencyManagement* cm = gameManager ? gameManager->currencyManager : nullptr;
  if (!cm) {
    LogError("MenuController: no currency manager to show");
    return;
  }
  // A free ticket counts as one more key: a balance of 2 with the free ticket shows 3. The cast
  // comes before the addition, so the sum is made in the wider type.
  const long long tickets =
      static_cast<long long>(cm->Balance(Currency::ticket)) + (gameManager->freeTicket ? 1 : 0);
  if (currency_diamonds) currency_diamonds->text = std::to_string(cm->Balance(Currency::diamond));
  if (currency_coins) currency_coins->text = std::to_string(cm->Balance(Currency::coin));
  if (currency_keys) currency_keys->text = std::to_string(tickets);
  // Figures the cloud has not confirmed yet (offline, or a grant on its way) are shown dimmed.
  const PlayerManager* players = gameManager->playerManager;
  // Without a player manager the figures are shown at full strength. Alpha is written on each
  // refresh, so dimmed figures return to 255 once the balances are confirmed.
  const uint8_t alpha = players && players->BalancesUnsynced() ? kUnsyncedAlpha : 255;
  for (Text* t : {currency_diamonds, currency_coins, currency_keys})
    if (t) t->color.a = alpha;
}

TopBarHandler* TopBarHandler::Instance = nullptr;

TopBarHandler::~TopBarHandler() {
  // The constructor always takes over Instance, so a bar destroyed after a newer one was made must
  // not clear the newer one's pointer.
  if (Instance == this) Instance = nullptr;
}

// Mirrors SetHomeButtonObject: each call sets both nodes, so the logo and the home button are not
// left showing together.
void TopBarHandler::SetLogoObjectActive() {
  if (logoObject) logoObject->SetActive(true);
  if (homeButtonObject) homeButtonObject->SetActive(false);
}

void TopBarHandler::SetHomeButtonObject() {
  if (logoObject) logoObject->SetActive(false);
  if (homeButtonObject) homeButtonObject->SetActive(true);
}

void UIAdTile::UpdateUI() {
  // An empty icon keeps the picture the scene placed, unlike the reward badge below, which is
  // hidden when it has none.
  if (image_icon && ad_icon) image_icon->sprite = ad_icon;
  // No currency image: the badge is not drawn at all rather than as a blank square.
  SetPicture(image_reward_currency, reward_currency);
  if (text_ad_title) text_ad_title->text = ad_title;
  if (text_ad_subtitle) text_ad_subtitle->text = ad_subtitle;
  if (text_reward_value) text_reward_value->text = "x " + std::to_string(reward_value);
  if (text_btn_label) text_btn_label->text = ad_btn_label;
}

// Sets the look and whether the button takes taps together. The label's colour changes even for a
// tile without a button node; a missing sprite for the new state leaves the old one in place under
// the new tint.
void UIAdTile::SetActiveLook(bool active) {
  isInteractable = active;
  if (text_btn_label) text_btn_label->color = active ? activeColor : Color{255, 255, 255, 255};
  if (!button) return;
  if (Button* b = button->button()) b->interactable = active;
  if (Image* img = button->image()) {
    const Sprite& s = active ? activeSprite : inactiveSprite;
    if (s) img->sprite = s;
    img->color = active ? activeButtonColor : inactiveButtonColor;
  }
}

// Subtracts the time of day from 24 hours and splits the rest. For 18:56:51.000 the day is
// 68,211,000 ms old, leaving 18,189 seconds: 5 hours, 3 minutes and 9 seconds.
std::string TimeToLocalMidnight(int hour, int minute, int second, int millisecond) {
  const long long msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  const long long left = 86400000LL - msOfDay;
  // Whole seconds, rounded down: half a second before midnight reads 0h:0m:0s.
  const long long secs = left > 0 ? left / 1000 : 0;
  return fmt::format("{}h:{}m:{}s", secs / 3600, secs / 60 % 60, secs % 60);
}

void UIAdsGroup::UpdateUI() {
  if (text_ads_title) text_ads_title->text = ads_title;
  for (size_t i = 0; i < ads.size(); ++i)
    if (ads[i]) ads[i]->node().SetActive(static_cast<int>(i) < showAmount);
  // Comes last, since showing or hiding tiles changes the size the layout has to work with.
  ForceRebuild();
}

void UIAdsGroup::ForceRebuild() {
  // Starts from the parent when there is one, so that the group's neighbours are laid out again
  // with it.
  Node* parent = node().parent();
  (parent ? *parent : node()).RebuildLayoutNow();
}

void UIAdsGroup::SetTileActiveLook(int index, bool active) {
  // The index comes from outside and tiles may be null, so both are checked before use.
  if (index < 0 || index >= TileCount() || !ads[index]) return;
  ads[index]->SetActiveLook(active);
}

void UIAdsGroup::SendReward(int index) {
  if (index < 0 || index >= TileCount() || !ads[index] || !ads[index]->sendSprite) return;
  constexpr int kMaxBurst = 15;
  sendToSprite& send = *ads[index]->sendSprite;
  // One icon per unit of reward, within 1 to 15: a reward of 8 sends 8, 40 sends 15, and 0 still
  // sends one. The count must be set before Send starts the burst.
  send.SetPoolCount(std::clamp(ads[index]->reward_value, 1, kMaxBurst));
  send.Send();
}

void UIAdsGroup::WriteCountdown() {
  if (!services_.clock) return;
  // The ladder resets at the start of the UTC day, so that is what the countdown counts to.
  const CalendarTime now = services_.clock->UtcNow();
  timer_ = TimeToLocalMidnight(now.hour, now.minute, now.second, now.millisecond);
  // The ticks come several times a second but the string changes once a second, so a text is
  // written only when it differs.
  if (text_ads_timer && text_ads_timer->text != timer_) text_ads_timer->text = timer_;
  if (secondText_ads_timer && secondText_ads_timer->text != timer_)
    secondText_ads_timer->text = timer_;
}

void UIAdsGroup::OnEnable() {
  // Countdown dereferences the clock without checking, so it must not be started without one.
  if (!services_.clock) {
    LogError("UIAdsGroup: no clock for the countdown");
    return;
  }
  StartRoutine(Countdown());
}

Routine UIAdsGroup::Countdown() {
  // Routines stop with the group, so this ends when the rewards screen is hidden.
  int day = days::Today(*services_.clock);
  while (true) {
    // The countdown ran out while shown: the new day's ladder starts now.
    if (const int today = days::Today(*services_.clock); today != day) {
      // Remembered before the reset, so each day change triggers it once. The day is first read
      // when the routine starts, so only a change that happens while the group is showing is
      // caught here.
      day = today;
      if (GameManager* gm = GameManager::Instance; gm && gm->userInterfaceManager)
        gm->userInterfaceManager->ResetRewardAdsForToday();
    }
    WriteCountdown();
    // Five looks a second keep the shown second from lagging visibly or being skipped, which a
    // one-second wait could do.
    co_await WaitSeconds(0.2);
  }
}

// Plays the slide towards the state already held in animationState; call OnStateOn or OnStateOff
// first, or the knob slides the wrong way.
void ToggleAnimationHandler::PlayToggleAnimation() {
  if (animatorReference)
    animatorReference->Play(animationState ? "Toggle_Animation" : "Toggle_Animation_Off");
}

void ToggleAnimationHandler::OnStateOn() {
  if (stateText) stateText->text = "on";
  // The bool only moves a knob that is resting at "Off" over to "On" without a slide; the slide
  // itself needs PlayToggleAnimation.
  if (animatorReference) animatorReference->SetBool("IsActive", true);
  animationState = true;
}

void ToggleAnimationHandler::OnStateOff() {
  if (stateText) stateText->text = "off";
  if (animatorReference) animatorReference->SetBool("IsActive", false);
  animationState = false;
}

void LoginButtonHandler::OnEnable() {
  if (googleLoginButton) googleLoginButton->SetActive(true);
  if (facebookLoginButton) facebookLoginButton->SetActive(true);
  if (appleLoginButton) appleLoginButton->SetActive(false);
}

void InfoSectionHandler::OnInfoSectionClicked() {
  // The clip is chosen before the flag flips, because the flag names what the next click does. The
  // flag flips even without an animator.
  if (animatorReference) animatorReference->Play(animationState ? kOpenState : kCloseState);
  animationState = !animationState;
}

namespace {

// An eased curve written out as the animator's straight-line keys: enough points that the
// motion reads as a smooth start and stop.
template <typename T, typename Make>
std::vector<std::pair<float, T>> EasedTrack(float seconds, float from, float to, Make make) {
  // Eight steps make nine keys, with the first at 0 and the last exactly at `seconds`. For 0.4
  // seconds the keys are 0.05 apart.
  constexpr int kSteps = 8;
  const AnimationCurve curve = AnimationCurve::EaseInOut(0, from, 1, to);
  std::vector<std::pair<float, T>> track;
  track.reserve(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) {
    const float f = static_cast<float>(i) / kSteps;
    track.emplace_back(f * seconds, make(curve.Evaluate(f)));
  }
  return track;
}

// A transition taken while the animator rests in `from` and "IsActive" equals `value`.
AnimatorTransition OnBool(std::string from, std::string to, bool value) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.boolName = "IsActive";
  t.boolValue = value;
  return t;
}

}  // namespace

// Call once per knob: the states are replaced by name, but the transitions are appended, so a
// second call would add them again.
void BuildToggleClips(Animator& knob, float travel, float seconds) {
  auto along = [](float x) { return Vec2{x, 0}; };
  AnimatorClip slideOn;
  slideOn.duration = seconds;
  slideOn.offset = EasedTrack<Vec2>(seconds, 0, travel, along);
  // A small squash while moving, so the knob feels pushed rather than teleported.
  slideOn.scale = {{0, {1, 1}}, {seconds * 0.5f, {1.12f, 0.9f}}, {seconds, {1, 1}}};
  // The slide hands over to the rest pose at the same offset, so the knob stays where the slide
  // left it. "IsActive" is already true by then, so the transition back to "Off" does not fire.
  slideOn.next = "On";
  // Copied for its duration and squash; the offset and the following state must both be replaced.
  AnimatorClip slideOff = slideOn;
  slideOff.offset = EasedTrack<Vec2>(seconds, travel, 0, along);
  slideOff.next = "Off";
  AnimatorClip on;
  on.duration = 0.01f;  // a clip of no length never applies its pose
  on.offset = {{0, {travel, 0}}};
  AnimatorClip off;
  off.duration = 0.01f;
  off.offset = {{0, {0, 0}}};
  knob.states[ToggleAnimationHandler::kOnState] = slideOn;
  knob.states[ToggleAnimationHandler::kOffState] = slideOff;
  knob.states["On"] = on;
  knob.states["Off"] = off;
  // The stored answer picks the rest pose when the screen opens; a slide that is playing runs
  // to its end first (no transition leaves a slide).
  knob.transitions.push_back(OnBool("Off", "On", true));
  knob.transitions.push_back(OnBool("On", "Off", false));
  // No default state: the animator keeps its pose while the screen is hidden, so the offset's
  // rest point is taken once, from where the scene placed the knob.
  knob.Play("Off");
}

void BuildInfoSectionClips(Animator& section, float seconds) {
  // Only the height changes; the width stays at full scale.
  auto tall = [](float y) { return Vec2{1, y}; };
  auto same = [](float a) { return a; };
  AnimatorClip open;
  open.duration = seconds;
  open.scale = EasedTrack<Vec2>(seconds, 0, 1, tall);
  open.alpha = EasedTrack<float>(seconds, 0, 1, same);
  AnimatorClip close;
  // Closing is a little quicker than opening: 0.24 seconds for the default 0.3. Both tracks below
  // use this shorter time so that their last keys fall on the clip's end.
  close.duration = seconds * 0.8f;
  close.scale = EasedTrack<Vec2>(close.duration, 1, 0, tall);
  close.alpha = EasedTrack<float>(close.duration, 1, 0, same);
  section.states[InfoSectionHandler::kOpenState] = open;
  section.states[InfoSectionHandler::kCloseState] = close;
}

UIMusicPlayer::~UIMusicPlayer() {
  // The subscribed callback holds `this`, so it must not outlive the widget. After OnDisable the
  // pointer is null and nothing is unsubscribed twice.
  if (listeningTo_) listeningTo_->uiEvents.Unsubscribe(subscription_);
}

void UIMusicPlayer::OnEnable() {
  UIManager* channel = ui;
  if (!channel && GameManager::Instance) channel = GameManager::Instance->userInterfaceManager;
  if (!channel) {
    LogError("UIMusicPlayer: no screen manager to listen to");
    return;
  }
  // The channel itself is remembered, not looked up again later, so unsubscribing reaches the one
  // that issued the id even if `ui` has changed since.
  listeningTo_ = channel;
  subscription_ = channel->uiEvents.Subscribe([this](std::string_view e) { OnUiEvent(e); });
}

void UIMusicPlayer::OnDisable() {
  if (listeningTo_) listeningTo_->uiEvents.Unsubscribe(subscription_);
  listeningTo_ = nullptr;
  subscription_ = 0;
}

void UIMusicPlayer::OnUiEvent(std::string_view event) {
  const bool play = event == "Play Music";
  if (!play && event != "Stop Music") return;
  // Counts the two music events only, and counts them before it is known whether anything can play
  // them.
  ++heard_;
  GameManager* gm = GameManager::Instance;
  // With a game manager the event goes there and the audio player below is never touched; that one
  // serves only when there is no manager.
  if (gm) {
    // The game manager loads the current book's sound and keeps the "sound off" answer.
    gm->ToggleAudioGameplay(play);
    return;
  }
  AudioPlayer* audio = services_.audio;
  if (!audio) {
    LogError("UIMusicPlayer: no audio player");
    return;
  }
  play ? audio->PlayBackground() : audio->StopBackground();
}

void UISettingsPanel::OnEnable() {
  if (!services_.settings) return;
  // The two answers are read differently: any stored value but 0 shows sound as on, while mature
  // content shows as on only for exactly 1.
  Show(soundToggle, soundKnob, keys::Read(*services_.settings, keys::kEnableSound) != 0);
  Show(matureToggle, matureKnob, keys::Read(*services_.settings, keys::kHasSeenAttention) == 1);
}

void UISettingsPanel::Show(ToggleAnimationHandler* t, Image* knob, bool on) {
  // Sets the state without playing the slide, so opening the screen does not set the knobs
  // sliding; the tap handlers play it themselves.
  if (t) on ? t->OnStateOn() : t->OnStateOff();
  if (knob) knob->color = on ? Color{0x5F, 0xBF, 0xA3, 255} : Color{0x4A, 0x4E, 0x78, 255};
}

void UISettingsPanel::ToggleSound() {
  // The new answer is the opposite of what the switch shows, not of what is stored. Without a
  // toggle the result is on.
  const bool on = !(soundToggle && soundToggle->animationState);
  UIManager* ui = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
  if (ui) {
    ui->Settings_EnableSound(on);
    ui->PlayMusic(on);
  }
  // Must come before PlayToggleAnimation, which reads the state set here: turning sound on sets it
  // to true and so plays the "on" slide.
  Show(soundToggle, soundKnob, on);
  if (soundToggle) soundToggle->PlayToggleAnimation();
}

void UISettingsPanel::ToggleMature() {
  const bool on = !(matureToggle && matureToggle->animationState);
  if (UIManager* ui = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr)
    ui->Settings_EnableMature(on);
  // Same order as for sound: state first, then the slide that depends on it.
  Show(matureToggle, matureKnob, on);
  if (matureToggle) matureToggle->PlayToggleAnimation();
}

}  // namespace ink
