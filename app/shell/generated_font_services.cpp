#include "app/shell/generated_font_services.h"

#include <string>

#include "app/fontio/font_signing.h"
#include "bridge/licence_metadata.h"
#include "generate/generate_options.h"
#include "generate/mm_dialog.h"
#include "generate/opentype_class.h"
#include "generate/truetype_class.h"

namespace app::shell {
namespace {

// The metadata services answer result codes and never fail a generation or an open: a file
// whose metadata cannot be read or written keeps what it has.
void ImportLicence(ObjRef font, const std::string& path) {
  if (!path.empty()) bridge::ImportEPAR(font, path);
}
void ExportLicence(ObjRef font, const std::string& path) { bridge::ExportEPAR(font, path); }

void SelectMultipleMasterOutput() { generate::SelectMultipleMasterOutput(); }

}  // namespace

void InstallGeneratedFontServices() {
  generate::SetTrueTypeFinishers({&ExportLicence, &fontio::SignFontFile, &ImportLicence});
  generate::SetOpenTypeFileServices({&ImportLicence, &ExportLicence, &fontio::SignFontFile});
  generate::SetMultipleMasterOutputSelector(&SelectMultipleMasterOutput);
}

void ReleaseGeneratedFontServices() {
  generate::SetTrueTypeFinishers({});
  generate::SetOpenTypeFileServices({});
  generate::SetMultipleMasterOutputSelector(nullptr);
}

}  // namespace app::shell
