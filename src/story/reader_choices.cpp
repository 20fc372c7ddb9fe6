// Resolving the player's answer: price, flags, meters, screens of the element, counting, save
// and the move to the element's target.

#include <algorithm>
#include <string>

#include <fmt/core.h>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "core/sound_cues.h"
#include "engine/log.h"
#include "platform/settings_store.h"
#include "story/episode_reader.h"
#include "story/save_manager.h"
#include "ui/ui_manager.h"

namespace ink {

// An inactive reader drops the answer and logs it; nothing of the element is resolved.
void EpisodeReader::StartReturnValue(int i, bool shouldHideCharacterImmediately) {
  if (!isActiveAndEnabled()) {
    LogError("EpisodeReader: ReturnValue while the reader is inactive");
    return;
  }
  StartRoutine(ReturnValueBody(i, shouldHideCharacterImmediately));
}

// The screens start this on themselves, and ReturnValue hides those very screens before its
// waits end; a routine of a hidden screen stops. So the work runs on the reader: its first part
// still runs at once, inside the caller.
Routine EpisodeReader::ReturnValue(int i, bool shouldHideCharacterImmediately) {
  StartReturnValue(i, shouldHideCharacterImmediately);
  // Ends right after starting the work, so a screen that awaits this does not wait for the
  // answer's pauses.
  co_return;
}

// Can move the reader: position 40 in an episode of 30 elements is set back to 0. With no elements
// it returns null and leaves the position alone.
const JSON_Episode_Element* EpisodeReader::ElementOnScreen() {
  int& index = currentElement();
  if (index < 0 || index >= elementCount()) {
    if (elementCount() == 0) return nullptr;
    index = 0;
    LogError("currentElement was out of range");
  }
  return ElementAt(index);
}

Routine EpisodeReader::ReturnValueBody(int i, bool shouldHideCharacterImmediately) {
  // Stays raised through the pauses too. The guard lowers it on each way out, including the early
  // co_return statements.
  ++resolving_;
  struct Guard {
    int& r;
    ~Guard() { --r; }
  } guard{resolving_};

  if (resumePending_) {
    // The saved background has settled after a resume: play the saved element itself.
    resumePending_ = false;
    SetWait(ReaderWait::None);
    LoadNextElementAsync(currentElement());
    co_return;
  }

  if (shouldHideCharacterImmediately) StageHideCharacterImmediately();

  // i may be -1 or past the end, for answers without a price; these skip both price branches.
  const bool inPrices = i >= 0 && i < static_cast<int>(prices.size());
  // A free option is held back while confirmation is required: the choice is remembered, prices
  // are kept and nothing is resolved until ConfirmPremium.
  if (isConfirmationRequired && inPrices && prices[static_cast<size_t>(i)] == 0) {
    ShowScreen(Screens::SaleCopy);
    SaleCopyPlayAnimation();
    confirmationChoice = i;
    SetWait(ReaderWait::SaleCopy, 1);
    co_return;
  }

  if (inPrices && prices[static_cast<size_t>(i)] > 0) {
    const int price = prices[static_cast<size_t>(i)];
    // A refused purchase leaves before anything is cleared, so the options can still be answered.
    if (!CompleteTransaction(-price, "Premium Purchase", StoryTransactionId("premium"))) co_return;
    const bool wardrobe = WardrobeActive();
    if (IsPremiumOptionWardrobe && wardrobe) {
      IsPremiumOptionWardrobe = false;
      SendDiamonds(-1);
    } else {
      SendDiamonds(i);
    }
    co_await WaitRealSeconds(2.5);
    StageHideCharacterImmediately();
    if (WardrobeActive()) {
      // Passes the stored count plus this purchase: 4 stored gives 5. The count is not written
      // here.
      CheckPremiumOutfitAchievement(SatAdd(StoreInt(keys::kPremiumOutfits.name, 0), 1));
    } else {
      CheckPremiumChoiceAchievement(SatAdd(StoreInt(keys::kPremiumChoices.name, 0), 1));
    }
    if (hasOptionForGreen && i == 0) {
      Log("Unlocked Green Answer!");
      hasOptionForGreen = false;
      unlockedgreenanswer = true;
    }
  }

  // Consequences.
  prices.clear();
  // TempPoints is asked only for options 0 to 3.
  if (i >= 0 && i <= 3 && !TempPoints(i).empty()) {
    const auto list = TempPoints(i);
    PointsRoutine(list);
  }
  ClearTempPoints();
  CalculateInfoScreen();
  // A flag already in sets is not added again, so each answer adds it at most once.
  if (i >= 0 && i < static_cast<int>(tempSets.size())) {
    const int f = tempSets[static_cast<size_t>(i)];
    if (std::find(sets.begin(), sets.end(), f) == sets.end()) sets.push_back(f);
  }
  tempSets.clear();

  const JSON_Episode_Element* ep = ElementOnScreen();
  if (!ep) {
    LogError("EpisodeReader: ReturnValue without an episode to read");
    co_return;
  }
  // A copy, because e is still read after the pauses below and must not depend on the episode
  // staying loaded.
  const JSON_Episode_Element e = *ep;
  const JSON_Episode_Element* next = ElementAt(SatAdd(currentElement(), 1));
  // next is the following element in order, not the target. Emotions 6 and 7 in a row keep the
  // phone active; 6 and then 5 do not.
  isPhoneActive =
      e.type == ToInt(ElementType::phone) || (next && e.emotion > 5 && next->emotion > 5);

  if (e.type == ToInt(ElementType::conversation) &&
      e.subtype == static_cast<int>(ElementSubType_Conv::timecave)) {
    // Holds at most two answers: a third empties the list, itself included.
    timecaveChoices.push_back(i);
    if (timecaveChoices.size() > 2) timecaveChoices.clear();
  }

  // With the phone active the list is left as it is, so those screens are hidden by a later
  // answer.
  if (!isPhoneActive) {
    bool journalStayed = false;
    const JSON_Episode_Element* targetElement = ElementAt(e.target);
    for (Screens s : screensToTurnOffAfterNext) {
      if (s == Screens::TopBar && TopBarNotificationInAction()) continue;
      if (s == Screens::Journal && JournalActive() && targetElement &&
          targetElement->type == ElementNumber::journal) {
        journalStayed = true;
        continue;
      }
      HideScreen(s);
    }
    screensToTurnOffAfterNext.clear();
    // Put back on the list so that a later answer can still hide the journal.
    if (journalStayed) screensToTurnOffAfterNext.push_back(Screens::Journal);
  }

  const bool hasOptions = !e.choices.empty();
  if (hasOptions) {
    // Made durable together with the position below, so a restart counts it exactly once.
    StoreSetInt(keys::kTodaysChoicesMade.name,
                SatAdd(StoreInt(keys::kTodaysChoicesMade.name, 0), 1));
    CheckChoicesAchievement();
    PlaySoundCue(SoundCue::option);
    // Runs before the position moves, so the listener gets the index of the answered element.
    if (onChoiceResolved) onChoiceResolved(currentElement(), i);
  }

  SetWait(ReaderWait::None);
  if (!hasOptions) {
    SaveBeforePlaying(e.target, false);
    LoadNextElement(e.target);
    co_return;
  }

  if (e.type == ToInt(ElementType::conversation) && e.content) {
    auto opt = [&](size_t k) {
      return k < e.choices.size() ? FormatText(e.choices[k]) : std::string();
    };
    if (e.choices.size() < 2)
      ContentError(e, "a line with options needs at least two options for the statistics");
    std::optional<std::string> third;
    if (e.choices.size() > 2) third = opt(2);
    UploadChoiceData(FormatText(*e.content), i, opt(0), opt(1), third);
  }
  // Saved now, not after the hand-over's pause: a kill during it must not lose the answer.
  SaveBeforePlaying(e.target, true);

  if (e.emojis.empty()) {
    co_await WaitRealSeconds(0.2);
  } else {
    const size_t n = e.emojis.size();
    // The option needs an entry of its own: with two emojis, option 2 sends none, but the longer
    // pause still applies.
    const bool own = (i == 0) || (i == 1 && n >= 2) || (i == 2 && n >= 3);
    // An entry below 0 is an option without an emoji of its own: nothing flies.
    if (own && e.emojis[static_cast<size_t>(i)] >= 0) {
      SendEmoji(i, e.emojis[static_cast<size_t>(i)]);
      ShowScreen(Screens::Info);
    }
    co_await WaitRealSeconds(1.0);
  }

  LoadNextElement(e.target);
}

void EpisodeReader::ConfirmPremium() {
  const bool inPrices =
      confirmationChoice >= 0 && confirmationChoice < static_cast<int>(prices.size());
  if (inPrices && prices[static_cast<size_t>(confirmationChoice)] > 0) {
    // A refused charge returns with the sale copy still open and the choice remembered.
    if (!CompleteTransaction(-prices[static_cast<size_t>(confirmationChoice)], "Premium Purchase",
                             StoryTransactionId("premium")))
      return;
    if (hasOptionForGreen) {
      Log("Unlocked Green Answer!");
      hasOptionForGreen = false;
      unlockedgreenanswer = true;
    }
  }
  // Prices and the confirmation flag must go before StartReturnValue, or ReturnValueBody would
  // charge a second time or ask again.
  prices.clear();
  isConfirmationRequired = false;
  HideScreen(Screens::SaleCopy);
  StartReturnValue(confirmationChoice, false);
}

// Goes back to waiting for an option. Prices and the confirmation flag stay, so picking the free
// option again brings the sale copy back.
void EpisodeReader::CloseSaleCopy() {
  HideScreen(Screens::SaleCopy);
  SetWait(ReaderWait::Options, static_cast<int>(offered_.size()));
}

void EpisodeReader::PointsRoutine(const std::vector<std::pair<int, int>>& list) {
  // Both settings have to be 1, and they are read once for the whole list.
  const bool firsts =
      StoreInt(keys::kFirstChoiceAchievement.name, 0) == 1 && StoreInt("EmotionsPopup", 0) == 1;
  for (const auto& [meter, amount] : list) {
    // Counts once for each entry, whatever its amount.
    if (meter == Meter::igc) AddIGC();
    Log(fmt::format("POINT IS {}", meter));
    if (firsts) {
      if (meter == Meter::ethos1 || meter == Meter::ethos2)
        CheckBooleanAchievement(keys::kFirstEthosPoint.name, "First Ethos Point");
      else if (meter == Meter::love1 || meter == Meter::love2)
        CheckBooleanAchievement(keys::kFirstRomancePoint.name, "First Romance Point");
      else if (meter == Meter::plot)
        CheckBooleanAchievement(keys::kFirstPlotPoint.name, "First Plot Point");
    }
    points[meter] = SatAdd(points[meter], amount);
  }
}

// From the third call on, flag 4 is replaced by flag 3: sets of 4 and 7 become 7 and 3. Further
// calls do not add 3 again.
void EpisodeReader::AddIGC() {
  ++igcCount;
  if (igcCount >= 3) {
    auto it = std::find(sets.begin(), sets.end(), 4);
    if (it != sets.end()) sets.erase(it);
    if (std::find(sets.begin(), sets.end(), 3) == sets.end()) sets.push_back(3);
  }
}

}  // namespace ink
