#include "stats/player_choice_manager.h"

#include "core/settings_keys.h"
#include "engine/log.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "player/player_manager.h"
#include "player/reader_progress.h"

namespace ink {

PlayerChoiceManager* PlayerChoiceManager::Instance = nullptr;

PlayerChoiceManager::PlayerChoiceManager(const Services& services) : services_(services) {
  Instance = this;
}

PlayerChoiceManager::~PlayerChoiceManager() {
  if (Instance == this) Instance = nullptr;
}

JSON_Player_Choices& PlayerChoiceManager::Choices() {
  return PlayerManager::Instance ? PlayerManager::Instance->playerChoicesData : ownChoices_;
}

void PlayerChoiceManager::UploadChoiceData(std::string_view choiceText, int chosenIndex,
                                           std::string_view firstChoice,
                                           std::string_view secondChoice,
                                           std::optional<std::string_view> thirdChoice) {
  Log("Saving Choice " + std::string(choiceText) + std::to_string(chosenIndex));
  JSON_Player_Choice choice;
  if (reader_) {
    choice.choiceChapter = CurrentChapterOfCurrentBook(*reader_);
    choice.choiceIndex = reader_->CurrentElementOfCurrentBook();
  } else {
    LogError("PCM: no reader; the choice is recorded without its chapter");
  }
  choice.choiseText = std::string(choiceText);
  choice.firstChoiceText = std::string(firstChoice);
  choice.secondChoiceText = std::string(secondChoice);
  choice.thirdChoiceText = thirdChoice ? std::string(*thirdChoice) : std::string("-");
  choice.choiceIndexChosen = chosenIndex;
  Choices().playerChoicesList.push_back(std::move(choice));
  SaveChoicesDataLocally();
}

void PlayerChoiceManager::SaveChoicesDataLocally() {
  const std::string json = ToJsonText(Choices());
  Log("Saving json as " + json);
  if (services_.settings) keys::Write(*services_.settings, keys::kPlayerChoicesVlm, json);
}

std::vector<ChoiceStat> PlayerChoiceManager::GetPlayerChoicesCollection(int chapterNumber) {
  std::vector<ChoiceStat> out;
  const std::string text =
      services_.settings ? keys::Read(*services_.settings, keys::kPlayerChoicesVlm) : "";
  if (text.size() < 2) {
    LogError("String is " + text);
    return out;
  }
  JSON_Player_Choices stored;
  std::string error;
  if (!FromJsonText(text, stored, &error)) {
    LogError("PCM: the stored choices could not be read: " + error);
    return out;
  }
  for (const JSON_Player_Choice& c : stored.playerChoicesList) {
    if (c.choiceChapter != chapterNumber) continue;
    ChoiceStat s;
    s.ChoiseText = c.choiseText;
    s.FirstChoiceText = c.firstChoiceText;
    s.SecondChoiceText = c.secondChoiceText;
    s.ThirdChoiceText = c.thirdChoiceText;
    s.ChosenIndex = c.choiceIndexChosen;
    s.UsersFakePercentage = GetRandomFakePercentage();
    out.push_back(std::move(s));
  }
  return out;
}

int PlayerChoiceManager::GetRandomFakePercentage() {
  static Random fallback;
  Random& random = services_.random ? *services_.random : fallback;
  // Range(min, max) excludes max.
  switch (random.Range(0, 3)) {
    case 0:
      return random.Range(5, 33);
    case 1:
      return random.Range(34, 56);
    default:
      return random.Range(57, 73);
  }
}

}  // namespace ink
