// The selection tool (SelectTool), the outline window's arrow, for the glyphs being edited
// (the application fact "CharSelection"). A click picks what lies under the pointer (points
// and handles, components, curve segments, the inside of the filled outline, the basepoint,
// the width line, the vertical metrics lines, guides) and changes the selection: a plain
// click first looks only at what is selected and, when it finds nothing, deselects
// everything and picks again; Shift toggles; a double click selects a whole contour. A drag
// moves what was picked (or the whole selection), reshapes a grabbed curve segment, or, from
// empty space, draws a marquee whose selection is made on release. A move becomes one
// undoable edit command performed through the document manager.
//
// The tool's record adds to ControlTool's: the hit character, the hit kind (an element kind,
// -1 nothing), the hit detail (the element code), the hit reference point (the fixed point of
// the drag) and the grabbed segment's four points.
#pragma once

#include <cstdint>

#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

inline constexpr int32_t kSelectToolRecordSize = 100;

// Undo names.
inline constexpr int16_t kMoveCommandNumber = 1016;
inline constexpr int16_t kSetBasepointNumber = 520;
inline constexpr int16_t kSetWidthNumber = 575;
inline constexpr int16_t kVerticalMetricsNumber = 577;
inline constexpr int16_t kMoveGuidelineNumber = 1008;
inline constexpr int16_t kMoveHintNumber = 1009;
inline constexpr int16_t kChangeHintDirectionNumber = 1010;

// Preference 8 equal to this: a click on a path selects and edits it (a drag reshapes).
inline constexpr intptr_t kClickEditsPath = 2;

struct SelectToolHit {
  ObjRef character = kNullObject;
  int32_t kind = -1;
  int32_t detail = 0;
  FixedPoint reference{0, 0};
};
SelectToolHit GetSelectToolHit(ObjRef tool);
BezierSegment GetSelectToolSegment(ObjRef tool);

void InstallSelectToolMethods();
