#pragma once
// The in-game log console: mirrors every log message into a short coloured panel and keeps the
// time-stamped log in memory, its newest part up to kMaxLogChars. While active it listens on the
// log hook.
//
// Threads: the hook may be called from any thread, but the panel and the texts are main-thread
// state. A message logged on the main thread is handled at once; one from another thread waits
// in an inbox and is handled on the main thread at the start of the next frame (through the
// scene's main-thread queue). Arrival order is kept across threads: a main-thread message first
// handles whatever is already waiting in the inbox. A flood from a worker is capped: the
// surplus is counted and reported as one warning line.

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/log.h"

namespace ink {

class Node;
class UIExchange;
struct Text;

class CustomConsole : public Behaviour {
 public:
  explicit CustomConsole(const Services& services);
  ~CustomConsole() override;

  int maxLines = 8;
  // The whole log is kept up to this many characters; older lines go first.
  static constexpr size_t kMaxLogChars = 256 * 1024;
  std::deque<std::string> queue;  // panel entries, oldest first
  std::string currentText;
  std::string logText;
  bool showConsole = false;
  Node* background = nullptr;
  Node* consoleObject = nullptr;
  Node* openconsolebutton = nullptr;
  Node* closeconsolebutton = nullptr;
  Text* debugText = nullptr;

  void SwitchCustomConsole(bool b);
  // Local time as yyMMddHHmmss.
  std::string TimeStamp() const;
  void AddLineToLog(std::string_view s);
  // Cloud sync reports connection failures here; the console shows no popup for them.
  void ShowErrorModal(std::string_view _title, std::string_view _content);

  // Debug runs only: buttons on the panel that grant tickets and diamonds through the exchange's
  // debug grants. Built once, when first asked for; a run with the debug episode panel asks
  // for them the first time the console opens.
  static constexpr int kDebugTickets = 10;
  static constexpr int kDebugDiamonds = 100;
  Node* debugControls = nullptr;
  void EnableDebugControls();
  // What the grant buttons call (the screen manager's exchange; null: not built).
  UIExchange* debugExchange = nullptr;

  // One log message, on the main thread. The hook ends up here.
  void HandleLog(const std::string& text, const std::string& stackTrace, LogType type);

  struct Inbox;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Register();
  void Unregister();

  Services services_;
  std::shared_ptr<Inbox> inbox_;
  int hookId_ = 0;
};

}  // namespace ink
