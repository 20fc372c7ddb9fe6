/*
 * Keeps the answers a player has given and turns them into the rows of a chapter's statistics.
 * Choices loads a book's list from the settings store the first time it is needed, and from then
 * on the copy in memory is the one read and changed. UploadChoiceData edits that copy and then
 * writes the whole list back through SaveChoicesDataLocally. GetPlayerChoicesCollection picks one
 * chapter out of it and gets each row's figure from SharePercentage, which has its own table that
 * is also loaded once and written back when it changes. The current book comes from the reader
 * given to SetReader; without one, everything goes to the first book.
 */
#include "stats/player_choice_manager.h"

#include <algorithm>

#include "core/books.h"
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

namespace {

// Any title other than the second book's gives 0, so the result can index books_ and loaded_
// without a check.
int BookSlot(std::string_view book) {
  return book == kSecondBookTitle ? 1 : 0;
}

const keys::StringKey& BookKey(int slot) {
  return slot == 1 ? keys::kPlayerChoicesZql : keys::kPlayerChoicesVlm;
}

}  // namespace

std::string_view PlayerChoiceManager::CurrentBook() const {
  return reader_ ? reader_->CurrentStoryId() : kFirstBookTitle;
}

JSON_Player_Choices& PlayerChoiceManager::Choices(std::string_view book) {
  const int slot = BookSlot(book);
  JSON_Player_Choices& list = books_[slot];
  if (!loaded_[slot]) {
    // Set before the read, so text that fails to parse is reported once and not parsed again on
    // every call.
    loaded_[slot] = true;
    // The book's playthrough so far, as stored before a restart; unreadable text is none.
    const std::string text =
        services_.settings ? keys::Read(*services_.settings, BookKey(slot)) : std::string();
    // The shortest JSON object, "{}", has two characters. The empty text ClearBook stores
    // therefore counts as no choices and logs no error.
    if (text.size() >= 2) {
      std::string error;
      if (!FromJsonText(text, list, &error)) {
        LogError("PCM: the stored choices could not be read: " + error);
        // A parse that fails halfway may already have filled part of the list, so it is emptied.
        list = {};
      }
    }
  }
  return list;
}

JSON_Player_Choices& PlayerChoiceManager::Choices() {
  return Choices(CurrentBook());
}

void PlayerChoiceManager::ClearBook(std::string_view book) {
  const int slot = BookSlot(book);
  books_[slot] = {};
  // Marks the empty list as the loaded one, so the next call to Choices does not go back to the
  // store.
  loaded_[slot] = true;
  if (services_.settings) keys::Write(*services_.settings, BookKey(slot), "");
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
  // A question with two options stores "-" as its third text, and the statistics row passes it on
  // unchanged.
  choice.thirdChoiceText = thirdChoice ? std::string(*thirdChoice) : std::string("-");
  choice.choiceIndexChosen = chosenIndex;
  // One line per question in a playthrough: answering it again replaces the line.
  auto& list = Choices().playerChoicesList;
  // Chapter and element index together identify a question. If element 40 of chapter 2 is answered
  // with 0 and later with 1, one line remains, holding 1, at its old place in the list.
  auto same = std::find_if(list.begin(), list.end(), [&](const JSON_Player_Choice& c) {
    return c.choiceChapter == choice.choiceChapter && c.choiceIndex == choice.choiceIndex;
  });
  if (same != list.end())
    *same = std::move(choice);
  else
    list.push_back(std::move(choice));
  SaveChoicesDataLocally();
}

void PlayerChoiceManager::SaveChoicesDataLocally() {
  const int slot = BookSlot(CurrentBook());
  const std::string json = ToJsonText(Choices());
  Log("Saving json as " + json);
  if (services_.settings) keys::Write(*services_.settings, BookKey(slot), json);
}

std::vector<ChoiceStat> PlayerChoiceManager::GetPlayerChoicesCollection(int chapterNumber) {
  std::vector<ChoiceStat> out;
  const std::string_view book = CurrentBook();
  const JSON_Player_Choices& stored = Choices(book);
  if (stored.playerChoicesList.empty()) {
    LogError("String is " + (services_.settings
                                 ? keys::Read(*services_.settings, BookKey(BookSlot(book)))
                                 : std::string()));
    return out;
  }
  // Rows come out in the order the questions were first recorded. SharePercentage changes only
  // shares_, so walking the stored list by reference stays valid.
  for (const JSON_Player_Choice& c : stored.playerChoicesList) {
    if (c.choiceChapter != chapterNumber) continue;
    ChoiceStat s;
    s.ChoiseText = c.choiseText;
    s.FirstChoiceText = c.firstChoiceText;
    s.SecondChoiceText = c.secondChoiceText;
    s.ThirdChoiceText = c.thirdChoiceText;
    s.ChosenIndex = c.choiceIndexChosen;
    s.UsersFakePercentage =
        SharePercentage(book, c.choiceChapter, c.choiceIndex, c.choiceIndexChosen);
    out.push_back(std::move(s));
  }
  return out;
}

int PlayerChoiceManager::SharePercentage(std::string_view book, int chapter, int element,
                                         int option) {
  if (!sharesLoaded_) {
    sharesLoaded_ = true;
    const std::string text =
        services_.settings ? keys::Read(*services_.settings, keys::kChoiceShares) : std::string();
    std::string error;
    if (text.size() >= 2 && !FromJsonText(text, shares_, &error)) {
      LogError("PCM: the kept percentages could not be read: " + error);
      shares_ = {};
    }
  }
  // The title is normalised through BookSlot, so an unknown book shares the first book's figures.
  // Option 1 of element 40 in chapter 2 gets the book's title followed by "/2/40/1".
  const std::string key = std::string(BookSlot(book) == 1 ? kSecondBookTitle : kFirstBookTitle) +
                          "/" + std::to_string(chapter) + "/" + std::to_string(element) + "/" +
                          std::to_string(option);
  for (const JSON_Choice_Share& s : shares_.shares) {
    // A kept figure outside the bands is damage: draw it again.
    const int p = s.percent;
    if (s.key == key && ((p >= 5 && p <= 32) || (p >= 34 && p <= 55) || (p >= 57 && p <= 72)))
      return p;
  }
  // Reached when the key is absent or its figure is outside the bands, such as 33 or 56. Removing
  // the old entries first leaves exactly one entry for the key after the push.
  std::erase_if(shares_.shares, [&](const JSON_Choice_Share& s) { return s.key == key; });
  const int p = GetRandomFakePercentage();
  shares_.shares.push_back({key, p});
  if (services_.settings)
    keys::Write(*services_.settings, keys::kChoiceShares, ToJsonText(shares_));
  return p;
}

// Picks one of three bands with equal chance, then a figure inside it: a first draw of 1 leads to
// Range(34, 56), which gives 34 to 55. SharePercentage accepts exactly these bands, so changing
// one here means changing its check too, or fresh figures would be thrown away and drawn again.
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
