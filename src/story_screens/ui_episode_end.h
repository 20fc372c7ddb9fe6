#pragma once
// The two screens that close an episode. The reward screen pays the chapter's coins three
// seconds after the collect tap, waits for any achievement popup, then opens the chapter
// statistics and records the reward as taken for this book's chapter; after the last chapter
// the book points at episode 6 and the statistics lead back to the menu. The episode-end screen
// shows the next episode's number, the book's cover and the blurb, and starts it.

#include <functional>
#include <string>

#include "core/services.h"
#include "engine/behaviour.h"

namespace ink {

class Node;
class EpisodeReader;
class UIManager;
class CurrencyManagement;
class AchievementsManager;
struct Animator;

class UIRewardScreen : public Behaviour {
 public:
  static UIRewardScreen* Instance;
  static constexpr int kRewardCoins = 20;
  static constexpr double kPayDelay = 3.0;
  static constexpr int kLastChapter = 5;

  explicit UIRewardScreen(const Services& services);
  ~UIRewardScreen() override;

  Animator* completedScreenAnimator = nullptr;

  EpisodeReader* episodeReader = nullptr;
  UIManager* uiManager = nullptr;
  CurrencyManagement* currency = nullptr;
  AchievementsManager* achievements = nullptr;
  // The chapter statistics and the home screen's featured entry belong to their own screens;
  // the scene wires them.
  std::function<void(int chapter)> setChapterStatsInitial;
  std::function<void()> setBackToMenuButtonActive;
  std::function<void(const std::string& title, const std::string& episode, const std::string& bio,
                     const std::string& button)>
      changeFeaturedInfo;

  void Confirm();
  void SetElement(int, int) {}
  void ShowElement(bool) {}

  // The chapter whose reward was taken last, per book.
  static int LastRewardGathered(const EpisodeReader& r);
  static void SetLastRewardGathered(EpisodeReader& r, int chapter);

  bool confirming() const { return confirming_; }

 protected:
  void OnDisable() override { confirming_ = false; }

 private:
  Routine DelayConfirmAction();
  Services services_;
  bool confirming_ = false;
};

class UIEpisodeEnd : public Behaviour {
 public:
  static UIEpisodeEnd* Instance;
  UIEpisodeEnd();
  ~UIEpisodeEnd() override;

  Node* title = nullptr;
  Node* subtitle = nullptr;
  Node* description = nullptr;
  Node* coverImage = nullptr;
  Node* coverTitle = nullptr;  // the book's title, shown while there is no cover picture
  EpisodeReader* episodeReader = nullptr;

  void SetElement(int nextEpisodeID, const std::string& content);
  void LoadNextEpisode();
  void ReturnToMenu() {}
  void ShowElement(bool) {}
};

}  // namespace ink
