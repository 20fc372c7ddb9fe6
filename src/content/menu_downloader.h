#pragma once
// The start-up loading screen and the menu compilation. When the main scene comes up it hides
// every screen, shows the loading screen, waits 4 seconds of real time and asks for the menu
// bundle. The bundle's "menuinfo" instance calls StartLoading, which fills the main loading bar
// and writes the catalogue into the home widgets: the one library row, the reward-ad tiles, the
// bars, the saved reader state and the last featured-book texts. Once the first-run popups have
// started (or none was needed) the loading screen goes away 4 seconds later, and never before
// the menu is built, so nothing ever shows over a black screen.
//
// A menu that cannot be had (no answer, an error, a damaged bundle) is asked for again with a
// growing pause (1, 2, 4 ... up to 30 seconds). After the third failure, or a first one that
// came after 10 seconds of waiting, the loading screen says what happened and offers Retry;
// the tries go on behind it.
//
// Main thread only. The catalogue is untrusted: ad items beyond the screen's tiles are ignored,
// an item without rewards gets no amount, and an unknown currency gets no image.

#include <string>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/routine.h"

namespace ink {

class GameManager;
class MainMenuInfoComponent;

class MenuDownloader : public Behaviour {
 public:
  static MenuDownloader* Instance;

  explicit MenuDownloader(const Services& services);
  ~MenuDownloader() override;

  bool loadAds = true;
  GameManager* gameManager = nullptr;
  MainMenuInfoComponent* menuinfo = nullptr;
  float value = 0;  // the main loading bar's fill; not reset within a run
  // Seconds of real time: before the menu is asked for, and from a popup to the loading
  // screen going away.
  float initialDelaySeconds = 4;
  float hideDelaySeconds = 4;
  // The pause before the first new try, and the longest one.
  float retryFirstSeconds = 1;
  float retryMaxSeconds = 30;
  static constexpr int kFailuresBeforeMessage = 3;
  static constexpr double kMessageAfterSeconds = 10;
  // Set once the catalogue has been compiled into the home screen.
  bool menuBuilt = false;
  int menuFailures = 0;
  // Off for a run that opens an episode on its own (no home screen, no first-run popups); set
  // before the scene starts.
  bool startUpOnActivation = true;

  void StartLoading(MainMenuInfoComponent& mmi);
  void CompileMenuItems(MainMenuInfoComponent& mmi);
  void DownloadMainMenu();
  void ModalsAreHere();
  // The menu could not be had: try again later, and say so once it has failed for a while.
  void MenuFailed(const std::string& reason);
  // The message's Retry: a new try now.
  void RetryMenuNow();

  Routine DelayInitialLoading();
  Routine UpdateProgressBar();
  Routine HideLoading();
  Routine RetryMenuAfter(double seconds);

 protected:
  void Awake() override;

 private:
  Services services_;
  double menuAskedAt_ = -1;  // real time of the first ask
  bool menuFetchInFlight_ = false;
  RoutineId retryRoutine_ = 0;
};

}  // namespace ink
