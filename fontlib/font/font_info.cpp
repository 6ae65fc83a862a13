/*
 * Manages a font's descriptive data: how it is owned, copied and compared, and how some fields are
 * derived from others. Texts and plain values are named in two .def lists that the methods expand
 * through macros, so a new entry there is copied and compared without a change here; weights,
 * xuid, vendorCode and panose are handled by hand. The deriving methods overwrite their target
 * fields from the current inputs. Nothing here calls them when an input changes, so the caller
 * must do so.
 */
#include "fontlib/font/font_info.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "fontlib/font/font_names.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

// Works byte by byte and keeps the length, so a position found in the lowered copy is valid in the
// original too.
std::string Lowered(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const char* const kCompanySuffixes[] = {
#define COMPANY_SUFFIX(text) text,
#include "fontlib/font/company_suffixes.def"
#undef COMPANY_SUFFIX
};

}  // namespace

FONT_INFO::FONT_INFO() {
  SetString(&widthWord, WidthWord(5));
  SetString(&extraName, " 9U");
  const LIBRARY_OPTIONS* options = LibraryOptions();
  // Copies exactly four bytes and no closing zero, so the code is not a C string.
  std::memcpy(vendorCode, options != nullptr ? options->vendorCode : "zntr", 4);
}

FONT_INFO::~FONT_INFO() { FreeTexts(); }

void FONT_INFO::FreeTexts() {
#define INFO_TEXT(member, nameId) FreeAndNull(&member);
#include "fontlib/font/font_info_texts.def"
#undef INFO_TEXT
}

void FONT_INFO::Assign(const FONT_INFO& source) {
  if (&source == this) return;
  weights = source.weights;
  std::memcpy(xuid, source.xuid, sizeof xuid);
  std::memcpy(vendorCode, source.vendorCode, sizeof vendorCode);
  std::memcpy(panose, source.panose, sizeof panose);
#define INFO_VALUE(type, member, value) member = source.member;
#include "fontlib/font/font_info_values.def"
#undef INFO_VALUE
#define INFO_TEXT(member, nameId) SetString(&member, source.member);
#include "fontlib/font/font_info_texts.def"
#undef INFO_TEXT
}

int FONT_INFO::Equals(const FONT_INFO& other) const {
  if (!weights.IsEqual(other.weights)) return 0;
#define INFO_VALUE(type, member, value) \
  if (member != other.member) return 0;
#include "fontlib/font/font_info_values.def"
#undef INFO_VALUE
#define INFO_TEXT(member, nameId) \
  if (!StringsEqual(member, other.member)) return 0;
#include "fontlib/font/font_info_texts.def"
#undef INFO_TEXT
  // Only the entries in use are compared, at most 20, so leftover numbers after them do not make
  // two infos differ.
  int32_t n = xuidCount > 20 ? 20 : xuidCount;
  if (std::memcmp(xuid, other.xuid, sizeof(int32_t) * static_cast<size_t>(n)) != 0) return 0;
  if (std::memcmp(vendorCode, other.vendorCode, sizeof vendorCode) != 0) return 0;
  return std::memcmp(panose, other.panose, sizeof panose) == 0;
}

// Both values round upwards: 1000 units give -100 and 50, while 2048 give -204 (from -204.8) and
// 103 (from 102.4).
void FONT_INFO::SetUnitsPerEm(uint16_t units) {
  unitsPerEm = units;
  underlinePosition = static_cast<int16_t>(std::ceil(-100.0 * units / 1000.0));
  underlineThickness = static_cast<int16_t>(std::ceil(50.0 * units / 1000.0));
}

// Replaces all earlier flags. An italic angle clears 0x40 but keeps 0x20: weight 400 gives 0x01
// and weight 700 gives 0x21.
void FONT_INFO::UpdateStyleFlags() {
  styleFlags = weightClass <= 500 ? 0x40 : 0x20;
  if (italicAngle != 0.0) styleFlags = static_cast<uint16_t>((styleFlags & ~0x40) | 0x01);
}

void FONT_INFO::DeriveVendor() {
  const char* source = notice != nullptr ? notice : copyright;
  if (source == nullptr) return;
  std::string a = source;
  std::string b = Lowered(a);
  size_t reserved = b.find("all rights reserved");
  if (reserved != std::string::npos) a.resize(reserved);

  // The year: the last number in the text; each number read is blanked with the commas
  // around and between its digits.
  uint32_t lastYear = 0;
  // Each pass blanks at least the digit it found, so the loop ends. "1998, 2003" is read in two
  // passes and leaves 2003; text without digits leaves 0.
  for (size_t i = a.find_first_of("0123456789"); i != std::string::npos;
       i = a.find_first_of("0123456789")) {
    uint32_t value = 0;
    size_t j = i;
    while (j < a.size() && std::isdigit(static_cast<unsigned char>(a[j]))) {
      value = value * 10 + static_cast<uint32_t>(a[j] - '0');
      ++j;
    }
    lastYear = value;
    for (j = i; j < a.size() && (std::isdigit(static_cast<unsigned char>(a[j])) || a[j] == ','); ++j) a[j] = ' ';
  }
  year = static_cast<uint16_t>(lastYear);

  size_t start = 0;
  size_t mark = a.find("(c)");
  if (mark != std::string::npos) {
    start = mark + 3;
    size_t second = a.find("(c)", start);
    if (second != std::string::npos) a.resize(second);
  } else if ((mark = a.find('\xA9')) != std::string::npos) {
    start = mark + 1;
    size_t second = a.find('\xA9', start);
    if (second != std::string::npos) a.resize(second);
  }
  // The name starts after the mark and this word, at the first byte not below 'A'. The comparison
  // is signed, so bytes above 0x7F are skipped as well.
  size_t word = a.find("Copyright", start);
  if (word != std::string::npos) start = word + 9;
  while (start < a.size() && static_cast<signed char>(a[start]) < 'A') ++start;

  // Blanked years leave runs of spaces, which shrink to one here.
  std::string result;
  for (size_t i = start; i < a.size(); ++i) {
    if (a[i] == ' ' && !result.empty() && result.back() == ' ') continue;
    result += a[i];
  }
  while (!result.empty() && (result.back() == ' ' || result.back() == '.')) result.pop_back();
  std::string lowered = Lowered(result);
  for (const char* suffix : kCompanySuffixes) {
    size_t at = lowered.find(suffix);
    if (at == std::string::npos) continue;
    // Cuts everything after the suffix and also the suffix's own last character. The first list
    // entry found ends the search, so the list's order matters.
    result.resize(at + std::strlen(suffix) - 1);
    break;
  }
  SetString(&manufacturer, result.c_str());
}

}  // namespace fontlib
