#include "app/outline/outline_registration.h"

#include "app/outline/info_view_object.h"
#include "app/tools/guides.h"
#include "app/tools/tool_framework.h"
#include "ui/framework/app/cursor.h"

void RegisterOutlineClasses() {
  InstallGuidelinesMethods();
  InstallToolMethods();
  InstallInfoViewMethods();
}

void MakeOutlineToolInstances() {
  MakeToolInstances([](const char* name) { return ui::framework::FindMCursorNamed(name); });
}
