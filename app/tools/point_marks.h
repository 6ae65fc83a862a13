// The marks with which the outline view and the tools show a glyph's structure: a marker
// for every on-curve point chosen by its type and selection, the handles of selected points,
// rings for path ends and nearly coincident points, the boxes of selected components, the
// preview of what a marquee would select; and the segment hit test with the routine that
// emits one segment into the current graphics path. Every drawing routine grows an out
// rectangle (user units) by what it drew.
#pragma once

#include <cstdint>
#include <string>

#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

// Bits of the point display preference (9).
inline constexpr uint32_t kShowLargeMarkers = 0x1;
inline constexpr uint32_t kShowHandleLines = 0x2;
inline constexpr uint32_t kShowFirstPoint = 0x8;
inline constexpr uint32_t kShowUnselectedNumbers = 0x10;
inline constexpr uint32_t kShowSelectedNumbers = 0x20;
inline constexpr uint32_t kShowControlLetters = 0x40;
inline constexpr uint32_t kShowUnselectedCoords = 0x80;
inline constexpr uint32_t kShowSelectedCoords = 0x100;
inline constexpr uint32_t kShowControlCoords = 0x200;
inline constexpr uint32_t kShowOpenEndRings = 0x400;
inline constexpr uint32_t kShowCoincidentRings = 0x800;

inline constexpr int kPrefPointDisplay = 9;

// The marker kind of an on-curve point with flags `flags` under the display bits, given
// whether a handle of it was drawn.
int PointMarkerKind(uint16_t flags, uint32_t display, bool handle_drawn);

// Label texts: an on-curve point's number (index + 1) and/or coordinates; a control point's
// letter ("a" incoming, "b" outgoing) and/or coordinates. Coordinates in the user's units.
enum class PointRole { kOnCurve, kIncoming, kOutgoing };
std::string PointLabelText(PointRole role, int32_t number, FixedPoint p, bool with_name, bool with_coords);

// The marks of one triple, `index` its running index, `border` the markers' border variant.
void DrawTriple(const PathTriple& triple, int32_t index, bool border, Rect* out);
// Every triple's marks and rings, then every selected component's box.
void DrawPathMarks(ObjRef path, bool border, Rect& out);
// The marquee preview: points and components drawn selected as the marquee would leave
// them (`toggle` is the Shift key of the drag).
void PathMarqueePreview(ObjRef path, const Rect& marquee, bool toggle, bool border, Rect& out);
// A component's box through its matrix (and `transform` after it when given).
void DrawComponentFrame(ObjRef component, const XformRecord* transform, bool border, Rect& out);

// Bits of PathSegmentHit's flags.
inline constexpr uint32_t kHitSelectSegment = 0x1;
inline constexpr uint32_t kHitToggleSegment = 0x2;
inline constexpr uint32_t kHitSelectedOnly = 0x4;
// The segment nearest to the point within the tolerance: answers the index of the triple
// that starts it (or -1), moves the point onto it and names the path holding it.
int32_t PathSegmentHit(ObjRef path, FixedPoint& point, int32_t* index, ObjRef* hit_path, Fixed tolerance,
                       uint32_t flags);
// Adds the segment between two triples to the current graphics path.
void SegmentToPath(const PathTriple& start, const PathTriple& end, bool new_subpath, Rect* out);
