/*
 * Simulates rewarded video ads inside the game and logs attribution events to a file. The ad part
 * checks its flags at once but reports through the main-thread queue, so callbacks come after the
 * call that caused them. A show runs from ShowRewardedVideo to the presenter and back through its
 * completion callback. The attribution part is independent and appends one record per event.
 */
#include "platform/rewarded_ads.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "platform/clock.h"

namespace ink {

// Zero, negative and NaN lengths all fail the comparison and become 0.
EmbeddedRewardedAds::EmbeddedRewardedAds(MainThreadQueue& queue, double videoSeconds)
    : queue_(queue), seconds_(videoSeconds > 0 ? videoSeconds : 0) {}

void EmbeddedRewardedAds::Init(const std::string& appKey, const std::vector<std::string>&) {
  if (appKey.empty()) LogWarning("Ads: no app key is configured; the embedded videos still run");
  initialized_ = true;
  // The posted function holds a plain this, so the object must still exist when the queue runs it.
  // Availability is worked out at that moment, not when Init was called.
  queue_.Post([this] {
    if (events_.availabilityChanged) events_.availabilityChanged(IsRewardedVideoAvailable());
  });
}

void EmbeddedRewardedAds::ValidateIntegration() {
  Log(std::string("Ads: embedded rewarded videos, ") +
      (initialized_ ? "initialised" : "not initialised") + ", " + std::to_string(seconds_) + " s" +
      (debug_ ? ", adapter debugging on" : ""));
}

void EmbeddedRewardedAds::SetAvailable(bool available) {
  // Setting the same value again posts nothing, so listeners hear only of changes.
  if (available == available_) return;
  available_ = available;
  queue_.Post([this, available] {
    if (events_.availabilityChanged) events_.availabilityChanged(available);
  });
}

bool EmbeddedRewardedAds::IsRewardedVideoAvailable() const {
  return initialized_ && available_ && !running_ && presenter_ != nullptr;
}

// Posted like the success events, so a caller gets its failure after ShowRewardedVideo has
// returned.
void EmbeddedRewardedAds::Fail(const std::string& error) {
  queue_.Post([this, error] {
    if (events_.showFailed) events_.showFailed(error);
  });
}

void EmbeddedRewardedAds::ShowRewardedVideo() {
  if (!initialized_) return Fail("the ad service is not initialised");
  if (running_) return Fail("a video is already running");
  if (!available_) return Fail("no video is available");
  if (!presenter_) return Fail("no video screen");
  // Set before posting, so a second call made before the queue runs is refused instead of starting
  // another video.
  running_ = true;
  queue_.Post([this] {
    if (events_.opened) events_.opened();
    if (events_.availabilityChanged) events_.availabilityChanged(false);
    if (events_.started) events_.started();
    presenter_(seconds_, [this](bool completed) {
      // Posted again, so a presenter that completes at once still returns before the closing
      // events run.
      queue_.Post([this, completed] {
        // Cleared before the events, so a handler may ask for the next video and the availability
        // reported at the end can be true again.
        running_ = false;
        if (!completed) {
          if (events_.showFailed) events_.showFailed("the video could not be shown");
          return;
        }
        if (events_.ended) events_.ended();
        // The reward comes only after a completed video, between ended and closed.
        if (events_.rewarded) events_.rewarded(placement);
        if (events_.closed) events_.closed();
        if (events_.availabilityChanged) events_.availabilityChanged(IsRewardedVideoAvailable());
      });
    });
  });
}

FileAttribution::FileAttribution(std::filesystem::path file, const Clock& clock)
    : file_(std::move(file)), clock_(clock) {}

void FileAttribution::TrackEvent(const std::string& eventToken, double revenue,
                                 const std::string& currency) {
  // Each event is one JSON object on a line of its own, so appending never has to read or rewrite
  // earlier events.
  const nlohmann::json line = {{"event", eventToken},
                               {"revenue", revenue},
                               {"currency", currency},
                               {"time", clock_.NowMilliseconds()}};
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  if (out) out << line.dump() << '\n';
  // A failed open leaves the stream in a failed state too, so this one check covers both opening
  // and writing.
  if (!out) LogError("Attribution: cannot append to " + file_.string());
}

}  // namespace ink
