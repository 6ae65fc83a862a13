/*
 * Plays wave resources and message tones through the current back end. PlaySoundA finds a compiled
 * "WAVE" resource and passes its bytes through ParseWave; MessageBeep builds a whole wave image
 * with BeepWave and sends it through the same parser. ParseWave thus decides which formats reach
 * the back end from here: PCM with one or two channels of 8 or 16 bits. An empty value given to
 * PlayWave is the request to stop.
 */
#include "winapi/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "winapi/backend/backend.h"
#include "winapi/dialog.h"
#include "winapi/resources.h"

namespace {

constexpr std::uint16_t kPcmFormat = 1;
constexpr std::uint32_t kBeepRate = 22050;
constexpr std::uint32_t kBeepMilliseconds = 120;
constexpr double kBeepVolume = 0.3;
constexpr double kPi = 3.14159265358979323846;

// True when nothing is set above the low 16 bits, which marks a number instead of a text. Null
// passes too, so PlaySoundA deals with null earlier.
bool IsIntegerName(LPCSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

// The tone of each message box type in hertz.
double BeepPitch(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return 440.0;
    case MB_ICONEXCLAMATION: return 880.0;
    case MB_ICONQUESTION:
    case MB_ICONASTERISK: return 660.0;
    default: return 750.0;
  }
}

}  // namespace

namespace winapi {

std::optional<WaveData> ParseWave(std::span<const std::uint8_t> image) {
  bytes::Reader file(image);
  if (file.Text(4) != "RIFF") return std::nullopt;
  const std::uint32_t riffSize = file.U32LE();
  // The RIFF size counts the four bytes of "WAVE" just read; a smaller value would wrap in the
  // subtraction below.
  if (!file.ok() || file.Text(4) != "WAVE" || riffSize < 4) return std::nullopt;
  // Chunks end where the RIFF size says, or where the bytes end when it claims more.
  bytes::Reader chunks = file.Sub(file.pos(), std::min<std::uint64_t>(riffSize - 4, file.remaining()));
  WaveData wave;
  bool haveFormat = false, haveData = false;
  while (chunks.ok() && chunks.remaining() >= 8 && !haveData) {
    const std::string_view id = chunks.Text(4);
    const std::uint32_t size = chunks.U32LE();
    if (!chunks.CanRead(size, 1)) return std::nullopt;
    bytes::Reader body = chunks.Sub(chunks.pos(), size);
    // Chunks are padded to an even length, so a chunk of 5 bytes moves the position by 6, while
    // `body` keeps the true size.
    chunks.Skip(size + (size & 1));
    if (id == "fmt ") {
      if (body.U16LE() != kPcmFormat) return std::nullopt;
      wave.channels = body.U16LE();
      wave.samplesPerSecond = body.U32LE();
      body.Skip(6);  // byte rate and block alignment follow from the rest
      wave.bitsPerSample = body.U16LE();
      haveFormat = body.ok();
    } else if (id == "data" && haveFormat) {
      wave.samples = body.Rest();
      haveData = true;
    }
  }
  const bool usable = wave.channels >= 1 && wave.channels <= 2 && wave.samplesPerSecond >= 1000 &&
                      wave.samplesPerSecond <= 192000 && (wave.bitsPerSample == 8 || wave.bitsPerSample == 16);
  if (!haveData || !usable) return std::nullopt;
  return wave;
}

std::vector<std::uint8_t> BeepWave(UINT type) {
  // 22050 * 120 / 1000 = 2646 samples; the product is formed first and fits in 32 bits.
  const std::uint32_t count = kBeepRate * kBeepMilliseconds / 1000;
  const double pitch = BeepPitch(type);
  bytes::Writer w;
  w.Text("RIFF");
  // The 36 bytes are "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8). With
  // 2646 samples of two bytes the field holds 36 + 5292 = 5328.
  w.U32LE(36 + 2 * count);
  w.Text("WAVEfmt ");
  w.U32LE(16);
  w.U16LE(kPcmFormat);
  w.U16LE(1);
  w.U32LE(kBeepRate);
  w.U32LE(2 * kBeepRate);
  w.U16LE(2);
  w.U16LE(16);
  w.Text("data");
  w.U32LE(2 * count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // A short fade at both ends keeps the tone from clicking.
    const double fade = std::min({1.0, i / 200.0, (count - i) / 200.0});
    // The fade rises from 0 at the first sample through 0.5 at sample 100 to 1 at sample 200, and
    // falls likewise at the end. At full fade the peak is 0.3 * 32767, about 9830, well inside 16
    // bits.
    const double value = std::sin(2.0 * kPi * pitch * i / kBeepRate) * kBeepVolume * fade;
    w.I16LE(static_cast<std::int16_t>(std::lround(value * 32767.0)));
  }
  return w.Take();
}

}  // namespace winapi

// Null or SND_PURGE stops the sound before any other flag is looked at. Otherwise only resources
// are played: a call without SND_RESOURCE answers FALSE and leaves the current sound alone, as
// does a resource that is not found or cannot be parsed.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags) {
  auto& backend = winapi::backend::Current();
  if (sound == nullptr || (flags & SND_PURGE) != 0) {
    backend.PlayWave(std::nullopt);
    return TRUE;
  }
  // The whole SND_RESOURCE mask is compared because it has more than one bit. The number test must
  // come before `sound[0]`, since a numeric name is not a readable address.
  if ((flags & SND_RESOURCE) != SND_RESOURCE || (!IsIntegerName(sound) && sound[0] == '\0')) return FALSE;
  HRSRC found = FindResourceA(module, sound, "WAVE");
  if (found == nullptr) return FALSE;
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found)));
  const std::optional<winapi::WaveData> wave =
      data != nullptr ? winapi::ParseWave({data, SizeofResource(module, found)}) : std::nullopt;
  if (!wave) return FALSE;
  backend.PlayWave(wave);
  return TRUE;
}

BOOL MessageBeep(UINT type) {
  // The back end copies the samples before the tone's image goes.
  const std::vector<std::uint8_t> tone = winapi::BeepWave(type == 0xFFFFFFFFu ? MB_OK : type);
  winapi::backend::Current().PlayWave(winapi::ParseWave(tone));
  return TRUE;
}
