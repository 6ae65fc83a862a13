/*
 * Installs the methods of the path, encoding menu and document classes in one pass, in the order
 * the calls are written.
 */
#include "model/document/document.h"

#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/encoding_loader.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/layers.h"
#include "model/document/metric_equivalence.h"
#include "model/document/reencoding.h"
#include "model/document/styles.h"
#include "model/paths/paths.h"

void RegisterDocumentClasses() {
  // A function-local static is initialised on the first call only, with concurrent callers waiting
  // for it, so repeated calls install nothing again.
  static const bool registered = [] {
    RegisterPathClasses();
    InstallEncodingMenuMethods();
    InstallCharacterMethods();
    InstallFontMethods();
    InstallStyleMethods();
    InstallKerningMethods();
    InstallMetricEquivalenceMethods();
    InstallReencodingMethods();
    InstallFontDocumentMethods();
    InstallDocManagerMethods();
    InstallLayerMethods();
    return true;
  }();
  (void)registered;
}
