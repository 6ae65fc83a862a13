// The font information record: the working copy of a font's names, style parts, dimensions,
// encoding choices, vendor and credit texts, version, dates and embedding that the font
// information dialog and the automatic font information edit; its comparison with a saved
// copy; the four standard credit texts; and the small name operations around it.
#pragma once

#include <cstdint>
#include <string>

#include "model/document/font_dimensions.h"
#include "runtime/core/object.h"

// A growable text: starts on 1024 bytes of its own and grows as it is written.
struct FontInfoText {
  std::string text;
};
inline constexpr size_t kFontInfoTextInline = 1024;

FontInfoText& TextBufInit(FontInfoText& buffer);
// Empties the buffer and gives back storage it grew into.
void TextBufFree(FontInfoText& buffer);
const char* TextBufText(const FontInfoText& buffer);
int32_t TextBufLength(const FontInfoText& buffer);
size_t TextBufCapacity(const FontInfoText& buffer);

struct FontInfoRecord {
  ObjRef font = kNullObject;  // not retained
  std::string family_name;    // at most 31 characters
  std::string style_name;     // at most 31
  uint8_t build_style = 0;
  int32_t width_row = -1, weight_row = -1, slope_row = -1, optical_row = -1;
  std::string other;  // at most 63
  uint8_t build_other = 0;
  std::string styling_group_name;  // at most 32
  int32_t styling_link_value = 0;
  std::string full_name;        // at most 63
  std::string postscript_name;  // at most 29
  FontDimensions dimensions;
  int32_t number_of_codes = 0;
  int32_t encoding = 0;
  FontInfoText feature_file;
  uint8_t generate_layout_feature = 0;
  int32_t glyph_names_mode = 0;
  FontInfoText manufacturer;
  std::string vendor;  // 4 characters
  FontInfoText credit6, designer, credit5;
  uint32_t creation_date[2] = {0, 0};  // high and low halves of seconds since 1904-01-01, local time
  int32_t version = 0;                 // 16.16
  uint8_t build_credits = 0;
  FontInfoText version_text, copyright_text, trademark_text, notice_text, credit7, credit8;
  int32_t embedding = 0;
};

// Empties the eleven text buffers onto their own storage; true.
bool FontInfoInit(FontInfoRecord& record);
// A null record is ignored.
void FontInfoFreeTexts(FontInfoRecord* record);
// Every compared field equal (the font and the optical row are not compared; dimensions are
// compared rounded, the line height to tenths).
bool FontInfoEqual(const FontInfoRecord& a, const FontInfoRecord& b);
// Rewrites the version, copyright, trademark and notice texts from the record.
void FontInfoBuildCredits(FontInfoRecord* record);

// Loads the four naming tables and prepares the record's texts; false when a table fails.
bool LoadNamingTables(FontInfoRecord& record);

bool FontDocHasNoFile(ObjRef font);
// Removes the name tags, the credit entries 4 and 0 and the vendor (before a converted font's
// names are filled in again).
void FontClearNameTags(ObjRef font);
// 0 upright regular, 1 sloped, 32 bold, 33 bold and sloped.
int32_t StylingLinkValueOf(int32_t weight_row, int32_t slope_row);

// Dates: seconds since 1904-01-01 00:00:00 local time.
uint64_t DateTimeNow();
int32_t DateTimeYear(uint64_t seconds);
