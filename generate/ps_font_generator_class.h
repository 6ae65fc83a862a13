// The class messages of PSFontGenerator, the writer of PostScript fonts:
//   GenerateFont (font, pointer to a GenerateFontRequest): writes the font file the flags'
//     format code names beside the font's document (Type 1 in PFB segments, Windows and
//     ASCII Type 1 through the font library, or a Type 3 font).
//   FontWrite (font, stream object, pointer to the options word): writes the font program of
//     the options' format code to the stream (PFB segments for 0x81 and 0x82, hexadecimal
//     eexec for 0x83, a Type 3 font with bit 15).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace generate {

struct GenerateFontRequest {
  ObjRef strikes = kNullObject;  // the bitmap strike sizes, or none
  uint32_t flags = 0;
  // The generate dialog's bitmap sizes (127 entries, unused ones 0x7FFF), or none when its
  // text did not parse, and how many the text gave.
  const int16_t* sizes = nullptr;
  uint32_t reserved[2] = {0, 0};
  int16_t size_count = 0;
};

void InstallPSFontGeneratorMethods();

}  // namespace generate
