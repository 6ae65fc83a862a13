/*
 * Runs the installers of the path classes on the first call; a function-local static makes later
 * calls do nothing.
 */
#include "model/paths/paths.h"

#include "model/paths/comp_path.h"
#include "model/paths/tool_startup.h"

void RegisterPathClasses() {
  static const bool registered = [] {
    InstallGenericPathMethods();
    InstallPointArrayMethods();
    InstallCubicPathMethods();
    InstallQuadPathMethods();
    InstallCompPathMethods();
    InstallToolServiceStandIns();
    return true;
  }();
  (void)registered;
}
