// The option dialogs of the generate dialog's formats: PostScript Type 1 Options (154),
// PostScript Type 3 Options (155) and Format Options (157, the OpenType layout source and
// the OpenType switches). Each writes the options record when closed with OK.
#pragma once

#include <string>

#include "generate/generate_options.h"
#include "runtime/core/object.h"

namespace generate {

// The dialog of a format family (0 and 1 the Format Options, 2 Type 1, 3 Type 3); false for
// Cancel or a family without options.
bool RunFormatOptionsDialog(FormatFamily family, ObjRef font, GenerateFontsOptions& options);

// Whether `path` may serve as the OpenType feature file: a readable regular file named
// ".fea". A path stored in a document is offered only then.
bool AcceptableFeatureFile(const std::string& path);

}  // namespace generate
