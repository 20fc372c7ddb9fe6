#pragma once
// The composition root: one per main scene. It publishes itself as Instance when created so
// every manager can reach every other through it, and carries the app-wide flags and the
// images several screens share. The scene wires the references; most managers arrive with
// later features and stay null until then.

#include <string>
#include <string_view>

#include "core/services.h"
#include "engine/behaviour.h"
#include "engine/sprite.h"

namespace ink {

class Node;
class PlayerManager;
class UIManager;
class EpisodeReader;
class Authentication;
class PlayerLogEvent;
class MenuController;
class MenuDownloader;
class AdsManager;
class CurrencyManagement;
class CustomConsole;
class ModalManager;
class SaveManager;
class DownloadStory;

class GameManager : public Behaviour {
 public:
  // The one instance; null when no GameManager exists.
  static GameManager* Instance;

  explicit GameManager(const Services& services);
  ~GameManager() override;

  bool IsEnteringInkvale = true;
  PlayerManager* playerManager = nullptr;
  UIManager* userInterfaceManager = nullptr;
  EpisodeReader* episodeReader = nullptr;
  Authentication* authenticationHandler = nullptr;
  PlayerLogEvent* playerLogEvent = nullptr;
  MenuController* menuController = nullptr;
  MenuDownloader* menuDownloader = nullptr;
  AdsManager* adsManager = nullptr;
  CurrencyManagement* currencyManager = nullptr;
  CustomConsole* customConsole = nullptr;
  ModalManager* modalManager = nullptr;
  SaveManager* saveManager = nullptr;
  DownloadStory* downloadStory = nullptr;
  bool isSoundOn = true;
  bool freeTicket = false;
  Node* inactiveScreen = nullptr;
  float inactiveScreenCounter = kInactivityAllowanceSeconds;
  int currentAdIndex = 0;
  Sprite coinSprite;
  Sprite diamondSprite;
  Sprite ticketsSprite;
  Sprite vlmCover;
  Sprite zqlCover;
  Sprite vlmCoverBlur;
  Sprite zqlCoverBlur;
  // The story background sound; the services' audio player unless the scene says otherwise.
  AudioPlayer* audioSourceComponent = nullptr;

  static constexpr float kInactivityAllowanceSeconds = 20.0f;

  // Sign-in reports a successful login here; it only leaves a trace in the log.
  void UserIsLoggedIn(std::string_view uid);
  void SetMusicOn(bool b);
  // false stops the background sound; true starts it unless the player switched sound off.
  void ToggleAudioGameplay(bool state);
  void DelayInactivity();

  const Services& services() const { return services_; }

 private:
  Services services_;
  std::string backgroundFor_;  // the book whose sound the audio player holds
};

}  // namespace ink
