// Sounds: WAVE resources played through the back end (silent and recorded headless), the
// checks a WAVE image passes first, and the system beeps.
#include "winapi/sound.h"

#include <string>
#include <vector>

#include "bytes/writer.h"
#include "winapi/dialog.h"
#include "winapi/headless.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

class Sounds : public WinapiTest {};

// A RIFF WAVE image: a format chunk of `format`, `bits` and `channels`, then a data chunk
// whose size field says `claimed` bytes while `present` follow; `extra` is an odd-sized chunk
// placed before the format.
struct WaveShape {
  // The defaults describe a playable image, 8-bit mono PCM with four sample bytes, so each case
  // below states just what it changes.
  uint16_t format = 1, channels = 1, bits = 8;
  uint32_t claimed = 4, present = 4;
  bool extra = false, formatFirst = true;
};
// The two chunks are built apart so that their order can be swapped, and the RIFF size is taken
// from the finished body. It is therefore right even when the data chunk's own size field is not.
std::vector<uint8_t> Wave(const WaveShape& s) {
  bytes::Writer fmt;
  fmt.Text("fmt ");
  fmt.U32LE(16);
  fmt.U16LE(s.format);
  fmt.U16LE(s.channels);
  fmt.U32LE(11025);
  // Bytes per second, then bytes per sample frame: 16-bit stereo gives 11025 * 2 * 16 / 8 = 44100
  // and 4.
  fmt.U32LE(11025 * s.channels * s.bits / 8);
  fmt.U16LE(s.channels * s.bits / 8);
  fmt.U16LE(s.bits);
  bytes::Writer data;
  data.Text("data");
  data.U32LE(s.claimed);
  data.Zeros(s.present);
  bytes::Writer body;
  body.Text("WAVE");
  if (s.extra) {
    body.Text("LIST");
    body.U32LE(3);
    body.Text("abc");
    body.U8(0);  // the pad byte of an odd-sized chunk
  }
  body.Bytes(s.formatFirst ? fmt.bytes() : data.bytes());
  body.Bytes(s.formatFirst ? data.bytes() : fmt.bytes());
  bytes::Writer file;
  file.Text("RIFF");
  file.U32LE(body.bytes().size());
  file.Bytes(body.bytes());
  return file.Take();
}

TEST_F(Sounds, OnlyWholePcmWaveImagesArePlayable) {
  struct Case {
    const char* what;
    WaveShape shape;
    bool playable;
  } cases[] = {
      {"8-bit mono", {}, true},
      {"16-bit stereo", {1, 2, 16, 8, 8}, true},
      {"an odd-sized chunk before the format", {.extra = true}, true},
      {"compressed samples", {.format = 2}, false},
      {"24-bit samples", {.bits = 24}, false},
      {"six channels", {.channels = 6}, false},
      {"a data chunk claiming more than follows", {.claimed = 4000}, false},
      {"data before its format", {.formatFirst = false}, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = Wave(c.shape);
    const auto wave = winapi::ParseWave(image);
    EXPECT_EQ(wave.has_value(), c.playable) << c.what;
    if (wave) {
      EXPECT_EQ(wave->samples.size(), c.shape.present) << c.what;
    }
  }
  std::vector<uint8_t> truncated = Wave({});
  // The whole image has 48 bytes. The cuts leave nothing, the RIFF mark alone, the header up to
  // "WAVE", the format chunk without its contents, and a data chunk header that lacks its last
  // byte.
  for (size_t size : {0u, 4u, 12u, 20u, 43u}) {
    EXPECT_FALSE(winapi::ParseWave({truncated.data(), size})) << size << " bytes";
  }
  // The image has its full length here, so the damaged mark is the one thing wrong with it.
  truncated[0] = 'X';
  EXPECT_FALSE(winapi::ParseWave(truncated)) << "no RIFF mark";
}

TEST_F(Sounds, ResourcesPlayWithoutWaitingAndBeepsAreTones) {
  // The counters are compared with this snapshot, so sounds recorded earlier do not matter.
  const auto before = winapi::headless::Sounds();
  EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCEA(1), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT));
  auto now = winapi::headless::Sounds();
  EXPECT_EQ(now.started, before.started + 1);
  EXPECT_EQ(now.lastBytes, 8u) << "the test resource's samples";
  EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCEA(77), nullptr, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT)) << "missing";
  EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCEA(1), nullptr, SND_ASYNC)) << "only resources are offered";
  // A null name stops the sound. It adds to the stopped count and starts nothing, and neither did
  // the two refused calls before it.
  EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
  now = winapi::headless::Sounds();
  EXPECT_EQ(now.started, before.started + 1);
  EXPECT_EQ(now.stopped, before.stopped + 1);

  for (UINT type : {MB_OK, MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION, MB_ICONASTERISK, 0xFFFFFFFFu}) {
    EXPECT_TRUE(MessageBeep(type));
  }
  now = winapi::headless::Sounds();
  // One resource and six beeps make seven.
  EXPECT_EQ(now.started, before.started + 7);
  EXPECT_EQ(now.lastRate, 22050u);
  // 22050 samples a second for 120 ms are 2646 samples of two bytes, 5292 bytes.
  EXPECT_EQ(now.lastBytes, 2u * 22050 * 120 / 1000) << "120 ms of 16-bit samples";
  EXPECT_NE(winapi::BeepWave(MB_ICONHAND), winapi::BeepWave(MB_ICONEXCLAMATION)) << "errors and warnings differ";
}

}  // namespace
}  // namespace winapi_test
