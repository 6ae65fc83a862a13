/*
 * Turns rows of the naming tables, a family text and a free text into a font's style, full,
 * PostScript and styling group names. The composing functions pick the words in one form; the
 * Build functions ask for the longest form first, go on to shorter ones while the result is too
 * long, and cut characters only after the abbreviations fail as well. FontGetPostScriptName enters
 * the same path with rows looked up from the font's tags.
 */
#include "model/document/style_names.h"

#include "model/document/name_text.h"
#include "model/document/naming_tables.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"

namespace {

// WordInForm returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;

const std::string& WordInForm(const StyleNameRow& row, int form) {
  switch (form) {
    case kFormName: return row.name;
    case kFormShort: return row.short_name;
    case kFormAbbreviation: return row.abbreviation;
    default: return kEmpty;
  }
}

// Either flag keeps a row's word out of the ordinary parts; only kRowNeutralFallback lets
// FallbackOf supply it later.
bool IsNeutral(const StyleNameRow& row) { return (row.flags & (kRowNeutral | kRowNeutralFallback)) != 0; }

// The row's word in the form, or empty for a neutral row or no row.
std::string PartOf(const StyleNameRow* row, int form) {
  return row == nullptr || IsNeutral(*row) ? std::string() : WordInForm(*row, form);
}

std::string FallbackOf(const StyleNameRow* row, int form) {
  return row != nullptr && (row->flags & kRowNeutralFallback) ? WordInForm(*row, form) : std::string();
}

// The other part: the optical row's word when the cut text names one, else the cut text.
std::string OtherPart(const std::string& other, int form, const StyleNameRow** optical) {
  std::string cut = other;
  CutAtNonAlphanumeric(cut);
  *optical = NamingRow(NamingTableKind::kOptical, OpticalRowOfName(cut.c_str()));
  // A neutral optical row gives an empty part, not the cut text; the row itself goes back to the
  // caller, which may still need its fallback word.
  return *optical != nullptr ? PartOf(*optical, form) : cut;
}

void AppendPart(std::string& out, const std::string& part) {
  if (part.empty()) return;
  if (!out.empty()) out += ' ';
  out += part;
}

// The separator appears only between two non-empty texts, so a missing family or style leaves no
// stray blank or hyphen.
std::string Join(const std::string& family, const std::string& separator, const std::string& style) {
  return family.empty() || style.empty() ? family + style : family + separator + style;
}

std::string Cut(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

}  // namespace

std::string ComposeStyleName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other,
                             int form, bool spaced) {
  const StyleNameRow* weight = NamingRow(NamingTableKind::kWeight, weight_row);
  const StyleNameRow* width = NamingRow(NamingTableKind::kWidth, width_row);
  const StyleNameRow* slope = NamingRow(NamingTableKind::kSlope, slope_row);
  const StyleNameRow* optical = nullptr;
  std::string parts[4] = {PartOf(weight, form), PartOf(width, form), PartOf(slope, form),
                          OtherPart(other, form, &optical)};
  // One non-empty part is enough to suppress every fallback word.
  if (parts[0].empty() && parts[1].empty() && parts[2].empty() && parts[3].empty()) {
    parts[0] = FallbackOf(weight, form);
    parts[1] = FallbackOf(width, form);
    parts[2] = FallbackOf(slope, form);
    // Form 1 leaves the optical fallback out, so it can come out empty where a shorter form does
    // not.
    if (form != kFormName) parts[3] = FallbackOf(optical, form);
  }
  std::string out;
  for (const std::string& part : parts) {
    if (spaced) {
      AppendPart(out, part);
    } else {
      out += part;
    }
  }
  // Joining without separators is not enough, since a table word or the free text may hold blanks
  // of its own.
  if (!spaced) std::erase(out, ' ');
  return out;
}

std::string ComposeGroupStyleSuffix(int32_t width_row, int32_t weight_row, const std::string& other, int form) {
  if (form != kFormShort && form != kFormAbbreviation) return {};
  const StyleNameRow* optical = nullptr;
  const std::string other_part = OtherPart(other, form, &optical);
  const StyleNameRow* weight = NamingRow(NamingTableKind::kWeight, weight_row);
  const StyleNameRow* width = NamingRow(NamingTableKind::kWidth, width_row);
  std::string out;
  // The neutral flags are not consulted here: a weight row is dropped when its first value is 400
  // or 700, whatever its word.
  if (weight != nullptr && weight->first != 400 && weight->first != 700) AppendPart(out, WordInForm(*weight, form));
  if (width != nullptr && width->name != "Normal") AppendPart(out, WordInForm(*width, form));
  AppendPart(out, other_part);
  return out;
}

std::string BuildStyleName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other) {
  std::string style;
  for (int form = kFormName; form <= kFormAbbreviation; ++form) {
    style = ComposeStyleName(width_row, weight_row, slope_row, other, form, true);
    // After the loop `style` holds form 3, which is what gets cut.
    if (style.size() < 32) return style;
  }
  return Cut(style, 31);
}

std::string BuildFullName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other,
                          const std::string& family_text) {
  std::string family = family_text;
  CutAtNonAlphanumeric(family);
  std::string style, full;
  for (int form = kFormName; form <= kFormAbbreviation; ++form) {
    style = ComposeStyleName(width_row, weight_row, slope_row, other, form, true);
    full = Join(family, " ", style);
    if (full.size() < 64) return full;
  }
  style = Cut(style, 31);
  // The limit 62 leaves one place for the blank: a style of 20 characters lets 42 of the family
  // through, 42 + 1 + 20 = 63. Cutting the style to 31 first keeps the subtraction from wrapping.
  return Join(Cut(family, 62 - style.size()), " ", style);
}

std::string BuildPostScriptName(int32_t width_row, int32_t weight_row, int32_t slope_row, const std::string& other,
                                const std::string& family_text) {
  std::string family = family_text;
  RemoveDigitsBlanksHigh(family);
  std::string style, name;
  for (int form = kFormName; form <= kFormAbbreviation; ++form) {
    style = ComposeStyleName(width_row, weight_row, slope_row, other, form, false);
    RemoveDigitsBlanksHigh(style);
    name = Join(family, "-", style);
    if (name.size() < 30) return name;
  }
  style = Cut(style, 29);
  // A style of 20 characters leaves 8 for the family, 8 + 1 + 20 = 29. From 28 on there is no room
  // for a family letter and the hyphen, so the family becomes empty and Join returns the style
  // alone.
  return Join(Cut(family, style.size() < 28 ? 28 - style.size() : 0), "-", style);
}

std::string BuildStylingGroupName(int32_t width_row, int32_t weight_row, const std::string& other,
                                  const std::string& family_text) {
  std::string family = family_text;
  CutAtNonAlphanumeric(family);
  std::string suffix = ComposeGroupStyleSuffix(width_row, weight_row, other, kFormShort);
  std::string name = Join(family, " ", suffix);
  if (name.size() < 32) return name;
  suffix = ComposeGroupStyleSuffix(width_row, weight_row, other, kFormAbbreviation);
  name = Join(family, " ", suffix);
  if (name.size() < 32) return name;
  // Signed, because the suffix may be longer than 30. A suffix of 12 keeps 18 of the family, 18 +
  // 1 + 12 = 31.
  const int keep = 30 - static_cast<int>(suffix.size());
  if (keep > 0) return Join(Cut(family, static_cast<size_t>(keep)), " ", suffix);
  if (family.empty()) return name;
  // One family letter, the blank and 29 characters of the suffix make 31.
  return Join(family.substr(0, 1), " ", Cut(suffix, 29));
}

std::string FontGetPostScriptName(ObjRef font) {
  std::string name;
  if (TagDictCopyString(font, kTagPostScriptFontName, &name) && !name.empty()) return name;
  std::string family, other, word;
  TagDictCopyString(font, kTagFamilyName, &family);
  TagDictCopyString(font, kTagNameOther, &other);
  // An absent tag and a word the lookup does not find both end in the table's default row, or -1
  // without a table. `word` is scratch shared by the three calls.
  auto row = [&](uint16_t tag, NamingTableKind kind, int32_t (*by_name)(const char*)) {
    int32_t found = TagDictCopyString(font, tag, &word) ? by_name(word.c_str()) : -1;
    if (found < 0) {
      const NamingTable* table = NamingTableOf(kind);
      found = table != nullptr ? table->default_row : -1;
    }
    return found;
  };
  const int32_t width = row(kTagNameWidth, NamingTableKind::kWidth, WidthRowOfName);
  const int32_t weight = row(kTagNameWeight, NamingTableKind::kWeight, WeightRowOfName);
  const int32_t slope = row(kTagNameSlope, NamingTableKind::kSlope, SlopeRowOfName);
  return BuildPostScriptName(width, weight, slope, other, family);
}
