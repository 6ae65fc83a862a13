/*
 * Converts between the dialog's popup entries and stored bits, cleans typed names, finds a free
 * family name and maps items to pages. The functions keep no state and touch no control: callers
 * pass in the values and, for family names, a test for names in use. The two name filters change
 * the caller's string in place and report whether it got shorter.
 */
#include "app/fontwindow/font_info_rules.h"

#include <algorithm>

namespace fontwindow {
namespace {

constexpr int32_t kItalicBit = 1, kBoldBit = 0x20, kObliqueBit = 0x200;
constexpr int32_t kNoSubsetting = 0x100, kBitmapOnly = 0x200;

struct EmbeddingRow {
  int16_t entry;
  int32_t bits;
};
constexpr EmbeddingRow kEmbedding[] = {{1, 4}, {2, 8}, {3, 0}, {4, 2}};

constexpr FontInfoRange kRanges[] = {
    {300, 100, 8000},    {304, 100, 8000},    {306, -8000, 8000}, {308, -8000, 8000}, {310, -8000, 8000},
    {312, -8000, 8000},  {314, 0, 8000},      {316, 0, 8000},     {318, -8000, 8000}, {320, -2000, 2000},
    {322, 0, 8000},      {400, 256, 32767},   {506, 1, 65534},    {508, 0, 999},
};

bool IsAsciiLetterOrDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

// Only the bold and italic bits count: 0x21 gives 4, while 0x200 alone gives 1.
int16_t StyleLinkEntryOfFlags(int32_t flags) {
  const bool bold = (flags & kBoldBit) != 0, italic = (flags & kItalicBit) != 0;
  if (bold && italic) return 4;
  if (bold) return 3;
  return italic ? 2 : 1;
}

int32_t StyleLinkFlagsOfEntry(int16_t entry) {
  switch (entry) {
    case 2: return kItalicBit;
    case 3: return kBoldBit;
    case 4: return kBoldBit | kItalicBit;
    default: return 0;
  }
}

// The comparison is exact, so "oblique" in lower case gives 0.
int32_t ObliqueBitOfSlopeName(const std::string& slope_name) {
  return slope_name == "Oblique" || slope_name == "Sloped" || slope_name == "Slanted" ? kObliqueBit : 0;
}

int32_t EmbeddingFromPopup(int16_t entry) {
  for (const EmbeddingRow& row : kEmbedding) {
    if (row.entry == entry) return row.bits;
  }
  return 0;
}

// The order of the tests decides when several bits are set: 2 wins over 4, and 4 over 8, so 0x0C
// gives entry 1. Bits with none of the three, such as 0x100, also give 1; only zero gives 3.
int16_t PopupFromEmbedding(int32_t bits) {
  if (bits & 2) return 4;
  if (bits & 4) return 1;
  if (bits & 8) return 2;
  return bits != 0 ? 1 : 3;
}

int32_t EmbeddingOfChoices(int16_t entry, bool allow_subsetting, bool bitmap_only) {
  int32_t bits = EmbeddingFromPopup(entry);
  // Returning here keeps the two extra bits off an installable font. Entry 2 without subsetting
  // and with bitmaps only gives 8 + 0x100 + 0x200 = 0x308.
  if (bits == 0) return 0;
  if (!allow_subsetting) bits |= kNoSubsetting;
  if (bitmap_only) bits |= kBitmapOnly;
  return bits;
}

bool FilterFontNameText(std::u16string& text, int) {
  const size_t before = text.size();
  std::erase_if(text, [](char16_t c) { return !(c == u' ' || IsAsciiLetterOrDigit(c)); });
  return text.size() != before;
}

bool FilterPostScriptNameText(std::u16string& text, int caret) {
  if (caret < 0) return false;
  // A caret beyond the end counts as the end, so no hyphen lies after it and the first one in the
  // text is kept.
  const size_t from = std::min<size_t>(static_cast<size_t>(caret), text.size());
  const bool hyphen_after_caret = text.find(u'-', from) != std::u16string::npos;
  std::u16string kept;
  bool hyphen_kept = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsAsciiLetterOrDigit(c)) {
      kept += c;
    } else if (c == u'-') {
      // With "Ab-Cd-Ef" and the caret at 3, the hyphen at 5 makes the one at 2 go, leaving
      // "AbCd-Ef".
      const bool keep = hyphen_after_caret ? i >= from : !hyphen_kept;
      if (keep) {
        kept += c;
        hyphen_kept = true;
      }
    }
  }
  const bool changed = kept.size() != text.size();
  text = std::move(kept);
  return changed;
}

std::string SubstituteFamilyName(const std::string& default_name, const std::string& font_family,
                                 const std::function<bool(const std::string&)>& in_use) {
  // Tested before in_use, so a font that already bears the default name does not count as its own
  // rival.
  if (font_family == default_name) return default_name;
  if (!in_use(default_name)) return default_name;
  // Ends only once in_use answers false; with the plain name and "2" taken, the result ends in
  // "3".
  for (int n = 2;; ++n) {
    std::string candidate = default_name + " " + std::to_string(n);
    if (!in_use(candidate)) return candidate;
  }
}

std::span<const FontInfoRange> FontInfoRanges() { return kRanges; }

int16_t FirstFieldToShow(const std::vector<int16_t>& corrected, int16_t family_item) {
  auto has = [&](int16_t item) { return std::find(corrected.begin(), corrected.end(), item) != corrected.end(); };
  for (int16_t item : {508, 506, 400}) {
    if (has(item)) return item;
  }
  // Counts downwards, so with 306 and 318 both corrected 318 is shown.
  for (int16_t item = 322; item >= 304; --item) {
    if (has(item)) return item;
  }
  for (int16_t item : {326, 300}) {
    if (has(item)) return item;
  }
  return family_item;
}

// Items in the gaps between the ranges, such as 327, give 0.
int16_t PageOfItem(int16_t item) {
  if (item >= 6200 && item <= 6212) return 1;
  if (item >= 300 && item <= 326) return 2;
  if (item >= 400 && item <= 408) return 3;
  if (item >= 500 && item <= 516) return 4;
  if (item >= 600 && item <= 605) return 5;
  if (item >= 700 && item <= 891) return 6;
  return 0;
}

}  // namespace fontwindow
