#include "model/hints/hints.h"

#include "model/document/document.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/hints/clusters.h"

void RegisterHintClasses() {
  static const bool registered = [] {
    RegisterDocumentClasses();
    InstallClusterMethods();
    InstallBlueZoneMethods();
    InstallHintListMethods();
    InstallCharHintMethods();
    return true;
  }();
  (void)registered;
}
