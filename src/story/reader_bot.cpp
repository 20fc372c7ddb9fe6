#include "story/reader_bot.h"

#include <algorithm>
#include <string_view>
#include <vector>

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
#include "story_screens/ui_story_wardrobe.h"
#include "ui/screen_handler.h"
#include "ui/ui_manager.h"

namespace ink {

namespace {

// These tables are indexed by the element's type and subtype numbers, so their order matters; a
// new entry also needs the matching upper bound in ElementKindName raised.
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
// Between the presses of one answer (an arrow, then confirm): the screen's own step is quicker.
constexpr double kStepSeconds = 0.4;
// After the puzzle's last object, how long its own continuation may take before Skip.
constexpr double kHopaPatienceSeconds = 6.0;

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

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool PathEndsWith(const Node& node, const std::vector<std::string_view>& parts) {
  const Node* n = &node;
  for (size_t k = parts.size(); k-- > 0;) {
    if (!n) return false;
    if (parts[k] != "*" && n->name() != parts[k]) return false;
    n = n->parent();
  }
  return true;
}

Node* FindTappable(Node* root, const std::vector<std::string_view>& parts) {
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (root->button() && root->button()->interactable && PathEndsWith(*root, parts)) return root;
  for (const auto& c : root->children())
    if (Node* found = FindTappable(c.get(), parts)) return found;
  return nullptr;
}

}  // namespace

Node* FindTappable(Node* root, std::string_view path) {
  return FindTappable(root, SplitPath(path));
}

bool TapNode(Scene& scene, Node* node) {
  if (!node || !node->activeInHierarchy() || !node->button() || !node->button()->interactable)
    return false;
  scene.Layout();
  const Rect r = node->localRect();
  // The middle first, then points across it: a finger finds the part of an object not hidden.
  static constexpr float kAt[][2] = {{0.5f, 0.5f}, {0.3f, 0.3f}, {0.7f, 0.3f},
                                     {0.3f, 0.7f}, {0.7f, 0.7f}, {0.5f, 0.2f},
                                     {0.5f, 0.8f}, {0.2f, 0.5f}, {0.8f, 0.5f}};
  for (const auto& at : kAt) {
    const Vec2 p = node->worldTransform().Apply({r.x + r.w * at[0], r.y + r.h * at[1]});
    bool onNode = false;
    for (Node* n = scene.HitTest(p); n && !onNode; n = n->parent()) onNode = n == node;
    if (!onNode) continue;
    scene.PointerDown(p);
    scene.PointerUp(p);
    return true;
  }
  return false;
}

// Type 1 with subtype 2 gives "conversation/dialog"; an unknown subtype drops the suffix, so type
// 1 with subtype 9 gives "conversation", and type 42 gives "type 42".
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

// Runs from the destructor too, so logHook_ is set to 0 after removal and a second run does not
// remove it again. The callbacks capture this and must not outlive the bot.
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
  // The stall clock starts when the bot is enabled, so time spent before that does not count
  // against stuckSeconds.
  lastProgress_ = time().time;
}

bool ReaderBot::IsFaultLine(LogType type) {
  return type == LogType::Error || type == LogType::Exception || type == LogType::Assert;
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
  planDone_ = true;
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
  // Cleared before the callback runs, so the same line cannot be written again if output leads
  // back into the bot.
  pending_.clear();
  if (output) output(line);
}

// The first reason wins; later calls return at once. The pending line is written here with the
// last answer, as no further element will flush it.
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
  if (now - waitSince_ < (planDone_ ? kThinkSeconds : kStepSeconds)) return;
  if (now - lastProgress_ > stuckSeconds) return Finish("no progress");
  Act();
  waitSince_ = now;  // the next tap, if this one did not move the reader, comes later
}

bool ReaderBot::Tap(Node* n) {
  if (!TapNode(scene(), n)) return false;
  ++taps_;
  return true;
}

bool ReaderBot::Tap(Screens s, std::string_view path) {
  UIManager* m = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
  ScreenHandler* h = m ? m->HandlerFor(s) : nullptr;
  return h && Tap(FindTappable(&h->node(), path));
}

bool ReaderBot::TapContinue() {
  // Whichever reading screen is up takes the tap anywhere on it.
  return Tap(Screens::Narration, "Continue") || Tap(Screens::Conversation, "Continue") ||
         Tap(Screens::PhoneCall, "Answer") || Tap(Screens::PhoneCall, "Overall") ||
         Tap(Screens::PhoneText, "Overall") || Tap(Screens::ComputerText, "Overall") ||
         Tap(Screens::Journal, "Continue") || Tap(Screens::Show, "Continue");
}

bool ReaderBot::TypeName(Screens s, const std::string& name) {
  // The field takes the keys once the screen has focused it; a name left from before is
  // deleted first, as a player would.
  Node* focused = scene().focusedInput();
  UIManager* m = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
  ScreenHandler* h = m ? m->HandlerFor(s) : nullptr;
  if (!h || !focused || !focused->inputField() || !focused->activeInHierarchy()) return false;
  bool ours = false;
  for (Node* p = focused; p && !ours; p = p->parent()) ours = p == &h->node();
  if (!ours) return false;
  for (size_t k = focused->inputField()->text.size(); k > 0; --k) scene().PressKey(Key::Backspace);
  scene().TypeText(name);
  return true;
}

void ReaderBot::Act() {
  // A tutorial card over the story is read and closed first; nothing under it takes a press.
  if (Tap(FindTappable(&scene().root(), "Tutorial/*/Card/Close"))) return;
  // So are the popups that come over the story (are-you-still-there, an achievement's reward,
  // the day's ticket and calendar when a new day starts) and the story-so-far panel, which a
  // tap beside it closes.
  if (Tap(Screens::AFK, "Resume") || Tap(Screens::DoubleWatchAchievementPopup, "Collect") ||
      Tap(Screens::DailyTicketPopup, "Collect") ||
      Tap(Screens::SevenDaysLoginAwardPopup, "Close") || Tap(Screens::Info, "Backdrop") ||
      Tap(Screens::NotEnoughDiamonds, "Card/Body/Back"))
    return;
  ReaderWait w = reader_.wait();
  // The creator's "Yes, that's me" brings the name field up itself, with the reader still
  // waiting on the look: what is on screen is what the player answers.
  if (w == ReaderWait::CreatorConfirm &&
      !FindTappable(ScreenRootOf(Screens::Wardrobe), "Confirmation/*/*/Yes") &&
      FindTappable(ScreenRootOf(Screens::Input), "Card/Confirm"))
    w = ReaderWait::NameInput;
  const int stage = reader_.characterCreatorStage;
  if (planWait_ != w || planStage_ != stage) lastProgress_ = time().time;  // the creator moved
  if (planDone_ || planWait_ != w || planStage_ != stage) {
    // A new answer: to a new element, a new creator step, or again after a refused charge.
    planWait_ = w;
    planStage_ = stage;
    planDone_ = false;
    target_ = -1;
    step_ = 0;
    ++attempts_;
  }
  Step(w);
}

bool ReaderBot::Step(ReaderWait w) {
  auto pick = [&](int n) { return n <= 0 ? 0 : random_.Range(0, n); };
  // Picks an index not tried yet on this element; -1 when every one was.
  auto pickUntried = [&](const std::vector<int>& can) {
    std::vector<int> left;
    for (int k : can)
      if (std::find(tried_.begin(), tried_.end(), k) == tried_.end()) left.push_back(k);
    if (left.empty()) return -1;
    const int k = left[static_cast<size_t>(pick(static_cast<int>(left.size())))];
    tried_.push_back(k);
    return k;
  };
  // The last press of the answer: if the reader is still waiting afterwards, a new answer.
  auto last = [&](bool tapped) {
    if (tapped) planDone_ = true;
    return tapped;
  };
  switch (w) {
    case ReaderWait::Options: {
      const auto& opts = reader_.offeredOptions();
      if (opts.empty()) {
        taken_ = "continue";
        return last(TapContinue());
      }
      if (target_ < 0) {
        std::vector<int> can;
        for (size_t k = 0; k < opts.size(); ++k)
          if (!opts[k].isHidden) can.push_back(static_cast<int>(k));
        target_ = pickUntried(can);
        if (target_ < 0) {
          Finish("no option can be taken");
          return false;
        }
        taken_ = std::to_string(target_);
      }
      const std::string choice = "Choice" + std::to_string(target_ + 1);
      const std::string reply = "Reply" + std::to_string(target_ + 1);
      return last(Tap(Screens::Conversation, choice) || Tap(Screens::PhoneText, reply) ||
                  Tap(Screens::ComputerText, reply));
    }
    case ReaderWait::SaleCopy:
      if (taken_.find("(confirmed)") == std::string::npos) taken_ += " (confirmed)";
      return last(Tap(Screens::SaleCopy, "KeepFree"));
    case ReaderWait::Show:
      taken_ = "continue";
      return last(Tap(Screens::Show, "Continue"));
    case ReaderWait::Hopa: {
      UIStoryHOPA* h = Up(UIStoryHOPA::Instance);
      if (!h) return false;
      // One object per press, where it is drawn, as a player finds them; then the screen's own
      // continuation gets time to run; the skip button only if it never does.
      const int finds = h->hopaType == HOPABackendType::VLM ? UIStoryHOPA::kVlmFindsToSolve : 1;
      if (step_ < finds) {
        Node* root = ScreenRootOf(Screens::Hopa);
        Node* object = root ? FindHidden(*root) : nullptr;
        if (!Tap(object)) return false;
        ++step_;
        taken_ = "found " + std::to_string(step_);
        foundAt_ = time().time;
        return true;
      }
      if (time().time - foundAt_ < kHopaPatienceSeconds) return false;
      taken_ = "skipped";
      return Tap(Screens::Hopa, "Skip");
    }
    case ReaderWait::Phone:
    case ReaderWait::Journal:
      taken_ = "continue";
      return last(TapContinue());
    case ReaderWait::Collect: {
      if (target_ < 0) {
        target_ = pick(2);
        taken_ = target_ == 0 ? "collect" : "decline";
      }
      if (target_ == 1) return last(Tap(Screens::Collect, "Leave"));
      // Take the piece, then go on from the card that shows it.
      if (step_ == 0) {
        if (!Tap(Screens::Collect, "Take")) return false;
        step_ = 1;
        return true;
      }
      if (Tap(Screens::Collect, "Continue")) return true;
      // The offer still up after the press: the piece's price was refused; leave it then.
      if (FindTappable(ScreenRootOf(Screens::Collect), "Take")) {
        target_ = 1;
        taken_ = "decline";
      }
      return false;
    }
    case ReaderWait::Input:
    case ReaderWait::NameInput: {
      const std::string name = "Robin";
      if (step_ == 0) {
        if (!TypeName(Screens::Input, name)) return false;
        if (w == ReaderWait::NameInput && output) output("name typed: " + name);
        if (w == ReaderWait::Input) taken_ = "typed";
        step_ = 1;
        return true;
      }
      return last(Tap(Screens::Input, "Card/Confirm"));
    }
    case ReaderWait::VisualChoice: {
      if (target_ < 0) {
        target_ = pick(reader_.offeredCount());
        taken_ = std::to_string(target_);
      }
      if (step_ == 0) {
        if (!Tap(Screens::VisualChoice, "Slot" + std::to_string(target_ + 1))) return false;
        step_ = 1;
        return true;
      }
      return last(Tap(Screens::VisualChoice, "Confirm"));
    }
    case ReaderWait::Wardrobe:
    case ReaderWait::LoveChooser:
    case ReaderWait::Creator: {
      const auto& looks = reader_.offeredLooks();
      if (target_ < 0) {
        if (w == ReaderWait::Creator) {
          target_ = pick(static_cast<int>(looks.size()));
          if (output)
            output(fmt::format("creator step {} -> {}", reader_.characterCreatorStage, target_));
        } else {
          std::vector<int> can;
          for (size_t k = 0; k < looks.size(); ++k) can.push_back(static_cast<int>(k));
          target_ = looks.empty() ? 0 : pickUntried(can);
          if (target_ < 0) {
            Finish("no look can be taken");
            return false;
          }
          taken_ = looks.empty() ? "continue" : std::to_string(target_);
        }
      }
      // The arrows step through the looks one at a time; the look shown is the one chosen.
      UIStoryWardrobe* wd = Up(UIStoryWardrobe::Instance);
      if (!wd) return false;
      if (!looks.empty() && wd->currentChoice != target_)
        return wd->isAllowedToMoveNext && Tap(Screens::Wardrobe, "Navigation/Next");
      return last(Tap(Screens::Wardrobe, "Confirm"));
    }
    case ReaderWait::CreatorConfirm: {
      if (target_ < 0) {
        const bool keep = creatorRejections_ >= 1 || pick(4) != 0;
        target_ = keep ? 1 : 0;
        if (!keep) ++creatorRejections_;
        if (output) output(keep ? "creator look kept" : "creator look rejected");
      }
      return last(
          Tap(Screens::Wardrobe, target_ == 1 ? "Confirmation/*/*/Yes" : "Confirmation/*/*/No"));
    }
    case ReaderWait::Gender: {
      if (target_ < 0) {
        target_ = pick(2);
        taken_ = target_ == 0 ? "male" : "female";
      }
      if (step_ == 0) {
        if (!Tap(Screens::Gender, target_ == 0 ? "Male" : "Female")) return false;
        step_ = 1;
        return true;
      }
      return last(Tap(Screens::Gender, "Apply"));
    }
    default:
      return false;
  }
}

Node* ReaderBot::ScreenRootOf(Screens s) const {
  UIManager* m = GameManager::Instance ? GameManager::Instance->userInterfaceManager : nullptr;
  ScreenHandler* h = m ? m->HandlerFor(s) : nullptr;
  return h ? &h->node() : nullptr;
}

Node* ReaderBot::FindHidden(Node& root) {
  // The objects of the puzzle on screen not yet found, in the order they are drawn.
  if (!root.activeInHierarchy()) return nullptr;
  if (Hopa* h = root.GetBehaviour<Hopa>())
    if (!h->ifPlay && root.button() && root.button()->interactable) return &root;
  for (const auto& c : root.children())
    if (Node* found = FindHidden(*c)) return found;
  return nullptr;
}

}  // namespace ink
