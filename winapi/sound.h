// Sounds: WAVE resources played without waiting, and the system's beeps. On a display they
// are heard through the back end's audio; headless they are only recorded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "winapi/win_types.h"

constexpr DWORD SND_SYNC = 0x0000, SND_ASYNC = 0x0001, SND_NODEFAULT = 0x0002, SND_PURGE = 0x0040,
                SND_RESOURCE = 0x00040004;

// Plays the WAVE resource `sound` of `module` (SND_RESOURCE; an integer resource name or a
// text), or stops the sound playing when `sound` is null. FALSE when the resource is missing
// or holds no playable PCM WAVE data; with SND_NODEFAULT nothing else is played then. Only
// asynchronous play is offered: SND_SYNC plays without waiting as well.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

// The system's sound for a message box type (MB_OK, MB_ICONHAND, MB_ICONQUESTION,
// MB_ICONEXCLAMATION, MB_ICONASTERISK, or 0xFFFFFFFF for a simple beep): one short tone,
// higher for warnings and errors.
BOOL MessageBeep(UINT type);

namespace winapi {

// The PCM samples of a RIFF WAVE image and their format; nothing when the image is not a
// whole PCM WAVE file.
struct WaveData {
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint16_t bitsPerSample = 0;
  std::span<const std::uint8_t> samples;
};
std::optional<WaveData> ParseWave(std::span<const std::uint8_t> image);

// The WAVE image of the tone MessageBeep plays for `type`.
std::vector<std::uint8_t> BeepWave(UINT type);

}  // namespace winapi
