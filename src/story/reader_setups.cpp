// The set-up of each element kind: what the reader passes to each screen and which reader
// state it changes.

#include <algorithm>
#include <string>

#include <fmt/core.h>

#include "core/settings_keys.h"
#include "engine/log.h"
#include "story/episode_reader.h"

namespace ink {

namespace {

using Conv = ElementSubType_Conv;

bool IsSubtype(const JSON_Episode_Element& e, Conv s) {
  return e.subtype == static_cast<int>(s);
}

}  // namespace

void EpisodeReader::InitiateBackgroundScreenType(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  StageHideCharacterImmediately();
  SetWait(ReaderWait::Background);
  const bool hasImage = !e.assets.empty();
  const bool hasPosition = !e.valueint.empty();
  if (hasImage && hasPosition) {
    currentBCKG() = e.assets[0];
    currentBCKGpos() = e.valueint[0];
    SaveSerieBackground(e.assets[0]);
    // With an image the position is halved, so 3 is passed as 1.5; the move without an image
    // passes it unchanged. An image without a position leaves currentBCKGpos at its old value.
    BackgroundSetElement(e.assets[0], static_cast<float>(e.valueint[0]) * 0.5f);
  } else if (hasImage) {
    currentBCKG() = e.assets[0];
    SaveSerieBackground(e.assets[0]);
    BackgroundSetElement(e.assets[0], 2.0f);
  } else if (hasPosition) {
    currentBCKGpos() = e.valueint[0];
    BackgroundMovePosition(static_cast<float>(e.valueint[0]));
  } else {
    // Nothing to move to, so no screen would ever continue: carry on instead of stalling.
    ContentError(e, "background element with neither an image nor a position; continuing");
    StartReturnValue(0, false);
  }
}

// Works in three parts: the stage with speaker, face and background drift; the options with their
// pending points and prices; then the screen. Emotion picks the screen before subtype does: 6 and
// 7 go to the phone and 8 to the computer, whatever the subtype.
void EpisodeReader::InitiateConversationScreenType(const JSON_Episode_Element& e) {
  // Copied before episodeElement is overwritten, because the stage code below still needs the type
  // of the element shown before.
  const JSON_Episode_Element previous = episodeElement;
  episodeElement = e;
  ActivateSpamStop();
  ShowScreen(Screens::Info);

  const std::string content = e.content.value_or("");
  bool quick = false;
  const bool staged = e.emotion < 6 || e.emotion == static_cast<int>(CharacterEmotion::shy);
  if (staged) {
    int direction = 0;
    if (IsSubtype(e, Conv::monolog) || IsSubtype(e, Conv::dialog) || IsSubtype(e, Conv::timecave)) {
      const auto& list = currentCharacters();
      if (e.character != lastCharacterOnScreen) {
        const bool animationDone =
            !(previous.type == 4 || previous.type == 10 || previous.type == 13);
        if (e.character >= 0 && e.character < static_cast<int>(list.size())) {
          StageSetCharacter(list[static_cast<size_t>(e.character)], e.character != 0,
                            animationDone);
        } else {
          ContentError(e, fmt::format("speaker {} is not in the character list ({} characters)",
                                      e.character, list.size()));
        }
        quick = false;
      } else {
        // The same speaker stays on stage, so the change is a quick one: FacesPlay gets 0 instead
        // of 1.0, and the conversation screen below 0.1 instead of 0.7.
        StageShowCharacter(true);
        quick = true;
      }
      lastCharacterOnScreen = e.character;
      // The talking value grows with the text: a Utf8Length of 60 gives 2.0. Monologs and the time
      // cave pass 0.
      const float talk =
          IsSubtype(e, Conv::dialog) ? static_cast<float>(Utf8Length(content)) / 30.0f : 0.0f;
      FacesPlay(false, false, talk, e.emotion, quick ? 0.0f : 1.0f);
      direction = e.character == 0 ? 1 : -1;
    } else {
      FacesOff();
      StageShowCharacter(true);
      // No list index is -1, so the next line with a listed speaker is staged as a change, even if
      // that character was the last to speak.
      lastCharacterOnScreen = -1;
      direction = 0;
      quick = true;
    }
    BackgroundMoveSlithly(direction);
  }

  std::vector<Choice> options;
  for (size_t k = 0; k < e.choices.size(); ++k) {
    Choice c = BuildChoice(e, static_cast<int>(k));
    c.content = FormatText(e.choices[k]);
    if (IsSubtype(e, Conv::truefalse) && unlockedgreenanswer &&
        static_cast<int>(k) == e.greenchoice) {
      Log("<color=green>Painting it green!!</color>");
      c.content = "<color=green>" + c.content + "</color>";
    }
    // Only the time cave remembers its taken ways; a later element's options are its own.
    if (IsSubtype(e, Conv::timecave) && std::find(timecaveChoices.begin(), timecaveChoices.end(),
                                                  static_cast<int>(k)) != timecaveChoices.end())
      c.isHidden = true;
    if (k < 4) {
      // Points wait here per option and are not yet added to the totals. Only the first four
      // options have a place, the same 0 to 3 that StartLoveInterestCharacterCreator reads. With
      // three vars and two varsValue entries, two pairs are kept.
      auto& tp = TempPoints(static_cast<int>(k));
      for (size_t j = 0; j < c.vars.size() && j < c.varsValue.size(); ++j)
        tp.emplace_back(c.vars[j], c.varsValue[j]);
    }
    prices.push_back(c.price);
    options.push_back(std::move(c));
  }
  hasOptionForGreen = e.enablegreen == 1;

  // The flag outlives the element, so both branches set it: without the false, an ordinary choice
  // after a premium one would still count as needing confirmation.
  if (!IsSubtype(e, Conv::premium)) {
    isConfirmationRequired = false;
    if (IsSubtype(e, Conv::timecave)) {
      // Opening the time cave takes its listed flags out of sets. One erase per flag is enough as
      // long as sets holds no flag twice.
      for (int f : e.sets) {
        auto it = std::find(sets.begin(), sets.end(), f);
        if (it != sets.end()) sets.erase(it);
      }
    }
  } else {
    HideScreen(Screens::Info);
    isConfirmationRequired = true;
  }

  offered_ = options;
  SetWait(ReaderWait::Options, static_cast<int>(options.size()));

  if (e.emotion == 6 || e.emotion == 7) {
    StageShowCharacter(false);
    PhoneSetElement(e.emotion, FormatText(content), options, e.character);
  } else if (e.emotion == 8) {
    StageShowCharacter(false);
    ComputerSetElement(8, FormatText(content), options, e.character);
  } else if (IsSubtype(e, Conv::monolog) || IsSubtype(e, Conv::dialog) ||
             IsSubtype(e, Conv::premium) || IsSubtype(e, Conv::truefalse) ||
             IsSubtype(e, Conv::timecave)) {
    if (IsSubtype(e, Conv::truefalse)) {
      TryToShowTutorialPanel(3 /* ChallengePopup */);
      ConversationChallengeItems(true);
    } else if (!IsSubtype(e, Conv::premium)) {
      ConversationChallengeItems(false);
    }
    const std::string text = IsSubtype(e, Conv::premium) ? std::string() : FormatText(content);
    ConversationSetElement(e, e.subtype, text, options);
    if (IsSubtype(e, Conv::premium)) SaleCopySetElement(FormatText(e.salecopy.value_or("")));
    // These nodes are picked by id in episode 4 of the first book, so renumbering nodes there
    // means changing this list too.
    if (IsFirstBook() && currentChapter() == 4 &&
        (e.nodeID == 74 || e.nodeID == 76 || e.nodeID == 78 || e.nodeID == 79))
      StageShowCharacter(false);
    ShowScreen(Screens::Conversation, quick ? 0.1f : 0.7f);
    TurnOffAfterNext(Screens::Conversation);
    if (e.isshake == 1) ConversationShake(quick ? 1 : 2);
  } else {
    // A subtype not listed above is narrated. If the emotion was staged, quick is already true
    // here, so a shake gets 1; otherwise it gets 2.
    NarrationSetElement(FormatText(content), IsSubtype(e, Conv::overhear));
    ShowScreen(Screens::Narration, 0.3f);
    TurnOffAfterNext(Screens::Narration);
    StageHideCharacterImmediately();
    FacesOff();
    if (e.isshake == 1) NarrationShake(quick ? 1 : 2);
  }
}

// The pictures decide the length: each asset gets the text at its position, or an empty one if
// choices is too short. Three assets with two choices give three entries, the last one blank;
// choices beyond the pictures are not offered.
void EpisodeReader::InitiateVisualChoiceScreenType(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  ShowScreen(Screens::VisualChoice);
  TurnOffAfterNext(Screens::VisualChoice);
  StageHideCharacterImmediately();
  FacesOff();
  std::vector<Sprite> images;
  std::vector<std::string> texts;
  for (size_t k = 0; k < e.assets.size(); ++k) {
    images.push_back(GetSprite(e.assets[k]));
    if (k < e.choices.size()) {
      texts.push_back(e.choices[k]);
    } else {
      ContentError(e, fmt::format("visual choice picture {} has no text", k));
      texts.emplace_back();
    }
  }
  offered_.clear();
  for (size_t k = 0; k < texts.size(); ++k)
    offered_.emplace_back(0, -1, 0, std::vector<int>{}, std::vector<int>{}, texts[k]);
  SetWait(ReaderWait::VisualChoice, static_cast<int>(images.size()));
  VisualChoiceSetElement(texts, images);
}

// Builds one look per asset, with e.subtype as the layer that changes. Unlike in the creator, the
// prices come from the content, and the look is not applied right away.
void EpisodeReader::InitiateChangingRoomScreenType(const JSON_Episode_Element& e) {
  HideScreen(Screens::Info);
  ActivateSpamStop();
  episodeElement = e;
  FacesPlay(true, false, 0.2f, static_cast<int>(CharacterEmotion::neutral), 0.0f);
  ShowScreen(Screens::Wardrobe);
  TurnOffAfterNext(Screens::Wardrobe);
  std::vector<CharacterJSON> options;
  if (e.character < 0 || e.character >= static_cast<int>(currentCharacters().size()))
    ContentError(e, fmt::format("wardrobe character {} is not in the character list", e.character));
  for (int v : e.assets) options.push_back(GetChangedCharacterInfo(e.character, e.subtype, v));
  // Checked before the prices are appended, so a skipped wardrobe leaves no entries behind in
  // prices.
  if (options.empty()) {
    ContentError(e, "wardrobe without a look to choose; continuing");
    StartReturnValue(0, false);
    return;
  }
  for (int p : e.prices) prices.push_back(p);
  characterToModify = e.character;
  applycharacterrightaway = false;
  subtypeToModify = e.subtype;
  StageHideCharacterImmediately();
  FacesOff();
  looks_ = options;
  SetWait(ReaderWait::Wardrobe, static_cast<int>(options.size()));
  WardrobeSetElement(options, e.prices, e.subtype, false, false);
}

// Does not wait for the player: it pushes the notice and continues at once. The top bar opens only
// for an amount above 0, and an empty valueint counts as 0.
void EpisodeReader::InitiateNotificationPopup(const JSON_Episode_Element& e) {
  const int amount = e.valueint.empty() ? 0 : e.valueint[0];
  PushNotification(FormatText(e.content.value_or("")), amount, StoryTransactionId("coins"));
  if (amount > 0) {
    SetTopBarNotificationInAction(true);
    ShowScreen(Screens::TopBar);
    SetHomeButtonObject();
    if (isActiveAndEnabled()) StartRoutine(CloseTopPanel(5));
  }
  StartReturnValue(0, false);
  // Listed after the StartReturnValue call, while the screens of the other set-ups are listed
  // before theirs; moving it up would put the bar on the list before that call begins.
  TurnOffAfterNext(Screens::TopBar);
}

// A chat goes to the computer screen instead. Both ways wait as ReaderWait::Phone with 1, so the
// wait alone does not tell them apart.
void EpisodeReader::InitiatePhoneScreenType(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  StageHideCharacterImmediately();
  if (e.subtype == static_cast<int>(ElementSubType_Call::chat)) {
    InitiateComputerScreenType(e);
    return;
  }
  FacesOff();
  SetWait(ReaderWait::Phone, 1);
  PhoneNewCall(e.character, e.subtype);
}

void EpisodeReader::InitiateComputerScreenType(const JSON_Episode_Element& e) {
  SetWait(ReaderWait::Phone, 1);
  ComputerNewCall(e.character, e.subtype);
}

// Past episode 5 no screen opens and the wait is cleared. Up to there the bio is entry chapter -
// 1, so episode 1 reads entry 0; a missing one is logged and the screen still opens with an empty
// bio.
void EpisodeReader::InitiateNextStoryScreenType() {
  const int chapter = currentChapter();
  if (chapter > 5) {
    SetWait(ReaderWait::None);
    return;
  }
  ActivateSpamStop();
  StageHideCharacterImmediately();
  FacesOff();
  ShowScreen(Screens::TopBar);
  SetHomeButtonObject();
  ShowScreen(Screens::NextStory);
  std::string bio;
  if (episode && chapter >= 1 && chapter <= static_cast<int>(episode->episodebios.size()))
    bio = episode->episodebios[static_cast<size_t>(chapter - 1)];
  else
    LogError(fmt::format("episodebios has no entry for episode {}", chapter));
  SetWait(ReaderWait::NextStory, 1);
  EpisodeEndSetElement(chapter, bio);
}

// A chapter whose reward was already gathered skips the completed screen: with lastRewardGathered
// at 2, chapter 2 goes straight to its stats, while chapter 3 shows the completed screen. The wait
// is set before the split because both ways use it.
void EpisodeReader::InitiateCompletedStoryScreenType() {
  timecaveChoices.clear();
  HideScreen(Screens::Info);
  SetWait(ReaderWait::Rewards, 1);
  if (lastRewardGathered >= currentChapter()) {
    HideScreen(Screens::CompletedStory);
    TryToShowTutorialPanel(7 /* ChapterStats */);
    ShowScreen(Screens::ChapterStats);
    SetChapterStatsInitial(currentChapter());
    return;
  }
  ActivateSpamStop();
  ShowScreen(Screens::CompletedStory);
  ShowScreen(Screens::TopBar);
  SetHomeButtonObject();
  TurnOffAfterNext(Screens::CompletedStory);
  TurnOffAfterNext(Screens::TopBar);
}

// Reveals names by copying them from the character list. A love id is also an index into that
// list: with loveIDs 2 and 5, a valueint of 5 writes the name of character 5 into slot 1. Values
// that are not love ids are skipped.
void EpisodeReader::InitiateMeetLoveInterestScreenType(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  auto& names = currentLoveNames();
  const auto& ids = episode ? episode->loveIDs : std::vector<int>{};
  if (!names || names->size() != ids.size()) names = std::vector<std::string>(ids.size(), "???");
  const auto& list = currentCharacters();
  for (int v : e.valueint) {
    auto it = std::find(ids.begin(), ids.end(), v);
    if (it == ids.end()) continue;
    const size_t i = static_cast<size_t>(it - ids.begin());
    const int c = ids[i];
    if (c >= 0 && c < static_cast<int>(list.size())) {
      (*names)[i] = list[static_cast<size_t>(c)].name;
    } else {
      ContentError(e, fmt::format("love interest {} is not in the character list", c));
    }
  }
  StartReturnValue(0, false);
}

// Subtypes work in pairs: 0 starts and 1 ends a dream, 2 starts and 3 ends a flashback. The
// screens are not given to TurnOffAfterNext here, so the ending element has to hide them. Another
// subtype changes nothing and continues.
void EpisodeReader::InitiateDreamFlashbackScreenTypes(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  switch (e.subtype) {
    case 0:
      ShowScreen(Screens::Dream);
      StoreSetInt(keys::kIsDreaming.name, 1);
      break;
    case 1:
      HideScreen(Screens::Dream);
      StoreSetInt(keys::kIsDreaming.name, 0);
      break;
    case 2:
      ShowScreen(Screens::Flashback);
      StoreSetInt(keys::kIsFlashback.name, 1);
      break;
    case 3:
      HideScreen(Screens::Flashback);
      StoreSetInt(keys::kIsFlashback.name, 0);
      break;
    default:
      break;
  }
  StartReturnValue(0, false);
}

// Content that is too short is reported but still shown, with 0 or an empty text for what is
// missing: a valueint holding only 7 gives template 7 and piece 0.
void EpisodeReader::InitiateCollectScreenType(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  ShowScreen(Screens::Collect);
  TurnOffAfterNext(Screens::Collect);
  if (e.valueint.size() < 2) ContentError(e, "collect element needs two \"valueint\" entries");
  if (e.choices.size() < 2) ContentError(e, "collect element needs two \"choices\" entries");
  const int templateId = e.valueint.empty() ? 0 : e.valueint[0];
  const int piece = e.valueint.size() < 2 ? 0 : e.valueint[1];
  const std::string a = FormatText(e.choices.empty() ? std::string() : e.choices[0]);
  const std::string b = FormatText(e.choices.size() < 2 ? std::string() : e.choices[1]);
  SetWait(ReaderWait::Collect, 2);
  CollectSetElements(templateId, a, b, piece, e);
}

void EpisodeReader::InitiateJournalScreenType(const JSON_Episode_Element& e) {
  ActivateSpamStop();
  ShowScreen(Screens::Journal);
  TurnOffAfterNext(Screens::Journal);
  SetWait(ReaderWait::Journal, 1);
  JournalSetElement(e.content.value_or(""));
}

}  // namespace ink
