/*
 * Gives each sound cue its file word and hands played cues to the one installed sink, which the
 * whole process shares and which may be empty.
 */
#include "core/sound_cues.h"

#include <utility>

namespace ink {

namespace {
// Built on first use, so it is ready even for a call made during static initialization.
std::function<void(SoundCue)>& Sink() {
  static std::function<void(SoundCue)> sink;
  return sink;
}
}  // namespace

std::string_view SoundCueName(SoundCue cue) {
  switch (cue) {
    case SoundCue::tap:
      return "tap";
    case SoundCue::option:
      return "option";
    case SoundCue::coin:
      return "coin";
    case SoundCue::diamond:
      return "diamond";
    case SoundCue::ring:
      return "ring";
    case SoundCue::message:
      return "message";
    case SoundCue::notification:
      return "notification";
    case SoundCue::achievement:
      return "achievement";
    case SoundCue::page:
      return "page";
  }
  return "tap";
}

void SetSoundCueSink(std::function<void(SoundCue)> sink) {
  Sink() = std::move(sink);
}

void PlaySoundCue(SoundCue cue) {
  // An empty function tests false here; calling it would throw.
  if (const auto& sink = Sink()) sink(cue);
}

}  // namespace ink
