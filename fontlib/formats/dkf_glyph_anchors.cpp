#include "fontlib/formats/dkf_glyph_anchors.h"

#include "fontlib/formats/dkf_coded.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

using namespace dkf;

namespace {

bool ReadPair16(ByteBuffer& b, int16_t* x, int16_t* y) {
  int32_t a = 0, c = 0;
  if (!ReadNumber(b, &a) || !ReadNumber(b, &c)) return false;
  *x = Clamp16(a);
  *y = Clamp16(c);
  return true;
}

}  // namespace

bool HasDkfAnchorSet(const GLYPH& glyph) { return glyph.layout != nullptr || glyph.glyphClass != 0; }

void EncodeDkfAnchors(const GLYPH& glyph, ByteBuffer& b) {
  GLYPH_LAYOUT none;
  const GLYPH_LAYOUT& set = glyph.layout != nullptr ? *glyph.layout : none;
  b.PutNumber(glyph.glyphClass);
  b.PutNumber(set.anchors.count);
  for (int32_t i = 0; i < set.anchors.count; ++i) {
    const OT_LIST_RECORD& anchor = set.anchors.data[i];
    b.PutString(anchor.name);
    // The first pair is the anchor's coordinate, the second its contour point indexes.
    for (int32_t v : {anchor.x.value, anchor.y.value, anchor.x.pointIndex, anchor.y.pointIndex}) b.PutNumber(v);
  }
  b.PutNumber(set.carets.count);
  for (int32_t i = 0; i < set.carets.count; ++i) {
    b.PutNumber(set.carets.data[i].value);
    b.PutNumber(set.carets.data[i].pointIndex);
  }
  b.PutNumber(set.attachmentPoints.count);
  for (int32_t i = 0; i < set.attachmentPoints.count; ++i) b.PutNumber(set.attachmentPoints.data[i]);
}

void EncodeDkfAnchorAttributes(const GLYPH& glyph, ByteBuffer& b) {
  const int32_t n = glyph.layout != nullptr ? glyph.layout->anchors.count : 0;
  b.PutNumber(n);
  for (int32_t i = 0; i < n; ++i) {
    b.PutNumber(glyph.layout->anchors.data[i].kind);
    b.PutNumber(glyph.layout->anchors.data[i].extra);
  }
}

void EncodeDkfAnchorPositions(const GLYPH& glyph, ByteBuffer& b) {
  const int32_t n = glyph.layout != nullptr ? glyph.layout->anchors.count : 0;
  b.PutNumber(n);
  b.PutNumber(glyph.masters);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t m = 0; m < glyph.masters; ++m) {
      b.PutNumber(glyph.layout->anchors.data[i].positions[m].x);
      b.PutNumber(glyph.layout->anchors.data[i].positions[m].y);
    }
  }
}

int DecodeDkfAnchors(ByteBuffer& b, GLYPH* glyph) {
  int32_t glyphClass = 0, n = 0;
  if (!ReadNumber(b, &glyphClass) || !ReadCount(b, &n, 5)) return 0;
  glyph->glyphClass = Clamp16(glyphClass);
  if (glyph->layout == nullptr) glyph->layout = new GLYPH_LAYOUT();
  GLYPH_LAYOUT& set = *glyph->layout;
  set.Clear();
  for (int32_t i = 0; i < n; ++i) {
    OT_LIST_RECORD anchor;
    anchor.Init();
    std::optional<int32_t> length = b.GetBlock(anchor.name, sizeof anchor.name - 1);
    if (!length || !ReadPair16(b, &anchor.x.value, &anchor.y.value) ||
        !ReadPair16(b, &anchor.x.pointIndex, &anchor.y.pointIndex)) {
      return 0;
    }
    anchor.name[sizeof anchor.name - 1] = 0;
    anchor.positions[0] = POINT(anchor.x.value, anchor.y.value);
    set.anchors.Append(&anchor, 1);
  }
  int32_t p = 0;
  if (!ReadCount(b, &p, 2)) return 0;
  for (int32_t i = 0; i < p; ++i) {
    OT_VALUE_RECORD caret;
    caret.Init();
    if (!ReadPair16(b, &caret.value, &caret.pointIndex)) return 0;
    set.carets.Append(&caret, 1);
  }
  int32_t q = 0;
  if (!ReadCount(b, &q)) return 0;
  for (int32_t i = 0; i < q; ++i) {
    int32_t v = 0;
    if (!ReadNumber(b, &v)) return 0;
    const auto point = static_cast<uint16_t>(v);
    set.attachmentPoints.Append(&point, 1);
  }
  // A class alone needs no layout record.
  if (set.anchors.count == 0 && set.carets.count == 0 && set.attachmentPoints.count == 0) {
    delete glyph->layout;
    glyph->layout = nullptr;
  }
  return 1;
}

int DecodeDkfAnchorAttributes(ByteBuffer& b, GLYPH* glyph) {
  if (!HasDkfAnchorSet(*glyph)) return 0;
  int32_t n = 0;
  if (!ReadCount(b, &n, 2)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = 0, extra = 0;
    if (!ReadNumber(b, &kind) || !ReadNumber(b, &extra)) return 0;
    if (glyph->layout == nullptr || i >= glyph->layout->anchors.count) continue;
    glyph->layout->anchors.data[i].kind = Clamp16(kind);
    glyph->layout->anchors.data[i].extra = extra;
  }
  return 1;
}

int DecodeDkfAnchorPositions(ByteBuffer& b, GLYPH* glyph) {
  if (!HasDkfAnchorSet(*glyph)) return 0;
  int32_t n = 0, masters = 0;
  if (!ReadCount(b, &n) || !ReadNumber(b, &masters) || masters < 0 || masters > 16) return 0;
  if (masters > 0 && n > b.Remaining() / (2 * masters)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t m = 0; m < masters; ++m) {
      int32_t x = 0, y = 0;
      if (!ReadNumber(b, &x) || !ReadNumber(b, &y)) return 0;
      if (glyph->layout == nullptr || i >= glyph->layout->anchors.count || m >= glyph->masters) continue;
      glyph->layout->anchors.data[i].positions[m] = POINT(x, y);
    }
  }
  return 1;
}

}  // namespace fontlib
