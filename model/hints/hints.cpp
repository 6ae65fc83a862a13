#include "model/hints/hints.h"

#include "model/document/document.h"
#include "model/hints/blue_zones.h"
#include "model/hints/clusters.h"

void RegisterHintClasses() {
  static const bool registered = [] {
    RegisterDocumentClasses();
    InstallClusterMethods();
    InstallBlueZoneMethods();
    return true;
  }();
  (void)registered;
}
