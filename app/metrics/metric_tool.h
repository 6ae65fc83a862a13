// The metric tool (class 216) and the other tools of the metrics window's glyph line. The one
// metric tool instance made at start-up is the line's current tool ("CurTool"): the line hands
// it its press, moves and release at the line's pixels (as 16.16 numbers), and the tool works
// on the glyph line of the metrics window in front (the "KeyView" fact). Which tool the line
// uses follows the modifiers: Control and Space the magnifier (zooming out with the menu key as
// well), Space the hand, otherwise the metric tool.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::metrics {

enum class LineToolKind { kMetric, kHand, kZoomIn, kZoomOut, kNone };

// The tool the modifiers (bits as MAppGetModifiers reports them) choose.
LineToolKind LineToolForModifiers(uint32_t modifiers);
// The start-up instance of a kind; none before the instances are made.
ObjRef LineToolInstance(LineToolKind kind);
// The kind of a tool instance; kNone for a tool the line does not use.
LineToolKind LineToolKindOf(ObjRef tool);

// Attaches the metric tool's methods (its press, moves and release) to class 216.
void InstallMetricToolMethods();

}  // namespace app::metrics
