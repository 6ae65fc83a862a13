// The rules of the font information dialog that need no dialog: the styling-link popup and
// the embedding popup against their stored bits, the live filters of the name fields, the
// substitute for a missing family name, the value ranges checked on OK and which corrected
// field is shown first.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fontwindow {

// Styling link popup: 1 Regular, 2 Italic, 3 Bold, 4 Bold Italic against the bits 1 (italic)
// and 0x20 (bold); the oblique bit 0x200 plays no part here.
int16_t StyleLinkEntryOfFlags(int32_t flags);
int32_t StyleLinkFlagsOfEntry(int16_t entry);
// 0x200 for the slope names that stand for an oblique design.
int32_t ObliqueBitOfSlopeName(const std::string& slope_name);

// Embedding popup: 1 printing and previewing (4), 2 editing (8), 3 installable (0),
// 4 not allowed (2); from stored bits the most permissive restriction found first.
int32_t EmbeddingFromPopup(int16_t entry);
int16_t PopupFromEmbedding(int32_t bits);
// The fsType stored on OK: the popup's bits, plus 0x100 without subsetting and 0x200 for
// bitmap embedding only, unless the font is installable.
int32_t EmbeddingOfChoices(int16_t entry, bool allow_subsetting, bool bitmap_only);

// Name fields keep space, digits and ASCII letters. True when something was dropped.
bool FilterFontNameText(std::u16string& text, int caret);
// PostScript names keep ASCII letters and digits and at most one hyphen: one at or after the
// caret wins over one typed before it. A negative caret leaves the text alone.
bool FilterPostScriptNameText(std::u16string& text, int caret);

// The family name that fills an empty family field: the font's own family when it is the
// default name, else the default name, else "<default> 2", "<default> 3" … whichever no open
// font uses.
std::string SubstituteFamilyName(const std::string& default_name, const std::string& font_family,
                                 const std::function<bool(const std::string&)>& in_use);

// A numeric field checked on OK and the bounds its value is brought into.
struct FontInfoRange {
  int16_t item;
  int32_t minimum, maximum;
};
// Every integer field checked on OK, in item order (UPM, the dimensions, the glyph repertoire
// and the two parts of the version); the line height is checked in tenths.
std::span<const FontInfoRange> FontInfoRanges();
inline constexpr int16_t kLineHeightItem = 326;
inline constexpr int32_t kLineHeightMinimum = 1000, kLineHeightMaximum = 2000;  // tenths of a percent

// Of the fields that were corrected, the one shown: 508, 506, 400, the last of 304 to 322,
// 326, 300, then the family field.
int16_t FirstFieldToShow(const std::vector<int16_t>& corrected, int16_t family_item);

// The page (1 Names … 4 Credits) that holds an item of the Advanced mode, 0 for none of them.
int16_t PageOfItem(int16_t item);

}  // namespace fontwindow
