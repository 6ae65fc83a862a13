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
#include "runtime/io/stream.h"

namespace generate {

// The line-end kind of the platform's text files (CR LF), which a file the user chose gets.
inline constexpr int kPlatformLineEnds = 0;

// The path of the font's document file, empty when the document has none.
std::string DocumentFilePath(ObjRef font);

// The font's name made a file name of `kind` for the running platform.
std::string OutputFileName(ObjRef font, int32_t kind);
// The path of `file`; else, while the generation driver runs, MakeOutputFileName's path for
// `kind`; else the output file of `kind` beside the font's document file (the current
// folder when the document has no file).
std::string OutputFilePath(ObjRef font, const FileRef& file, int32_t kind);
// The path of a new file (not made on disk) of file type `type` for the generation: in the
// output folder (else the folder of the font's document file, else the current folder), named
// from `name` or the font's PostScript name as one path component with the extension of the
// stored options' platform, numbered " 2", " 3"... before the extension unless overwriting
// is on; type 25 gets the point size `number`. Type 1 becomes 23 when the stored options ask
// for absolute Type 3 coordinates. Selects the platform's line-end translation. Failure 5
// when the folder may not be written. An existing file is never removed here: the writers
// replace it once their new file is complete.
std::string MakeOutputFileName(ObjRef font, const char* name, int32_t type, int32_t number);

// Ends a side file's output: closes the stream when `open`, lets go of stream and file, and
// clears `open`.
void CloseStreamAndReleaseFile(bool& open, StreamRef& stream, FileRef& file);

// Replaces the file at `path` by `bytes`; failure -36 (I/O error, with the system's error
// number as extra) when it cannot be made or finished.
void ReplaceOutputFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace generate
