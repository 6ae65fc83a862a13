// The Windows Printer Font Metrics file of a font, laid out field by field as Windows reads
// it for PostScript fonts (all numbers little-endian): the 147-byte header, the 52-byte
// extended metrics, the device, face and driver names, the width table and, when the font has
// pairs between codes of the file, the kerning table. A font in the standard or the Windows
// encoding is described in the Windows encoding (codes 32 to 255, character set 0); any other
// in its current encoding (codes 0 to 255, character set 2, a symbol font). Metrics are in
// thousandths of an em.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

namespace generate {

// The file kind of a PFM side file.
inline constexpr int32_t kPfmFileKind = 2;

// Offsets of the fields the layout places by others.
inline constexpr size_t kPfmExtendedMetrics = 147;
inline constexpr size_t kPfmNames = 199;
// Longest notice the header holds; a shorter one ends with a NUL, the rest are blanks.
inline constexpr size_t kPfmNoticeBytes = 60;

// The file's bytes, from the generation context as prepared for PFM output.
std::vector<uint8_t> PFMBytes(ObjRef font);
// Prepares the context and writes the file: `file`, or the font's PFM side file. Answers the
// path written.
std::string PFMWrite(ObjRef font, const FileRef& file);

}  // namespace generate
