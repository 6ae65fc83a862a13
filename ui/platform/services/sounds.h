// Short sounds from the program's WAVE resources: the snap sounds of the outline editor
// (1 and 2) and the end of a progress window (3).
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace ui::platform {

inline constexpr int kStopSound = -1;

// Lets the outline editor play its snap sounds (set once at start-up).
void EnableSounds();
bool SoundsEnabled();

// Plays WAVE resource `id` without waiting, when the sound preference is on; kStopSound stops
// the sound playing. Never raises.
void PlayResourceSound(int id);

// The audio output: plays the bytes of a RIFF WAVE file without waiting (empty: stop).
// Until the window layer offers one, nothing is heard.
using SoundOutput = std::function<void(std::span<const std::uint8_t> wave)>;
void SetSoundOutput(SoundOutput output);

}  // namespace ui::platform
