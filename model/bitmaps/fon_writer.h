// The Windows raster font file writer: chosen strikes of a document as one ".fon" file, a
// 16-bit "NE" executable holding a FONTDIR resource, one version 2.0 FONT resource per strike
// and a small version resource. The file is written to a temporary file and renamed over the
// target only when whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace bitmaps {

// Failures of the writer: a size without a strike, and a font resource that would start
// beyond what the file's 16-byte units can address (or whose images a 16-bit offset cannot).
inline constexpr int16_t kErrNoBitmapFonts = 12030;
inline constexpr int16_t kErrFontTooBig = 13000;

// The bytes of the file for the document's strikes of `sizes`; `module` is the output file's
// name without its extension. Raises kErrNoBitmapFonts or kErrFontTooBig.
std::vector<uint8_t> FonFileBytes(ObjRef document, const std::vector<int16_t>& sizes, const std::string& module);
// FonFileBytes written to `path` (its module name taken from the file name); raises the same
// failures and kErrShortWrite (with the errno) when the file cannot be written.
void WriteFonFile(ObjRef document, const std::vector<int16_t>& sizes, const std::string& path);

// The non-resident name of the file: "FONTRES 100,96,96 : <face>" and each size in points.
std::string FonDescription(const std::string& face, const std::vector<int16_t>& sizes);

}  // namespace bitmaps
