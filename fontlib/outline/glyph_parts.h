// The fixed-size records a glyph and a font keep in their growable arrays: components,
// bitmap entries, hint replacement steps, stems, zones, small named entries, and the
// settings record that glyph outline operations take.
#pragma once

#include <cstdint>
#include <cstring>

#include "fontlib/outline/image.h"
#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

class GLYPH;
struct GLYPH_LIST;

// One entry of a glyph's component list: per-master offset and scale of a referenced glyph.
struct COMPONENT {
  // The glyph first, beside master 0's offset and just before its scale: a walk over a
  // glyph's components in one master touches two cache lines per component, not three.
  int32_t glyph = -1;
  SHORTPOINT offsets[16];
  DPOINT scales[16];

  void Init() {
    glyph = -1;
    for (int m = 0; m < 16; ++m) {
      offsets[m] = SHORTPOINT();
      scales[m] = DPOINT(1.0, 1.0);
    }
  }
  // One master's placement; the other masters are cleared to (0, 0) and scale 0.
  void SetSingle(int32_t glyphIndex, const SHORTPOINT& offset, const DPOINT& scale) {
    for (int m = 0; m < 16; ++m) {
      offsets[m] = SHORTPOINT();
      scales[m] = DPOINT();
    }
    glyph = glyphIndex;
    offsets[0] = offset;
    scales[0] = scale;
  }
  // A new glyph: the referenced glyph of the list placed by this component in every master,
  // or null when the index lies outside the list. Defined by the glyph library.
  GLYPH* MakeGlyph(const GLYPH_LIST* list) const;
  // Master i takes the old values of master order[i], for i < count.
  void ReorderMasters(const int32_t* order, int32_t count) {
    COMPONENT old = *this;
    for (int32_t i = 0; i < count && i < 16; ++i) {
      offsets[i] = old.offsets[order[i]];
      scales[i] = old.scales[order[i]];
    }
  }
  // Masters 0..n-1 are repeated as masters n..2n-1.
  void DuplicateMasters(int32_t n) {
    for (int32_t m = 0; m < n && n + m < 16; ++m) {
      offsets[n + m] = offsets[m];
      scales[n + m] = scales[m];
    }
  }
  // Master i becomes the point at t between masters pairs[i].x and pairs[i].y: scales as
  // doubles, offsets a + RoundNearest(t * (b - a)). Updated in place, in master order.
  void InterpolateMasters(int32_t count, const POINT* pairs, double t) {
    for (int32_t i = 0; i < count && i < 16; ++i) {
      int32_t a = pairs[i].x, b = pairs[i].y;
      scales[i].x = scales[a].x + (scales[b].x - scales[a].x) * t;
      scales[i].y = scales[a].y + (scales[b].y - scales[a].y) * t;
      offsets[i] = SHORTPOINT(offsets[a].x + RoundToInt(t * (offsets[b].x - offsets[a].x)),
                              offsets[a].y + RoundToInt(t * (offsets[b].y - offsets[a].y)));
    }
  }
};

// A glyph's component list. Entries grown past its end are zero bytes (glyph 0, scale 0)
// until their owner fills them.
using GlyphComponents = ITEMARRAY<COMPONENT>;

// One entry of a glyph's bitmap list, one per bitmap strike; it owns its image. The offset
// is the image's lower-left corner from the glyph origin in pixels; advance.x is the
// advance width in pixels and advance.y a value stored and copied with the strike.
struct GLYPH_BITMAP {
  int16_t size = -1;  // pixel size of the strike; -1 for an empty entry
  SHORTPOINT offset;
  IMAGE* image = nullptr;
  SHORTPOINT advance;

  void Init() {
    size = -1;
    offset = SHORTPOINT();
    image = nullptr;
    advance = SHORTPOINT();
  }
  void Free() {
    delete image;
    Init();
  }

  void Release() {
    delete image;
    image = nullptr;
    size = -1;
  }
};

// The glyph model's name for a bitmap strike entry.
using BITMAP_STRIKE = GLYPH_BITMAP;

// The entry of a bitmap list for a strike: the first with that pixel size, -1 for none.
inline int32_t FindGlyphBitmap(ITEMARRAY<GLYPH_BITMAP>& list, int16_t pixelSize) {
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.At(i)->size == pixelSize) return i;
  }
  return -1;
}

// One step of a hint replacement program: code 1 a horizontal stem index, code 2 a
// vertical stem index, code 255 a new hint group starting at node `value`.
#pragma pack(push, 2)
struct HINTSTEP {
  int16_t code = 0;
  int32_t value = 0;

  void Set(int16_t c, int32_t v) {
    code = c;
    value = v;
  }
};
#pragma pack(pop)
static_assert(sizeof(HINTSTEP) == 6, "hint steps are six bytes");

// A hint stem. A stem recorded from its other edge (negative width) is the same stem.
struct STEM {
  int16_t position = 0;
  int16_t width = 21;

  void InitDefault() {
    position = 0;
    width = 21;
  }
  int IsSame(const STEM& other) const {
    if (position == other.position && width == other.width) return 1;
    return position == other.position + other.width && width == -other.width;
  }
  void Reverse() {
    position = static_cast<int16_t>(position + width);
    width = static_cast<int16_t>(-width);
  }
};

// An alignment zone of a font.
struct ZONE {
  int16_t position = 0;
  int16_t width = 0;  // top - bottom
  char name[64] = {};

  void Set(int16_t bottom, int16_t top) {
    position = bottom;
    width = static_cast<int16_t>(top - bottom);
    name[0] = 0;
  }
};

// A named, numbered entry of a glyph part list.
struct NAMED_ENTRY {
  char name[32] = {};
  int32_t index = -1;

  void CopyFrom(const NAMED_ENTRY& e) {
    std::memcpy(name, e.name, sizeof name);
    index = e.index;
  }
};

// The name block of a guide (32-byte name and a stored value).
using GUIDE_NAME = NAMED_ENTRY;

// The settings handed to glyph outline operations.
struct TransformContext {
  int32_t master = -1;
  const MM_WEIGHTS* weights = nullptr;
  void* target = nullptr;
  int32_t flags = 0;
  int32_t option = 0;
  int32_t word1 = 0;
  int16_t kind = 0;
  int32_t word2 = 0;
  SHORTPOINT scale{100, 100};  // percent in x and y
  BOX box;
  IBOX ibox;

  void Init(int32_t m, const MM_WEIGHTS* w, int32_t f, void* t, int16_t k, int32_t o) {
    master = m;
    weights = w;
    flags = f;
    target = t;
    kind = k;
    option = o;
    word1 = word2 = 0;
    scale = SHORTPOINT(100, 100);
    box.SetEmpty();
    ibox.SetEmpty();
  }
};

}  // namespace fontlib
