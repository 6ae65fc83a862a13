/*
 * Fills, copies and hands out the settings record of the process. Construction goes through
 * SetDefaults, which takes the generation settings from the shared table by including it with its
 * own macros. Copying moves the record as raw bytes and then repairs the one owned pointer. The
 * create, get and destroy functions share a global pointer without a lock, so creation and
 * destruction must not overlap other use.
 */
#include "fontlib/glyph/library_options.h"

#include <cstring>

#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

LIBRARY_OPTIONS* g_libraryOptions = nullptr;

// strncpy writes no ending zero when the text fills the room, hence the explicit one; a longer
// text is cut to room - 1 characters.
void CopyText(char* out, size_t room, const char* text) {
  std::strncpy(out, text, room - 1);
  out[room - 1] = 0;
}

}  // namespace

void LIBRARY_OPTIONS::SetDefaults() {
  closeDistance = 3;
  showSelectedControls = 1;
  protectMarkedPaths = 1;
  snapPerAxis = 0;
  maskOwnAdvances = 0;
  dropZeroPairs = 0;
  selectedInAllMasters = 0;
  std::memcpy(vendorCode, "zntr", 5);
// Each OPTION row becomes an assignment of its last column, the library's own default. FONT_OPTION
// rows expand to nothing, as they do in the struct, which has no fields for them.
#define OPTION(field, kind, value, tag, libraryValue) field = QUILL_OPTION_DEFAULT(kind, libraryValue);
#define FONT_OPTION(field, kind, value, tag)
#include "fontlib/glyph/generation_options.def"
#undef OPTION
#undef FONT_OPTION
  replaceHints = 1;
  codeMapMode = 0;
  cyrillicPfmCharset0 = 0;
  writeDotClasses = 0;
  ttInfoSetting = 4;
  std::memset(codePageName, 0, sizeof codePageName);
  glyphSortMode = 1;
  recogniseEncodings = 1;

  static const DisplayFont kFonts[5] = {
      {7, "Small Fonts"}, {10, "Arial"}, {8, "Microsoft Sans Serif"},
      {9, "Lucida Console"}, {10, "Courier New"}};
  for (int i = 0; i < 5; ++i) displayFonts[i] = kFonts[i];
  CopyText(sizeList1, sizeof sizeList1, "5-36, 38, 40, 42, 48");
  CopyText(sizeList2, sizeof sizeList2, "5-36, 38, 40, 42, 48");
  CopyText(sizeList3, sizeof sizeList3, "8-24");
  CopyText(sampleText, sizeof sampleText, "ABRaeg123");
  static const uint32_t kColours[7] = {0xFFFFFF, 0xFFF0FF, 0xF0FFFF, 0xC0C0C0,
                                       0x808080, 0xFF0000, 255};
  std::memcpy(colours, kColours, sizeof colours);
}

LIBRARY_OPTIONS::~LIBRARY_OPTIONS() { FreeAndNull(&text); }

LIBRARY_OPTIONS& LIBRARY_OPTIONS::operator=(const LIBRARY_OPTIONS& other) {
  if (this != &other) Copy(other);
  return *this;
}

void LIBRARY_OPTIONS::Copy(const LIBRARY_OPTIONS& other) {
  if (this == &other) return;
  // The byte copy overwrites this pointer with the other's, so it is put back before SetString
  // frees it and makes a fresh copy. Otherwise the old string would leak and two records would
  // free the same one.
  char* own = text;
  std::memcpy(static_cast<void*>(this), &other, sizeof *this);
  text = own;
  SetString(&text, other.text);
}

AUTOHINT_PARAMS LIBRARY_OPTIONS::AutohintParams() const {
  // The values are matched by position, so their order must follow the fields of AUTOHINT_PARAMS;
  // a swapped pair would still compile.
  return {hMinPieceLength, vMinPieceLength, hMinStemWidth, vMinStemWidth,
          hMaxStemWidth,   vMaxStemWidth,   hMaxWidthRatio, vMaxWidthRatio};
}

int32_t ThumbnailSizeForIndex(int32_t index) {
  static const int32_t kSizes[7] = {16, 24, 32, 48, 64, 96, 128};
  return index >= 0 && index < 7 ? kSizes[index] : 32;
}

LIBRARY_OPTIONS* CreateLibraryOptions() {
  if (g_libraryOptions == nullptr) g_libraryOptions = new LIBRARY_OPTIONS();
  return g_libraryOptions;
}

void DestroyLibraryOptions() {
  delete g_libraryOptions;
  // Clearing the pointer makes a second call harmless and lets CreateLibraryOptions build a new
  // record.
  g_libraryOptions = nullptr;
}

LIBRARY_OPTIONS* LibraryOptions() { return g_libraryOptions; }

}  // namespace fontlib
