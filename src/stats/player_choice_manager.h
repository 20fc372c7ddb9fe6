#pragma once
// Records every answered conversation choice for the chapter statistics, one list per book kept
// in the settings store as JSON (Velmora under "ikv_playerChoices_vlm", Zenquil under
// "ikv_playerChoices_zql"; read back after a restart), and turns one chapter's choices into the
// lines of the statistics screen. A list holds one playthrough: ClearBook empties it when the
// player goes on to the next episode or replays, and an element answered again replaces its
// line. Each answer's percentage is drawn once from three bands (5-32, 34-55, 57-72) per book,
// episode, element and option, and kept, so every view of it shows the same figure.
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
  // The lines of one chapter of the current book.
  std::vector<ChoiceStat> GetPlayerChoicesCollection(int chapterNumber);
  int GetRandomFakePercentage();
  // The kept percentage of one answer, drawn the first time it is asked for.
  int SharePercentage(std::string_view book, int chapter, int element, int option);

  // The recorded choices of a book ("Velmora" or "Zenquil"; anything else is the first book).
  JSON_Player_Choices& Choices(std::string_view book);
  // The current book's.
  JSON_Player_Choices& Choices();
  // A new playthrough of the book: its recorded choices are dropped, in memory and stored.
  void ClearBook(std::string_view book);

 private:
  std::string_view CurrentBook() const;
  Services services_;
  ReaderProgress* reader_ = nullptr;
  JSON_Player_Choices books_[2];
  bool loaded_[2] = {false, false};
  JSON_Choice_Shares shares_;
  bool sharesLoaded_ = false;
};

}  // namespace ink
