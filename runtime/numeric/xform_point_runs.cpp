// A fixed-form transform applied to a run of points in place, two points at a time where the
// processor has 256-bit integer arithmetic.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/numeric/processor_features.h"
#include "runtime/numeric/xform.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The largest coordinate size whose products with every coefficient stay below the range
// where FixedMultiply leaves whole numbers: |c| × |v| < 2^46 for each coefficient c exactly
// when |v| is at most this. Held to 32 bits, as every coordinate's size is.
uint32_t ExactCoordinateLimit(const XformRecord& r) {
  uint64_t largest = 0;
  for (Fixed coefficient : {r.a, r.b, r.c, r.d}) {
    largest = std::max(largest, static_cast<uint64_t>(std::abs(int64_t{coefficient})));
  }
  if (largest == 0) return UINT32_MAX;
  return static_cast<uint32_t>(
      std::min<uint64_t>((kFixedExactProductBelow - 1) / largest, UINT32_MAX));
}

uint32_t Size(Fixed v) {
  return static_cast<uint32_t>(std::abs(int64_t{v}));
}

// One point: the sums of rounded products without a test per product when both coordinates
// are within `limit`, XformMapFixed's tested products otherwise; the two agree wherever both
// apply.
void MapPoint(const XformRecord& r, uint8_t* point, uint32_t limit) {
  FixedPoint p;
  std::memcpy(&p, point, sizeof p);
  FixedPoint q;
  if (Size(p.x) <= limit && Size(p.y) <= limit) {
    const int64_t x = p.x, y = p.y;
    const int64_t rx = FixedRoundExactProduct(r.a * x) + FixedRoundExactProduct(r.c * y) + r.tx;
    const int64_t ry = FixedRoundExactProduct(r.b * x) + FixedRoundExactProduct(r.d * y) + r.ty;
    q = {static_cast<Fixed>(static_cast<uint32_t>(rx)),
         static_cast<Fixed>(static_cast<uint32_t>(ry))};
  } else {
    q = XformMapFixed(r, p.x, p.y, true);
  }
  std::memcpy(point, &q, sizeof q);
}

void MapRunOneByOne(const XformRecord& r, uint8_t* first, size_t count, size_t stride,
                    uint32_t limit) {
  for (size_t i = 0; i < count; ++i) MapPoint(r, first + i * stride, limit);
}

#if defined(__x86_64__)
// FixedRoundExactProduct of four 64-bit products, as far as their low 32 bits go (a logical
// shift in place of the arithmetic one).
[[gnu::target("avx2")]] inline __m256i RoundedLow(__m256i k) {
  const __m256i half = _mm256_set1_epi64x(kFixedHalf);
  const __m256i below_zero = _mm256_cmpgt_epi64(_mm256_setzero_si256(), k);
  return _mm256_srli_epi64(_mm256_add_epi64(_mm256_add_epi64(k, half), below_zero), 16);
}

// Two points per step: the four coordinates in 64-bit lanes, each multiplied by its two
// coefficients at once, rounded as FixedRoundExactProduct rounds and summed in 32 bits (only
// the low 32 bits of each rounded product reach the wrapped sum, so a logical shift serves).
// A pair with a coordinate past `limit` is mapped point by point.
[[gnu::target("avx2")]] void MapRunInPairs(const XformRecord& r, uint8_t* first, size_t count,
                                           size_t stride, uint32_t limit) {
  const __m256i by_x = _mm256_setr_epi64x(r.a, r.c, r.a, r.c);
  const __m256i by_y = _mm256_setr_epi64x(r.b, r.d, r.b, r.d);
  const __m128i shift = _mm_setr_epi32(r.tx, r.ty, r.tx, r.ty);
  const __m128i sizes_allowed = _mm_set1_epi32(static_cast<int>(limit));
  size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    uint8_t* p0 = first + i * stride;
    uint8_t* p1 = p0 + stride;
    const __m128i xy = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)));
    const __m128i sizes = _mm_abs_epi32(xy);
    if (!_mm_test_all_ones(_mm_cmpeq_epi32(_mm_min_epu32(sizes, sizes_allowed), sizes))) {
      MapPoint(r, p0, limit);
      MapPoint(r, p1, limit);
      continue;
    }
    const __m256i wide = _mm256_cvtepi32_epi64(xy);                   // x0 y0 x1 y1
    const __m256i across = RoundedLow(_mm256_mul_epi32(wide, by_x));  // a·x0 c·y0 a·x1 c·y1
    const __m256i down = RoundedLow(_mm256_mul_epi32(wide, by_y));    // b·x0 d·y0 b·x1 d·y1
    // 32-bit words a·x0 b·x0 c·y0 d·y0 | a·x1 b·x1 c·y1 d·y1, then each point's two sums.
    const __m256i words = _mm256_blend_epi32(across, _mm256_slli_epi64(down, 32), 0xAA);
    const __m256i sums = _mm256_add_epi32(words, _mm256_shuffle_epi32(words, 0x4E));
    const __m128i mapped = _mm_add_epi32(
        _mm_unpacklo_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1)), shift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p0), mapped);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p1), _mm_unpackhi_epi64(mapped, mapped));
  }
  MapRunOneByOne(r, first + i * stride, count - i, stride, limit);
}
#endif

}  // namespace

bool XformMapsPointsInPairs() {
  return ProcessorHas(ProcessorFeature::kAvx2);
}

void XformMapFixedRun(const XformRecord& r, void* first, size_t count, size_t stride,
                      bool in_pairs) {
  auto* bytes = static_cast<uint8_t*>(first);
  const uint32_t limit = ExactCoordinateLimit(r);
#if defined(__x86_64__)
  if (in_pairs) {
    MapRunInPairs(r, bytes, count, stride, limit);
    return;
  }
#endif
  MapRunOneByOne(r, bytes, count, stride, limit);
}
