#pragma once
// The game's sound effects by meaning. Rules and screens name the moment; the session decides
// how it sounds (an effect file, or nothing while sound is switched off). Main thread only.

#include <functional>
#include <string_view>

namespace ink {

enum class SoundCue {
  tap,           // any button
  option,        // an option chosen in the story
  coin,          // coins granted
  diamond,       // diamonds granted
  ring,          // a phone call rings
  message,       // a text message arrives
  notification,  // a story notification slides in
  achievement,   // an achievement is won
  page,          // an episode opens or a chapter turns
};

// The effect's file word ("tap" is fx-tap.ogg).
std::string_view SoundCueName(SoundCue cue);

// The session installs one sink while it lives and clears it (an empty function) when it goes.
void SetSoundCueSink(std::function<void(SoundCue)> sink);
// Plays the cue through the sink; nothing without one.
void PlaySoundCue(SoundCue cue);

}  // namespace ink
