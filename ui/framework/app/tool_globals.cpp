#include "ui/framework/app/tool_globals.h"

#include "runtime/collections/mstring.h"
#include "ui/framework/app/cursor.h"

namespace ui::framework {
namespace {

struct ToolGlobals {
  ObjRef curTool = kNullObject;
  ObjRef arrow = kNullObject;
};
ToolGlobals& Globals() {
  static ToolGlobals globals;
  return globals;
}

}  // namespace

void InitToolGlobals() {
  ToolGlobals& g = Globals();
  if (g.curTool == kNullObject) g.curTool = MakeName("CurTool");
  if (g.arrow == kNullObject) g.arrow = FindMCursorNamed("arrow");
}

ObjRef CurToolName() { return Globals().curTool; }
ObjRef ArrowCursor() { return Globals().arrow; }
void ResetToolGlobals() {
  // The cursor belongs to the cursor dictionary; only the name is held here.
  if (Globals().curTool != kNullObject) Release(Globals().curTool);
  Globals() = ToolGlobals();
}

}  // namespace ui::framework
