// The class messages of OpenType (class 104), the reader and writer of OpenType fonts with
// PostScript (CFF) outlines:
//   FontRead (stream object) → a new document font, or none when the stream holds no such
//     font; the licence metadata of the stream's file is imported into it.
//   FontWrite (font, stream object): writes the font; a nonzero result is raised.
//   GenerateFont (font, pointer to a GenerateFontRequest): the font written by the font
//     library into the generation's ".otf" file (below).
//   CharRead does nothing; FMStreamRead answers false.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace generate {

// The services an OpenType file gets besides its font: its licence metadata read and written,
// and the signing of a generated font for its document font (answers nonzero for a failure).
// Until installed the metadata is left alone and signing, when the preferences ask for it,
// raises failure -4.
struct OpenTypeFileServices {
  std::function<void(ObjRef font, const std::string& path)> import_licence;
  std::function<void(ObjRef font, const std::string& path)> export_licence;
  std::function<int32_t(ObjRef font, const std::string& path)> sign;
};
void SetOpenTypeFileServices(OpenTypeFileServices services);

// The flags word of the OpenType generation running (or last run).
uint32_t OpenTypeGenerationFlags();

// Writes the font as "<name>.otf" in the output folder through the font library: the
// document font walked into the library with the generation's glyph names, symbol encoding
// and feature file, compressed with subroutines as the options say. A result of 1 (the
// library's writer stopped) is reported in an alert; any other nonzero result is raised (-8:
// the feature compiler's problems, written to "<name>.problems.txt"). A failure after the
// new file was written (licence metadata, signing) removes that file; a file that was there
// before and was not replaced is never removed.
void GenerateOpenTypeFont(ObjRef font, uint32_t flags);

void InstallOpenTypeMethods();

}  // namespace generate
