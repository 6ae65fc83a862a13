// "Over" of a solid colour onto 32-bit pixels through an 8-bit coverage, as an anti-aliased
// fill paints: pixels and colour premultiplied by their alpha, a byte a channel, alpha the
// highest (as Cairo's ARGB32 and RGB24 images hold them). A pixel of coverage c gains the
// colour times c / 255 and keeps itself times 255 - alpha × c / 255, each product rounded to
// the nearest level; so a pixel of no coverage stays as it was, and one of full coverage
// becomes the colour when the colour is opaque.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace graphics {

// x × a / 255 rounded, for 8-bit x and a: t = x × a + 128 stays below 65,536, and
// (t + t / 256) / 256 is the rounded quotient.
inline uint32_t TimesByte(uint32_t x, uint32_t a) {
  const uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

// TimesByte for each channel of x at once: the four channels spread into 16-bit lanes of one
// word (bytes 0 and 2 low, 1 and 3 high).
inline uint32_t TimesFour(uint32_t x, uint32_t a) {
  constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull, kHalf = 0x0080008000800080ull;
  const uint64_t spread = (x & 0x00FF00FFu) | (uint64_t{x & 0xFF00FF00u} << 24);
  const uint64_t t = spread * a + kHalf;
  const uint64_t q = ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
  return static_cast<uint32_t>(q | (q >> 24));
}

// Stores `word` in the n words from `at`.
void FillWords(uint32_t* at, int n, uint32_t word);

// Whether the colour may have any alpha or is known to be opaque: for the latter the tests of
// the alpha, made at every four pixels, are answered when the code is compiled.
enum class Opacity { kAny, kOpaque };

template <Opacity opacity>
class BasicCoverageOver {
 public:
  // `solid` is the premultiplied colour, its alpha in the highest byte (255 for kOpaque).
  explicit BasicCoverageOver(uint32_t solid) : solid_(solid), alpha_(solid >> 24) {}

  // One pixel of coverage `cover`; the gained and kept parts are added as whole words (no
  // channel of a premultiplied pixel passes 255).
  uint32_t Blend(uint32_t pixel, uint32_t cover) const {
    return TimesFour(solid_, cover) + TimesFour(pixel, 255 - TimesByte(alpha_, cover));
  }

  // The four pixels from `at`, of the coverages in the bytes of `four` (lowest first): none
  // covered are left alone, all fully covered by an opaque colour stored whole.
  void Four(uint32_t* at, uint32_t four) const {
    if (four == 0) return;
#if defined(__SSE2__)
    if (four == 0xFFFFFFFFu && Opaque()) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_set1_epi32(static_cast<int>(solid_)));
      return;
    }
    BlendFour(at, four);
#else
    for (int j = 0; j < 4; ++j) Some(at + j, (four >> (8 * j)) & 0xFF);
#endif
  }

  // The pixel at `at`, of coverage `cover`, left alone when there is none.
  void Some(uint32_t* at, uint32_t cover) const {
    if (cover != 0) *at = Blend(*at, cover);
  }

  // The n pixels from `at`, all of coverage `cover`.
  void Run(uint32_t* at, int n, uint32_t cover) const {
    if (cover == 255 && Opaque()) {
      FillWords(at, n, solid_);
    } else if (cover != 0) {
      for (int i = 0; i < n; ++i) at[i] = Blend(at[i], cover);
    }
  }

 private:
  bool Opaque() const {
    return opacity == Opacity::kOpaque || alpha_ == 255;
  }

#if defined(__SSE2__)
  // Blend for four pixels of their own coverages, each channel in a 16-bit lane, where
  // TimesByte's sums fit as they do in TimesFour's lanes; the gained and kept parts are each
  // brought to bytes before they are added as words, as Blend adds them. An opaque colour's
  // alpha × c / 255 is c itself, and 255 minus a byte is the byte's complement.
  void BlendFour(uint32_t* at, uint32_t four) const {
    const __m128i zero = _mm_setzero_si128();
    // TimesByte's (t + t / 256) / 256 is t × 257 / 65536 for every t it is given (t at most
    // 255 × 255 + 128): one high multiply.
    const auto times = [](__m128i x, __m128i a) {
      const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
      return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
    };
    // Each pixel's coverage in its four channels' bytes, then in 16-bit lanes: the first two
    // pixels' in one vector, the last two's in another.
    __m128i covers = _mm_cvtsi32_si128(static_cast<int>(four));
    covers = _mm_unpacklo_epi8(covers, covers);
    covers = _mm_unpacklo_epi16(covers, covers);
    const __m128i c01 = _mm_unpacklo_epi8(covers, zero), c23 = _mm_unpackhi_epi8(covers, zero);
    __m128i keep01, keep23;
    if (Opaque()) {
      const __m128i keeps = _mm_xor_si128(covers, _mm_set1_epi8(-1));
      keep01 = _mm_unpacklo_epi8(keeps, zero);
      keep23 = _mm_unpackhi_epi8(keeps, zero);
    } else {
      const __m128i full = _mm_set1_epi16(255), alpha = _mm_set1_epi16(static_cast<short>(alpha_));
      keep01 = _mm_sub_epi16(full, times(alpha, c01));
      keep23 = _mm_sub_epi16(full, times(alpha, c23));
    }
    const __m128i solid = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(solid_)), zero);
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i kept = _mm_packus_epi16(times(_mm_unpacklo_epi8(pixels, zero), keep01),
                                          times(_mm_unpackhi_epi8(pixels, zero), keep23));
    const __m128i gained = _mm_packus_epi16(times(solid, c01), times(solid, c23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(gained, kept));
  }
#endif

  uint32_t solid_, alpha_;
};

using CoverageOver = BasicCoverageOver<Opacity::kAny>;
using OpaqueCoverageOver = BasicCoverageOver<Opacity::kOpaque>;

}  // namespace graphics
