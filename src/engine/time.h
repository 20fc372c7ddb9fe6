#pragma once
// Frame time. Game time is scaled by timeScale; unscaled and real time are not.

#include <chrono>
#include <cstdint>

namespace ink {

struct Time {
  double time = 0;          // scaled game time since start, seconds
  double unscaledTime = 0;  // unscaled game time since start
  float deltaTime = 0;      // scaled delta of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;
  double realtimeSinceStartup = 0;  // from the frame clock, never scaled
};

// Where frame time comes from.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // Seconds since an arbitrary origin; called once per frame.
  virtual double Now() = 0;
  // True when time moves only as frames are run (tests, headless runs), not with the wall
  // clock: sleeping would not bring a wake-up any nearer.
  virtual bool IsVirtual() const = 0;
};

class RealFrameClock final : public FrameClock {
 public:
  RealFrameClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  bool IsVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Advances by a fixed step every frame; Advance() fast-forwards.
class VirtualFrameClock final : public FrameClock {
 public:
  explicit VirtualFrameClock(double step = 1.0 / 60.0) : step_(step) {}
  double Now() override {
    const double now = now_;
    now_ += step_;
    return now;
  }
  bool IsVirtual() const override { return true; }
  void Advance(double seconds) { now_ += seconds; }
  double step() const { return step_; }
  void set_step(double step) { step_ = step; }

 private:
  double now_ = 0;
  double step_;
};

}  // namespace ink
