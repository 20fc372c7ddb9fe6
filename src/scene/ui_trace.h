#pragma once
// What the player can see and press, written to the trace (engine/trace.h) for window tests and
// the start-up figure. After each frame it writes a "ui" line whenever that changes: the screens
// whose roots are up, back to front, and every button a click at its centre would press, with
// its path, label and rectangle in window pixels (canvas units when there is no window). It marks
// "home shown" on the first frame where the home screen is up with the catalogue in it and no
// loading screen over it, and "home interactive" on the first such frame where a press on one of
// its buttons would also reach it (no popup over it).
//
// Main thread only; made only while the trace is on, so a normal run pays nothing.

#include <string>

namespace ink {

class Node;
class Scene;
class UIManager;
class Window;

class UiTrace {
 public:
  UiTrace(Scene& scene, UIManager& ui);

  void AfterFrame(const Window* window);

 private:
  static constexpr int kTextsPerScreen = 40;
  static constexpr size_t kTextLength = 80;
  static void CollectTexts(const Node& node, std::string& out, int& count);
  void CollectButtons(Node& node, const Window* window, std::string& out, bool& first,
                      bool& homeReachable);

  Scene& scene_;
  UIManager& ui_;
  Node* home_ = nullptr;
  std::string line_;
  std::string last_;
  bool sawFrame_ = false;
  bool homeShown_ = false;
  bool homeMarked_ = false;
};

}  // namespace ink
