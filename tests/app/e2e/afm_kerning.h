// The font's metrics exported as an AFM file through File ▸ Export ▸ Metrics…, and the kerning
// pairs of such a file as fontTools' afmLib reads them, for the roads that check the kerning a
// program run left.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>
#include <utility>

#include "tests/support/x_screen.h"

namespace e2e {

using AfmPairs = std::map<std::pair<std::string, std::string>, double>;

// File ▸ Export ▸ Metrics… of the frame's active font to `path`; true once the file is there.
bool ExportMetrics(quill::testing::XScreen& screen, Window frame, const std::string& path);

// The pairs by glyph names; `ran` is false (and the pairs empty) when fontTools cannot be run.
AfmPairs ReadAfmPairs(const std::string& path, bool* ran);

}  // namespace e2e
