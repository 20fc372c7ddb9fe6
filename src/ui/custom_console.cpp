#include "ui/custom_console.h"

#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "core/game_manager.h"
#include "economy/ui_exchange.h"
#include "engine/main_thread_queue.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/widgets.h"
#include "platform/clock.h"
#include "scene/style_kit.h"
#include "story/debug_episode_input.h"
#include "ui/ui_manager.h"

namespace ink {

// Shared between the hook (any thread) and the console (main thread). It outlives the console
// when a worker still holds a copy of the hook, so everything here is safe to touch after the
// console is gone: owner is cleared first.
struct CustomConsole::Inbox {
  struct Message {
    std::string text;
    std::string stackTrace;
    LogType type;
  };
  // A worker that logs faster than frames come must neither freeze the main thread nor eat
  // the memory: past this many waiting messages the newest are counted, not kept.
  static constexpr size_t kMaxPending = 4096;

  std::mutex mutex;
  std::vector<Message> pending;
  size_t dropped = 0;
  MainThreadQueue* mainThread = nullptr;  // null while not registered
  bool drainPosted = false;
  std::thread::id mainThreadId;
  // Main thread only.
  CustomConsole* owner = nullptr;
  bool draining = false;

  // Caller holds the mutex.
  void PostDrainLocked(const std::shared_ptr<Inbox>& self) {
    if (drainPosted || !mainThread) return;
    drainPosted = true;
    std::weak_ptr<Inbox> weak = self;
    mainThread->Post([weak] {
      if (auto inbox = weak.lock()) inbox->Drain(inbox);
    });
  }

  // Main thread: handles what is waiting now, in arrival order. Whatever arrives meanwhile
  // (from a worker, or logged by the handling itself) waits for the next hand-over, so a
  // steady stream from another thread cannot keep us here for ever.
  void Drain(const std::shared_ptr<Inbox>& self) {
    if (draining) return;
    draining = true;
    std::vector<Message> batch;
    size_t lost = 0;
    {
      std::lock_guard lock(mutex);
      batch.swap(pending);
      std::swap(lost, dropped);
      drainPosted = false;
    }
    for (auto& m : batch)
      if (owner) owner->HandleLog(m.text, m.stackTrace, m.type);
    if (lost > 0 && owner) {
      owner->HandleLog(fmt::format("Console: {} messages from other threads were dropped", lost),
                       "", LogType::Warning);
    }
    draining = false;
    std::lock_guard lock(mutex);
    if (!pending.empty() || dropped > 0) PostDrainLocked(self);
  }

  static void Hook(const std::shared_ptr<Inbox>& self, const std::string& text,
                   const std::string& stackTrace, LogType type) {
    bool onMainThread;
    {
      std::lock_guard lock(self->mutex);
      if (!self->mainThread) return;  // unregistered meanwhile
      onMainThread = std::this_thread::get_id() == self->mainThreadId;
      if (!onMainThread && self->pending.size() >= kMaxPending) {
        ++self->dropped;
      } else {
        self->pending.push_back({text, stackTrace, type});
      }
      if (!onMainThread) self->PostDrainLocked(self);
    }
    if (onMainThread) self->Drain(self);
  }
};

namespace {

// Two digits at least, sign in front: -5 gives "-05", 126 gives "126".
std::string TwoDigits(int v) {
  return v < 0 ? fmt::format("-{:02}", -static_cast<long long>(v)) : fmt::format("{:02}", v);
}

const Clock& FallbackClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace

CustomConsole::CustomConsole(const Services& services)
    : services_(services), inbox_(std::make_shared<Inbox>()) {
  inbox_->owner = this;
}

CustomConsole::~CustomConsole() {
  Unregister();
  inbox_->owner = nullptr;
}

void CustomConsole::Awake() {
  logText += "[" + TimeStamp() + "] - Log initialized!";
}

void CustomConsole::OnEnable() {
  Register();
}

void CustomConsole::OnDisable() {
  Unregister();
}

void CustomConsole::OnDestroy() {
  Unregister();
}

void CustomConsole::Register() {
  if (hookId_ != 0) return;
  {
    std::lock_guard lock(inbox_->mutex);
    inbox_->mainThread = &scene().mainThread();
    inbox_->mainThreadId = std::this_thread::get_id();
  }
  std::weak_ptr<Inbox> weak = inbox_;
  hookId_ =
      AddLogHook([weak](const std::string& text, const std::string& stackTrace, LogType type) {
        if (auto inbox = weak.lock()) Inbox::Hook(inbox, text, stackTrace, type);
      });
}

void CustomConsole::Unregister() {
  if (hookId_ == 0) return;
  RemoveLogHook(hookId_);
  hookId_ = 0;
  std::lock_guard lock(inbox_->mutex);
  inbox_->mainThread = nullptr;
}

void CustomConsole::SwitchCustomConsole(bool b) {
  // The debug episode panel exists only in a --debug run; the grants come with it.
  if (b && !debugControls && DebugEpisodeInput::Instance) EnableDebugControls();
  showConsole = b;
  if (background) background->SetActive(b);
  if (consoleObject) consoleObject->SetActive(b);
  if (openconsolebutton) openconsolebutton->SetActive(!b);
  if (closeconsolebutton) closeconsolebutton->SetActive(b);
}

void CustomConsole::EnableDebugControls() {
  if (debugControls) return;
  if (!consoleObject) {
    LogError("Console: no panel to put the debug controls on");
    return;
  }
  using namespace style;
  // At the top: the log grows from the bottom, so the top of the panel is the free part.
  Node& row = Place(*consoleObject, "DebugGrants", {0.5f, 0}, {0, 40}, {900, 100});
  row.EditRect().pivot = {0.5f, 0};
  struct Grant {
    const char* name;
    std::string label;
    float x;
    void (UIExchange::*grant)(int);
    int amount;
  };
  const Grant grants[] = {
      {"AddTickets", fmt::format("+{} tickets", kDebugTickets), 0.25f,
       &UIExchange::Debug_AddTickets, kDebugTickets},
      {"AddDiamonds", fmt::format("+{} diamonds", kDebugDiamonds), 0.75f,
       &UIExchange::Debug_AddDiamonds, kDebugDiamonds},
  };
  for (const Grant& g : grants) {
    Node& b = Place(row, g.name, {g.x, 0.5f}, {0, 0}, {420, 96});
    b.EditRect().pivot = {0.5f, 0.5f};
    MakeButton(b, g.label, ButtonStyle::Secondary);
    b.button()->AddListener([this, grant = g.grant, amount = g.amount] {
      UIExchange* exchange = debugExchange;
      if (!exchange && GameManager::Instance && GameManager::Instance->userInterfaceManager)
        exchange = GameManager::Instance->userInterfaceManager->exchangeDiamonsHandler;
      if (exchange)
        (exchange->*grant)(amount);
      else
        LogError("Console: no exchange for the debug grant");
    });
  }
  debugControls = &row;
}

std::string CustomConsole::TimeStamp() const {
  const Clock& clock = services_.clock ? *services_.clock : FallbackClock();
  const CalendarTime now = clock.LocalNow();
  return TwoDigits(now.year - 2000) + TwoDigits(now.month) + TwoDigits(now.day) +
         TwoDigits(now.hour) + TwoDigits(now.minute) + TwoDigits(now.second);
}

void CustomConsole::AddLineToLog(std::string_view s) {
  logText += "\r\n[";
  logText += TimeStamp();
  logText += "] - ";
  logText += s;
  logText += ";";
  // A long session logs without end: keep the newest part, cut at a line's start. Cutting a
  // quarter at a time keeps the copying rare.
  if (logText.size() > kMaxLogChars) {
    size_t cut = logText.size() - kMaxLogChars * 3 / 4;
    const size_t line = logText.find("\r\n[", cut);
    cut = line == std::string::npos ? cut : line + 2;
    logText.erase(0, cut);
  }
}

void CustomConsole::ShowErrorModal(std::string_view, std::string_view) {}

void CustomConsole::HandleLog(const std::string& text, const std::string& stackTrace,
                              LogType type) {
  // Trim to make room; a lowered maxLines shrinks the panel instead of freezing it.
  const size_t keep = maxLines > 1 ? static_cast<size_t>(maxLines) : 1;
  while (queue.size() >= keep) queue.pop_front();

  const char* prefix = nullptr;
  const char* colour = nullptr;
  switch (type) {
    case LogType::Error:
      prefix = "|| ERROR - ";
      colour = "><color=red>";
      break;
    case LogType::Assert:
      prefix = "|| ASSERT - ";
      colour = "><color=blue>";
      break;
    case LogType::Warning:
      prefix = "|| WARNING - ";
      colour = "><color=orange>";
      break;
    case LogType::Log:
      prefix = "|| LOG - ";
      colour = "><color=grey>";
      break;
    case LogType::Exception:
      prefix = "|| EXCEPTION - ";
      colour = "><color=purple>";
      break;
  }
  std::string entry;
  if (prefix) {
    entry = colour + text + "</color>";
    AddLineToLog(prefix + text + " || STACKTRACE: " + stackTrace + " || END ||");
  } else {
    entry = ">" + text;
    AddLineToLog(">>>");
  }
  queue.push_back(entry + " || STACKTRACE:" + stackTrace);

  currentText.clear();
  for (const auto& line : queue) {
    currentText += line;
    currentText += "\r\n";
  }
  if (debugText) debugText->text = currentText;
}

}  // namespace ink
