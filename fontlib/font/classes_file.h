// The kerning and metrics classes file: a font's classes with their kerning and metrics
// flags as "%%" keywords, written and read; and the three other texts read into the class list
// (the kerning and metrics assistance files and a plain list of class definitions). Every class
// and glyph name taken from these texts meets the feature-file name rules; a name that does not
// is passed over.
#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "fontlib/font/font.h"

namespace fontlib {

// The answers of the ask callback of FONT::ReadClassesFile that act: keep only the glyphs the
// font has (a class left without any is dropped), or build the missing glyphs from their names.
constexpr int kClassesKeepKnownGlyphs = 7;
constexpr int kClassesBuildMissingGlyphs = 900;
// The mark that glyphs built for a classes file carry.
constexpr uint16_t kClassesBuiltGlyphMark = 245;

// The first lines that name the formats.
constexpr std::string_view kClassesHeader = "%%ZENTRAK CLASSES";
constexpr std::string_view kKerningAssistanceHeader = "%%ZENTRAK KERNING ASSISTANCE";
constexpr std::string_view kMetricsAssistanceHeader = "%%ZENTRAK METRICS ASSISTANCE";

}  // namespace fontlib
