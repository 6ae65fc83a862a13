/*
 * Keeps one table row per point tool class, holding its add flags and its shared instance, which
 * is null until the class's initialiser runs. Registration hands the same initialiser to each
 * class in the table, and that function finds its row by class and fills in the instance the
 * accessors later read.
 */
#include "model/paths/tool_startup.h"

#include "runtime/core/class_init.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace {

struct PointTool {
  ClassId cls;
  uint16_t add_flags;
  ObjRef instance;
};

// These are point flag bits: 0x42 joins kPointCurve and kHandleAutomatic, 0x08 is kPointCorner and
// 0x04 is kPointTangent.
PointTool g_tools[] = {
    {kClassPenTool, 0x218, kNullObject},
    {kClassCurveTool, 0x42, kNullObject},
    {kClassCornerTool, 0x08, kNullObject},
    {kClassConnectorTool, 0x04, kNullObject},
};

// Answers a pointer into the table itself, so the initialiser can write through it; a class
// without a row gives null.
PointTool* Find(ClassId cls) {
  for (PointTool& t : g_tools) {
    if (t.cls == cls) return &t;
  }
  return nullptr;
}

intptr_t PendingFindCursor(uint32_t, MessageArgs) {
  PendingService("FindMCursorNamed (shared cursors)", "window framework (ui/framework)");
  return 0;
}

intptr_t PendingNewTool(uint32_t, MessageArgs) {
  PendingService("NewTool (editing tools)", "outline editing and tools (app/outline)");
  return 0;
}

}  // namespace

void PointToolInitialize(ClassId cls) {
  PointTool* tool = Find(cls);
  if (tool == nullptr) return;
  // The cursor has to be fetched first because NewTool takes it as its argument.
  const auto cursor = static_cast<ObjRef>(SendToClass(kClassMCursor, kMsgFindMCursorNamed, "cross"));
  tool->instance = static_cast<ObjRef>(SendToClass(cls, kMsgNewTool, cursor));
}

void InstallPointToolInitializers() {
  for (const PointTool& t : g_tools) SetClassInitializer(t.cls, PointToolInitialize);
}

ObjRef PointToolInstance(ClassId cls) {
  const PointTool* tool = Find(cls);
  return tool != nullptr ? tool->instance : kNullObject;
}

uint16_t PointToolAddFlags(ClassId cls) {
  const PointTool* tool = Find(cls);
  return tool != nullptr ? tool->add_flags : 0;
}

// Clears only the stored references; no object is freed here and the add flags stay.
void ResetPointTools() {
  for (PointTool& t : g_tools) t.instance = kNullObject;
}

void InstallToolServiceStandIns() {
  if (MethodEntry(kClassMCursor, kMsgFindMCursorNamed) == nullptr) {
    DefineMethod(kClassMCursor, kMsgFindMCursorNamed, PendingFindCursor);
  }
  if (MethodEntry(kClassTool, kMsgNewTool) == nullptr) {
    DefineMethod(kClassTool, kMsgNewTool, PendingNewTool);
  }
}
