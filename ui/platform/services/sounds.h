// Short sounds from the program's WAVE resources: the snap sounds of the outline editor
// (1 and 2) and the end of a progress window (3).
#pragma once


namespace ui::platform {

inline constexpr int kStopSound = -1;

// Lets the outline editor play its snap sounds (set once at start-up).
void EnableSounds();
bool SoundsEnabled();

// Plays WAVE resource `id` without waiting and without a default sound, when the sound
// preference is on; kStopSound stops the sound playing. Never raises.
void PlayResourceSound(int id);

// The warning sound (the system's exclamation beep) becomes the runtime's `WarningBeep`.
void InstallWarningSound();

}  // namespace ui::platform
