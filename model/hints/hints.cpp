#include "model/hints/hints.h"

#include "model/document/document.h"
#include "model/hints/clusters.h"

void RegisterHintClasses() {
  static const bool registered = [] {
    RegisterDocumentClasses();
    InstallClusterMethods();
    return true;
  }();
  (void)registered;
}
