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
// the one-pixel blend makes it; a pixel of no coverage must stay as it was.
TEST(CoverageOver, FourAtOnceAgreeWithOneAtATimeForEveryCoverage) {
  for (const uint32_t colour : kOverColours) {
    const CoverageOver over(colour);
    int wrong = 0;
    for (const uint32_t pixel : kUnderPixels) {
      for (uint32_t cover = 0; cover < 256; ++cover) {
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
            const uint32_t want = covers[j] == 0 ? pixel : over.Blend(pixel, covers[j]);
            if (pixels[j] != want && ++wrong <= 5) {
              ADD_FAILURE() << std::hex << "colour " << colour << ", pixel " << pixel
                            << ", coverage " << covers[j] << ": " << pixels[j] << " for " << want;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace graphics::testing
