// The text that stands for a glyph in the metrics window: in the table's glyph row, in the pair
// labels and in the text line. A glyph with a printable Unicode value is shown as that
// character; any other as "/" and its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/core/object.h"

namespace app::metrics {

// Whether a Unicode value is shown as its character: not a control or blank below 256 other
// than the space itself, not of the categories Co, Cs, Cn, Cf, So or Mn (when the Unicode data
// is loaded; without it every other character is printable).
bool IsPrintableForLabel(int64_t unicode);

// The label of the glyph of that code: its character (a slash written "//" and a backslash
// "\\" so that the text line reads them back; the fraction slash, which would read back as
// the slash, by its name), else "/name". None when
// the code has neither a printable character nor a name.
std::optional<std::string> MetricsGlyphLabel(int32_t code, ObjRef font);
// "/" and the name of the code in the font's encoding; empty when it has none.
std::string GlyphNameLabel(int32_t code, ObjRef font);

}  // namespace app::metrics
