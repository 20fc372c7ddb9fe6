#pragma once
// The start-up loading screen and the menu compilation. When the main scene comes up it hides
// every screen, shows the loading screen, waits 4 seconds of real time and asks for the menu
// bundle. The bundle's "menuinfo" instance calls StartLoading, which fills the main loading bar
// and writes the catalogue into the home widgets: the one library row, the reward-ad tiles, the
// bars, the saved reader state and the last featured-book texts. Once the first-run popups have
// started (or none was needed) the loading screen goes away 4 seconds later.
//
// Main thread only. The catalogue is untrusted: ad items beyond the screen's tiles are ignored,
// an item without rewards gets no amount, and an unknown currency gets no image.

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
  // Off for a run that opens an episode on its own (no home screen, no first-run popups); set
  // before the scene starts.
  bool startUpOnActivation = true;

  void StartLoading(MainMenuInfoComponent& mmi);
  void CompileMenuItems(MainMenuInfoComponent& mmi);
  void DownloadMainMenu();
  void ModalsAreHere();

  Routine DelayInitialLoading();
  Routine UpdateProgressBar();
  Routine HideLoading();

 protected:
  void Awake() override;

 private:
  Services services_;
};

}  // namespace ink
