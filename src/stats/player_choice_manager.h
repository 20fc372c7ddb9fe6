#pragma once
// Records every answered conversation choice for the chapter statistics, keeps the list in the
// settings store as JSON, and turns one chapter's choices into the lines of the statistics
// screen, each with a percentage drawn from three bands (5-32, 34-55, 57-72).
//
// Main thread only. Nothing here goes to the cloud.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "engine/behaviour.h"
#include "player/player_records.h"

namespace ink {

class ReaderProgress;

struct ChoiceStat {
  std::string ChoiseText;
  std::string FirstChoiceText;
  std::string SecondChoiceText;
  std::string ThirdChoiceText;
  int ChosenIndex = 0;
  int UsersFakePercentage = 0;
};

class PlayerChoiceManager : public Behaviour {
 public:
  explicit PlayerChoiceManager(const Services& services);
  ~PlayerChoiceManager() override;

  static PlayerChoiceManager* Instance;

  // The reader whose chapter and element index a choice is recorded under.
  void SetReader(ReaderProgress* reader) { reader_ = reader; }

  // thirdChoice is nullopt when the element has only two options.
  void UploadChoiceData(std::string_view choiceText, int chosenIndex, std::string_view firstChoice,
                        std::string_view secondChoice, std::optional<std::string_view> thirdChoice);
  void SaveChoicesDataLocally();
  std::vector<ChoiceStat> GetPlayerChoicesCollection(int chapterNumber);
  int GetRandomFakePercentage();

  // The recorded choices: the player manager's playerChoicesData, or our own without one.
  JSON_Player_Choices& Choices();

 private:
  Services services_;
  ReaderProgress* reader_ = nullptr;
  JSON_Player_Choices ownChoices_;
};

}  // namespace ink
