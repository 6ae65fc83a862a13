// The Generate Font Files dialog (145): an Easy page (platform, format, folder, overwriting)
// and an Advanced page that adds the glyph names, the format's options and the side files.
// Its choices go into the options record and, for this generation, into a copy of it.
#pragma once

#include "generate/generate_options.h"
#include "runtime/core/object.h"

namespace generate {

// Runs the dialog over `font` from `record`; Generate fills `record` and `copy` and answers
// true, Cancel answers false. The option dialogs it opens write `record` when closed with OK.
bool RunGenerateDialog(ObjRef font, GenerateFontsOptions& record, GenerateFontsOptions* copy);

}  // namespace generate
