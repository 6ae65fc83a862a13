// A glyph's OpenType layout data (its class is kept by the glyph itself): anchors with a position per master,
// ligature carets and attachment points, and the per-master position helpers shared by
// anchors and named points (16 positions of (i32 x, i32 y)).
#pragma once

#include <cstdint>

#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

// Per-master positions.
void PositionsForMaster(POINT* out, const POINT* positions, int32_t master, const MM_WEIGHTS* weights);
void ReorderPositions(POINT* positions, const int32_t* order, int32_t count);
// Position i becomes old[a] + RoundNearest(t * (old[b] - old[a])), (a, b) = pairs[i].
void InterpolatePositions(POINT* positions, int32_t count, const POINT* pairs, double t);
void SpreadPosition(POINT* positions, int32_t m);
void DuplicatePositions(POINT* positions, int32_t n);

// One coordinate of layout data; owns its device adjustments.
struct OT_VALUE_RECORD {
  int16_t value = 0;
  int16_t pointIndex = -1;
  uint16_t* adjustments = nullptr;
  uint16_t adjustmentCount = 0;

  void Init();
  void Free();
  void Assign(const OT_VALUE_RECORD& source);
};

// One anchor.
struct OT_LIST_RECORD {
  OT_VALUE_RECORD x;
  OT_VALUE_RECORD y;
  POINT positions[16];
  char name[64];
  int16_t kind;
  int32_t extra;

  void Init();
  void Free();
  void Assign(const OT_LIST_RECORD& source);
  // (x value, y value) into all 16 positions.
  void SpreadCurrent();
  // The position of the master (or the blend for master < 0 with weights) becomes the
  // current value and every position.
  void ResolveMaster(int32_t master, const MM_WEIGHTS* weights);
};

class GLYPH_LAYOUT {
 public:
  ITEMARRAY<OT_LIST_RECORD> anchors;
  ITEMARRAY<OT_VALUE_RECORD> carets;
  ITEMARRAY<uint16_t> attachmentPoints;

  GLYPH_LAYOUT();
  GLYPH_LAYOUT(const GLYPH_LAYOUT&) = delete;
  GLYPH_LAYOUT& operator=(const GLYPH_LAYOUT&) = delete;
  ~GLYPH_LAYOUT() { Clear(); }

  void Clear();
  void Assign(const GLYPH_LAYOUT* source);
  // A copy of the source with every anchor reduced to the master (or the blend for a
  // negative master with weights).
  void CopyForInstance(const GLYPH_LAYOUT* source, int32_t master, const MM_WEIGHTS* weights);
  // First anchor named `name` (first 63 characters), optionally ignoring trailing digits of
  // the anchor names; -1 for none.
  int32_t FindAnchor(const char* name, int stripDigits) const;
  // componentCount - 1 carets, new ones stepping evenly towards width.
  void SetCaretCount(int32_t componentCount, int32_t width);
  void ReorderMasters(const int32_t* order, int32_t masters);
};

}  // namespace fontlib
