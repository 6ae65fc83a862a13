/*
 * Start-up wiring in two steps: the first attaches class methods and hands over drawing functions
 * and dialogs, the second makes the tool instances.
 */
#include "app/outline/outline_registration.h"

#include "app/outline/hint_display.h"
#include "app/outline/outline_dialogs.h"
#include "app/outline/outline_window.h"
#include "app/tools/drag_feedback.h"
#include "app/tools/free_draw_settings.h"
#include "app/tools/guides.h"
#include "app/tools/tool_framework.h"
#include "ui/framework/app/cursor.h"

void RegisterOutlineClasses() {
  InstallGuidelinesMethods();
  InstallToolMethods();
  InstallOutlineWindowMethods();
  // The drag code is given these functions to call, so hints and zones can be previewed during a
  // drag through the outline view's own drawing.
  SetDraggedHintsPreview(DrawDraggedHints);
  SetDraggedZonesPreview(DrawDraggedZones);
  SetMarqueeHintsPreview(DrawMarqueeHints);
  app::outline::InstallOutlineDialogs();
}

void MakeOutlineToolInstances() {
  MakeToolInstances([](const char* name) { return ui::framework::FindMCursorNamed(name); });
  // Once the preferences are read: the free drawing tool's settings start from the defaults.
  app::tools::FreeDrawToolClassInit(kClassFreehandTool);
}
