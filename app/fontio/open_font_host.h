// The host the program gives the font library's reading: the plain reader thread, with the
// "Open Multiple Master" dialog as the chooser of masters or an intermediate design, and the
// glyph-name table "standard.nam" from the "Mapping" folder of the program's data.
#pragma once

#include "bridge/open_host.h"

namespace fontio {

class DialogOpenFontHost : public bridge::ThreadOpenFontHost {
 public:
  bridge::MasterChooserAnswer ChooseMasters(const bridge::MasterChooserRequest& request) override;
  std::string GlyphNameMappingPath() override;
};

// The program's host, installed at start-up.
DialogOpenFontHost& ProgramOpenFontHost();

}  // namespace fontio
