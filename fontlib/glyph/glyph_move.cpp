// Moving a glyph's parts together with its outline: the shift of one or every master, and
// the application of a point function to one master of every part.
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/view_context.h"

namespace fontlib {

namespace {

// The masters an operation on master `master` (-1: all) touches.
struct MasterRange {
  int32_t first;
  int32_t end;
  // Master -1 of 4 gives 0 to 4, and master 2 gives 2 to 3. A master past the end, such as 5 of 4,
  // gives 5 to 4, so loops over the range do nothing. The limit of 16 matches the fixed arrays
  // used for per-master values.
  MasterRange(int32_t master, int32_t masters)
      : first(master < 0 ? 0 : master), end(master < 0 ? masters : master + 1) {
    if (end > masters) end = masters;
    if (end > 16) end = 16;
  }
};

// Moves the stem positions of a stem list by delta in the masters of the range.
void ShiftStemPositions(HINTS_STEMS* stems, int32_t delta, const MasterRange& r) {
  if (stems == nullptr) return;
  for (int32_t i = 0; i < stems->count; ++i) {
    STEM* values = stems->At(i);
    // Only the position moves; the width is a distance and a shift leaves it alone.
    for (int32_t m = r.first; m < r.end; ++m) values[m].position = LowShort(values[m].position + delta);
  }
}

// Guides across the move direction rise by delta; guides along it move by the slope's share.
void ShiftGuides(GUIDE_LIST* across, GUIDE_LIST* along, int32_t delta, const MasterRange& r) {
  if (across != nullptr) {
    for (int32_t i = 0; i < across->count; ++i) {
      GUIDE* values = across->At(i);
      for (int32_t m = r.first; m < r.end; ++m) values[m].position = LowShort(values[m].position + delta);
    }
  }
  if (along != nullptr) {
    for (int32_t i = 0; i < along->count; ++i) {
      GUIDE* values = along->At(i);
      for (int32_t m = r.first; m < r.end; ++m) {
        if (values[m].slope == 0) continue;
        // The slope counts in ten-thousandths: a delta of 100 with a slope of 2500 moves the
        // position by 25. A slope of 0 has no share and is skipped above.
        values[m].position = LowShort(values[m].position + RoundToInt(delta / 10000.0 * values[m].slope));
      }
    }
  }
}

SHORTPOINT Apply(PointFunction f, const SHORTPOINT& in, double k0, double k1, const SHORTPOINT& r) {
  SHORTPOINT out;
  f(&out, in, k0, k1, r);
  return out;
}

void ApplyToContour(CONTOUR* c, int32_t m, PointFunction f, double k0, double k1, const SHORTPOINT& r) {
  NODE* node = reinterpret_cast<NODE*>(c->nodes);
  // Nodes are stepped with Next, which takes the contour's own master count. That matters for the
  // mask, whose count can differ from the glyph's.
  for (int32_t i = 0; i < c->nodeCount; ++i, node = node->Next(c->masters)) {
    for (int p = 0; p < node->PointCount(); ++p) {
      node->SetPoint(c->masters, Apply(f, node->Point(c->masters, m, p), k0, k1, r), m, p);
    }
  }
}

// A ghost stem's width is a marker and not a size. One ordinary width in any master makes the
// whole stem count as ordinary.
bool AllGhosts(const STEM* values, int32_t masters) {
  for (int32_t m = 0; m < masters; ++m) {
    if (values[m].width != kGhostTopWidth && values[m].width != kGhostBottomWidth) return false;
  }
  return true;
}

}  // namespace

// Moves the outline and the parts tied to it, but not the advances, which callers adjust
// themselves. Bit 1 of `flags` keeps the mask still, and bit 2, like a null list, leaves out the
// compensation of glyphs that use this one as a component.
void GLYPH::Shift(int32_t master, const SHORTPOINT& offset, uint32_t flags, const GLYPH_LIST* list,
                  ITEMARRAY<int32_t>* changed) {
  if (offset.x == 0 && offset.y == 0) return;
  const MasterRange r(master, masters);
  if (!(flags & 2) && list != nullptr) {
    SHORTPOINT deltas[16];
    // The array is filled for all 16 masters with the same offset; `master` tells the callee which
    // of them applies.
    for (SHORTPOINT& d : deltas) d = offset;
    CompensateComponentUsers(master, deltas, list->items, list->count, changed);
  }
  OffsetPoints(master, offset, 0, -1);
  extraPoint = extraPoint.Sum(offset);
  if (layout != nullptr) {
    for (int32_t i = 0; i < layout->anchors.count; ++i) {
      OT_LIST_RECORD& anchor = layout->anchors.data[i];
      for (int32_t m = r.first; m < r.end; ++m) {
        anchor.positions[m] = POINT(anchor.positions[m].x + offset.x, anchor.positions[m].y + offset.y);
      }
      // The short x and y repeat the position in master 0, so they are refreshed from it after the
      // loop.
      anchor.x.value = LowShort(anchor.positions[0].x);
      anchor.y.value = LowShort(anchor.positions[0].y);
    }
    for (int32_t i = 0; i < layout->carets.count; ++i) {
      layout->carets.data[i].value = LowShort(layout->carets.data[i].value + offset.x);
    }
  }
  if (components != nullptr) {
    for (int32_t i = 0; i < components->count; ++i) {
      COMPONENT& c = components->data[i];
      for (int32_t m = r.first; m < r.end; ++m) c.offsets[m] = c.offsets[m].Sum(offset);
    }
  }
  // A horizontal stem has only a height, so the y offset moves horizontal stems and the x offset
  // moves vertical ones. Guides need both lists in each case, because a sloped guide also reacts
  // to a move along its own direction.
  if (offset.y != 0) {
    if (hints != nullptr) ShiftStemPositions(hints->horizontal, offset.y, r);
    if (guides != nullptr) ShiftGuides(guides->horizontal, guides->vertical, offset.y, r);
  }
  if (offset.x != 0) {
    if (hints != nullptr) ShiftStemPositions(hints->vertical, offset.x, r);
    if (guides != nullptr) ShiftGuides(guides->vertical, guides->horizontal, offset.x, r);
  }
  bitmapBox.OffsetBy(offset);
  if (!(flags & 1) && mask != nullptr) mask->OffsetPoints(master, offset, 0, -1);
}

// The outline and the component offsets go through the function on every valid call; the bits of
// `flags` add the bitmap box (0x10), mask (0x40), hints (1), guides (4) and metrics (2). A master
// out of range or a null function answers 0 with nothing changed, and null parameters count as two
// zeros.
int GLYPH::ApplyPointFunction(int32_t m, PointFunction f, const double* parameters,
                              const SHORTPOINT& reference, uint32_t flags) {
  if (m < 0 || m >= masters || f == nullptr) return 0;
  const double k0 = parameters != nullptr ? parameters[0] : 0.0;
  const double k1 = parameters != nullptr ? parameters[1] : 0.0;
  const SHORTPOINT& r = reference;
  auto fn = [&](const SHORTPOINT& p) { return Apply(f, p, k0, k1, r); };

  ApplyToContour(this, m, f, k0, k1, r);
  if (components != nullptr) {
    for (int32_t i = 0; i < components->count; ++i) {
      components->data[i].offsets[m] = fn(components->data[i].offsets[m]);
    }
  }
  if ((flags & 0x10) && !bitmap.IsEmpty() && !bitmapBox.IsEmpty()) {
    SHORTPOINT a = fn(bitmapBox.min), b = fn(bitmapBox.max);
    bitmapBox.SetCorners(a.x, a.y, b.x, b.y);
  }
  // The mask can have fewer masters than the glyph, so m is checked against the mask's own count.
  if ((flags & 0x40) && mask != nullptr && m < mask->masters) ApplyToContour(mask, m, f, k0, k1, r);
  if ((flags & 1) && hints != nullptr) {
    for (int32_t i = 0; i < hints->horizontal->count; ++i) {
      STEM* values = hints->horizontal->At(i);
      STEM& s = values[m];
      // A stem edge is a single coordinate, so it borrows the other one from the reference point
      // to become a point. If the function doubles heights from 0, a stem at 100 with width 20 has
      // its edges sent to 200 and 240, which gives position 200 and width 40.
      SHORTPOINT bottom = fn(SHORTPOINT(r.x, s.position));
      SHORTPOINT top = fn(SHORTPOINT(r.x, s.position + s.width));
      // Asked before the width is written, since `s` is one of the values examined. Ghost widths
      // must survive the function unchanged or the stem would stop being a ghost.
      const bool ghosts = AllGhosts(values, masters);
      s.position = bottom.y;
      if (!ghosts) s.width = LowShort(top.y - bottom.y);
    }
    for (int32_t i = 0; i < hints->vertical->count; ++i) {
      STEM& s = hints->vertical->At(i)[m];
      SHORTPOINT left = fn(SHORTPOINT(s.position, r.y));
      SHORTPOINT right = fn(SHORTPOINT(s.position + s.width, r.y));
      s.position = left.x;
      s.width = LowShort(right.x - left.x);
    }
  }
  // Guides use the same borrowed coordinate as stems, but have just one edge to send through.
  if ((flags & 4) && guides != nullptr) {
    for (int32_t i = 0; i < guides->horizontal->count; ++i) {
      GUIDE& g = guides->horizontal->At(i)[m];
      g.position = fn(SHORTPOINT(r.x, g.position)).y;
    }
    for (int32_t i = 0; i < guides->vertical->count; ++i) {
      GUIDE& g = guides->vertical->At(i)[m];
      g.position = fn(SHORTPOINT(g.position, r.y)).x;
    }
  }
  if (flags & 2) {
    const SHORTPOINT origin = fn(SHORTPOINT(0, 0));
    // The scale for kerning is measured on a point 1000 units out, less the image of the origin,
    // so a plain move cancels: 1030 - 30 gives a scale of 1. A doubling gives 2, and a kerning
    // value of -40 becomes -80.
    const double s = (fn(SHORTPOINT(1000, 1000)).x - origin.x) / 1000.0;
    // Taking off the moved origin keeps the advance a distance: 600 moved by 30 is 630 - 30, again
    // 600.
    const SHORTPOINT advance = fn(advances[m]).Difference(origin);
    // The extra point, the anchors and the carets go through the function before the shift
    // that brings the origin back, as the outline did, so that they stay in step with it.
    extraPoint = fn(extraPoint);
    if (layout != nullptr) {
      for (int32_t i = 0; i < layout->anchors.count; ++i) {
        POINT& at = layout->anchors.data[i].positions[m];
        SHORTPOINT p = fn(SHORTPOINT(at.x, at.y));
        at = POINT(p.x, p.y);
      }
      for (int32_t i = 0; i < layout->carets.count; ++i) {
        layout->carets.data[i].value = fn(SHORTPOINT(layout->carets.data[i].value, 0)).x;
      }
    }
    // The null list means that glyphs using this one as a component are not compensated here.
    Shift(m, SHORTPOINT(-origin.x, -origin.y), 0, nullptr, nullptr);
    advances[m] = advance;
    for (KERNVALUES* values : {firstValues, secondValues}) {
      if (values == nullptr) continue;
      for (int32_t i = 0; i < values->count; ++i) {
        // Values lie entry after entry with itemsPerEntry slots each, so entry 3 in master 1 with
        // 2 slots is element 7. Only master m of each entry is scaled.
        int16_t& v = values->data[static_cast<size_t>(i) * values->itemsPerEntry + m];
        v = LowShort(RoundToInt(v * s));
      }
    }
  }
  return 1;
}

}  // namespace fontlib
