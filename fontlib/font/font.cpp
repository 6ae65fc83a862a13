#include "fontlib/font/font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fontlib/font/encoding.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/glyph/generation_options.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

int32_t g_liveFonts = 0;
constexpr char kDefaultGlyphNameFormat[] = "_%u";

// Skips the digits at *p; false when there are more than `most`.
bool SkipDigits(const char** p, int most) {
  int n = 0;
  while (**p >= '0' && **p <= '9') {
    ++*p;
    if (++n > most) return false;
  }
  return true;
}

}  // namespace

FONT::FONT(int32_t withEncoding) {
  glyphs = new ITEMARRAY<GLYPH*>();
  design = new MM_DESIGN();
  slots = new ITEMARRAY<int32_t>();
  slots->defaultItem = -1;
  if (withEncoding) encoding = new ENCODING();
  ttInfo.Clear();
  ttInfo.Reset(info.unitsPerEm);
  encodingKind = 1;
  if (encoding != nullptr) {
    encodingKind = -1;
    FillEncodingForKind(1, encoding, customEncoding);
    encodingKind = 1;
  }
  SetModified(0);
  kerningFromMetrics = 0;
  ClearGlyphModified();
  ++g_liveFonts;
}

FONT::~FONT() {
  FreeBlock(&extraData);
  extraDataSize = 0;
  FreeAndNull(&extraText1);
  FreeAndNull(&extraText2);
  std::free(nameIndex);
  nameIndex = nullptr;
  // The list keeps its length while the glyphs go, so every notice names a valid index.
  for (int32_t i = 0; i < glyphs->count; ++i) {
    NotifyGlyphRemoved(i);
    delete glyphs->data[i];
    glyphs->data[i] = nullptr;
  }
  glyphs->Clear();
  delete glyphs;
  for (int32_t i = 0; i < storedTables.count; ++i) storedTables.DeleteEntry(i);
  storedTables.Clear();
  FreeBlock(&metricsClassBlob);
  FreeBlock(&kerningClassBlob);
  for (int32_t i = 0; i < classes.count; ++i) FreeAndNull(&classes.data[i]);
  classes.Clear();
  std::free(renumberMap);
  std::free(unicodeMap);
  delete encoding;
  delete customEncoding;
  delete design;
  delete slots;
  delete designMap;
  delete generationOptions;
  FreeAndNull(&featureFilePath);
  FreeAndNull(&defaultGlyphName);
  delete fontGlyph;
  delete layout;
  --g_liveFonts;
}

int32_t FONT::LiveFonts() { return g_liveFonts; }

void FONT::NotifyGlyphRemoved(int32_t index) {
  if (changeCallback != nullptr) changeCallback(kNoticeGlyphRemoved, this, index);
}

void FONT::NotifyRenumbered(const int32_t* map) {
  if (changeCallback != nullptr) changeCallback(kNoticeRenumbered, this, reinterpret_cast<intptr_t>(map));
}

void FONT::NotifyGlyphMoved(int32_t from, int32_t to) {
  POINT move(from, to);
  if (changeCallback != nullptr) changeCallback(kNoticeGlyphMoved, this, reinterpret_cast<intptr_t>(&move));
}

MASTER_INFO* FONT::GetMasterRecord(int32_t m) {
  return m >= 0 && m < 16 ? &masters.records[m] : nullptr;
}

void FONT::SetModified(int32_t flag) {
  int32_t previous = modified;
  modified = flag;
  if (flag != previous && modifiedCallback != nullptr) modifiedCallback(this);
}

int FONT::HasFeatureText() const { return layout != nullptr && layout->HasFeatureText(); }

void FONT::ClearGlyphModified() {
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) glyphs->data[i]->SetModified(0);
  }
}

void FONT::DropGlyphCaches() {
  if (glyphs == nullptr) return;
  cacheValid = 0;
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) glyphs->data[i]->ClearDataBlock();
  }
}

void FONT::BeginRenumbering() {
  std::free(renumberMap);
  renumberCount = glyphs->count;
  renumberMap = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(renumberCount > 0 ? renumberCount : 1)));
  if (renumberMap == nullptr) RaiseLibraryError(kArrayErrorNoMemory);
  ResetRenumbering();
}

void FONT::ResetRenumbering() {
  if (renumberMap == nullptr) return;
  for (int32_t i = 0; i < renumberCount; ++i) renumberMap[i] = i;
}

void FONT::MarkGlyphDeleted(int32_t index) {
  if (renumberMap == nullptr || index < 0 || index >= renumberCount) return;
  renumberMap[index] = -1;
  for (int32_t i = index + 1; i < renumberCount; ++i) {
    if (renumberMap[i] >= 0) --renumberMap[i];
  }
}

int32_t FONT::RenumberedIndex(int32_t index) const {
  if (renumberMap == nullptr || index < 0 || index >= renumberCount) return -1;
  return renumberMap[index];
}

void FONT::EndRenumbering() {
  renumberCount = 0;
  std::free(renumberMap);
  renumberMap = nullptr;
}

void FONT::RemapGlyphMarks(const int32_t* map, int32_t count) {
  int32_t kept = 0;
  for (int32_t i = 0; i < glyphMarks.count; ++i) {
    int32_t e = glyphMarks.data[i];
    int32_t to = map != nullptr && e >= 0 && e < count ? map[e] : -1;
    if (to >= 0) glyphMarks.data[kept++] = to;
  }
  glyphMarks.count = kept;
}

void FONT::DropGlyphMarkRange(int32_t a, int32_t b) {
  int32_t kept = 0;
  for (int32_t i = 0; i < glyphMarks.count; ++i) {
    int32_t e = glyphMarks.data[i];
    if (e >= a && e <= b) continue;
    glyphMarks.data[kept++] = e > b ? e - (b - a + 1) : e;
  }
  glyphMarks.count = kept;
}

bool IsValidNumberFormat(const char* format) {
  if (format == nullptr) return false;
  int conversions = 0;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) ++p;
    // Width and precision of at most two digits: a name never needs more, and a huge
    // width would make every name take seconds and megabytes to format.
    if (!SkipDigits(&p, 2)) return false;
    if (*p == '.') {
      ++p;
      if (!SkipDigits(&p, 2)) return false;
    }
    if (*p == 0 || std::strchr("diuxXo", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

bool FONT::SetNewGlyphNameFormat(const char* format) {
  if (!IsValidNumberFormat(format) || std::strlen(format) >= sizeof newGlyphNameFormat) return false;
  std::strcpy(newGlyphNameFormat, format);
  return true;
}

void FONT::FormatNewGlyphName(char* out, size_t room, uint32_t n) const {
  char format[sizeof newGlyphNameFormat + 1];
  std::memcpy(format, newGlyphNameFormat, sizeof newGlyphNameFormat);
  format[sizeof newGlyphNameFormat] = 0;
  const char* safe = IsValidNumberFormat(format) ? format : kDefaultGlyphNameFormat;
  // The format holds exactly one integer conversion (checked above), so one argument fits.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(out, room, safe, n);
#pragma GCC diagnostic pop
}

const char* FONT::FullOrFontName() const {
  return info.fullName != nullptr ? info.fullName : info.fontName;
}

int32_t FONT::BuildUniqueID(char* buffer, int32_t capacity, const char* vendor, int32_t force) const {
  if (buffer == nullptr || capacity <= 0) return 0;
  const auto present = [](const char* text) { return text != nullptr && text[0] != 0; };
  std::string text;
  if (force == 0 && present(info.uniqueIdentifier)) {
    text = info.uniqueIdentifier;
  } else {
    const char* code = vendor != nullptr ? vendor : info.vendorCode;
    text.assign(code, strnlen(code, sizeof info.vendorCode));
    text += ": ";
    if (present(info.fullName)) {
      text += std::string(info.fullName) + ": ";
    } else if (present(info.fontName)) {
      text += std::string(info.fontName) + ": ";
    }
    if (info.year != 0) text += std::to_string(info.year);
  }
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

void FONT::InstanceWeightWord(char* destination, size_t room, const MM_WEIGHTS* weights) const {
  if (destination == nullptr || weights == nullptr || room == 0) return;
  const char* word = info.weightWord != nullptr ? info.weightWord : "Normal";
  if (NamesEqualNoCase(word, "all", 1)) word = masters.ForceBoldOfBlend(*weights) ? "Bold" : "Normal";
  std::snprintf(destination, room, "%s", word);
}

int FONT::HasPanose() const {
  for (uint8_t b : info.panose) {
    if (b != 0) return 1;
  }
  return 0;
}

}  // namespace fontlib
