// Where a generated file goes and how it reaches the disk: a file the user chose, or the
// font's own name with the extension of the file kind beside the font's document file; the
// content is built in memory and replaces the file only once it is complete, so a failed
// output leaves no partial file and any earlier file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

namespace generate {

// The line-end kind of the platform's text files (CR LF), which a file the user chose gets.
inline constexpr int kPlatformLineEnds = 0;

// The font's name made a file name of `kind` for the running platform.
std::string OutputFileName(ObjRef font, int32_t kind);
// The path of `file`, or the output file of `kind` beside the font's document file (the
// current folder when the document has no file).
std::string OutputFilePath(ObjRef font, const FileRef& file, int32_t kind);
// Replaces the file at `path` by `bytes`; failure -36 (I/O error, with the system's error
// number as extra) when it cannot be made or finished.
void ReplaceOutputFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace generate
