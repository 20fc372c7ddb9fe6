#pragma once
// The platform services the game code calls. The app fills one with its real services, the test
// harness with temporary ones; managers take it at construction and keep a copy of the pointers,
// so every pointee must outlive the scene. Any pointer may be null: the code that needs it logs
// an error line and carries on without it.

namespace ink {

class SettingsStore;
class Clock;
class AudioPlayer;
class Vibrator;
class Random;
struct DeviceInfo;
class CloudDatabase;
class SocialService;

struct Services {
  SettingsStore* settings = nullptr;
  Clock* clock = nullptr;        // UTC and local calendar time
  AudioPlayer* audio = nullptr;  // background sound and the output switch
  Vibrator* vibrator = nullptr;
  Random* random = nullptr;
  const DeviceInfo* device = nullptr;  // platform id and screen metrics
  CloudDatabase* cloudDatabase = nullptr;  // the player records (with the durable outbox)
  SocialService* social = nullptr;         // link shares
};

}  // namespace ink
