// The program's own metrics file (".met"), written as PostScript-syntax text: the em size,
// ascent, descent, the advance width of every glyph with data and the kerning pairs, all in
// the font's user units. And the front end that imports a metrics file into a font: a PFM
// file (recognised by its size field) or a text metrics file.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"

namespace fontio {

// Writes the metrics file; flags bit 0 (kMetricsWidths) adds the widths, bit 1
// (kMetricsKerning) the kerning pairs.
void WriteMetricsFile(ObjRef font, MStream& stream, uint32_t flags);
// The token of a character number in the metrics file: a bare letter, a parenthesised
// printable character (escaped for "(", ")" and "\"), or the number.
std::string MetricsCharToken(int32_t number);

// Imports the file's metrics into the font: false for a file of 20 bytes or less; a PFM file
// (its size field equals its size) goes to the PFM reader, any other file to the AFM and
// metrics-file reader and, when that does not recognise it, to the TrueType metrics reader
// (false when that cannot read it either).
bool ReadMetricsFile(ObjRef font, const std::string& path, uint32_t flags);

}  // namespace fontio
