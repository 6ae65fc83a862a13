/*
 * Passes the metric tool's press, moves and release on to the metrics window whose glyph line is
 * the key view, and maps modifier keys to the line's tools and back. The window is looked up again
 * for each message, and without one the line gets nothing. Press and move run the control tool's
 * own method first; the release does not.
 */
#include "app/metrics/metric_tool.h"

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/metrics/metrics_window.h"
#include "app/tools/tool_framework.h"
#include "runtime/core/message_numbers.h"

namespace app::metrics {
namespace {

// The metrics window whose glyph line is the key view.
MetricsWindow* KeyLineWindow() {
  const ObjRef view = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView));
  const ObjRef window = view != kNullObject ? MetricsWindowOfLineView(view) : kNullObject;
  return window != kNullObject ? MetricsWindow::FromObject(window) : nullptr;
}

// The line's points are its pixels as 16.16 numbers.
int Pixels(int32_t fixed) { return fixed >> 16; }

intptr_t BeginMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolBegin)(self, a);
  // The shift to pixels rounds down: 12.5 (0x000C8000) becomes 12 and -0.5 becomes -1.
  if (MetricsWindow* w = KeyLineWindow()) w->PressLine(Pixels(a.Int(0)), Pixels(a.Int(1)));
  return 0;
}

intptr_t MovedMethod(uint32_t self, MessageArgs a) {
  LookupMethod(kClassControlTool, kMsgToolMoved)(self, a);
  MetricsWindow* w = KeyLineWindow();
  // The line follows a move only while the window's own tool is active.
  if (w != nullptr && w->Tool().Active()) w->DragLine(Pixels(a.Int(0)), Pixels(a.Int(1)), w->MoveKeys(GetToolPoints(self).modifiers));
  return 0;
}

intptr_t EndMethod(uint32_t, MessageArgs) {
  if (MetricsWindow* w = KeyLineWindow()) w->ReleaseLine();
  return 0;
}

}  // namespace

LineToolKind LineToolForModifiers(uint32_t modifiers) {
  const bool control = (modifiers & kToolControl) != 0, space = (modifiers & kToolSpace) != 0;
  // Both keys are tested before Space alone, which would otherwise choose the hand. Control
  // without Space stays with the metric tool, and the menu key counts only with both.
  if (control && space) return (modifiers & kToolAlt) != 0 ? LineToolKind::kZoomOut : LineToolKind::kZoomIn;
  return space ? LineToolKind::kHand : LineToolKind::kMetric;
}

ObjRef LineToolInstance(LineToolKind kind) {
  switch (kind) {
    case LineToolKind::kMetric: return ToolInstance(kClassMetricTool);
    case LineToolKind::kHand: return ToolInstance(kClassHandTool);
    case LineToolKind::kZoomIn: return ToolInstance(kClassMagnifyTool);
    case LineToolKind::kZoomOut: return ToolInstance(kClassMagnifyTool, true);
    case LineToolKind::kNone: break;
  }
  return kNullObject;
}

LineToolKind LineToolKindOf(ObjRef tool) {
  // Before the instances are made LineToolInstance gives null, so a null tool would match kMetric
  // in the loop.
  if (tool == kNullObject) return LineToolKind::kNone;
  for (const LineToolKind kind : {LineToolKind::kMetric, LineToolKind::kHand, LineToolKind::kZoomIn, LineToolKind::kZoomOut}) {
    if (tool == LineToolInstance(kind)) return kind;
  }
  return LineToolKind::kNone;
}

void InstallMetricToolMethods() {
  DefineMethod(kClassMetricTool, kMsgToolBegin, BeginMethod);
  DefineMethod(kClassMetricTool, kMsgToolMoved, MovedMethod);
  DefineMethod(kClassMetricTool, kMsgToolEnd, EndMethod);
}

}  // namespace app::metrics
