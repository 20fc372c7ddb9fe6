#pragma once
// A seeded player for the reader: it waits until the element on screen would take a tap (the
// spam stop is over), then answers the way a player does, through the screen on top: a press
// and release at a button or object that a hit test finds there (an offered option, continue,
// the arrows and confirm of the wardrobe, the puzzle's objects where they are drawn), a name
// typed as text input into the focused field. While something covers the button it waits. It
// never answers the reader behind the screen's back. One transcript line per element played:
//
//   12 n=40 conversation/dialog Maya "Hi Alex!" [Hug her | Walk past] -> 0
//
// It stops at the end of the episode (next-episode or end-of-chapter screen), when reading
// stops (a target outside the episode, a broken target chain), when nothing it can do moves
// the reader on, or after maxElements.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/screens.h"
#include "engine/behaviour.h"
#include "engine/log.h"
#include "platform/random.h"

namespace ink {

class EpisodeReader;
enum class ReaderWait;
class Node;
class Scene;
struct JSON_Episode_Element;

// The first node under root, on screen and with a button that takes taps, whose path ends with
// `path` ("Card/Confirm"; "*" matches any one name). Null when none.
Node* FindTappable(Node* root, std::string_view path);
// A finger on the node: press and release at a point of it where a hit test finds the node (or
// one of its children) on top; false, and nothing pressed, while something else covers it.
bool TapNode(Scene& scene, Node* node);

class ReaderBot : public Behaviour {
 public:
  ReaderBot(EpisodeReader& reader, uint64_t seed);
  ~ReaderBot() override;

  // Where transcript lines go (one call per line, no newline).
  std::function<void(const std::string&)> output;
  // Stop after this many elements (0: no limit).
  int maxElements = 0;
  // At the end of the episode, do what the player's "Next Episode" does (next chapter, the
  // episode's flags shifted, element 0, saved) instead of only stopping.
  bool goOnToNextEpisode = false;
  // At the end of the episode, wait (neither stop nor act) for whoever drives the screens
  // around the reader: the whole-book bot taps the reward, statistics and next-episode screens.
  bool waitAtEpisodeEnd = false;
  // While set the bot does nothing and time spent does not count as stuck (the player is on
  // the home screen, or an episode is loading).
  bool holding = false;
  // Seconds of game time without any progress after which the run counts as stuck.
  double stuckSeconds = 60.0;

  bool finished() const { return finished_; }
  const std::string& endReason() const { return endReason_; }
  int elementsPlayed() const { return elements_; }
  int choicesMade() const { return choices_; }
  int errorLines() const { return errors_; }
  // Presses that landed on the button or object meant.
  int taps() const { return taps_; }
  // "played N elements, N choices, N error lines".
  std::string Summary() const;
  // Whether a log line counts as an error line of the run: error, assert and exception levels.
  static bool IsFaultLine(LogType type);

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnElement(int index, const JSON_Episode_Element& e);
  void Flush();
  void Act();
  // One step of the answer to the element on screen; false when there was nothing to press.
  bool Step(ReaderWait w);
  bool Tap(Screens s, std::string_view path);
  bool Tap(Node* node);
  bool TapContinue();
  bool TypeName(Screens s, const std::string& name);
  void Finish(const std::string& reason);
  Node* ScreenRootOf(Screens s) const;
  static Node* FindHidden(Node& root);

  EpisodeReader& reader_;
  Random random_;
  std::string pending_;  // the line of the element on screen, waiting for the option taken
  std::string taken_;
  int elements_ = 0;
  int choices_ = 0;
  std::atomic<int> errors_{0};
  int logHook_ = 0;
  bool finished_ = false;
  std::string endReason_;
  double waitSince_ = -1;
  double lastProgress_ = 0;
  int lastWaitElement_ = -1;
  int lastDispatched_ = -1;
  int creatorRejections_ = 0;
  int attempts_ = 0;        // answers started on the element on screen so far
  std::vector<int> tried_;  // options already tried on the element on screen (refused charges)
  // The answer under way: which wait it is for, the index chosen, the step reached.
  ReaderWait planWait_{};
  int planStage_ = -1;  // the creator's stage, which moves without a new element
  int target_ = -1;
  int step_ = 0;
  bool planDone_ = true;
  double foundAt_ = 0;  // when the puzzle's last object was pressed
  int taps_ = 0;
};

// Element kind as a word ("conversation/dialog", "phone/call", "journal", "type 42").
std::string ElementKindName(const JSON_Episode_Element& e);

}  // namespace ink
