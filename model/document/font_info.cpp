/*
 * Prepares, compares and fills the record of a font's names, dimensions and credit texts, and
 * reads or clears related tags on the font object itself. LoadNamingTables brings in the naming
 * tables and then readies the record's text buffers. The credit sentences are composed from fields
 * already in the record, so names, designer, manufacturer, version and creation date must be set
 * first. Dates are seconds counted from 1904 in local time; the record holds one as two 32-bit
 * halves, high half first.
 */
#include "model/document/font_info.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "model/document/naming_tables.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace {

constexpr uint16_t kTagFileOfDocument = 21;  // `file`
constexpr int64_t kSecondsPerDay = 86400;
// Days from 1904-01-01 to 1970-01-01.
constexpr int64_t kDays1904To1970 = 24107;

// Printf into a text of any length.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first pass only measures, so no length limit applies. A formatting error gives a negative
  // count, which becomes an empty string instead of a huge size.
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

// Halves away from zero.
double RoundHalfAway(double v) { return std::round(v); }

// Equality at display-like precision: lengths and the angle match when they round to the same
// whole number, so 699.6 equals 700.4 but 700.4 differs from 700.5. The glyph statistics, the
// spacing method and sum_mode take no part.
bool SameDimensions(const FontDimensions& a, const FontDimensions& b) {
  const double FontDimensions::*const rounded[] = {
      &FontDimensions::em,          &FontDimensions::ascent,         &FontDimensions::descent,
      &FontDimensions::line_gap,    &FontDimensions::safe_top,       &FontDimensions::safe_bottom,
      &FontDimensions::caps_height, &FontDimensions::x_height,       &FontDimensions::italic_angle,
      &FontDimensions::underline_position, &FontDimensions::underline_thickness};
  // Line height is compared to a tenth: 1.24 and 1.2 both give 12 and match, while 1.26 gives 13.
  if (RoundHalfAway(a.line_height * 10) != RoundHalfAway(b.line_height * 10)) return false;
  for (auto field : rounded) {
    if (RoundHalfAway(a.*field) != RoundHalfAway(b.*field)) return false;
  }
  return a.autocalc == b.autocalc && a.retain_path_coordinates == b.retain_path_coordinates;
}

// The eleven text buffers of a record.
std::array<FontInfoText*, 11> TextsOf(FontInfoRecord& r) {
  // The pointers refer into the record itself, so they are valid only while it lives. A text left
  // out here would be neither initialised nor freed with the others.
  return {&r.feature_file, &r.manufacturer, &r.credit6,       &r.designer,       &r.credit5, &r.version_text,
          &r.copyright_text, &r.trademark_text, &r.notice_text, &r.credit7, &r.credit8};
}

}  // namespace

FontInfoText& TextBufInit(FontInfoText& buffer) {
  buffer.text.clear();
  buffer.text.reserve(kFontInfoTextInline);
  return buffer;
}

void TextBufFree(FontInfoText& buffer) {
  // Clearing a string keeps its memory, so a buffer that outgrew the inline size is swapped with
  // an empty one to give the memory back. TextBufInit then reserves the usual size again, leaving
  // the buffer ready for reuse.
  if (buffer.text.capacity() > kFontInfoTextInline) std::string().swap(buffer.text);
  TextBufInit(buffer);
}

const char* TextBufText(const FontInfoText& buffer) { return buffer.text.c_str(); }
int32_t TextBufLength(const FontInfoText& buffer) { return static_cast<int32_t>(buffer.text.size()); }
size_t TextBufCapacity(const FontInfoText& buffer) { return buffer.text.capacity(); }

bool FontInfoInit(FontInfoRecord& record) {
  for (FontInfoText* text : TextsOf(record)) TextBufInit(*text);
  return true;
}

void FontInfoFreeTexts(FontInfoRecord* record) {
  if (record == nullptr) return;
  for (FontInfoText* text : TextsOf(*record)) TextBufFree(*text);
}

// Only the first four characters of the vendor count, and dimensions are compared after rounding,
// so two records can be equal here without being identical field by field.
bool FontInfoEqual(const FontInfoRecord& a, const FontInfoRecord& b) {
  return a.family_name == b.family_name && a.style_name == b.style_name && a.build_style == b.build_style &&
         a.width_row == b.width_row && a.weight_row == b.weight_row && a.slope_row == b.slope_row &&
         a.other == b.other && a.build_other == b.build_other && a.styling_group_name == b.styling_group_name &&
         a.styling_link_value == b.styling_link_value && a.full_name == b.full_name &&
         a.postscript_name == b.postscript_name && SameDimensions(a.dimensions, b.dimensions) &&
         a.glyph_names_mode == b.glyph_names_mode && a.number_of_codes == b.number_of_codes &&
         a.encoding == b.encoding && a.feature_file.text == b.feature_file.text &&
         a.generate_layout_feature == b.generate_layout_feature && a.manufacturer.text == b.manufacturer.text &&
         a.vendor.substr(0, 4) == b.vendor.substr(0, 4) && a.credit6.text == b.credit6.text &&
         a.designer.text == b.designer.text && a.credit5.text == b.credit5.text &&
         a.creation_date[0] == b.creation_date[0] && a.creation_date[1] == b.creation_date[1] &&
         a.version == b.version && a.version_text.text == b.version_text.text &&
         a.copyright_text.text == b.copyright_text.text && a.trademark_text.text == b.trademark_text.text &&
         a.notice_text.text == b.notice_text.text && a.build_credits == b.build_credits &&
         a.credit7.text == b.credit7.text && a.credit8.text == b.credit8.text && a.embedding == b.embedding;
}

void FontInfoBuildCredits(FontInfoRecord* record) {
  if (record == nullptr) return;
  FontInfoRecord& r = *record;
  const uint64_t date = (uint64_t{r.creation_date[0]} << 32) | r.creation_date[1];
  const unsigned year = static_cast<unsigned>(DateTimeYear(date));
  const auto version = static_cast<uint32_t>(r.version);
  const char* maker = r.manufacturer.text.c_str();
  // The upper 16 bits are the major number and the lower 16 a plain integer padded to two digits:
  // 0x00010005 in 2020 gives "Version 1.05 2020".
  r.version_text.text = Format("Version %u.%.2u %u", version >> 16, version & 0xFFFF, year);
  r.copyright_text.text = Format("Copyright (c) %u by %s. All rights reserved.", year, maker);
  r.trademark_text.text = Format("%s is a trademark of %s.", r.family_name.c_str(), maker);
  // Both formats take the same five arguments. Without a designer the third %s prints nothing,
  // leaving "designed in" followed by the year.
  const char* format = r.designer.text.empty() ? "%s is a font by %s, designed %sin %u."
                                               : "%s is a font by %s, designed by %s in %u.";
  r.notice_text.text = Format(format, r.full_name.c_str(), maker, r.designer.text.c_str(), year);
}

bool LoadNamingTables(FontInfoRecord& record) {
  // Loading stops at the first table that fails, and the record is then left untouched.
  if (!LoadWidthTable() || !LoadWeightTable() || !LoadSlopeTable() || !LoadOpticalTable()) return false;
  return FontInfoInit(record);
}

// True when any link is absent: no document, no file tag on it, or a null file object.
bool FontDocHasNoFile(ObjRef font) {
  const ObjRef document = TagKnown(font, kTagDocument) ? TagObject(font, kTagDocument) : kNullObject;
  return document == kNullObject || !TagKnown(document, kTagFileOfDocument) ||
         TagObject(document, kTagFileOfDocument) == kNullObject;
}

void FontClearNameTags(ObjRef font) {
  for (uint16_t tag : {kTagFamilyName, kTagStyleName, kTagNotice, kTagStylingGroupName, kTagName,
                       kTagPostScriptFontName}) {
    if (TagKnown(font, tag)) RemoveTag(font, tag);
  }
  if (TagKnown(font, kTagCopyright)) {
    if (const ObjRef credits = TagObject(font, kTagCopyright)) {
      for (int32_t key : {4, 0}) {
        if (Send(credits, kMsgLODictKnown, key)) Send(credits, kMsgLODictRemove, key);
      }
    }
  }
  if (TagKnown(font, kTagVendor)) RemoveTag(font, kTagVendor);
}

// Bit 32 marks bold and bit 1 marks a slope that is not upright: "Bold" with "Plain" gives 32,
// "Bold" with another slope gives 33. A missing weight row counts as not bold, a missing slope row
// as not upright.
int32_t StylingLinkValueOf(int32_t weight_row, int32_t slope_row) {
  const StyleNameRow* weight = NamingRow(NamingTableKind::kWeight, weight_row);
  const StyleNameRow* slope = NamingRow(NamingTableKind::kSlope, slope_row);
  const bool bold = weight != nullptr && weight->name == "Bold";
  const bool upright = slope != nullptr && (slope->name == "Plain" || slope->name == "Upright");
  return (bold ? 32 : 0) | (upright ? 0 : 1);
}

uint64_t DateTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Adding the zone offset, daylight saving included, stores local wall-clock time, so
  // DateTimeYear can take the year without knowing the zone.
  return static_cast<uint64_t>(static_cast<int64_t>(now) + local.tm_gmtoff + kDays1904To1970 * kSecondsPerDay);
}

int32_t DateTimeYear(uint64_t seconds) {
  // Civil date from a day count (days since 1970-01-01), proleptic Gregorian.
  const int64_t days = static_cast<int64_t>(seconds / kSecondsPerDay) - kDays1904To1970 + 719468;
  // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
  // days. For 0 seconds, days is 695361, giving era 4 and day 110973 within it.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the next calendar year. For 0 seconds, yoe is 303 and month 1,
  // so 303 + 1600 + 1 = 1904.
  return static_cast<int32_t>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}
