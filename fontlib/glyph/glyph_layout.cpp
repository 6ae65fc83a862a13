/*
 * Copies, edits and searches a glyph's anchors and carets, and works on the 16-slot position
 * arrays through free functions. Value records hold malloc'd adjustments but have no destructor,
 * so whoever drops a record must call Free first, as Clear and SetCaretCount do. Init sets a
 * record's fields without freeing, while Assign frees what the target holds; a fresh record
 * therefore needs Init before Assign. The layout's destructor goes through Clear, which releases
 * everything.
 */
#include "fontlib/glyph/glyph_layout.h"

#include <cstdlib>
#include <cstring>

#include "fontlib/outline/numeric.h"

namespace fontlib {

// A master outside 0 to 15 means the blend if there are weights, and position 0 if not.
void PositionsForMaster(POINT* out, const POINT* positions, int32_t master, const MM_WEIGHTS* weights) {
  if (master >= 0 && master < 16) {
    *out = positions[master];
  } else if (weights != nullptr) {
    *out = weights->BlendPoint(positions);
  } else {
    *out = positions[0];
  }
}

void ReorderPositions(POINT* positions, const int32_t* order, int32_t count) {
  POINT old[16];
  // Reads from a copy, since a slot may be needed after it has been overwritten: order {1, 0}
  // swaps two positions. All 16 are copied whatever count is, so the array must be full size.
  std::memcpy(old, positions, sizeof old);
  for (int32_t i = 0; i < count && i < 16; ++i) positions[i] = old[order[i]];
}

void InterpolatePositions(POINT* positions, int32_t count, const POINT* pairs, double t) {
  POINT old[16];
  std::memcpy(old, positions, sizeof old);
  for (int32_t i = 0; i < count && i < 16; ++i) {
    // The POINTs in pairs are used as two indexes, not as coordinates. From 100 to 200 with t =
    // 0.25 the result is 125.
    const POINT& a = old[pairs[i].x];
    const POINT& b = old[pairs[i].y];
    positions[i] = POINT(a.x + RoundToInt(t * (b.x - a.x)), a.y + RoundToInt(t * (b.y - a.y)));
  }
}

void SpreadPosition(POINT* positions, int32_t m) {
  if (m < 0 || m > 15) return;
  for (int32_t i = 0; i < 16; ++i) positions[i] = positions[m];
}

void DuplicatePositions(POINT* positions, int32_t n) {
  // With n = 2, positions 0 and 1 are copied to 2 and 3, and the rest stay as they are.
  for (int32_t i = 0; i < n && n + i < 16; ++i) positions[n + i] = positions[i];
}

void OT_VALUE_RECORD::Init() {
  value = 0;
  pointIndex = -1;
  adjustments = nullptr;
  adjustmentCount = 0;
}

void OT_VALUE_RECORD::Free() {
  std::free(adjustments);
  adjustments = nullptr;
}

void OT_VALUE_RECORD::Assign(const OT_VALUE_RECORD& source) {
  // Without this test, Free would release the very array that is to be copied.
  if (&source == this) return;
  Free();
  // Free leaves adjustmentCount alone; Init returns it to 0, which is what it must be if no array
  // follows.
  Init();
  value = source.value;
  pointIndex = source.pointIndex;
  if (source.adjustments != nullptr && source.adjustmentCount > 0) {
    size_t bytes = sizeof(uint16_t) * source.adjustmentCount;
    adjustments = static_cast<uint16_t*>(std::malloc(bytes));
    // If memory runs out, the value and point index are kept and the count stays 0, matching the
    // null array.
    if (adjustments == nullptr) return;
    std::memcpy(adjustments, source.adjustments, bytes);
    adjustmentCount = source.adjustmentCount;
  }
}

void OT_LIST_RECORD::Init() {
  x.Init();
  y.Init();
  for (POINT& p : positions) p = POINT();
  std::memset(name, 0, sizeof name);
  kind = 1;
  extra = 0;
}

void OT_LIST_RECORD::Free() {
  x.Free();
  y.Free();
}

void OT_LIST_RECORD::Assign(const OT_LIST_RECORD& source) {
  if (&source == this) return;
  x.Assign(source.x);
  y.Assign(source.y);
  std::memcpy(positions, source.positions, sizeof positions);
  std::memcpy(name, source.name, sizeof name);
  kind = source.kind;
  extra = source.extra;
}

void OT_LIST_RECORD::SpreadCurrent() {
  for (POINT& p : positions) p = POINT(x.value, y.value);
}

// With a master out of range and no weights, the current x and y values are kept and spread.
void OT_LIST_RECORD::ResolveMaster(int32_t master, const MM_WEIGHTS* weights) {
  POINT p(x.value, y.value);
  if (master >= 0 && master < 16) {
    p = positions[master];
  } else if (weights != nullptr) {
    p = weights->BlendPoint(positions);
  }
  // Narrowed to 16 bits before spreading, so the positions agree with the stored values.
  x.value = LowShort(p.x);
  y.value = LowShort(p.y);
  SpreadCurrent();
}

// Anchor records have no initial values for name, kind and extra, so the list's default item is
// set up here; caret records initialise themselves.
GLYPH_LAYOUT::GLYPH_LAYOUT() { anchors.defaultItem.Init(); }

void GLYPH_LAYOUT::Clear() {
  for (int32_t i = 0; i < anchors.count; ++i) anchors.data[i].Free();
  for (int32_t i = 0; i < carets.count; ++i) carets.data[i].Free();
  anchors.Clear();
  carets.Clear();
  attachmentPoints.Clear();
}

void GLYPH_LAYOUT::Assign(const GLYPH_LAYOUT* source) {
  if (source == this) return;
  Clear();
  if (source == nullptr) return;
  attachmentPoints.CopyFrom(&source->attachmentPoints);
  anchors.Reserve(source->anchors.count);
  for (int32_t i = 0; i < source->anchors.count; ++i) {
    OT_LIST_RECORD* anchor = anchors.At(i);
    // Assign starts by freeing the adjustments pointer, so it must be null first.
    anchor->Init();
    anchor->Assign(source->anchors.data[i]);
  }
  carets.Reserve(source->carets.count);
  for (int32_t i = 0; i < source->carets.count; ++i) {
    OT_VALUE_RECORD* caret = carets.At(i);
    caret->Init();
    caret->Assign(source->carets.data[i]);
  }
}

namespace {

// The name's length without its trailing decimal digits; a name of digits only keeps them.
size_t StemLength(const char* name) {
  size_t n = std::strlen(name);
  // "top12" gives 3, and "123" also gives 3, because all its digits are kept.
  size_t k = n;
  while (k > 0 && name[k - 1] >= '0' && name[k - 1] <= '9') --k;
  return k == 0 ? n : k;
}

}  // namespace

// Digits are stripped from the anchor names only: with stripDigits, "top" finds "top1", but "top1"
// does not.
int32_t GLYPH_LAYOUT::FindAnchor(const char* name, int stripDigits) const {
  if (name == nullptr) return -1;
  constexpr size_t kCompared = 63;
  for (int32_t i = 0; i < anchors.count; ++i) {
    const char* anchorName = anchors.data[i].name;
    size_t length = strnlen(anchorName, sizeof anchors.data[i].name);
    if (stripDigits) {
      if (length == 0) continue;
      length = StemLength(anchorName);
    }
    size_t wanted = std::strlen(name);
    // Capping both lengths lets names that differ only after the 63rd character match.
    if (length > kCompared) length = kCompared;
    if (wanted > kCompared) wanted = kCompared;
    if (length == wanted && std::strncmp(anchorName, name, length) == 0) return i;
  }
  return -1;
}

void GLYPH_LAYOUT::SetCaretCount(int32_t componentCount, int32_t width) {
  if (componentCount < 1) componentCount = 1;
  int32_t wanted = componentCount - 1;
  if (carets.count == wanted) return;
  if (carets.count > wanted) {
    // The adjustments are freed while the records are still in the list.
    for (int32_t i = wanted; i < carets.count; ++i) carets.data[i].Free();
    carets.Remove(wanted, carets.count - wanted, true);
    return;
  }
  int32_t last = carets.count > 0 ? carets.data[carets.count - 1].value : 0;
  // New carets divide what is left after the last one. For 3 components and width 900, an empty
  // list gets 300 and 600; with one caret at 200, the step is 700 / 2 and the new caret is at 550.
  // The divisor is at least 2 here.
  int32_t step = (width - last) / (componentCount - carets.count);
  while (carets.count < wanted) {
    last += step;
    OT_VALUE_RECORD* caret = carets.At(carets.count);
    caret->Init();
    caret->value = LowShort(last);
  }
}

void GLYPH_LAYOUT::ReorderMasters(const int32_t* order, int32_t masters) {
  // Carets hold one value for all masters, so only anchors need reordering.
  for (int32_t i = 0; i < anchors.count; ++i) ReorderPositions(anchors.data[i].positions, order, masters);
}

}  // namespace fontlib
