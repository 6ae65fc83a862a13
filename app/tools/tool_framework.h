// The tool framework: the base classes Tool, QlmTool and ControlTool of the 36-class tool
// tree (the class numbers and the tree are the runtime's registry), the messages a view
// sends to its current tool with their default behaviour, the Control-key fine drag, the hit
// distance the tools share, and the tool instances made at start-up.
//
// A tool's record, after the class word: cursor, start, previous and current point,
// modifiers; a ControlTool adds the fine-drag anchor and its flags word. Points are 16.16
// glyph units, Y up.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Modifier bits as MAppGetModifiers reports them.
inline constexpr uint32_t kToolShift = 0x01;
inline constexpr uint32_t kToolAlt = 0x02;
inline constexpr uint32_t kToolSpace = 0x08;
inline constexpr uint32_t kToolControl = 0x10;
inline constexpr uint32_t kToolCapsLock = 0x20;

// ControlTool flag bits.
inline constexpr uint32_t kToolHitHints = 0x01;
inline constexpr uint32_t kToolHitAdvance = 0x02;
inline constexpr uint32_t kToolPreview = 0x04;
inline constexpr uint32_t kToolConstrained = 0x08;
inline constexpr uint32_t kToolShowPoints = 0x10;
inline constexpr uint32_t kToolHitZones = 0x20;
inline constexpr uint32_t kToolFineDrag = 0x40;
inline constexpr uint32_t kToolJustBegun = 0x80;
inline constexpr uint32_t kToolArcFlag = 0x100;
inline constexpr uint32_t kToolHitVertMetrics = 0x200;
// The magnifiers' zoom-in instance.
inline constexpr uint32_t kToolZoomIn = 0x1000;

// Preferences read here.
inline constexpr int kPrefShowPointsWhileDragging = 13;
inline constexpr int kPrefSnapDistance = 17;
inline constexpr int kPrefSnapToPoints = 22;

// Attaches the methods of Tool, QlmTool, ControlTool and SelectTool.
void InstallToolMethods();

// NewTool: an instance of the class holding the cursor (retained).
ObjRef NewTool(ClassId cls, ObjRef cursor);

// Grows the tool's record to at least `size` bytes, the new bytes zero (a subclass's fields
// after the ControlTool's 48 bytes).
void EnsureToolRecordSize(ObjRef tool, int32_t size);

struct ToolPoints {
  FixedPoint start;
  FixedPoint previous;
  FixedPoint current;
  uint32_t modifiers;
};
ToolPoints GetToolPoints(ObjRef tool);
// Moves the start, previous and current points (a tool that starts its drag on an item).
void SetToolPoints(ObjRef tool, FixedPoint start, FixedPoint previous, FixedPoint current);
FixedPoint ToolFineAnchor(ObjRef tool);
uint32_t ToolGetFlags(ObjRef tool);
void ToolSetFlags(ObjRef tool, uint32_t flags);
ObjRef ToolCursor(ObjRef tool);
// Sends ToolCursor and makes the answer the current cursor.
void ToolSetCursor(ObjRef tool);

// The point every ToolBegin of Tool stores.
FixedPoint LastClickPoint();

// Where MAppGetModifiers is read from: the application object unless a test installs its own.
void SetToolModifierSource(std::function<uint32_t()> source);
uint32_t CurrentModifiers();

// The snapping distance of preference 17 (device pixels) in glyph units through the current
// graphics matrix: with `cap`, at most 1.5 pixels while Snap to points is off.
Fixed ToolHitTolerance(bool cap);
FixedPoint ToolHitTolerancePoint();

// The tool instances: made at start-up from the cursor names, kept for the whole run.
// `find_cursor` finds a cursor by name (the framework's FindMCursorNamed).
void MakeToolInstances(const std::function<ObjRef(const char* name)>& find_cursor);
// The cursor a magnifier shows when it can zoom no further (none before the instances).
ObjRef MagnifyEmptyCursor();
// The instance of a class (the first one when it has two; `second` the other).
ObjRef ToolInstance(ClassId cls, bool second = false);
int32_t ToolInstanceCount();
// The point kinds a point tool passes when it adds points.
uint16_t ToolPointKinds(ClassId cls);
void ReleaseToolInstances();
