#pragma once
// The rewarded-video service and the attribution of ad revenue. The embedded video is a
// full-screen screen the game draws (the presenter), running a set time with a countdown; when
// it runs out the reward event fires. Attribution events are appended as JSON lines to a file in
// the data folder.
//
// Threads: main thread only; every event runs on the main thread in a later frame (posted to the
// queue given), never inside the call that caused it.
// Failure policy: showing before initialisation, while a video runs, without a presenter or while
// no video is available fires the show-failed event with the reason and pays nothing. An
// attribution line that cannot be written is logged and dropped.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ink {

class MainThreadQueue;
class Clock;

struct AdPlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "Coins";
  int rewardAmount = 1;
  std::string ToString() const {
    return "placement name: " + placementName + ", reward name: " + rewardName +
           ", reward amount: " + std::to_string(rewardAmount);
  }
};

struct RewardedAdEvents {
  std::function<void()> opened, closed, started, ended;
  std::function<void(bool available)> availabilityChanged;
  std::function<void(const AdPlacement&)> rewarded;
  std::function<void(const std::string& error)> showFailed;
};

class RewardedAdService {
 public:
  virtual ~RewardedAdService() = default;
  virtual void Init(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
  virtual void SetEvents(RewardedAdEvents events) = 0;
  virtual void SetAdaptersDebug(bool on) = 0;
  virtual void ValidateIntegration() = 0;
  virtual void OnApplicationPause(bool paused) = 0;
  virtual bool IsRewardedVideoAvailable() const = 0;
  virtual void ShowRewardedVideo() = 0;
};

class EmbeddedRewardedAds final : public RewardedAdService {
 public:
  // Runs the video for `seconds` and calls `finished(true)` when it ran out, `finished(false)`
  // when it could not be shown.
  using Presenter = std::function<void(double seconds, std::function<void(bool)> finished)>;

  EmbeddedRewardedAds(MainThreadQueue& queue, double videoSeconds);

  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  // Development and tests: no video to show (the availability event fires when it changes).
  void SetAvailable(bool available);

  void Init(const std::string& appKey, const std::vector<std::string>& adUnits) override;
  void SetEvents(RewardedAdEvents events) override { events_ = std::move(events); }
  void SetAdaptersDebug(bool on) override { debug_ = on; }
  void ValidateIntegration() override;
  void OnApplicationPause(bool paused) override { paused_ = paused; }
  bool IsRewardedVideoAvailable() const override;
  void ShowRewardedVideo() override;

  bool initialized() const { return initialized_; }
  bool running() const { return running_; }
  bool paused() const { return paused_; }
  double videoSeconds() const { return seconds_; }
  AdPlacement placement;

 private:
  void Fail(const std::string& error);
  MainThreadQueue& queue_;
  double seconds_;
  Presenter presenter_;
  RewardedAdEvents events_;
  bool initialized_ = false, available_ = true, running_ = false, paused_ = false, debug_ = false;
};

// Ad revenue: an event token, a revenue and its currency code.
class AttributionService {
 public:
  virtual ~AttributionService() = default;
  virtual void TrackEvent(const std::string& eventToken, double revenue,
                          const std::string& currency) = 0;
};

class FileAttribution final : public AttributionService {
 public:
  static constexpr const char* kFileName = "attribution.jsonl";
  // `clock` must outlive the service.
  FileAttribution(std::filesystem::path file, const Clock& clock);
  void TrackEvent(const std::string& eventToken, double revenue,
                  const std::string& currency) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  const Clock& clock_;
};

}  // namespace ink
