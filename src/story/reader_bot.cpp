#include "story/reader_bot.h"

#include <algorithm>

#include <fmt/core.h>

#include "core/game_manager.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "story/episode_reader.h"
#include "story_screens/ui_story_computer.h"
#include "story_screens/ui_story_conversation.h"
#include "story_screens/ui_story_hopa.h"
#include "story_screens/ui_story_minor_screens.h"
#include "story_screens/ui_story_phone.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

constexpr const char* kConvNames[] = {"narration", "monolog",   "dialog",  "overhear",
                                      "premium",   "truefalse", "timecave"};
constexpr const char* kCallNames[] = {"call", "answer", "texting", "hangup", "chat"};
constexpr const char* kTypeNames[] = {
    "bckg",    "conversation", "show",           "visualchoice", "closet",  "popup",   "phone",
    "gotodir", "cont",         "next",           "change",       "hopa",    "rewards", "createli",
    "meetli",  "createplayer", "dreamflashback", "collect",      "journal", "input",   "computer"};

// Seconds after the element appears before the bot taps: past the one-second spam stop and
// the screens' own entrance.
constexpr double kThinkSeconds = 1.2;

// A screen that is up and can take the tap; null otherwise.
template <typename T>
T* Up(T* screen) {
  return screen && screen->isActiveAndEnabled() ? screen : nullptr;
}

std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  return s;
}

}  // namespace

std::string ElementKindName(const JSON_Episode_Element& e) {
  if (e.type < 0 || e.type > 20) return fmt::format("type {}", e.type);
  std::string name = kTypeNames[e.type];
  if (e.type == 1 && e.subtype >= 0 && e.subtype <= 6)
    name += std::string("/") + kConvNames[e.subtype];
  if (e.type == 6 && e.subtype >= 0 && e.subtype <= 4)
    name += std::string("/") + kCallNames[e.subtype];
  return name;
}

ReaderBot::ReaderBot(EpisodeReader& reader, uint64_t seed) : reader_(reader), random_(seed) {
  reader_.onElementPlayed = [this](int index, const JSON_Episode_Element& e) {
    OnElement(index, e);
  };
  reader_.onChoiceResolved = [this](int, int) { ++choices_; };
  logHook_ = AddLogHook([this](const std::string&, const std::string&, LogType type) {
    if (IsFaultLine(type)) errors_.fetch_add(1, std::memory_order_relaxed);
  });
}

ReaderBot::~ReaderBot() {
  OnDestroy();
}

void ReaderBot::OnDestroy() {
  if (logHook_) RemoveLogHook(logHook_);
  logHook_ = 0;
  // At teardown the reader may already be gone (behaviours of one node go in order).
  if (EpisodeReader::Instance == &reader_) {
    reader_.onElementPlayed = nullptr;
    reader_.onChoiceResolved = nullptr;
  }
}

void ReaderBot::OnEnable() {
  SetNeedsUpdate(true);
  lastProgress_ = time().time;
}

bool ReaderBot::IsFaultLine(LogType type) {
  return (type == LogType::Error || type == LogType::Exception || type == LogType::Assert) &&
         !IsRoutineErrorTrace();
}

std::string ReaderBot::Summary() const {
  return fmt::format("played {} elements, {} choices, {} error lines", elements_, choices_,
                     errors_.load());
}

void ReaderBot::OnElement(int index, const JSON_Episode_Element& e) {
  if (finished_) return;
  Flush();
  ++elements_;
  lastProgress_ = time().time;
  std::string speaker = "-";
  const auto& list = reader_.currentCharacters();
  if (e.character >= 0 && e.character < static_cast<int>(list.size()))
    speaker = list[static_cast<size_t>(e.character)].name;
  std::string line = fmt::format("{} n={} {} {}", index, e.nodeID, ElementKindName(e),
                                 speaker.empty() ? "-" : speaker);
  if (e.content) line += " \"" + OneLine(reader_.FormatText(*e.content)) + "\"";
  if (!e.choices.empty()) {
    line += " [";
    for (size_t k = 0; k < e.choices.size(); ++k) {
      if (k) line += " | ";
      line += OneLine(reader_.FormatText(e.choices[k]));
    }
    line += "]";
  }
  pending_ = std::move(line);
  taken_.clear();
  tried_.clear();
  attempts_ = 0;
  waitSince_ = -1;
  if (maxElements > 0 && elements_ >= maxElements) {
    Flush();
    Finish("element limit");
  }
}

void ReaderBot::Flush() {
  if (pending_.empty()) return;
  std::string line = pending_;
  if (!taken_.empty()) line += " -> " + taken_;
  pending_.clear();
  if (output) output(line);
}

void ReaderBot::Finish(const std::string& reason) {
  if (finished_) return;
  Flush();
  finished_ = true;
  endReason_ = reason;
  SetNeedsUpdate(false);
}

void ReaderBot::Update() {
  if (finished_) return;
  const double now = time().time;
  if (holding) {
    lastProgress_ = now;
    waitSince_ = -1;
    return;
  }
  if (reader_.stoppedOnCycle()) return Finish("target cycle");
  const ReaderWait w = reader_.wait();
  if ((w == ReaderWait::NextStory || w == ReaderWait::Rewards) && waitAtEpisodeEnd) {
    Flush();
    lastProgress_ = now;
    waitSince_ = -1;
    return;
  }
  if (w == ReaderWait::NextStory || w == ReaderWait::Rewards) {
    if (goOnToNextEpisode) {
      // As the chapter stats' Next Episode and the next-story screen do it; the next bundle is
      // not fetched: the run ends while the new episode waits to load.
      reader_.currentChapter() = reader_.currentChapter() + 1;
      reader_.StartNewEpisode();
    }
    return Finish("end of episode");
  }
  if (reader_.dispatchedCount() != lastDispatched_) {
    lastDispatched_ = reader_.dispatchedCount();
    lastProgress_ = now;
  }
  if (reader_.isResolving() || w == ReaderWait::None || w == ReaderWait::Background) {
    waitSince_ = -1;
    if (!reader_.isResolving() && w == ReaderWait::None && reader_.episode &&
        reader_.currentElement() >= reader_.elementCount() && now - lastProgress_ > 2.0)
      return Finish("end of the element list");
    if (now - lastProgress_ > stuckSeconds) return Finish("no progress");
    return;
  }
  if (reader_.spamStopActive()) return;
  if (waitSince_ < 0 || lastWaitElement_ != reader_.currentElement()) {
    waitSince_ = now;
    lastWaitElement_ = reader_.currentElement();
  }
  if (now - waitSince_ < kThinkSeconds) return;
  if (now - lastProgress_ > stuckSeconds) return Finish("no progress");
  Act();
  waitSince_ = now;  // the next tap, if this one did not move the reader, comes later
}

template <typename T>
T* ReaderBot::ScreenBehaviour(Screens id) const {
  UIManager* m = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
  ScreenHandler* h = m ? m->HandlerFor(id) : nullptr;
  return h ? h->node().GetBehaviourInChildren<T>() : nullptr;
}

void ReaderBot::Act() {
  const ReaderWait w = reader_.wait();
  // The first tap goes to the screen as a player's would; if the screen does not move the
  // reader on, the next one answers the reader directly so a run never hangs on a screen.
  const bool viaScreen = attempts_++ == 0;
  auto pick = [&](int n) { return n <= 0 ? 0 : random_.Range(0, n); };
  switch (w) {
    case ReaderWait::Options: {
      const auto& opts = reader_.offeredOptions();
      if (opts.empty()) {
        taken_ = "continue";
        if (viaScreen) {
          if (auto* n = Up(UIStoryNarration::Instance)) return n->ConfirmChoice();
          if (auto* c = Up(UIStoryConversation::Instance)) return c->ConfirmChoice(0);
          if (auto* p = Up(UIStoryPhone::Instance)) return p->ConfirmChoice(0);
          if (auto* c = Up(UIStoryComputer::Instance)) return c->ConfirmChoice(0);
        }
        reader_.StartReturnValue(0, false);
        return;
      }
      std::vector<int> can;
      for (size_t k = 0; k < opts.size(); ++k)
        if (!opts[k].isHidden &&
            std::find(tried_.begin(), tried_.end(), static_cast<int>(k)) == tried_.end())
          can.push_back(static_cast<int>(k));
      if (can.empty()) return Finish("no option can be taken");
      const int k = can[static_cast<size_t>(pick(static_cast<int>(can.size())))];
      tried_.push_back(k);
      taken_ = std::to_string(k);
      if (viaScreen) {
        if (auto* c = Up(UIStoryConversation::Instance)) return c->ConfirmChoice(k);
        if (auto* p = Up(UIStoryPhone::Instance)) return p->ConfirmChoice(k);
        if (auto* c = Up(UIStoryComputer::Instance)) return c->ConfirmChoice(k);
      }
      reader_.StartReturnValue(k, false);
      return;
    }
    case ReaderWait::SaleCopy:
      taken_ += " (confirmed)";
      if (auto* s = viaScreen ? Up(ScreenBehaviour<UIStorySaleCopy>(Screens::SaleCopy)) : nullptr)
        return s->ConfirmChoice();
      reader_.ConfirmPremium();
      return;
    case ReaderWait::Show:
      taken_ = "continue";
      if (auto* s = viaScreen ? Up(ScreenBehaviour<UIStoryShow>(Screens::Show)) : nullptr)
        return s->ConfirmChoice();
      reader_.StartReturnValue(0, false);
      return;
    case ReaderWait::Hopa:
      if (auto* h = Up(UIStoryHOPA::Instance)) {
        // One object per tap, as a player finds them; then the screen's own continuation gets
        // time to run; the skip button only if it never does.
        const int finds = h->hopaType == HOPABackendType::VLM ? UIStoryHOPA::kVlmFindsToSolve : 1;
        if (attempts_ <= finds) {
          taken_ = "found " + std::to_string(attempts_);
          return h->ClearItem(attempts_ - 1);
        }
        if (attempts_ <= finds + 4) return;
        if (attempts_ == finds + 5) {
          taken_ = "skipped";
          return h->SkipHOPA();
        }
      }
      taken_ = "continue";
      reader_.StartReturnValue(0, false);
      return;
    case ReaderWait::Phone:
    case ReaderWait::Journal:
      taken_ = "continue";
      reader_.StartReturnValue(0, false);
      return;
    case ReaderWait::Collect: {
      const int k = pick(2);
      taken_ = k == 0 ? "collect" : "decline";
      reader_.StartReturnValue(0, false);
      return;
    }
    case ReaderWait::Input:
      taken_ = "typed";
      reader_.StartReturnValue(0, false);
      return;
    case ReaderWait::VisualChoice: {
      const int k = pick(reader_.offeredCount());
      taken_ = std::to_string(k);
      if (auto* v = viaScreen ? Up(ScreenBehaviour<UIStoryVC>(Screens::VisualChoice)) : nullptr) {
        v->SelectChoice(k);
        return v->ConfirmChoice();
      }
      reader_.StartReturnValue(k, false);
      return;
    }
    case ReaderWait::Wardrobe:
    case ReaderWait::LoveChooser: {
      const auto& looks = reader_.offeredLooks();
      if (looks.empty()) {
        taken_ = "continue";
        reader_.StartReturnValue(0, false);
        return;
      }
      std::vector<int> can;
      for (size_t k = 0; k < looks.size(); ++k)
        if (std::find(tried_.begin(), tried_.end(), static_cast<int>(k)) == tried_.end())
          can.push_back(static_cast<int>(k));
      if (can.empty()) return Finish("no look can be taken");
      const int k = can[static_cast<size_t>(pick(static_cast<int>(can.size())))];
      tried_.push_back(k);
      taken_ = std::to_string(k);
      reader_.ReturnCharacter(k, looks[static_cast<size_t>(k)]);
      return;
    }
    case ReaderWait::Creator: {
      const auto& looks = reader_.offeredLooks();
      const int k = pick(static_cast<int>(looks.size()));
      if (output) output(fmt::format("creator step {} -> {}", reader_.characterCreatorStage, k));
      reader_.CharacterCreatorReturnValue(k, looks.empty()
                                                 ? reader_.GetChangedCharacterInfo(0, -1, 0)
                                                 : looks[static_cast<size_t>(k)]);
      lastProgress_ = time().time;
      return;
    }
    case ReaderWait::CreatorConfirm: {
      const bool keep = creatorRejections_ >= 1 || pick(4) != 0;
      if (!keep) ++creatorRejections_;
      if (output) output(keep ? "creator look kept" : "creator look rejected");
      reader_.ConfirmCreatorLook(keep);
      lastProgress_ = time().time;
      return;
    }
    case ReaderWait::NameInput:
      if (output) output("name typed: Robin");
      reader_.SetInput("Robin");
      return;
    case ReaderWait::Gender: {
      const int g = pick(2);
      taken_ = g == 0 ? "male" : "female";
      if (auto* l =
              viaScreen ? Up(ScreenBehaviour<UIStoryLoveCreator>(Screens::Gender)) : nullptr) {
        l->SetChosenGender(g == 0);
        return l->ConfirmChoice();
      }
      reader_.ConfirmLoveInterestGender(g);
      return;
    }
    default:
      return;
  }
}

}  // namespace ink
