// The font's kerning as a plain glyph-pair 'kern' feature in the feature-file syntax the
// font development kit compiles, spread over lookups that each stay within 64000 estimated
// bytes, and the test whether a feature text already defines a 'kern' feature.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fontlib {

class FONT;

struct KernPairEntry {
  int32_t left = 0;
  int32_t right = 0;
  int32_t value = 0;
};

// Left glyph index, then right glyph index (both unsigned), then value.
bool KernPairOrder(const KernPairEntry& a, const KernPairEntry& b);

// Appends the feature for the non-zero master-0 pairs of the font; expectedPairs 0 writes
// nothing. An empty `out` first gets "languagesystem latn dflt;".
void WriteKernFeatureBlock(const FONT& font, std::string& out, int32_t expectedPairs);

// Whether the text holds a feature block tagged 'kern'.
bool HasKernFeature(std::string_view text);

}  // namespace fontlib
