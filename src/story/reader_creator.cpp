// The player-character creator, the love-interest chooser, and the episode lifecycle (next
// episode, the points screen's meters).

#include <algorithm>
#include <string>

#include <fmt/core.h>

#include "core/books.h"
#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "story/episode_reader.h"
#include "story/save_manager.h"

namespace ink {

// Opens one step of the player creator by characterCreatorStage: 0 body, 1 hair, 2 outfit, 3
// confirmation. The first three build one look per id, keep the list in looks_ and hand it to the
// wardrobe; CharacterCreatorReturnValue stores the pick, raises the stage and calls back here.
// Other stages, such as -1, do nothing, and ConfirmCreatorLook relies on that.
void EpisodeReader::CharacterCreator() {
  if (!episode) return;
  switch (characterCreatorStage) {
    case 0: {
      FacesPlay(false, true, 0.2f, static_cast<int>(CharacterEmotion::neutral), 0.0f);
      ShowScreen(Screens::Wardrobe);
      TurnOffAfterNext(Screens::Wardrobe);
      std::vector<CharacterJSON> options;
      for (int id : episode->characterCreatorBody)
        options.push_back(GetChangedCharacterInfo(0, Layer::body, id));
      if (!options.empty()) {
        FacesDeactivate();
        // The preset parts go into the list before it is copied to looks_, so looks_ and the
        // wardrobe hold the same first look. Only the first book presets face and body too.
        CharacterJSON& first = options.front();
        if (IsFirstBook()) {
          first.fronthair = 15033;
          first.backhair = 25033;
          first.face = 35011;
          first.outfit = 55003;
          first.body = 45011;
        } else {
          first.fronthair = 15007;
          first.backhair = 25007;
          first.outfit = 55043;
        }
      }
      applycharacterrightaway = true;
      characterToModify = episode->multigenderChar;
      subtypeToModify = Layer::body;
      StageShowCharacterInWardrobe();
      looks_ = options;
      SetWait(ReaderWait::Creator, static_cast<int>(options.size()));
      WardrobeSetElement(options, std::vector<int>(options.size(), 0), Layer::body, true, false);
      StageZoom(0);
      break;
    }
    case 1:
    case 2: {
      const bool hair = characterCreatorStage == 1;
      ShowScreen(Screens::Wardrobe);
      TurnOffAfterNext(Screens::Wardrobe);
      std::vector<CharacterJSON> options;
      const auto& ids = hair ? episode->characterCreatorHair : episode->characterCreatorOutfit;
      const int layer = hair ? Layer::fronthair : Layer::outfit;
      for (int id : ids) options.push_back(GetChangedCharacterInfo(0, layer, id));
      // True for body and hair, false for the outfit. It has to be set at each step, or the value
      // of the step before would stay.
      applycharacterrightaway = hair;
      characterToModify = episode->multigenderChar;
      subtypeToModify = layer;
      looks_ = options;
      SetWait(ReaderWait::Creator, static_cast<int>(options.size()));
      WardrobeSetElement(options, std::vector<int>(options.size(), 0), layer, true, false);
      StageZoom(hair ? 1 : 2);
      break;
    }
    case 3:
      SetWait(ReaderWait::CreatorConfirm, 2);
      WardrobeTryShowConfirmation();
      break;
    default:
      break;
  }
}

// Puts the chosen look on the player, entry 0 of the current list, adding the entry if the list is
// empty. The stage must be raised after the messages, which depend on the step just answered, and
// before CharacterCreator, which opens the next one.
void EpisodeReader::CharacterCreatorReturnValue(int /*returnedValue*/, const CharacterJSON& cj) {
  auto& list = currentCharacters();
  if (list.empty())
    list.push_back(cj);
  else
    list[0] = cj;
  if (characterCreatorStage == 1) PushPopMessage("Hairstyle Selected");
  if (characterCreatorStage == 0) PushPopMessage("Body Selected");
  defaultoutfit = cj.outfit;
  characterCreatorStage = SatAdd(characterCreatorStage, 1);
  CharacterCreator();
}

void EpisodeReader::ChangeCharacterCreatorStageManually(int index) {
  characterCreatorStage = index;
  CharacterCreator();
}

// Keeping the look leads to the name input; namingInCreator_ lets SetInput know that the creator
// asked for the name.
void EpisodeReader::ConfirmCreatorLook(bool keep) {
  if (keep) {
    const auto& list = currentCharacters();
    ShowScreen(Screens::Input);
    TurnOffAfterNext(Screens::Input);
    SetWait(ReaderWait::NameInput);
    namingInCreator_ = true;
    InputSetElement(list.empty() ? std::string() : list[0].name);
    return;
  }
  // The first option of the last step's list goes back on the player; the body step reopens.
  const auto& list = currentCharacters();
  // A copy, not a reference, because the calls below write entry 0 of the character list and
  // replace looks_.
  const CharacterJSON first =
      !looks_.empty() ? looks_.front() : (list.empty() ? CharacterJSON{} : list[0]);
  // At stage -1 nothing opens and no message matches. CharacterCreatorReturnValue then stores the
  // look and raises -1 to 0, so the body step opens; starting from 0 would end at the hair step
  // instead.
  ChangeCharacterCreatorStageManually(-1);
  CharacterCreatorReturnValue(0, first);
}

// Names the player, adding entry 0 if the list is empty, then continues in one of two ways: after
// the creator it loads an element itself, otherwise StartReturnValue takes over.
void EpisodeReader::SetInput(const std::string& s) {
  auto& list = currentCharacters();
  if (list.empty()) list.emplace_back();
  list[0].name = s;
  StageShowCharacter(false);
  ShowScreen(Screens::TopBar);
  SetHomeButtonObject();
  SetTopBarNotificationInAction(true);
  if (isActiveAndEnabled()) StartRoutine(CloseTopPanel(5));
  PushNotification("You are ready to go!", 10, StoryTransactionId("ready"));
  if (!IsFirstBook()) BackgroundSetElementQuiet(60015, 2);
  if (namingInCreator_) {
    // The creator comes before the episode's first element: that element plays next, rather
    // than its target (which would skip it, and with it the first scene's background).
    namingInCreator_ = false;
    // StartReturnValue is not called on this path, so the screens due to go off are hidden and
    // their list emptied here. SaveAll comes before the load, so the name is part of that save.
    for (Screens sc : screensToTurnOffAfterNext) HideScreen(sc);
    screensToTurnOffAfterNext.clear();
    SaveAll();
    LoadNextElementAsync(0);
    return;
  }
  StartReturnValue(0, false);
}

// Stores 0 for 0 and 1 for any other value. StartLoveInterestCharacterCreator reads it back: 0
// gives the male list, 1 the female one.
void EpisodeReader::ConfirmLoveInterestGender(int gender) {
  StoreSetInt(keys::kLoveInterestGender.name, gender == 0 ? 0 : 1);
  if (services_.settings) services_.settings->Save();
  HideScreen(Screens::Gender);
  LoadNextElement();
}

// Settles the gender answer, then offers the matching looks. The stored gender doubles as the
// index of the answer: with 1, the points of TempPoints(1) and the flag tempSets[1] are granted
// and the female list is shown.
void EpisodeReader::StartLoveInterestCharacterCreator() {
  const int g = StoreInt(keys::kLoveInterestGender.name, 0);
  if (g >= 0 && g <= 3) {
    for (const auto& [meter, amount] : TempPoints(g)) {
      if (meter == Meter::igc) AddIGC();
      points[meter] = SatAdd(points[meter], amount);
    }
  }
  ClearTempPoints();
  if (g >= 0 && g < static_cast<int>(tempSets.size())) {
    const int f = tempSets[static_cast<size_t>(g)];
    // A flag is added only if it is absent, because the time cave removes a single match and a
    // duplicate would survive that.
    if (std::find(sets.begin(), sets.end(), f) == sets.end()) sets.push_back(f);
  }
  tempSets.clear();
  ShowScreen(Screens::Wardrobe);
  TurnOffAfterNext(Screens::Wardrobe);
  std::vector<CharacterJSON> options;
  if (episode) options = g != 0 ? episode->femaleLoveInfo : episode->maleLoveInfo;
  for (size_t k = 0; k < options.size(); ++k) prices.push_back(0);
  if (options.empty()) {
    ++contentErrors_;
    LogError(fmt::format("E[{}]: no {} love interest to choose from; continuing",
                         episodeElement.nodeID, g != 0 ? "female" : "male"));
    StartReturnValue(0, false);
    return;
  }
  applycharacterrightaway = true;
  characterToModify = episode ? episode->multigenderChar : 0;
  subtypeToModify = CharacterTextField::gender;
  StageShowCharacter(true);
  looks_ = options;
  SetWait(ReaderWait::LoveChooser, static_cast<int>(options.size()));
  WardrobeSetElement(options, std::vector<int>(options.size(), 0), CharacterTextField::gender,
                     false, true);
  if (isActiveAndEnabled()) StartRoutine(DelayFlirtyAnimationOnLoveInterest());
}

Routine EpisodeReader::DelayFlirtyAnimationOnLoveInterest() {
  co_await WaitRealSeconds(1.0);
  FacesPlay(false, true, 0.2f, static_cast<int>(CharacterEmotion::flirty), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Episode lifecycle.

void EpisodeReader::StartNewEpisode() {
  const int chapter = currentChapter();
  // Flags up to 9999 move into the range of the chapter: in chapter 3, 12 becomes 30012. Larger
  // ones stay as they are, so a flag moved once is not moved again by a later episode.
  for (int& f : sets) {
    if (f <= 9999) {
      const long long shifted = static_cast<long long>(f) + static_cast<long long>(chapter) * 10000;
      f = static_cast<int>(std::clamp<long long>(shifted, INT32_MIN, INT32_MAX));
    }
  }
  DestroyBundle();
  // Reset before SaveAll, so the save already points at the first element.
  currentElement() = 0;
  const std::string title(IsFirstBook() ? kFirstBookTitle : kSecondBookTitle);
  std::string bio;
  if (episode && chapter >= 1 && chapter <= static_cast<int>(episode->episodebios.size()))
    bio = episode->episodebios[static_cast<size_t>(chapter - 1)];
  else
    LogError(fmt::format("episodebios has no entry for episode {}", chapter));
  ChangeFeaturedInfo(title, "Episode " + std::to_string(chapter), bio, "Resume", -1);
  SaveAll();
  if (isActiveAndEnabled()) StartRoutine(StartNewEpisodeAsync());
}

Routine EpisodeReader::StartNewEpisodeAsync() {
  co_await WaitSeconds(0.5);
  ResumeStoryEpisode();
}

void EpisodeReader::CalculateInfoScreen() {
  auto& names = currentLoveNames();
  const size_t n = episode ? episode->loveIDs.size() : 0;
  // Names match loveIDs by position, so a missing list or one of another length starts again as
  // placeholders. InitiateMeetLoveInterestScreenType fills in the real names.
  if (!names || names->size() != n) names = std::vector<std::string>(n, "???");
  auto total = [&](int meter) {
    auto it = points.find(meter);
    return it == points.end() ? 0.0f : static_cast<float>(it->second);
  };
  // The share of range.y that a meter has reached: 30 of 40 gives 0.75, 50 of 40 gives 1, and a
  // negative total over a positive range gives 0.
  auto ratio = [&](int meter, const Vector2IntRecord& range) {
    // A range of 0 would divide by zero; content keeps it above 0, so show an empty meter.
    if (range.y == 0) return 0.0f;
    // Content can grant more than a range holds; the panel shows a share, so it stays 0..100%.
    return std::clamp(total(meter) / static_cast<float>(range.y), 0.0f, 1.0f);
  };
  const EpisodeInfo empty;
  const EpisodeInfo& ei = episode ? *episode : empty;
  float plot = ratio(Meter::plot, ei.plotPointsRange);
  float ethos1 = ratio(Meter::ethos1, ei.ethos1PointsRange);
  float ethos2 = ratio(Meter::ethos2, ei.ethos2PointsRange);
  // Only the leading ethos shows: 0.6 against 0.4 leaves 0.6 and 0, and a tie leaves both at 0.
  // Shares are compared, not totals, so 10 of 20 beats 12 of 40.
  if (ethos1 > ethos2)
    ethos2 = 0;
  else if (ethos2 > ethos1)
    ethos1 = 0;
  else
    ethos1 = ethos2 = 0;
  infoValues_ = {plot,
                 ethos1,
                 ethos2,
                 ratio(Meter::love1, ei.love1PointsRange),
                 ratio(Meter::love2, ei.love2PointsRange),
                 ratio(Meter::love3, ei.love3PointsRange)};
  infoNames_ = *names;
  InfoScreenSetElement(infoNames_, infoValues_);
}

}  // namespace ink
