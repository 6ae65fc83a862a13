// The Adobe Font Metrics file the program writes: the AFMHeader template, the character
// metrics, AFMTrailer1, the kerning pairs and AFMTrailer2, every metric in thousandths of an
// em truncated toward zero. Characters are listed by their code in the current encoding, the
// unencoded ones after them as "C -1"; kerning pairs by their glyph names. The counts of
// StartCharMetrics and StartKernPairs are those of the lines written, and glyph names keep
// PostScript name characters only, so no font text can break a line of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

class MStream;

namespace generate {

// The file kind of an AFM side file.
inline constexpr int32_t kAfmFileKind = 4;

// The lines of the two generated sections, without line ends.
std::vector<std::string> AfmCharMetricLines(ObjRef font);
std::vector<std::string> AfmKerningLines(ObjRef font);

// The sections alone, each line with the current line end.
void AFMStreamWriteMetrics(ObjRef font, MStream& stream);
void AFMStreamWriteKerning(ObjRef font, MStream& stream);
// The whole file: flags bit 0 writes the character metrics, bit 1 the kerning pairs. Uses the
// generation context as prepared for AFM output.
void AFMStreamWrite(ObjRef font, MStream& stream, uint32_t flags);
// Prepares the context and writes the file: `file`, with the platform's line ends, or the
// font's AFM side file with the line ends of the generation. Answers the path written.
std::string AFMWrite(ObjRef font, const FileRef& file, uint32_t flags);

}  // namespace generate
