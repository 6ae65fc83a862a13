#include "app/outline/hint_display.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/drawing_helpers.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/document/layers.h"
#include "model/edit/hint_markers.h"
#include "model/edit/zone_edges.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

constexpr Fixed kBandReach = 1000 << 16;
constexpr Fixed kDarkGrey = 0x4000, kMidGrey = 0x8000, kWhite = 0x10000;
constexpr int kHintLayer = 3;
constexpr uint16_t kHintSkippedInColumns = kHintNotMerged | kHintConflicts;
constexpr int kZoneMaxMarker = 10, kZoneMinMarker = 11, kZoneMaxSelMarker = 12, kZoneMinSelMarker = 13;

using graphics::Color;
constexpr Color kUnselectedHint{0xC0C0, 0xC0C0, 0xC0C0, 0x3333};
constexpr Color kSelectedHint{0, 0xFFFF, 0, 0x4D4D};
constexpr Color kSelectedUnmergedHint{0xD2D2, 0xFFFF, 0, 0x4D4D};
constexpr Color kHintEdgeGrey{0x8080, 0x8080, 0x8080, 0xFFFF};
constexpr Color kZoneColours[2] = {{0, 0xA900, 0x9D00, 0x3333}, {0, 0xBF00, 0xF300, 0x3333}};

void Extend(Rect& r, FixedPoint p) { RectExtendByPoint(r, p.x, p.y); }
void Unite(Rect& r, Rect s) {
  Rect out{};
  RectUnion(r, s, out);
  r = out;
}

// The drawing flag (antialiasing) for the scope's life.
class DrawFlagScope {
 public:
  explicit DrawFlagScope(uint8_t on) : saved_(graphics::SetDrawFlag(on)) {}
  ~DrawFlagScope() { graphics::SetDrawFlag(saved_); }

 private:
  uint8_t saved_;
};

// The user length of `pixels` device pixels upwards (positive whatever the matrix's sign).
Fixed PixelsUp(Fixed pixels) {
  FixedPoint d{};
  graphics::GITransformDistance(pixels, pixels, d);
  return std::abs(d.y);
}

void Line(FixedPoint a, FixedPoint b) {
  graphics::GNewPath();
  graphics::GMoveTo(a.x, a.y);
  graphics::GLineTo(b.x, b.y);
  graphics::GStroke();
}

FixedPoint Rotate(FixedPoint v, Fixed degrees) {
  const Fixed c = FixedCosDeg(degrees), s = FixedSinDeg(degrees);
  return {FixedMultiply(v.x, c) - FixedMultiply(v.y, s), FixedMultiply(v.x, s) + FixedMultiply(v.y, c)};
}

void Polygon(std::initializer_list<FixedPoint> points) {
  graphics::GNewPath();
  bool first = true;
  for (FixedPoint p : points) {
    if (first) {
      graphics::GMoveTo(p.x, p.y);
    } else {
      graphics::GLineTo(p.x, p.y);
    }
    first = false;
  }
  graphics::GClosePath();
}

Rect BandRect(Fixed e1, Fixed e2, int orientation) {
  Rect r = kEmptyRect;
  if (orientation == 0) {
    RectFromPoints(r, e1, -kBandReach, e2, kBandReach);
  } else {
    RectFromPoints(r, -kBandReach, e1, kBandReach, e2);
  }
  return r;
}

// Text in the view's 13-pixel font with its lower-left corner at a device point; answers
// the text's device width and height through `size`.
void DeviceText(const std::string& text, double x, double y, bool draw, double* width) {
  const auto canvas = graphics::GGetCanvas();
  if (!canvas || canvas->Surface() == nullptr) {
    *width = 0;
    return;
  }
  cairo_t* cr = cairo_create(canvas->Surface());
  graphics::ApplyClip(cr, graphics::GCurrent().clip.get());
  cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 13);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, text.c_str(), &extents);
  *width = extents.x_advance;
  if (draw) {
    const Color c = graphics::GGetColor();
    cairo_set_source_rgba(cr, c[0] / 65535.0, c[1] / 65535.0, c[2] / 65535.0, c[3] / 65535.0);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
  }
  cairo_destroy(cr);
}

// The stem width of a selected hint by its arrow: centred on the stem, 9 pixels beyond the
// row (above it) or the column (right of it).
Rect DrawWidthLabel(const Hint& hint, int orientation, Fixed p) {
  const int width = std::abs(FixedRound(FontToInternalUnits(hint.v[1])) - FixedRound(FontToInternalUnits(hint.v[0])));
  char text[16];
  std::snprintf(text, sizeof text, "%d", width);
  double device_width = 0;
  DeviceText(text, 0, 0, false, &device_width);
  FixedPoint size{};
  graphics::GITransformDistance(DoubleToFixed(device_width), 13 << 16, size);
  const Fixed w = std::abs(size.x), h = std::abs(size.y);
  const Fixed offset = PixelsUp(9 << 16);
  const Fixed middle = hint.v[0] + (hint.v[1] - hint.v[0]) / 2;
  Rect box = kEmptyRect;
  if (orientation == 0) {
    RectFromPoints(box, middle - w / 2, p + offset, middle + w / 2, p + offset + h);
  } else {
    RectFromPoints(box, p + offset, middle - h / 2, p + offset + w, middle + h / 2);
  }
  FixedPoint at{};
  graphics::GTransformPoint(box.left, box.top, at);  // lower-left corner: the baseline's start
  DeviceText(text, FixedToDouble(at.x), FixedToDouble(at.y), true, &device_width);
  return box;
}

// The hints of one kind (none when the set has no list of that kind).
struct HintKind {
  ObjRef list = kNullObject;
  int32_t count = 0;
};
HintKind HintsOfKind(ObjRef character, int kind) {
  const ObjRef set = TagObject(character, kTagHints);
  if (set == kNullObject) return {};
  HintKind k;
  k.list = GetHintOfType(set, kind, 1);
  k.count = k.list != kNullObject ? CharHintCount(set, kind) : 0;
  return k;
}

Hint HintAt(const HintKind& k, int32_t i) {
  Hint h;
  GetNdxHint(k.list, i, &h);
  return h;
}

bool HintsLayerShown(ObjRef layers) {
  if (layers == kNullObject || MListSize(layers) <= kHintLayer) return false;
  int32_t flags = 0;
  GetSetLayerInfo(MListAt(layers, kHintLayer), nullptr, nullptr, &flags, true);
  return (flags & (kLayerShown | kLayerActive)) != 0;
}

// A hint's arrow moved by d along its own axis and kept between one step before the first
// row (column) and the row just past the last.
Fixed Clamp(Fixed v, Fixed low, Fixed high) { return std::min(std::max(v, low), high); }

}  // namespace

HintLayout LayOutHints(ObjRef character) {
  // The same rows the markers are picked in.
  const HintRows rows = HintMarkerRows(character);
  HintLayout l{};
  l.spacing = rows.row;
  l.zone_step = PixelsUp(16 << 16);
  Rect box = kEmptyRect;
  CharGetBBox(character, &box);
  const bool has_box = box.left <= box.right;
  l.first_row = rows.x_base + 2 * l.spacing;
  l.first_column = rows.y_base + 2 * l.spacing;
  l.zone_column = (has_box ? std::min(box.left, 0) : 0) - l.zone_step;
  return l;
}

Rect DrawDimensionArrow(const DimensionArrow& arrow) {
  Rect covered = kEmptyRect;
  const FixedPoint a = arrow.start, b = arrow.tip;
  GraphicsStateScope saved;
  graphics::GSetLineWidth(0);
  FixedPoint u{};
  FixedUnitVector(a, b, u);
  FixedPoint h{};
  graphics::GITransformDistance(9 * u.x, -9 * u.y, h);
  const FixedPoint r1 = Rotate(h, 30 << 16), r2 = Rotate(h, -(30 << 16));
  const FixedPoint p1{b.x - r1.x, b.y - r1.y}, p2{b.x - r2.x, b.y - r2.y};
  const FixedPoint m{p1.x + (p2.x - p1.x) / 2, p1.y + (p2.y - p1.y) / 2};
  const FixedPoint neck{m.x + (b.x - m.x) / 3, m.y + (b.y - m.y) / 3};
  if (arrow.flags & kArrowHalo) {
    GraphicsStateScope halo;
    graphics::GSetGray(kWhite);
    graphics::GSetUnscaledLineWidth(true);
    graphics::GSetLineWidth(3 << 16);
    Polygon({b, p2, p1});
    graphics::GFill();
    Polygon({b, p2, p1});
    graphics::GStroke();
    Line(a, b);
    for (FixedPoint p : {a, b, p1, p2}) Extend(covered, p);
  }
  if (arrow.flags & kArrowShaft) {
    graphics::GSetGray(kDarkGrey);
    graphics::GSetLineWidth(0);
    Line(a, neck);
    Extend(covered, a);
    Extend(covered, b);
  }
  if (arrow.flags & kArrowHead) {
    graphics::GSetLineWidth(0);
    graphics::GSetGray(kDarkGrey);
    {
      GraphicsStateScope fill;
      if (!arrow.solid_head) graphics::GSetGray(kWhite);
      Polygon({b, p1, neck, p2, b});
      graphics::GFill();
    }
    Polygon({b, p1, neck, p2, b});
    graphics::GStroke();
    Extend(covered, p1);
    Extend(covered, p2);
  }
  return covered;
}

Rect DrawHintBand(const Hint& hint, int orientation) {
  const Rect band = BandRect(hint.v[0], hint.v[1], orientation);
  GraphicsStateScope saved;
  DrawFlagScope flag(0);
  if (hint.flags & kHintSelected) {
    const Color colour = (hint.flags & kHintNotMerged) ? kSelectedUnmergedHint : kSelectedHint;
    graphics::GSetLineWidth(0);
    for (const Color& c : {kHintEdgeGrey, colour}) {
      graphics::GSetColor(c);
      if (orientation == 0) {
        Line({hint.v[0], -kBandReach}, {hint.v[0], kBandReach});
        Line({hint.v[1], -kBandReach}, {hint.v[1], kBandReach});
      } else {
        Line({-kBandReach, hint.v[0]}, {kBandReach, hint.v[0]});
        Line({-kBandReach, hint.v[1]}, {kBandReach, hint.v[1]});
      }
    }
    FillUserRect(band);
  } else {
    graphics::GSetColor(kUnselectedHint);
    FillUserRect(band);
  }
  return band;
}

Rect DrawHintDimension(const Hint& hint, int orientation, Fixed p, int arrow_flags) {
  const bool selected = hint.flags & kHintSelected;
  DimensionArrow arrow;
  arrow.flags = arrow_flags;
  arrow.solid_head = !selected;
  if (orientation == 0) {
    arrow.start = {hint.v[0], p};
    arrow.tip = {hint.v[1], p};
  } else {
    arrow.start = {p, hint.v[0]};
    arrow.tip = {p, hint.v[1]};
  }
  Rect covered = DrawDimensionArrow(arrow);
  if (selected) {
    GraphicsStateScope saved;
    graphics::GSetGray(kDarkGrey);
    Unite(covered, DrawWidthLabel(hint, orientation, p));
  }
  return covered;
}

Rect DrawFourEdgeHint(const Hint& hint, int kind, Fixed p, int arrow_flags) {
  const Fixed c = PixelsUp(8 << 16) / 8;
  DimensionArrow outer, inner;
  outer.flags = inner.flags = arrow_flags;
  outer.solid_head = inner.solid_head = !(hint.flags & kHintSelected);
  if (kind == 2) {
    outer.start = {hint.v[0], p - c};
    outer.tip = {hint.v[3], p - c};
    inner.start = {hint.v[1], p + c};
    inner.tip = {hint.v[2], p + c};
  } else {
    outer.start = {p - c, hint.v[0]};
    outer.tip = {p - c, hint.v[3]};
    inner.start = {p + c, hint.v[1]};
    inner.tip = {p + c, hint.v[2]};
  }
  Rect covered = DrawDimensionArrow(outer);
  Unite(covered, DrawDimensionArrow(inner));
  return covered;
}

Rect DrawHintBands(ObjRef character) {
  Rect covered = kEmptyRect;
  const HintKind kinds[2] = {HintsOfKind(character, 0), HintsOfKind(character, 1)};
  for (bool selected : {false, true}) {
    for (int kind = 0; kind < 2; ++kind) {
      for (int32_t i = 0; i < kinds[kind].count; ++i) {
        const Hint h = HintAt(kinds[kind], i);
        if (((h.flags & kHintSelected) != 0) != selected) continue;
        if (kind == 1 && (h.flags & kHintSkippedInColumns) == kHintSkippedInColumns) continue;
        Unite(covered, DrawHintBand(h, kind));
      }
    }
  }
  return covered;
}

Rect DrawHintDimensions(ObjRef character, ObjRef layers, int arrow_flags) {
  Rect covered = kEmptyRect;
  if (!HintsLayerShown(layers)) return covered;
  const HintLayout l = LayOutHints(character);
  // Rows above the glyph: kind 0 (unselected first, so that selected arrows lie on top),
  // then the four-edge kind 2.
  const HintKind rows = HintsOfKind(character, 0);
  for (bool selected : {false, true}) {
    for (int32_t i = 0; i < rows.count; ++i) {
      const Hint h = HintAt(rows, i);
      if (((h.flags & kHintSelected) != 0) == selected) {
        Unite(covered, DrawHintDimension(h, 0, l.first_row + i * l.spacing, arrow_flags));
      }
    }
  }
  const HintKind four_rows = HintsOfKind(character, 2);
  for (int32_t i = 0; i < four_rows.count; ++i) {
    Unite(covered, DrawFourEdgeHint(HintAt(four_rows, i), 2, l.first_row + (rows.count + i) * l.spacing, arrow_flags));
  }
  // Columns right of the glyph: kind 1 (hints kept out of the columns take none), then kind 3.
  const HintKind columns = HintsOfKind(character, 1);
  int32_t used = 0;
  for (bool selected : {false, true}) {
    used = 0;
    for (int32_t i = 0; i < columns.count; ++i) {
      const Hint h = HintAt(columns, i);
      if ((h.flags & kHintSkippedInColumns) == kHintSkippedInColumns) continue;
      if (((h.flags & kHintSelected) != 0) == selected) {
        Unite(covered, DrawHintDimension(h, 1, l.first_column + used * l.spacing, arrow_flags));
      }
      ++used;
    }
  }
  const HintKind four_columns = HintsOfKind(character, 3);
  for (int32_t i = 0; i < four_columns.count; ++i) {
    Unite(covered,
          DrawFourEdgeHint(HintAt(four_columns, i), 3, l.first_column + (used + i) * l.spacing, arrow_flags));
  }
  return covered;
}

Rect DrawDraggedHints(ObjRef character, FixedPoint drag) {
  Rect covered = kEmptyRect;
  Fixed dx = drag.x, dy = drag.y;
  if (std::abs(dx) > std::abs(dy)) {
    dy = 0;
  } else {
    dx = 0;
  }
  const HintLayout l = LayOutHints(character);
  const auto draw_moved = [&](const HintKind& k, int kind, Fixed start, int32_t first, int32_t total, Fixed d) {
    for (int32_t i = 0; i < k.count; ++i) {
      const Hint h = HintAt(k, i);
      if (!(h.flags & kHintSelected)) continue;
      const Fixed at = Clamp(start + (first + i) * l.spacing + d, start - l.spacing, start + total * l.spacing);
      if (kind < 2) {
        Unite(covered, DrawHintDimension(h, kind, at, kArrowShaft | kArrowHead | kArrowHalo));
      } else {
        Unite(covered, DrawFourEdgeHint(h, kind, at, kArrowShaft | kArrowHead));
      }
    }
  };
  const HintKind k0 = HintsOfKind(character, 0), k1 = HintsOfKind(character, 1);
  const HintKind k2 = HintsOfKind(character, 2), k3 = HintsOfKind(character, 3);
  if (dy != 0) {
    draw_moved(k0, 0, l.first_row, 0, k0.count + k2.count, dy);
    draw_moved(k2, 2, l.first_row, k0.count, k0.count + k2.count, dy);
  }
  if (dx != 0) {
    draw_moved(k1, 1, l.first_column, 0, k1.count + k3.count, dx);
    draw_moved(k3, 3, l.first_column, k1.count, k1.count + k3.count, dx);
  }
  return covered;
}

Rect DrawMarqueeHints(ObjRef character, const Rect& marquee, bool toggle) {
  Rect covered = kEmptyRect;
  if (!HintsLayerShown(app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kLayerList)))) return covered;
  std::vector<HintMarker> reached = HintMarkersHitRect(character, marquee);
  for (HintMarker& m : reached) {
    Unite(covered, m.box);
    m.hint.flags = toggle ? m.hint.flags ^ kHintSelected : m.hint.flags | kHintSelected;
    // The marker's row (column) runs through the middle of its box.
    const Fixed at = static_cast<Fixed>(m.type % 2 == 0 ? (int64_t{m.box.top} + m.box.bottom) / 2
                                                        : (int64_t{m.box.left} + m.box.right) / 2);
    Unite(covered, m.type < 2 ? DrawHintDimension(m.hint, m.type, at, kArrowShaft | kArrowHead | kArrowHalo)
                              : DrawFourEdgeHint(m.hint, m.type, at, kArrowShaft | kArrowHead));
  }
  return covered;
}

int32_t ZoneCount(ObjRef character) {
  const ObjRef font = TagObject(character, kTagFont);
  const ObjRef zones = font != kNullObject ? TagObject(font, kTagYZones) : kNullObject;
  return zones != kNullObject ? ArrayGetCount(zones) : 0;
}

ZoneEdges ZoneAt(ObjRef character, int32_t index) {
  if (index < 0 || index >= ZoneCount(character)) return {};
  const BlueZoneRecord z = BlueZoneAt(TagObject(TagObject(character, kTagFont), kTagYZones), index);
  return {static_cast<uint16_t>(z.kind), z.low, z.high};
}

Rect DrawZoneBand(const ZoneEdges& zone) {
  Rect band = kEmptyRect;
  RectFromPoints(band, -kBandReach, zone.y1, kBandReach, zone.y2);
  GraphicsStateScope saved;
  DrawFlagScope flag(0);
  graphics::GSetColor(kZoneColours[zone.flags & 1]);
  FillUserRect(band);
  return band;
}

Rect DrawZoneEdges(const ZoneEdges& zone) {
  Rect covered = kEmptyRect;
  if (!(zone.flags & (kZoneTopSelected | kZoneBottomSelected))) return covered;
  RectFromPoints(covered, -kBandReach, zone.y1, kBandReach, zone.y2);
  GraphicsStateScope saved;
  DrawFlagScope flag(0);
  graphics::GSetGray(kMidGrey);
  graphics::GSetLineWidth(0);
  for (int pass = 0; pass < 2; ++pass) {
    if (zone.flags & kZoneBottomSelected) Line({-kBandReach, zone.y1}, {kBandReach, zone.y1});
    if (zone.flags & kZoneTopSelected) Line({-kBandReach, zone.y2}, {kBandReach, zone.y2});
  }
  return covered;
}

Rect DrawZoneHandles(const ZoneEdges& zone, Fixed x, int options, bool border) {
  Rect covered = kEmptyRect;
  RectFromPoints(covered, x, std::min(zone.y1, zone.y2), x, std::max(zone.y1, zone.y2));
  GraphicsStateScope saved;
  if (options & kZoneHandleLine) {
    DrawFlagScope flag(0);
    DrawDragFrame({x, zone.y1}, {x, zone.y2}, border);
  }
  if (options & kZoneHandleMarkers) {
    FixedPoint grow = PixelsToUser(0x48000);  // 4.5 pixels
    RectOutset(covered, grow.x, grow.y);
    DrawPointMarker((zone.flags & kZoneBottomSelected) ? kZoneMinSelMarker : kZoneMinMarker, x, zone.y1, border);
    DrawPointMarker((zone.flags & kZoneTopSelected) ? kZoneMaxSelMarker : kZoneMaxMarker, x, zone.y2, border);
  }
  return covered;
}

Rect DrawZoneBands(ObjRef character) {
  Rect covered = kEmptyRect;
  for (int32_t i = 0; i < ZoneCount(character); ++i) Unite(covered, DrawZoneBand(ZoneAt(character, i)));
  return covered;
}

namespace {

// Edge lines and handles of every zone of the list, in the character's zone columns.
Rect DrawZoneListMarks(ObjRef character, ObjRef zones, int options, bool border) {
  Rect covered = kEmptyRect;
  const HintLayout l = LayOutHints(character);
  for (int32_t i = 0, n = zones != kNullObject ? ArrayGetCount(zones) : 0; i < n; ++i) {
    const BlueZoneRecord r = BlueZoneAt(zones, i);
    const ZoneEdges z{static_cast<uint16_t>(r.kind), r.low, r.high};
    Unite(covered, DrawZoneEdges(z));
    Unite(covered, DrawZoneHandles(z, (i % 2 == 0) ? l.zone_column : l.zone_column - l.zone_step, options, border));
  }
  return covered;
}

ObjRef ZoneList(ObjRef character) {
  const ObjRef font = TagObjectIfKnown(character, kTagFont);
  return font != kNullObject ? TagObjectIfKnown(font, kTagYZones) : kNullObject;
}

}  // namespace

Rect DrawZoneMarks(ObjRef character, ObjRef layers, int options, bool border) {
  if (!HintsLayerShown(layers)) return kEmptyRect;
  return DrawZoneListMarks(character, ZoneList(character), options, border);
}

Rect DrawDraggedZones(ObjRef character, Fixed dy, bool border) {
  const ObjRef zones = ZoneList(character);
  if (zones == kNullObject) return kEmptyRect;
  const ObjRef moved = Retain(static_cast<ObjRef>(Send(zones, kMsgClone)));
  Rect covered = kEmptyRect;
  WithCleanupOnFailure(
      [&] {
        ZoneArrayMoveSelected(moved, TagReal(TagObject(character, kTagFont), kTagEm), dy);
        covered = DrawZoneListMarks(character, moved, kZoneHandleLine | kZoneHandleMarkers, border);
      },
      [&] { Release(moved); });
  Release(moved);
  return covered;
}
