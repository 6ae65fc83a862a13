// A library font written as a Type 1 font file (binary or ASCII) through the library's Type 1
// writer, optionally autohinted by the development kit first, then its side files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/library_write.h"

namespace fontlib {

// The generation options this writer reads, by the names it gives them.
struct Type1FileOptions {
  uint32_t writerFlags = 0;
  bool asciiOutput = false;
  bool multipleMaster = false;
  bool autohintFirst = false;
  bool autohintAlternate = false;  // the kit's horizontal stems only
  bool specialGlyphsExtra = false;
  bool writerPlain = true;
  bool writerOption40 = false;
  bool writerOption8 = false;
  bool subsetToNameList = false;
  std::vector<std::string> nameList;  // the glyphs of a subset, by name
  bool writeAfm = false, writePfm = false, writeInf = false, noPfmInf = false;
};

enum : int32_t {
  kType1FileWritten = 0,
  kType1FileNotPlaced = 1,  // written, but the file could not be put in place
  kType1FileNoFont = -1,
  kType1FileWriterFailed = -7,
};

// The file is put in place only whole (written beside it and renamed over it); a failure
// keeps the old file. The font's italic angle is as it was afterwards on every path.
int32_t WriteType1FontFile(const char* path, FONT::ProgressCallback progress, FONT* font,
                           const Type1FileOptions& options, std::string* kitMissing = nullptr);

// The write entry's Type 1 generation (kinds 2 and 3): the transfer's FONT written by
// WriteType1FontFile with the options the export block gives. The FONT is the one built for
// this generation: its flex setting is turned on by `type1Flex`, and without `type1Hints` its
// glyphs lose their stem hints. -1 without a FONT.
int32_t GenerateType1Font(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                          ExportOptions* options);

}  // namespace fontlib
