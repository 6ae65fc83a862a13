// The library's single settings record: editing behaviour, the autohinter's tuning, the
// generation settings (the same fields as GenerationOptions, with the library's own
// defaults), and display settings a host keeps with the library. One instance exists per
// process between CreateLibraryOptions and DestroyLibraryOptions; hosts write single
// settings directly while no library operation runs.
#pragma once

#include <cstdint>

#include "fontlib/glyph/option_fields.h"

namespace fontlib {

// A display font choice of the host: a size and a face name.
struct DisplayFont {
  int32_t size = 0;
  char face[80] = {};
};

struct LIBRARY_OPTIONS {
  int32_t closeDistance;
  int32_t showSelectedControls;
  int32_t protectMarkedPaths;
  int32_t snapPerAxis;
  int32_t maskOwnAdvances;
  int32_t dropZeroPairs;
  int32_t selectedInAllMasters;
  char vendorCode[5];
#define OPTION(field, kind, value, tag, libraryValue) QUILL_OPTION_TYPE(kind) field;
#define FONT_OPTION(field, kind, value, tag)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
  int32_t replaceHints;
  int32_t codeMapMode;
  int32_t cyrillicPfmCharset0;
  int32_t writeDotClasses;
  int32_t ttInfoSetting;
  char codePageName[128];
  int32_t glyphSortMode;
  int32_t recogniseEncodings;  // a Type 1 font's own encoding array takes the id of a known equal one

  // Settings only the host and the file writers read.
  DisplayFont displayFonts[5];
  char sizeList1[256];
  char sizeList2[256];
  char sizeList3[256];
  char sampleText[256];
  uint32_t colours[7];
  char* text = nullptr;  // owned

  LIBRARY_OPTIONS() { SetDefaults(); }
  LIBRARY_OPTIONS(const LIBRARY_OPTIONS& other) { Copy(other); }
  LIBRARY_OPTIONS& operator=(const LIBRARY_OPTIONS& other);
  ~LIBRARY_OPTIONS();

  void SetDefaults();
  // The whole record, with a copy of the other's text of its own.
  void Copy(const LIBRARY_OPTIONS& other);
  AUTOHINT_PARAMS AutohintParams() const;
};

// 16, 24, 32, 48, 64, 96 or 128 for the indexes 0 to 6, 32 for any other.
int32_t ThumbnailSizeForIndex(int32_t index);

// The process-wide instance: created with its defaults when missing; destroyed by the
// library's shutdown. LibraryOptions() is null outside that span.
LIBRARY_OPTIONS* CreateLibraryOptions();
void DestroyLibraryOptions();
LIBRARY_OPTIONS* LibraryOptions();

}  // namespace fontlib
