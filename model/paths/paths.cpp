#include "model/paths/paths.h"

#include "model/paths/tool_startup.h"

void RegisterPathClasses() {
  static const bool registered = [] {
    InstallGenericPathMethods();
    InstallPointArrayMethods();
    InstallCubicPathMethods();
    InstallQuadPathMethods();
    InstallToolServiceStandIns();
    return true;
  }();
  (void)registered;
}
