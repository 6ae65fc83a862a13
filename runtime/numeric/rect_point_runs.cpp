// A rectangle grown by a run of points, two points at a time where the processor has the
// four-lane integer minimum and maximum.
#include <algorithm>
#include <cstring>

#include "runtime/numeric/processor_features.h"
#include "runtime/numeric/rect_ops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void ExtendOneByOne(Rect& r, const uint8_t* first, size_t count, size_t stride) {
  for (size_t i = 0; i < count; ++i) {
    FixedPoint p;
    std::memcpy(&p, first + i * stride, sizeof p);
    RectExtendByPoint(r, p.x, p.y);
  }
}

#if defined(__x86_64__)
// Two points per step: the least and greatest x and y kept in two lanes each, one lane pair
// per point of the step, folded together at the end.
[[gnu::target("sse4.1")]] void ExtendInPairs(Rect& r, const uint8_t* first, size_t count,
                                             size_t stride) {
  __m128i least = _mm_setr_epi32(r.left, r.top, r.left, r.top);
  __m128i greatest = _mm_setr_epi32(r.right, r.bottom, r.right, r.bottom);
  size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const uint8_t* p0 = first + i * stride;
    const __m128i xy =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0 + stride)));
    least = _mm_min_epi32(least, xy);
    greatest = _mm_max_epi32(greatest, xy);
  }
  least = _mm_min_epi32(least, _mm_unpackhi_epi64(least, least));
  greatest = _mm_max_epi32(greatest, _mm_unpackhi_epi64(greatest, greatest));
  r.left = _mm_cvtsi128_si32(least);
  r.top = _mm_extract_epi32(least, 1);
  r.right = _mm_cvtsi128_si32(greatest);
  r.bottom = _mm_extract_epi32(greatest, 1);
  ExtendOneByOne(r, first + i * stride, count - i, stride);
}
#endif

}  // namespace

bool RectExtendsInPairs() {
  return ProcessorHas(ProcessorFeature::kSse41);
}

void RectExtendByPointRun(Rect& r, const void* first, size_t count, size_t stride, bool in_pairs) {
  const auto* bytes = static_cast<const uint8_t*>(first);
#if defined(__x86_64__)
  if (in_pairs) {
    ExtendInPairs(r, bytes, count, stride);
    return;
  }
#endif
  ExtendOneByOne(r, bytes, count, stride);
}
