// The display of a glyph's stem hints and its font's alignment zones in the outline view:
// each hint as a translucent band through the glyph and as a dimension arrow outside the
// glyph's box (one row or column per hint, 8 pixels apart whatever the zoom), with the stem
// width written by the arrows of selected hints; each zone as a translucent band, grey lines
// at its selected edges and a pair of handle markers in a column left of the glyph.
//
// Everything draws through the graphics state in glyph units (16.16, Y up) on the current
// canvas, and answers the rectangle it covered (empty: kEmptyRect) so that the view can
// redraw exactly that area.
#pragma once

#include <cstdint>

#include "model/hints/hint_lists.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Arrow flags.
inline constexpr int kArrowShaft = 1, kArrowHead = 2, kArrowHalo = 4;
// Zone handle options.
inline constexpr int kZoneHandleLine = 1, kZoneHandleMarkers = 2;

struct DimensionArrow {
  FixedPoint start{0, 0};
  FixedPoint tip{0, 0};
  int flags = kArrowShaft | kArrowHead;
  bool solid_head = false;  // the head filled in the line colour instead of white
};

// A zone of the font's list as the display reads it: flags (bit 0 the band colour, bit 2
// the top edge selected, bit 3 the bottom edge selected), bottom and top edges.
struct ZoneEdges {
  uint16_t flags = 0;
  Fixed y1 = 0;
  Fixed y2 = 0;
};
inline constexpr uint16_t kZoneTopSelected = 0x4, kZoneBottomSelected = 0x8;

Rect DrawDimensionArrow(const DimensionArrow& arrow);
// orientation 0: a vertical band x e1..e2; 1: a horizontal band y e1..e2.
Rect DrawHintBand(const Hint& hint, int orientation);
// The arrow of a stem hint in row (orientation 0) or column (1) p, with the width label of
// a selected hint.
Rect DrawHintDimension(const Hint& hint, int orientation, Fixed p, int arrow_flags);
// The two arrows of a four-edge hint (kind 2: rows, kind 3: columns) at p.
Rect DrawFourEdgeHint(const Hint& hint, int kind, Fixed p, int arrow_flags);

// The bands of the character's stem hints (kinds 0 and 1).
Rect DrawHintBands(ObjRef character);
// Every dimension arrow of kinds 0 to 3, when the Hints layer (index 3) of the list is shown.
Rect DrawHintDimensions(ObjRef character, ObjRef layers, int arrow_flags);
// The arrows of the selected hints moved by the drag's larger component, kept within one
// row (column) of their rows (columns).
Rect DrawDraggedHints(ObjRef character, FixedPoint drag);
// The markers a marquee reaches, drawn selected (or, with `toggle`, flipped), while the
// Hints layer of the posted layer list is shown; the area covers every marker reached.
Rect DrawMarqueeHints(ObjRef character, const Rect& marquee, bool toggle);

Rect DrawZoneBand(const ZoneEdges& zone);
Rect DrawZoneEdges(const ZoneEdges& zone);
Rect DrawZoneHandles(const ZoneEdges& zone, Fixed x, int options, bool border);
// The bands of every zone of the character's font.
Rect DrawZoneBands(ObjRef character);
// Edge lines and handles of every zone, when the Hints layer of the list is shown.
Rect DrawZoneMarks(ObjRef character, ObjRef layers, int options, bool border);

// Edge lines and handles of the font's zones with their selected edges moved by dy as a drag
// would leave them (on a copy of the zone list; the font is not changed).
Rect DrawDraggedZones(ObjRef character, Fixed dy, bool border);

// The zones of the character's font (none without a font or zone list).
int32_t ZoneCount(ObjRef character);
ZoneEdges ZoneAt(ObjRef character, int32_t index);
// The row of the first kind 0 hint and the column of the first kind 1 hint, and the x of
// the zones' column (even zones; odd ones one column further left), at the current scale.
struct HintLayout {
  Fixed spacing;      // 8 pixels
  Fixed first_row;    // max(ascent, box top) + 2 spacings
  Fixed first_column; // max(advance width, box right) + 2 spacings
  Fixed zone_column;  // min(box left, 0) - 16 pixels
  Fixed zone_step;    // 16 pixels
};
HintLayout LayOutHints(ObjRef character);
