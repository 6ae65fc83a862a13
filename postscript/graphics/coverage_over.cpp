#include "postscript/graphics/coverage_over.h"

#include <cwchar>

namespace graphics {

static_assert(sizeof(wchar_t) == sizeof(uint32_t));

// A run of 4 to 15 words is stored in 16-byte stores that may overlap
// (no loop to leave at a length the processor cannot foresee), a longer one through the library,
// which stores many at a time (as wide characters), a shorter one word by word.
void FillWords(uint32_t* at, int n, uint32_t word) {
#if defined(__SSE2__)
  if (n >= 4 && n < 16) {
    const __m128i four = _mm_set1_epi32(static_cast<int>(word));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + n - 4), four);
    if (n > 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), four);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + n - 8), four);
    }
    return;
  }
#endif
  if (n < 16) {
    for (int i = 0; i < n; ++i) at[i] = word;
    return;
  }
  std::wmemset(reinterpret_cast<wchar_t*>(at), static_cast<wchar_t>(word), static_cast<size_t>(n));
}

}  // namespace graphics
