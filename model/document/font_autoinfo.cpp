/*
 * Reads a font's naming, dimension and credit tags into a FontInfoRecord, works out what is absent
 * and writes the record back. FontBuildNames does the whole job for a font just made, opened or
 * imported; FontAutocalcDimensions redoes the dimensions and the credits for a save, each under
 * its own switch tag. Both load the naming tables first and begin with StartDimensions, whose
 * cleared `measured` mark makes the first measurement read the glyphs. Conversions between font
 * and internal units run while an EmUnitScope is held. Vendor look-ups go through one process-wide
 * registry pointer.
 */
#include "model/document/font_autoinfo.h"

#include <cmath>
#include <cstring>

#include "model/document/font_info.h"
#include "model/document/fonts.h"
#include "model/document/name_text.h"
#include "model/document/naming_tables.h"
#include "model/document/style_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"

namespace {

// The pointer is kept, not a copy of the registry, so an installed registry must stay alive while
// fonts are processed. Null means none is installed.
const VendorRegistry* g_vendors = nullptr;

// A missing registry and a missing function in it both give an empty string, which FontBuildNames
// treats as an unknown vendor.
std::string VendorCodeOfName(const std::string& name) {
  return g_vendors != nullptr && g_vendors->code_of_name != nullptr ? g_vendors->code_of_name(name) : std::string();
}
std::string VendorNameOfCode(const std::string& code) {
  return g_vendors != nullptr && g_vendors->name_of_code != nullptr ? g_vendors->name_of_code(code) : std::string();
}
std::string DefaultVendorCode() {
  return g_vendors != nullptr && g_vendors->default_code != nullptr ? g_vendors->default_code() : std::string();
}

constexpr uint16_t kHintingFlags = 0x3000;
enum CreditKey : int32_t { kManufacturer = 0, kCopyrightText = 2, kTrademarkText = 3, kDesigner = 4 };

double Real(ObjRef font, uint16_t tag) { return FixedToDouble(TagReal(font, tag)); }
// `absent` decides for a font without the tag; a stored 0 means off even where the default is on.
bool Switch(ObjRef font, uint16_t tag, bool absent) { return TagKnown(font, tag) ? TagLong(font, tag) != 0 : absent; }
// The shift drops the 16 fraction bits: 0x02BC0000 gives 700.
int32_t WholePart(ObjRef font, uint16_t tag) { return TagReal(font, tag) >> 16; }
double InternalRounded(ObjRef font, uint16_t tag) { return FontToInternalUnitsRounded(TagReal(font, tag)); }
double Internal(ObjRef font, uint16_t tag) { return FixedToDouble(FontToInternalUnits(TagReal(font, tag))); }
// Takes a value in internal units; both paths that reach this hold the font's EmUnitScope at the
// time.
void PutFontUnits(ObjRef font, uint16_t tag, double internal) {
  PutReal(font, tag, 0, InternalToFontUnits(DoubleToFixed(internal)));
}

// The limit counts bytes, not characters, and an absent string comes back empty.
std::string Text(ObjRef dict, uint16_t tag, size_t limit) {
  std::string text;
  TagDictCopyString(dict, tag, &text);
  if (text.size() > limit) text.resize(limit);
  return text;
}

// The whole text, however long (notices are not cut).
std::string FullText(ObjRef dict, uint16_t tag) {
  const char* text = TagDictGetCString(dict, tag);
  return text != nullptr ? text : "";
}

// A null dictionary and an absent key both give "". The result is a copy, so it stays valid when
// the dictionary is written later.
std::string Credit(ObjRef credits, int32_t key) {
  const char* text = credits != kNullObject ? LODictGetCString(credits, key) : nullptr;
  return text != nullptr ? text : "";
}
// Tells a stored empty credit from an absent one, which Credit cannot do.
bool HasCredit(ObjRef credits, int32_t key) { return credits != kNullObject && Send(credits, kMsgLODictKnown, key); }

// Halves away from zero, to one decimal.
double RoundTenth(double v) { return std::trunc(v * 10 + (v < 0 ? -0.5 : 0.5)) / 10; }

// The font's `Copyright` dictionary, made and stored when it has none.
ObjRef CreditsOf(ObjRef font) {
  ObjRef credits = TagKnown(font, kTagCopyright) ? TagObject(font, kTagCopyright) : kNullObject;
  if (credits == kNullObject) {
    // The new dictionary is handed over to the font, so callers use the result without releasing
    // it.
    credits = NewDict(kClassLODict, 0);
    PutObject(font, kTagCopyright, kTagHandOver, credits);
  }
  return credits;
}

// The dimension record as both operations start it.
void StartDimensions(ObjRef font, FontDimensions& d) {
  // The em is the user em; MeasureFontDims brings the glyph measures to the same scale. With
  // `sum_mode` 0 the lower-case figures are extremes, not averages.
  d.em = Real(font, kTagUserEm);
  d.measured = 0;
  d.sum_mode = 0;
  d.method = GetPrefShort47();
}

// The em, the spacing method and `line_height` must be set before this, since the line gap is
// worked out from all three.
void ComputeDimensions(ObjRef font, FontDimensions& d) {
  MeasureFontDims(font, d);
  DimsComputeAll(d);
  d.italic_angle = 0;
}

// The record holds distances below the baseline as negative numbers and the tags hold them as
// positive ones, so the descent and the bottom safe zone change sign here: -200 is stored as 200
// before unit conversion. DimensionsFromTags turns them back.
void StoreDimensions(ObjRef font, const FontDimensions& d) {
  PutFontUnits(font, kTagAscent, d.ascent);
  PutFontUnits(font, kTagDescent, -d.descent);
  PutFontUnits(font, kTagLeading, d.line_gap);
  PutFontUnits(font, kTagSaveZoneTop, d.safe_top);
  PutFontUnits(font, kTagSaveZoneBottom, -d.safe_bottom);
  PutFontUnits(font, kTagCapsHeight, d.caps_height);
  PutFontUnits(font, kTagXHeight, d.x_height);
  PutReal(font, kTagItalicAngle, 0, DoubleToFixed(d.italic_angle));
  PutFontUnits(font, kTagUnderlinePosition, d.underline_position);
  PutFontUnits(font, kTagUnderlineThickness, d.underline_thickness);
}

// The high 32 bits go first: 0x0000000100000002 becomes 1 and 2. StoreCredits writes the halves as
// the x and y of a point, and FontBuildNames reads them back in that order.
void SetCreationDate(FontInfoRecord& r, uint64_t date) {
  r.creation_date[0] = static_cast<uint32_t>(date >> 32);
  r.creation_date[1] = static_cast<uint32_t>(date);
}

void StoreCredits(ObjRef font, ObjRef credits, const FontInfoRecord& r) {
  LODictPutString(credits, kCopyrightText, r.copyright_text.text);
  LODictPutString(credits, kTrademarkText, r.trademark_text.text);
  TagDictPutPoint(font, kTagCreationDate, 0,
                  FixedPoint{static_cast<Fixed>(r.creation_date[0]), static_cast<Fixed>(r.creation_date[1])});
  TagDictPutString(font, kTagFontVersionRecord, 0, r.version_text.text);
  TagDictPutString(font, kTagNotice, 0, r.notice_text.text);
}

int32_t DefaultRow(NamingTableKind kind) { return NamingTableOf(kind)->default_row; }

// The row named by the tag when it is present (an unknown word gives -1), else `fallback`.
int32_t RowByTag(ObjRef font, uint16_t tag, int32_t (*by_name)(const char*), int32_t fallback) {
  return TagKnown(font, tag) ? by_name(Text(font, tag, 255).c_str()) : fallback;
}

void StoreRowName(ObjRef font, uint16_t tag, NamingTableKind kind, int32_t row) {
  // When the table has no such row, the tag keeps what it had.
  if (const StyleNameRow* r = NamingRow(kind, row)) TagDictPutString(font, tag, 0, r->name);
}

// The dimensions as the tags give them, for a font whose dimensions are not measured.
void DimensionsFromTags(ObjRef font, FontDimensions& d) {
  // Ascent, descent and line gap come first because the safe-zone functions below may work from
  // them.
  d.ascent = InternalRounded(font, kTagAscent);
  d.descent = -InternalRounded(font, kTagDescent);
  d.line_gap = InternalRounded(font, kTagLeading);
  // A known tag is converted, with `sign` restoring the record's direction; an absent one is
  // computed from the glyphs. MeasureFontDims returns at once when the record is already measured,
  // so several absent tags cost one pass over the glyphs.
  auto measured = [&](uint16_t tag, void (*compute)(FontDimensions&), double* field, double sign) {
    if (TagKnown(font, tag)) {
      *field = sign * Internal(font, tag);
    } else {
      MeasureFontDims(font, d);
      compute(d);
    }
  };
  measured(kTagSaveZoneTop, DimsSafeTop, &d.safe_top, 1);
  measured(kTagSaveZoneBottom, DimsSafeBottom, &d.safe_bottom, -1);
  measured(kTagCapsHeight, DimsCapsHeight, &d.caps_height, 1);
  measured(kTagXHeight, DimsXHeight, &d.x_height, 1);
  d.italic_angle = FixedRound(TagReal(font, kTagItalicAngle));
  d.underline_position = Internal(font, kTagUnderlinePosition);
  d.underline_thickness = Internal(font, kTagUnderlineThickness);
}

std::string PreferenceText(int number) {
  const char* text = static_cast<const char*>(GetPrefPtr(number));
  // The length is bounded, so no more than 255 bytes are read even when no terminator turns up
  // among them.
  return text != nullptr ? std::string(text, strnlen(text, 255)) : std::string();
}

}  // namespace

void SetVendorRegistry(const VendorRegistry* registry) { g_vendors = registry; }

// Works in three stages: the record is filled from tags and defaults, the automatic names and
// credits replace what their switches cover, and the result is written back. Since the tags are
// written last, the choices above still see what the font held on entry.
bool FontBuildNames(ObjRef font, bool is_new) {
  FontInfoRecord r;
  r.font = font;
  if (!LoadNamingTables(r)) return false;
  FontDimensions& d = r.dimensions;
  StartDimensions(font, d);

  const bool no_file = FontDocHasNoFile(font);
  const bool imported = !is_new && no_file;
  const std::string default_credit = PreferenceText(kPrefUserName);
  // Lives to the end of the function, because both the tag reads below and StoreDimensions near
  // the end convert units.
  EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));

  // Line height in percent of the em; an em of 0 or less cannot give one, so the default stays.
  double line_height = 120;
  if (TagKnown(font, kTagLineHeight)) {
    line_height = Real(font, kTagLineHeight);
  } else if (imported && d.em > 0) {
    // The descent tag is positive, so it is added: 800 + 200 + 200 in an em of 1000 gives 120
    // percent.
    line_height = (InternalRounded(font, kTagAscent) + InternalRounded(font, kTagDescent) +
                   InternalRounded(font, kTagLeading)) * 100 / d.em;
  }
  // One decimal is kept: 119.96 becomes 1199.6, plus 0.5 and cut to 1200, which gives 120.
  d.line_height = RoundTenth(line_height);

  // Without the tag, a new font is measured automatically, while an opened or imported one keeps
  // the dimensions it came with.
  d.autocalc = Switch(font, kTagAutocalculateFontDimensions, is_new) ? 1 : 0;
  d.retain_path_coordinates = Switch(font, kTagRetainPathCoordinates, false) ? 1 : 0;
  if (d.autocalc) {
    ComputeDimensions(font, d);
  } else {
    DimensionsFromTags(font, d);
  }

  r.family_name = AppDefaultFontName();
  r.style_name = "Regular";
  r.build_style = Switch(font, kTagBuildTypographicStyleNameAutomaticaly, is_new) ? 1 : 0;
  // An imported font without this tag keeps its own names; a new font or one opened from its file
  // gets them built.
  r.build_other = Switch(font, kTagBuildOtherNamesAutomaticaly, !imported) ? 1 : 0;
  // Every font carries `FamilyName` and `name` from its making, empty until named; an empty
  // one names nothing, so the default family stays.
  if (!Text(font, kTagFamilyName, 31).empty()) {
    // The order is `FamilyName`, then `name` for a font that has a file, then the application's
    // default.
    r.family_name = Text(font, kTagFamilyName, 31);
  } else if (!no_file && !Text(font, kTagName, 31).empty()) {
    r.family_name = Text(font, kTagName, 31);
  }
  if (TagKnown(font, kTagStyleName)) {
    r.style_name = Text(font, kTagStyleName, 255);
    // Trimming comes before the cut to 31, so hyphens that are removed do not use up the length.
    TrimHyphens(r.style_name);
    if (r.style_name.size() > 31) r.style_name.resize(31);
  }
  // Provisional names: the `name` and PostScript tags replace them below, and the automatic names
  // replace those in turn.
  r.full_name = r.family_name + " " + r.style_name;
  r.postscript_name = r.family_name + "-" + r.style_name;

  // -1 means no row found yet. The width and weight numbers are consulted just for imported fonts;
  // others rely on the style-part tags or the default rows.
  int32_t width = -1, weight = -1, slope = -1;
  if (imported) width = WidthRowOfClass(WholePart(font, kTagOS2WidthClass), Switch(font, kTagIsFixedWidth, false));
  if (imported && TagKnown(font, kTagWeight)) weight = WeightRowOfClass(WholePart(font, kTagWeight));
  if (!is_new) {
    const int32_t link = TagKnown(font, kTagStylingLinkValue) ? TagLong(font, kTagStylingLinkValue) : 0;
    // Bit 0x200 is tested before bit 1, so a value of 0x201 gives the oblique row.
    if (link & 0x200) {
      slope = SlopeRowOfName("Oblique");
    } else if (link & 1) {
      slope = SlopeRowOfName("Italic");
    }
    // The angle helps when the link value gave no row. With automatic dimensions it is 0 by now,
    // so it then has no say.
    if (slope < 0 && d.italic_angle != 0) slope = SlopeRowOfName("Italic");
  }
  // A style-part tag replaces the row found from the numbers; with neither, the default row.
  auto settle = [&](int32_t row, uint16_t tag, int32_t (*by_name)(const char*), NamingTableKind kind) {
    // A tag with an unknown word gives -1 and so ends in the default row, even if the numbers had
    // found one.
    row = RowByTag(font, tag, by_name, row);
    return row >= 0 ? row : DefaultRow(kind);
  };
  r.width_row = settle(width, kTagNameWidth, WidthRowOfName, NamingTableKind::kWidth);
  r.weight_row = settle(weight, kTagNameWeight, WeightRowOfName, NamingTableKind::kWeight);
  r.slope_row = settle(slope, kTagNameSlope, SlopeRowOfName, NamingTableKind::kSlope);

  r.other = Text(font, kTagNameOther, 63);
  if (TagKnown(font, kTagStylingGroupName)) r.styling_group_name = Text(font, kTagStylingGroupName, 32);
  r.styling_link_value = TagKnown(font, kTagStylingLinkValue) ? TagLong(font, kTagStylingLinkValue) : 0;
  if (TagKnown(font, kTagName)) r.full_name = Text(font, kTagName, 63);
  if (TagKnown(font, kTagPostScriptFontName)) r.postscript_name = Text(font, kTagPostScriptFontName, 29);

  // Must follow the settling of the three rows, which the builders take as input.
  if (r.build_style) r.style_name = BuildStyleName(r.width_row, r.weight_row, r.slope_row, r.other);
  // These four names change together, and are built from the rows and the family name, not from
  // `style_name`; a typed style name does not reach them.
  if (r.build_other) {
    r.styling_group_name = BuildStylingGroupName(r.width_row, r.weight_row, r.other, r.family_name);
    r.styling_link_value = StylingLinkValueOf(r.weight_row, r.slope_row);
    r.full_name = BuildFullName(r.width_row, r.weight_row, r.slope_row, r.other, r.family_name);
    r.postscript_name = BuildPostScriptName(r.width_row, r.weight_row, r.slope_row, r.other, r.family_name);
  }

  r.glyph_names_mode = TagKnown(font, kTagGlyphNamesGenerationMode) ? TagLong(font, kTagGlyphNamesGenerationMode) : 3;
  r.generate_layout_feature = Switch(font, kTagGenerateLayoutFeature, false) ? 1 : 0;
  r.build_credits = Switch(font, kTagBuildCreditsAutomaticaly, is_new) ? 1 : 0;
  if (TagKnown(font, kTagFontVersion)) {
    r.version = TagReal(font, kTagFontVersion);
  } else {
    // Without any version tag a new font starts at 0 and another at 1, which the shift turns into
    // 0x10000. Shifting as unsigned keeps a negative number well defined.
    const int32_t whole = TagKnown(font, kTagVersion) ? TagLong(font, kTagVersion) : (is_new ? 0 : 1);
    r.version = static_cast<int32_t>(static_cast<uint32_t>(whole) << 16);
  }

  const ObjRef credits = CreditsOf(font);
  // A stored designer wins even when empty; the user name from the preferences goes just to a new
  // font with no such entry.
  r.designer.text = HasCredit(credits, kDesigner) ? Credit(credits, kDesigner) : (is_new ? default_credit : "");
  r.manufacturer.text = Credit(credits, kManufacturer);
  // A vendor tag that is present wins over the look-up by manufacturer, even when empty.
  r.vendor = TagKnown(font, kTagVendor) ? Text(font, kTagVendor, 4) : VendorCodeOfName(r.manufacturer.text);
  if (is_new && r.vendor.empty()) r.vendor = DefaultVendorCode();
  // Fills the manufacturer from the code when it is blank; a text already there is not replaced.
  if (!r.vendor.empty() && r.manufacturer.text.empty()) r.manufacturer.text = VendorNameOfCode(r.vendor);

  if (r.build_credits) {
    // The names, version, vendor and credits are in the record by this point, ready for the credit
    // builder.
    SetCreationDate(r, DateTimeNow());
    FontInfoBuildCredits(&r);
  } else {
    // With the switch off the stored date and texts are kept; the current time stands in just for
    // a font with no creation date.
    FixedPoint date{};
    if (TagDictGetPoint(font, kTagCreationDate, date)) {
      r.creation_date[0] = static_cast<uint32_t>(date.x);
      r.creation_date[1] = static_cast<uint32_t>(date.y);
    } else {
      SetCreationDate(r, DateTimeNow());
    }
    r.version_text.text = FullText(font, kTagFontVersionRecord);
    r.copyright_text.text = Credit(credits, kCopyrightText);
    r.trademark_text.text = Credit(credits, kTrademarkText);
    r.notice_text.text = FullText(font, kTagNotice);
  }

  // The switches are written out even when they came from defaults, so on the next run the tags
  // are known and the defaults for new or imported fonts no longer apply.
  PutLong(font, kTagAutocalculateFontDimensions, 0, d.autocalc);
  PutLong(font, kTagRetainPathCoordinates, 0, d.retain_path_coordinates);
  PutReal(font, kTagLineHeight, 0, DoubleToFixed(d.line_height));
  StoreDimensions(font, d);
  PutLong(font, kTagBuildTypographicStyleNameAutomaticaly, 0, r.build_style);
  PutLong(font, kTagBuildOtherNamesAutomaticaly, 0, r.build_other);
  TagDictPutString(font, kTagFamilyName, 0, r.family_name);
  TagDictPutString(font, kTagStyleName, 0, r.style_name);
  // The width row also settles whether the font counts as fixed-width, so both tags are written
  // from the same row.
  if (const StyleNameRow* row = NamingRow(NamingTableKind::kWidth, r.width_row)) {
    TagDictPutString(font, kTagNameWidth, 0, row->name);
    PutLong(font, kTagIsFixedWidth, 0, static_cast<int32_t>(row->monospaced));
  }
  StoreRowName(font, kTagNameWeight, NamingTableKind::kWeight, r.weight_row);
  StoreRowName(font, kTagNameSlope, NamingTableKind::kSlope, r.slope_row);
  TagDictPutString(font, kTagStylingGroupName, 0, r.styling_group_name);
  PutLong(font, kTagStylingLinkValue, 0, r.styling_link_value);
  TagDictPutString(font, kTagName, 0, r.full_name);
  TagDictPutString(font, kTagPostScriptFontName, 0, r.postscript_name);
  PutLong(font, kTagGlyphNamesGenerationMode, 0, r.glyph_names_mode);
  PutLong(font, kTagGenerateLayoutFeature, 0, r.generate_layout_feature);
  LODictPutString(credits, kManufacturer, r.manufacturer.text);
  TagDictPutString(font, kTagVendor, 0, r.vendor);
  LODictPutString(credits, kDesigner, r.designer.text);
  PutReal(font, kTagFontVersion, 0, r.version);
  // Keeps the whole-number tag in step with the Fixed one: 0x18000, or 1.5, gives 1.
  PutLong(font, kTagVersion, 0, r.version >> 16);
  PutLong(font, kTagBuildCreditsAutomaticaly, 0, r.build_credits);
  StoreCredits(font, credits, r);

  // Must come after StoreCredits, which still reads the texts.
  FontInfoFreeTexts(&r);
  if (is_new) PutLong(font, kTagHintingOptions, kHintingFlags, 3);
  return true;
}

// The dimension and credit parts are independent, and a missing switch tag counts as off here, so
// a font that FontBuildNames has not completed may pass through unchanged.
bool FontAutocalcDimensions(ObjRef font) {
  FontInfoRecord r;
  r.font = font;
  if (!LoadNamingTables(r)) return false;
  FontDimensions& d = r.dimensions;
  StartDimensions(font, d);
  if (Switch(font, kTagAutocalculateFontDimensions, false)) {
    d.line_height = RoundTenth(TagKnown(font, kTagLineHeight) ? Real(font, kTagLineHeight) : 0);
    d.retain_path_coordinates = Switch(font, kTagRetainPathCoordinates, false) ? 1 : 0;
    // Needed for the measuring and the storing in this block; the credits below convert no units.
    EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    ComputeDimensions(font, d);
    StoreDimensions(font, d);
  }
  if (Switch(font, kTagBuildCreditsAutomaticaly, false)) {
    // The record starts empty here, so what the credit builder may draw on is loaded first, with
    // the same length limits as in FontBuildNames.
    r.family_name = Text(font, kTagFamilyName, 31);
    r.full_name = Text(font, kTagName, 63);
    // Reading does not create the dictionary; CreditsOf makes it below, when there is something to
    // store.
    const ObjRef existing = TagKnown(font, kTagCopyright) ? TagObject(font, kTagCopyright) : kNullObject;
    r.manufacturer.text = Credit(existing, kManufacturer);
    r.designer.text = Credit(existing, kDesigner);
    r.credit5.text = Credit(existing, 5);
    r.credit6.text = Credit(existing, 6);
    r.credit7.text = Credit(existing, 7);
    r.credit8.text = Credit(existing, 8);
    r.vendor = Text(font, kTagVendor, 4);
    if (TagKnown(font, kTagFontVersion)) {
      r.version = TagReal(font, kTagFontVersion);
    } else {
      // The fallback 0x10000 is version 1.0, the same as FontBuildNames gives a font that is not
      // new.
      r.version = TagKnown(font, kTagVersion) ? static_cast<int32_t>(static_cast<uint32_t>(TagLong(font, kTagVersion)) << 16)
                                              : 0x10000;
    }
    SetCreationDate(r, DateTimeNow());
    FontInfoBuildCredits(&r);
    StoreCredits(font, CreditsOf(font), r);
  }
  FontInfoFreeTexts(&r);
  return true;
}
