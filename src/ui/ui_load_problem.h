#pragma once
// What a loading screen shows when what it waits for cannot be had: one sentence saying what
// happened and the buttons that lead on (Retry; on the episode loading screen also Home). While
// an episode is still on its way the same screen offers Cancel.
//
// Main thread only. The callbacks are the caller's; a new ShowProblem or ShowCancel replaces them.

#include <functional>
#include <string>

#include "engine/behaviour.h"

namespace ink {

class Node;
struct Text;

class UILoadProblem : public Behaviour {
 public:
  // Wired by the scene; the panel starts hidden. homeButton and cancelButton may be null.
  Node* panel = nullptr;
  Text* message = nullptr;
  Node* retryButton = nullptr;
  Node* homeButton = nullptr;
  Node* cancelButton = nullptr;

  // Shows the panel with `sentence`; Retry and Home run the callbacks (a button without one is
  // hidden). The Cancel button goes while a problem is shown.
  void ShowProblem(std::string sentence, std::function<void()> retry,
                   std::function<void()> home = nullptr);
  void HideProblem();
  void ShowCancel(std::function<void()> cancel);
  void HideCancel();

  bool problemShown() const;
  bool cancelShown() const;
  const std::string& sentence() const { return sentence_; }

 protected:
  void Awake() override;

 private:
  void Wire();
  std::string sentence_;
  std::function<void()> retry_, home_, cancel_;
  bool wired_ = false;
};

}  // namespace ink
