// "Over" through a coverage: the four-pixel blend against the one-pixel one, for every
// coverage, under colours opaque and translucent.
#include "postscript/graphics/coverage_over.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace graphics::testing {
namespace {

// Premultiplied pixels: no channel above the alpha.
constexpr uint32_t kUnderPixels[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF123456,
                                     0x80402010, 0x7F7F007F, 0xFFFEFDFC, 0x01010001};
constexpr uint32_t kOverColours[] = {0xFF000000, 0xFFFFFFFF, 0xFF3366CC,
                                     0x99603018, 0x05040302, 0x00000000};

// Each coverage 0 to 255 is blended at each of the four places of a word, beside three others
// (so that a lane's result cannot lean on its neighbours'), and every pixel must come out as
// the one-pixel blend of a colour of any alpha makes it; a pixel of no coverage must stay as
// it was. Runs of one coverage must agree with it too.
template <class Over>
void ExpectFourAndRunsAgreeWithOneAtATime(uint32_t colour) {
  const Over over(colour);
  const CoverageOver one(colour);
  int wrong = 0;
  auto expect = [&](uint32_t got, uint32_t want, uint32_t pixel, uint32_t cover, const char* how) {
    if (got != want && ++wrong <= 5) {
      ADD_FAILURE() << std::hex << how << ": colour " << colour << ", pixel " << pixel
                    << ", coverage " << cover << ": " << got << " for " << want;
    }
  };
  for (const uint32_t pixel : kUnderPixels) {
    for (uint32_t cover = 0; cover < 256; ++cover) {
      const uint32_t alone = cover == 0 ? pixel : one.Blend(pixel, cover);
      for (int place = 0; place < 4; ++place) {
        const uint32_t others[4] = {255, 0, 128, 1};
        uint32_t covers[4], four = 0;
        for (int j = 0; j < 4; ++j) {
          covers[j] = j == place ? cover : others[(j + place) % 4];
          four |= covers[j] << (8 * j);
        }
        uint32_t pixels[4] = {pixel, pixel, pixel, pixel};
        over.Four(pixels, four);
        for (int j = 0; j < 4; ++j) {
          expect(pixels[j], covers[j] == 0 ? pixel : one.Blend(pixel, covers[j]), pixel, covers[j],
                 "four");
        }
      }
      uint32_t run[20];
      for (uint32_t& p : run) p = pixel;
      over.Run(run, 20, cover);
      for (const uint32_t p : run) expect(p, alone, pixel, cover, "run");
    }
  }
}

TEST(CoverageOver, FourAtOnceAndRunsAgreeWithOneAtATimeForEveryCoverage) {
  for (const uint32_t colour : kOverColours) {
    ExpectFourAndRunsAgreeWithOneAtATime<CoverageOver>(colour);
    // The painting made for opaque colours, its tests of the alpha answered beforehand.
    if ((colour >> 24) == 255) ExpectFourAndRunsAgreeWithOneAtATime<OpaqueCoverageOver>(colour);
  }
}

}  // namespace
}  // namespace graphics::testing
