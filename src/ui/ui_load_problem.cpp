/*
 * Runs a loading screen's problem panel and Cancel button, whose callbacks can change with each
 * call. Each button gets a single listener that looks up its callback when clicked, so showing
 * another problem only has to replace the stored functions.
 */
#include "ui/ui_load_problem.h"

#include "engine/node.h"

namespace ink {

void UILoadProblem::Awake() {
  Wire();
}

void UILoadProblem::Wire() {
  // Awake and both Show methods come through here, so the buttons work even if a problem is shown
  // before Awake. The flag keeps a repeat call from adding a second listener, which would run the
  // callback twice per click.
  if (wired_) return;
  wired_ = true;
  // The listeners run copies: a callback may show the next problem and replace itself.
  auto hook = [](Node* button, std::function<void()> UILoadProblem::*slot, UILoadProblem* self) {
    if (!button || !button->button()) return;
    button->button()->AddListener([self, slot] {
      if (auto fn = self->*slot) fn();
    });
  };
  hook(retryButton, &UILoadProblem::retry_, this);
  hook(homeButton, &UILoadProblem::home_, this);
  hook(cancelButton, &UILoadProblem::cancel_, this);
}

void UILoadProblem::ShowProblem(std::string sentence, std::function<void()> retry,
                                std::function<void()> home) {
  Wire();
  sentence_ = std::move(sentence);
  retry_ = std::move(retry);
  home_ = std::move(home);
  if (message) message->text = sentence_;
  if (retryButton) retryButton->SetActive(static_cast<bool>(retry_));
  if (homeButton) homeButton->SetActive(static_cast<bool>(home_));
  HideCancel();
  if (panel) panel->SetActive(true);
}

void UILoadProblem::HideProblem() {
  sentence_.clear();
  retry_ = nullptr;
  home_ = nullptr;
  if (panel) panel->SetActive(false);
}

void UILoadProblem::ShowCancel(std::function<void()> cancel) {
  Wire();
  cancel_ = std::move(cancel);
  if (cancelButton) cancelButton->SetActive(static_cast<bool>(cancel_));
}

void UILoadProblem::HideCancel() {
  cancel_ = nullptr;
  if (cancelButton) cancelButton->SetActive(false);
}

bool UILoadProblem::problemShown() const {
  return panel && panel->activeSelf();
}

bool UILoadProblem::cancelShown() const {
  // The callback is required too: a button left active with no cancel stored does not count as
  // shown.
  return cancelButton && cancelButton->activeSelf() && cancel_;
}

}  // namespace ink
