#include "model/document/document.h"

#include "model/document/encoding_loader.h"
#include "model/paths/paths.h"

void RegisterDocumentClasses() {
  static const bool registered = [] {
    RegisterPathClasses();
    InstallEncodingMenuMethods();
    return true;
  }();
  (void)registered;
}
