#include "model/paths/paths.h"

void RegisterPathClasses() {
  static const bool registered = [] {
    InstallGenericPathMethods();
    InstallPointArrayMethods();
    InstallCubicPathMethods();
    InstallQuadPathMethods();
    return true;
  }();
  (void)registered;
}
