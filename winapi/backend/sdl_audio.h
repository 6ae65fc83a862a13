// The SDL back end's sound: one audio device, opened on the first sound in that sound's
// format and opened again when a later sound has another; a new sound replaces what plays.
// Without an audio device every sound is silently dropped.
#pragma once

#include <optional>

#include <SDL.h>

#include "winapi/sound.h"

namespace winapi::backend {

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Nothing stops the sound.
  void Play(const std::optional<WaveData>& wave);

 private:
  bool OpenFor(const WaveData& wave);
  void Close();

  bool initialised_ = false;
  bool unavailable_ = false;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};
};

}  // namespace winapi::backend
