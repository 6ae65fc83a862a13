// What the scan glyphs of one font's characters read from the font: its em, ascent, descent,
// the means of its alignment zone clusters and its stem widths snapped to its width
// clusters. Read once and kept while the font's clusters stay as they are: a strike update
// asks the same few questions for thousands of characters. A hint set-up that did work may
// have changed the clusters: Forget() then drops what was kept.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {

class FontScanFacts {
 public:
  explicit FontScanFacts(ObjRef font) : font_(font) {}

  ObjRef font() const { return font_; }
  Fixed Em();
  Fixed Ascent();
  Fixed Descent();
  // Mean of the first element of the cluster type; -1.0 when it has none.
  Fixed ClusterMean(int32_t type);
  // The stem's width replaced by the nearest of the font's width clusters of the hint type,
  // within half of 2 % of the em (stems) or of 4 % (serifs); the width itself when none is.
  Fixed ClusteredWidth(int32_t type, Fixed width);
  void Forget();

 private:
  ObjRef font_;
  std::optional<Fixed> em_, ascent_, descent_;
  std::unordered_map<int32_t, Fixed> means_;
  std::unordered_map<uint64_t, Fixed> widths_;
};

}  // namespace bitmaps
