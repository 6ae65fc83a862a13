/*
 * Plays one sound at a time through SDL's audio queue. Play has OpenFor supply a device in the
 * sound's format, then swaps the queued samples. Close sets the device to 0, which means none is
 * open, so it can be called repeatedly.
 */
#include "winapi/backend/sdl_audio.h"

namespace winapi::backend {

SdlAudio::~SdlAudio() {
  Close();
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool SdlAudio::OpenFor(const WaveData& wave) {
  const SDL_AudioFormat format = wave.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (device_ != 0 && spec_.freq == int(wave.samplesPerSecond) && spec_.format == format &&
      spec_.channels == wave.channels) {
    return true;
  }
  Close();
  if (!initialised_) {
    // A failed start of the audio subsystem is remembered and not retried, whereas a device that
    // fails to open is tried again with the next sound.
    if (unavailable_ || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      unavailable_ = true;
      return false;
    }
    initialised_ = true;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = int(wave.samplesPerSecond);
  wanted.format = format;
  wanted.channels = Uint8(wave.channels);
  wanted.samples = 1024;
  // SDL converts to what the device takes, so the format kept is the sound's own.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) return false;
  spec_ = wanted;
  return true;
}

void SdlAudio::Play(const std::optional<WaveData>& wave) {
  if (!wave) {
    if (device_ != 0) SDL_ClearQueuedAudio(device_);
    return;
  }
  if (wave->samples.empty() || !OpenFor(*wave)) return;
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, wave->samples.data(), Uint32(wave->samples.size()));
  // SDL opens a device paused, so playback has to be started here.
  SDL_PauseAudioDevice(device_, 0);
}

}  // namespace winapi::backend
