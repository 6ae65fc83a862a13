/*
 * Runs the font information dialog, from loading a font's values to writing the accepted ones
 * back. RunFontInfoDialog fills a "before" record from the font's tags, defines the items from it
 * and runs the dialog modally; Validate corrects the fields and, once nothing is wrong, reads them
 * into the "after" record. Only after the dialog is torn down does Apply write that record to the
 * font and refresh what depends on it. All steps share the single Working record returned by Run,
 * so one dialog can run at a time. The mode and page are kept in a preference block between runs.
 */
#include "app/fontwindow/font_info_dialog.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/documents/document_view.h"
#include "app/documents/info_commands.h"
#include "bytes/word_halves.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/bitmap_sizes.h"
#include "model/document/encoding_loader.h"
#include "app/fontwindow/font_info_rules.h"
#include "app/fontwindow/font_info_working.h"
#include "app/fontwindow/font_view.h"
#include "app/fontwindow/font_win.h"
#include "model/document/encodings.h"
#include "model/document/font_autoinfo.h"
#include "model/document/font_document.h"
#include "model/document/naming_tables.h"
#include "model/document/open_documents.h"
#include "model/document/reencoding.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_name_rules.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/alerts.h"

namespace fontwindow {
namespace {

// A function-local static, so it is built on first use and is ready however early a service is
// installed.
FontInfoServices& Services() {
  static FontInfoServices services;
  return services;
}

}  // namespace

namespace font_info {
namespace fw = ui::framework;

namespace {

constexpr int kStateBlock = 36;
// One entry a tab page in page order, like the table of first fields below it; pages count from 1,
// so page n is at index n - 1.
constexpr int16_t kPageDialogs[] = {2002, 2003, 2004, 2005, 2006, 2007};
constexpr int16_t kFirstFieldOfPage[] = {kFamily, kUpm, kRepertoire, kVendorName, kLicence, 700};
constexpr size_t kLongText = 1036;


// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Adding 0.5 to a negative
// value before truncating would give -2.
double RoundHalfAway(double v) { return std::trunc(v + (v < 0 ? -0.5 : 0.5)); }
// 119.96 becomes 1199.6, rounds to 1200 and comes back as 120.0.
double RoundTenth(double v) { return RoundHalfAway(v * 10) / 10; }
// `absent` answers only when the font lacks the tag; a stored 0 is a real "off" and is never
// replaced by the default.
bool Switch(ObjRef font, uint16_t tag, bool absent) { return TagKnown(font, tag) ? TagLong(font, tag) != 0 : absent; }
std::string Text(ObjRef dict, uint16_t tag) {
  const char* text = TagDictGetCString(dict, tag);
  return text != nullptr ? text : "";
}
std::string Credit(ObjRef credits, int32_t key) {
  const char* text = credits != kNullObject ? LODictGetCString(credits, key) : nullptr;
  return text != nullptr ? text : "";
}
// The result depends on the unit scales in force at the call, so callers set these first. A sign
// of -1 is for measures stored downwards: a descent held as -200 is shown as 200.
double Shown(ObjRef font, uint16_t tag, double sign) { return sign * FontToInternalUnitsRounded(TagReal(font, tag)); }
// The way back from Shown, but without the sign: callers negate descent and the lower safe zone
// themselves.
Fixed Stored(double shown) { return InternalToFontUnits(DoubleToFixed(shown)); }
// Rows count from 0 and a negative one means not found. The result can still be -1 when the table
// is not there, so a row has to be looked up through NamingRow and checked for null before use.
int32_t RowOrDefault(int32_t row, NamingTableKind kind) {
  if (row >= 0) return row;
  const NamingTable* table = NamingTableOf(kind);
  return table != nullptr ? table->default_row : -1;
}
int32_t RowByTag(ObjRef font, uint16_t tag, int32_t (*by_name)(const char*)) {
  return TagKnown(font, tag) ? by_name(Text(font, tag).c_str()) : -1;
}

// The values the dialog opens with: dimensions in UPM units, names, switches, encoding, credits
// and licensing, each with its default when the font has none.
void LoadValues(ObjRef font, FontInfoRecord& r) {
  Working& w = Run();
  r.font = font;
  FontDimensions& d = r.dimensions;
  d.em = FixedToDouble(TagReal(font, kTagUserEm));
  {
    // The reads below convert between the font's em and its user em, so they stay inside this
    // scope. The angle and the line height after it are plain numbers and need no scale.
    EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    d.ascent = Shown(font, kTagAscent, 1);
    d.descent = Shown(font, kTagDescent, -1);
    d.line_gap = Shown(font, kTagLeading, 1);
    d.safe_top = Shown(font, kTagSaveZoneTop, 1);
    d.safe_bottom = Shown(font, kTagSaveZoneBottom, -1);
    d.caps_height = Shown(font, kTagCapsHeight, 1);
    d.x_height = Shown(font, kTagXHeight, 1);
    d.underline_position = Shown(font, kTagUnderlinePosition, 1);
    d.underline_thickness = Shown(font, kTagUnderlineThickness, 1);
  }
  d.italic_angle = FixedToDouble(TagReal(font, kTagItalicAngle));
  // Without a stored line height the field opens at 120 percent.
  d.line_height = RoundTenth(TagKnown(font, kTagLineHeight) ? FixedToDouble(TagReal(font, kTagLineHeight)) : 120);
  d.autocalc = Switch(font, kTagAutocalculateFontDimensions, true) ? 1 : 0;
  d.retain_path_coordinates = Switch(font, kTagRetainPathCoordinates, false) ? 1 : 0;
  d.method = GetPrefShort47();

  r.family_name = Text(font, kTagFamilyName);
  r.style_name = Text(font, kTagStyleName);
  r.build_style = Switch(font, kTagBuildTypographicStyleNameAutomaticaly, true) ? 1 : 0;
  r.width_row = RowByTag(font, kTagNameWidth, WidthRowOfName);
  // The stored name decides first, then the OS/2 width class, and the table's default row further
  // down only when both fail. The class is held as 16.16 fixed point, so the shift turns 0x50000
  // into 5. The weight below goes through the same three steps.
  if (r.width_row < 0 && TagKnown(font, kTagOS2WidthClass)) {
    r.width_row = WidthRowOfClass(TagReal(font, kTagOS2WidthClass) >> 16, Switch(font, kTagIsFixedWidth, false));
  }
  r.weight_row = RowByTag(font, kTagNameWeight, WeightRowOfName);
  if (r.weight_row < 0 && TagKnown(font, kTagWeight)) r.weight_row = WeightRowOfClass(TagReal(font, kTagWeight) >> 16);
  r.slope_row = RowByTag(font, kTagNameSlope, SlopeRowOfName);
  // A font with no usable slope name but a non-zero italic angle is taken as Italic, before the
  // default row is tried.
  if (r.slope_row < 0 && d.italic_angle != 0) r.slope_row = SlopeRowOfName("Italic");
  // A stored Other name is shown as it is, and the optical row is then not looked up. The optical
  // name stands in only when there is no Other tag.
  if (TagKnown(font, kTagNameOther)) {
    r.other = Text(font, kTagNameOther);
  } else if (TagKnown(font, kTagNameOptical)) {
    r.other = Text(font, kTagNameOptical);
    r.optical_row = OpticalRowOfName(r.other.c_str());
  }
  r.width_row = RowOrDefault(r.width_row, NamingTableKind::kWidth);
  r.weight_row = RowOrDefault(r.weight_row, NamingTableKind::kWeight);
  r.slope_row = RowOrDefault(r.slope_row, NamingTableKind::kSlope);
  if (!TagKnown(font, kTagNameOther)) {
    // The Other field shows the optical entry as its popup line shows it.
    r.optical_row = RowOrDefault(r.optical_row, NamingTableKind::kOptical);
    if (const StyleNameRow* row = NamingRow(NamingTableKind::kOptical, r.optical_row)) {
      r.other = row->flags & (kRowNeutral | kRowNeutralFallback) ? "(" + row->name + ")" : row->name;
    }
  }
  r.build_other = Switch(font, kTagBuildOtherNamesAutomaticaly, true) ? 1 : 0;
  r.styling_group_name = Text(font, kTagStylingGroupName);
  r.styling_link_value = TagKnown(font, kTagStylingLinkValue) ? TagLong(font, kTagStylingLinkValue) : 0;
  r.full_name = Text(font, kTagName);
  r.postscript_name = Text(font, kTagPostScriptFontName);

  r.number_of_codes = TagLong(font, kTagMaxChars);
  w.has_original_encoding = TagKnown(font, kTagOriginalEncoding) && TagObject(font, kTagOriginalEncoding) != kNullObject;
  r.encoding = FontEncodingSlot(font);
  // The slot the font has at opening, kept so that Reencode can tell whether the user chose a
  // different one.
  w.encoding_slot = static_cast<int16_t>(r.encoding);
  r.glyph_names_mode = TagKnown(font, kTagGlyphNamesGenerationMode) ? TagLong(font, kTagGlyphNamesGenerationMode) : 1;
  // A font without this tag is given it with the value 0 while loading, before the dialog is
  // shown.
  if (!TagKnown(font, kTagGenerateLayoutFeature)) PutLong(font, kTagGenerateLayoutFeature, 0, 0);
  r.generate_layout_feature = TagLong(font, kTagGenerateLayoutFeature) != 0 ? 1 : 0;
  r.feature_file.text = Text(font, kTagFontExtarnalAFDKOfeaFile);

  // May be null for a font without credits; Credit then answers with an empty string for each key.
  const ObjRef credits = TagObjectIfKnown(font, kTagCopyright);
  r.manufacturer.text = Credit(credits, kCreditVendorName);
  r.credit6.text = Credit(credits, kCreditVendorUrl);
  r.designer.text = Credit(credits, kCreditDesigner);
  r.credit5.text = Credit(credits, kCreditDesignerUrl);
  r.copyright_text.text = Credit(credits, kCreditCopyright);
  r.trademark_text.text = Credit(credits, kCreditTrademark);
  r.credit7.text = Credit(credits, kCreditLicence);
  r.credit8.text = Credit(credits, kCreditLicenceUrl);
  r.vendor = Text(font, kTagVendor).substr(0, 4);
  w.vendor_name_stored = r.manufacturer.text;
  w.vendor_code_stored = r.vendor;
  FixedPoint date{};
  // The date is one 64-bit number kept in a point: the high 32 bits in x, the low 32 bits in y.
  // The same split is used for the current time below and when Apply stores it.
  if (TagDictGetPoint(font, kTagCreationDate, date)) {
    r.creation_date[0] = static_cast<uint32_t>(date.x);
    r.creation_date[1] = static_cast<uint32_t>(date.y);
  } else {
    const uint64_t now = DateTimeNow();
    r.creation_date[0] = static_cast<uint32_t>(now >> 32);
    r.creation_date[1] = static_cast<uint32_t>(now);
  }
  // Three sources in turn: the 16.16 version, the whole-number version moved into the upper half
  // (2 becomes 0x20000), and 0x10000, which is 1.0.
  if (TagKnown(font, kTagFontVersion)) {
    r.version = TagReal(font, kTagFontVersion);
  } else {
    r.version = TagKnown(font, kTagVersion) ? static_cast<int32_t>(bytes::JoinHalves(static_cast<uint16_t>(TagLong(font, kTagVersion)), 0))
                                            : 0x10000;
  }
  r.build_credits = Switch(font, kTagBuildCreditsAutomaticaly, true) ? 1 : 0;
  r.version_text.text = Text(font, kTagFontVersionRecord);
  r.notice_text.text = Text(font, kTagNotice);
  r.embedding = TagKnown(font, kTagEmbedding) ? TagLong(font, kTagEmbedding) : 0;
}

// Both calculation records: the em, the line-spacing mode and the glyph measurements.
void PrepareCalculations(ObjRef font, const FontInfoRecord& r) {
  Working& w = Run();
  for (FontDimensions* d : {&w.calc_all, &w.calc_one}) {
    *d = FontDimensions{};
    d->em = r.dimensions.em;
    d->method = GetPrefShort47();
    d->line_height = r.dimensions.line_height;
    EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    // The record already holds the em, the method and the line height when it is passed in, and
    // the font's scales are in force, so this call stays last.
    MeasureFontDims(font, *d);
  }
}

void DefineItems(const FontInfoRecord& r, const FontInfoState& state) {
  const bool easy = state.mode == kFontInfoEasy;
  // The page is clamped to 1 to 6 before it indexes the table, so a caller's odd page number
  // cannot read outside it.
  const int16_t first = easy ? kEasyFamily : kFirstFieldOfPage[std::clamp(state.page, 1, 6) - 1];
  fw::SetDialogStartFocus(first);
  fw::SetDialogSelectItem(first);
  fw::DefineTabControl(kTabs, static_cast<int16_t>(std::clamp(state.page, 1, 6)), "FontInfoTabControl", kPageDialogs, 6);
  fw::DefinePane(kEasyPaneDialog, kEasyPaneDialog, kEasyPane);
  fw::DefineRadioGroup(kEasyRadio, kAdvancedRadio, easy ? kEasyRadio : kAdvancedRadio);
  DefineNameItems(r);
  DefineDimensionItems(r);
  DefineEncodingItems(r);
  DefineCreditItems(r);
  DefineLicensingItems(r);
  DefineRecommendationItems();
  // The manager's own range check reveals a field's page before it reports it.
  fw::SetRevealPairs({kAdvancedRadio, kAdvancedRadio, kTabs, 2, -1, kUpm, kAscender, kDescender, kLineGap, kSafeTop,
                      kSafeBottom, kCapsHeight, kXHeight, kItalicAngle, kUnderlinePosition, kUnderlineWidth, -1});
  fw::SetRevealPairs({kAdvancedRadio, kAdvancedRadio, kTabs, 3, -1, kRepertoire, -1});
  fw::SetRevealPairs({kAdvancedRadio, kAdvancedRadio, kTabs, 4, -1, kVersionMajor, kVersionMinor, -1});
}

// Parses the integer a field shows; false when it shows none.
bool ParseInteger(const std::string& text, int32_t* value) {
  char* end = nullptr;
  // strtol reads as far as it finds digits, so "12abc" gives 12 and is accepted. Only a text
  // without a leading number fails, and `value` is then left as the caller set it.
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  *value = static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
  return true;
}

// Brings a field into its bounds; true when it had to be changed. A field showing no number
// takes its minimum.
bool CorrectField(int16_t item, int32_t minimum, int32_t maximum, int32_t scale) {
  const std::string text = FieldText(item);
  int32_t value = 0;
  bool valid = false;
  // A scale of 1 is a whole-number field. Any other scale compares in fractions of a unit: with
  // 10, "120.5%" is read as 120.5 and checked as 1205, so the bounds are given in tenths too.
  // strtod stops at the percent sign.
  if (scale == 1) {
    valid = ParseInteger(text, &value);
  } else {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    valid = end != text.c_str();
    value = static_cast<int32_t>(RoundHalfAway(v * scale));
  }
  if (valid && value >= minimum && value <= maximum) return false;
  // With bounds of 1 and 100, 250 becomes 100, -5 becomes 1, and a text such as "abc" also becomes
  // 1.
  const int32_t corrected = !valid ? minimum : std::clamp(value, minimum, maximum);
  if (scale == 1) {
    SetFieldText(item, std::to_string(corrected));
  } else {
    char buffer[32];
    // Turns the scaled number back for display: 1205 at scale 10 is written as "120.5%".
    std::snprintf(buffer, sizeof buffer, "%.1f%%", corrected / static_cast<double>(scale));
    SetFieldText(item, buffer);
  }
  // Setting the text is followed by a call of the item's own procedure, the same event the tab and
  // mode switches send.
  if (fw::DialogItemExists(item)) {
    fw::DialogItem record;
    if (fw::FindDialogItem(item, &record) && record.procedure != nullptr) record.procedure(fw::kEventRevealed, item);
  }
  return true;
}

void ReadFields(FontInfoRecord& r, int32_t* state_out);

// The modal dialog's check on closing; true accepts. Every range is gone through even after one
// has failed, so a single attempt corrects all the fields at once. Any problem returns false, and
// the next attempt starts the check over on the substituted values.
bool Validate(fw::DialogRecord*) {
  std::vector<int16_t> corrected;
  const bool family_ok = FontInfoCheckFamilyName();
  for (const FontInfoRange& range : FontInfoRanges()) {
    if (CorrectField(range.item, range.minimum, range.maximum, 1)) corrected.push_back(range.item);
  }
  if (CorrectField(kLineHeightItem, kLineHeightMinimum, kLineHeightMaximum, 10)) corrected.push_back(kLineHeightItem);
  // A missing family name counts as one problem. It is not in `corrected`, because nothing can be
  // substituted for it.
  const size_t problems = corrected.size() + (family_ok ? 0 : 1);
  if (problems == 0) {
    Working& w = Run();
    // The fields have to be read here, while the dialog still exists: RunFontInfoDialog tears it
    // down before Apply runs and works from this record alone.
    ReadFields(w.after, &w.auto_state);
    ReadRecommendations();
    // The caller's state takes the mode and page once the values are accepted.
    w.state->mode = EasyMode() ? kFontInfoEasy : kFontInfoAdvanced;
    w.state->page = fw::GetSelectedTab(kTabs);
    return true;
  }
  const int16_t show = FirstFieldToShow(corrected, FamilyItem());
  // With nothing but the family name wrong, Easy mode is kept, since it has a family field of its
  // own. Advanced mode turns to page 1 first, so that the field is visible when it gets the focus.
  if (problems == 1 && !family_ok) {
    if (!EasyMode() && fw::GetSelectedTab(kTabs) != 1) {
      fw::SelectDialogTab(kTabs, 1);
      NamesItemChanged(fw::kEventRevealed, kTabs);
    }
    fw::FocusAndSelectItem(FamilyItem());
    fw::AlertForeground(0x24, u"Typographic family name is missing",
                        u"You must input a family name. This is the name which will appear in the font menu after "
                        u"your font is installed.");
    return false;
  }
  // This leaves Easy mode if need be, as the corrected field may have no counterpart there.
  FontInfoGoToItem(show);
  if (problems == 1) {
    fw::AlertForeground(0x24, u"Value has been substituted.",
                        u"Value that you have entered were not valid and have been substituted with the previous or "
                        u"closest possible value.");
  } else {
    fw::AlertForeground(0x24, u"Values have been substituted.",
                        u"Some values that you have entered were not valid and have been substituted with the "
                        u"previous or closest possible value.");
  }
  return false;
}

// The limit counts bytes of the string, not characters.
std::string Limited(const std::string& text, size_t limit) { return text.size() > limit ? text.substr(0, limit) : text; }

// The "after" record from the fields of the current mode, with the automatic switches and the
// creation date they imply.
void ReadFields(FontInfoRecord& r, int32_t* state_out) {
  // Both modes have their own items for the values they share, so the current mode picks which of
  // the two is read. Values that exist only on the advanced pages are read from there in either
  // mode.
  const bool easy = EasyMode();
  r.family_name = Limited(FieldText(easy ? kEasyFamily : kFamily), 31);
  r.width_row = PopupRow(easy ? kEasyWidth : kWidth);
  r.weight_row = PopupRow(easy ? kEasyWeight : kWeight);
  r.slope_row = PopupRow(easy ? kEasySlope : kSlope);
  r.other = Limited(FieldText(easy ? kEasyOther : kOther), 63);
  // The optical row is not a field of its own; it follows from what the Other field says.
  r.optical_row = OpticalRowOfName(r.other.c_str());
  // A popup left on the entry it opened with keeps the stored value, also one it has no entry of
  // its own for.
  const Working& w = Run();
  const int16_t encoding_entry = fw::GetPopupSelection(easy ? kEasyEncoding : kEncoding);
  r.encoding = encoding_entry == EncodingEntryOfSlot(static_cast<int16_t>(w.before.encoding))
                   ? w.before.encoding
                   : EncodingSlotOfEntry(encoding_entry);
  r.manufacturer.text = Limited(FieldText(easy ? kEasyVendor : kVendorName), kLongText);
  r.designer.text = Limited(FieldText(easy ? kEasyDesigner : kDesigner), kLongText);
  // The automatic state: 0 all off, 1 all on, 2 mixed. Advanced mode has no such box and starts at
  // 2, which makes `flag` read each check box. In Easy mode 0 or 1 sets all four switches alike,
  // whatever the hidden boxes hold.
  int32_t state = easy ? fw::GetCheckBox(kEasyAuto) : 2;
  const auto flag = [&](int16_t box) -> uint8_t { return state == 2 ? (Checked(box) ? 1 : 0) : (state == 1 ? 1 : 0); };
  r.build_style = flag(kStyleAuto);
  r.build_other = flag(kOtherAuto);
  r.dimensions.autocalc = flag(kCalcAllBox);
  r.build_credits = flag(kCreditsAuto);

  r.style_name = Limited(FieldText(kStyle), 31);
  r.styling_group_name = Limited(FieldText(kGroupName), 31);
  const StyleNameRow* slope = NamingRow(NamingTableKind::kSlope, r.slope_row);
  // The popup supplies the link flags and the chosen slope name adds its oblique bit, so the slope
  // row must have been read before.
  r.styling_link_value = StyleLinkFlagsOfEntry(fw::GetPopupSelection(kStyleLink)) +
                         (slope != nullptr ? ObliqueBitOfSlopeName(slope->name) : 0);
  r.full_name = Limited(FieldText(kFullName), 63);
  // Needs the family and style names read above: "Foo" and "Bold" give "Foo Bold", again cut to 63
  // bytes.
  if (r.full_name.empty()) r.full_name = Limited(r.family_name + " " + r.style_name, 63);
  r.postscript_name = Limited(FieldText(kPostScriptName), 29);

  FontDimensions& d = r.dimensions;
  d.em = FieldNumber(kUpm);
  d.retain_path_coordinates = Checked(kRetain) ? 1 : 0;
  // strtod ignores the percent sign CorrectField may have written; rounding to tenths matches the
  // value LoadValues produced, so an untouched field compares equal.
  d.line_height = RoundTenth(std::strtod(FieldText(kLineHeight).c_str(), nullptr));
  d.ascent = FieldNumber(kAscender);
  d.descent = FieldNumber(kDescender);
  d.line_gap = FieldNumber(kLineGap);
  d.safe_top = FieldNumber(kSafeTop);
  d.safe_bottom = FieldNumber(kSafeBottom);
  d.caps_height = FieldNumber(kCapsHeight);
  d.x_height = FieldNumber(kXHeight);
  d.italic_angle = FieldNumber(kItalicAngle);
  d.underline_position = FieldNumber(kUnderlinePosition);
  d.underline_thickness = FieldNumber(kUnderlineWidth);

  r.number_of_codes = FieldNumber(kRepertoire);
  const int16_t names_entry = fw::GetPopupSelection(kGlyphNames);
  // As with the encoding, an untouched popup keeps the stored mode even when the popup has no
  // entry for that exact value.
  r.glyph_names_mode = names_entry == GlyphNamesEntry(w.before.glyph_names_mode) ? w.before.glyph_names_mode : names_entry;
  r.generate_layout_feature = Checked(kUseFeatureFile) ? 1 : 0;
  r.feature_file.text = Limited(FieldText(kFeatureFile), kLongText);

  r.vendor = Limited(FieldText(kVendorCode), 4);
  r.credit6.text = Limited(FieldText(kVendorUrl), kLongText);
  r.credit5.text = Limited(FieldText(kDesignerUrl), kLongText);
  r.version = FieldVersion();
  r.version_text.text = Limited(FieldText(kVersionRecord), kLongText);
  r.copyright_text.text = Limited(FieldText(kCopyright), kLongText);
  r.trademark_text.text = Limited(FieldText(kTrademark), kLongText);
  r.notice_text.text = Limited(FieldText(kDescription), kLongText);
  r.credit7.text = Limited(FieldText(kLicence), kLongText);
  r.credit8.text = Limited(FieldText(kLicenceUrl), kLongText);
  r.embedding = EmbeddingOfChoices(fw::GetPopupSelection(kEmbedding), Checked(kAllowSubsetting), Checked(kBitmapOnly));

  // Advanced mode works out the state from the four switches: all four on is 1, none is 0, and one
  // to three are 2.
  if (!easy) {
    const int on = r.build_style + r.build_other + r.dimensions.autocalc + r.build_credits;
    state = on == 4 ? 1 : (on > 0 ? 2 : 0);
  }
  // With everything automatic the creation date becomes the moment of acceptance; otherwise the
  // date item decides. This comes last because it needs the final state.
  if (state == 1) {
    const uint64_t now = DateTimeNow();
    r.creation_date[0] = static_cast<uint32_t>(now >> 32);
    r.creation_date[1] = static_cast<uint32_t>(now);
  } else {
    fw::GetDateItemValue(kCreationDate, &r.creation_date[0], &r.creation_date[1]);
  }
  *state_out = state;
}

void PutText(ObjRef font, uint16_t tag, const std::string& text) { TagDictPutString(font, tag, 0, text); }

void PostFontFact(app::facts::Fact fact, ObjRef font) { app::facts::PostAppFact(app::facts::FactName(fact), font); }

// Every character of the font scaled about the origin.
void ScaleCharacters(ObjRef font, Fixed factor) {
  XformRecord t{};
  XformSetScale(t, factor, factor);
  const ObjRef chars = TagObject(font, kTagChars);
  // A font without a character dictionary counts as having none, so the loop does not run.
  const int32_t count = chars != kNullObject ? DictGetCount(chars) : 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    const ObjRef character = static_cast<ObjRef>(value);
    if (character == kNullObject) continue;
    // The outline changes first and the fact is posted after, so whoever listens finds the new
    // shape.
    Send(character, kMsgTransform, &t);
    PostFontFact(app::facts::Fact::kDictChanged, character);
  }
}

// The stored strikes rendered again from the outlines at every size, for every glyph keeping
// its shape, as Recalculate Bitmaps does.
void RecalculateStrikes(ObjRef font) {
  std::string text;
  bitmaps::StrikeUpdateRequest request;
  // Nothing to do for a font without a list of bitmap sizes, or with a list that cannot be read.
  // The busy cursor comes only after this, so such fonts never show it.
  if (GetBitmapFontSizesText(font, &text) == 0 || !ParseNumberRanges(text, &request.sizes, kMaxBitmapSizes)) return;
  app::documents::BusyCursorScope busy;
  SendToClass(kClassBMFontGenerator, kMsgGenerateFont, font, &request);
}

// The renderings that depend on the em follow it: the stored strikes are rendered again and
// the cached screen ones dropped, to be made again at the new size.
void AfterMetricsChanged(ObjRef font, ObjRef document) {
  RecalculateStrikes(font);
  if (document != kNullObject && TagKnown(document, kTagScreenCache)) {
    if (const ObjRef cache = TagObject(document, kTagScreenCache)) MListDelAll(cache);
  }
  PostFontFact(app::facts::Fact::kEmChanged, font);
  // The grid keeps its own glyph images, placed and scaled by the ascent and descent, so they are
  // dropped along with the others. A font with no open window has no grid.
  if (GlyphGrid* grid = GridOfView(FindFontWindow(font))) grid->images().Clear();
}

// Re-encodes the document into the chosen slot (not for Custom or the slot it has); the
// scratch slots are emptied on every path. True when it re-encoded.
bool Reencode(ObjRef font, int16_t slot) {
  // Also turns away negative slots, so DocReencodeAll gets only a slot that was really chosen.
  if (slot == Run().encoding_slot || slot < 0 || slot == kNoEncodingSlot) return false;
  struct Scratch {
    ~Scratch() {
      SetEncodingSlot(kNullObject, 996);
      SetEncodingSlot(kNullObject, 998);
    }
  } scratch;
  // Slot 996 stands for the encoding the font came with. It is loaded only when chosen, and before
  // the re-encoding reads it.
  if (slot == 996) SetEncodingSlot(TagObject(font, kTagOriginalEncoding), 996);
  // Slot 998 takes the encoding the font has now. This must happen before DocReencodeAll replaces
  // it, because RecodeSelection needs the old encoding to carry the selected codes over to the new
  // one.
  SetEncodingSlot(TagObject(font, kTagEncoding), 998);
  DocReencodeAll(font, slot);
  if (GlyphGrid* grid = GridOfView(FindFontWindow(font))) grid->RecodeSelection(998);
  return true;
}

void StoreCredit(ObjRef credits, int32_t key, const std::string& text) { LODictPutString(credits, key, text); }

// Writes the accepted values into the font, marks the document dirty when they differ from
// those it opened with, and refreshes the font window when the em, encoding or repertoire
// changed. Not undoable.
void Apply(FontInfoRecord& r) {
  Working& w = Run();
  const ObjRef font = w.font;
  const ObjRef document = w.document;
  // Read before the first change, since the steps below could themselves make the document dirty.
  const bool was_dirty = document != kNullObject && DocIsDirty(document);
  // The re-encoding comes before anything is written, so that a failure while re-encoding
  // leaves the font as it was before OK instead of half changed.
  const bool reencoded = Reencode(font, static_cast<int16_t>(r.encoding));

  PutText(font, kTagFamilyName, r.family_name);
  PutLong(font, kTagBuildTypographicStyleNameAutomaticaly, 0, r.build_style);
  // A row that does not exist leaves the width tags as they are. Otherwise name, fixed-width
  // switch and class are written together, the class as 16.16: 5 is stored as 0x50000, which
  // LoadValues shifts back.
  if (const StyleNameRow* row = NamingRow(NamingTableKind::kWidth, r.width_row)) {
    PutText(font, kTagNameWidth, row->name);
    PutLong(font, kTagIsFixedWidth, 0, static_cast<int32_t>(row->monospaced));
    PutReal(font, kTagOS2WidthClass, 0, row->first << 16);
  }
  if (const StyleNameRow* row = NamingRow(NamingTableKind::kWeight, r.weight_row)) {
    PutText(font, kTagNameWeight, row->name);
    PutReal(font, kTagWeight, 0, row->first << 16);
  }
  if (const StyleNameRow* row = NamingRow(NamingTableKind::kSlope, r.slope_row)) PutText(font, kTagNameSlope, row->name);
  if (const StyleNameRow* row = NamingRow(NamingTableKind::kOptical, r.optical_row)) PutText(font, kTagNameOptical, row->name);
  PutText(font, kTagNameOther, r.other);
  PutLong(font, kTagBuildOtherNamesAutomaticaly, 0, r.build_other);
  PutText(font, kTagStylingGroupName, r.styling_group_name);
  PutLong(font, kTagStylingLinkValue, 0, r.styling_link_value);
  PutText(font, kTagStyleName, r.style_name);
  PutText(font, kTagName, r.full_name);
  PutText(font, kTagPostScriptFontName, r.postscript_name);
  PutLong(font, kTagAutocalculateFontDimensions, 0, r.dimensions.autocalc);
  PutLong(font, kTagRetainPathCoordinates, 0, r.dimensions.retain_path_coordinates);

  const FontDimensions& d = r.dimensions;
  // The old em is needed for the scaling and the comparison, so it is taken before the tag is
  // overwritten below.
  const Fixed new_em = DoubleToFixed(d.em), old_em = TagReal(font, kTagUserEm);
  // Keeps the coordinate numbers the user sees. Going from an em of 1000 to 2000 gives a factor of
  // 0.5: a point that read 500 would read 1000 in the finer units, and halving the outline brings
  // it back to 500. The test for a positive em also keeps the division from a zero divisor.
  if (d.retain_path_coordinates && new_em != old_em && new_em > 0) ScaleCharacters(font, FixedDivide(old_em, new_em));
  bool metrics_changed = new_em != old_em;
  PutReal(font, kTagUserEm, 0, new_em);
  // Stored converts by these scales, and the dimensions were typed in units of the new em, so both
  // are set before the first Stored call.
  SetInternalUnitsScale(new_em);
  SetFontUnitsScale(TagReal(font, kTagEm));
  // Compared before the new values are written, or the difference would be lost. Only the em,
  // ascent and descent count: the other dimensions do not cause anything to be rendered again.
  metrics_changed = metrics_changed || Stored(d.ascent) != TagReal(font, kTagAscent) ||
                    Stored(-d.descent) != TagReal(font, kTagDescent);
  PutReal(font, kTagLineHeight, 0, DoubleToFixed(d.line_height));
  PutReal(font, kTagAscent, 0, Stored(d.ascent));
  PutReal(font, kTagDescent, 0, Stored(-d.descent));
  PutReal(font, kTagLeading, 0, Stored(d.line_gap));
  PutReal(font, kTagSaveZoneTop, 0, Stored(d.safe_top));
  PutReal(font, kTagSaveZoneBottom, 0, Stored(-d.safe_bottom));
  PutReal(font, kTagCapsHeight, 0, Stored(d.caps_height));
  PutReal(font, kTagXHeight, 0, Stored(d.x_height));
  PutReal(font, kTagUnderlinePosition, 0, Stored(d.underline_position));
  PutReal(font, kTagUnderlineThickness, 0, Stored(d.underline_thickness));
  PutReal(font, kTagItalicAngle, 0, DoubleToFixed(d.italic_angle));
  // Runs after all the dimensions are stored, so the new renderings are made from the new values.
  if (metrics_changed) AfterMetricsChanged(font, document);
  PostFontFact(app::facts::Fact::kDictChanged, font);

  PutLong(font, kTagGlyphNamesGenerationMode, 0, r.glyph_names_mode);
  bool repertoire_changed = false;
  // The encoding length is touched only on a real change; the flag also makes the window refresh
  // at the end.
  if (r.number_of_codes != TagLong(font, kTagMaxChars)) {
    PutLong(font, kTagMaxChars, 0, r.number_of_codes);
    // The encoding follows the repertoire (never shorter than the one the font came with).
    FontSetEncodingLength(font, r.number_of_codes);
    repertoire_changed = true;
  }
  PutText(font, kTagFontExtarnalAFDKOfeaFile, r.feature_file.text);
  PutLong(font, kTagGenerateLayoutFeature, 0, r.generate_layout_feature);
  PutLong(font, kTagBuildCreditsAutomaticaly, 0, r.build_credits);

  // A font without credits gets an empty dictionary first, so that the stores below always have
  // somewhere to go.
  ObjRef credits = TagObjectIfKnown(font, kTagCopyright);
  if (credits == kNullObject) {
    credits = NewDict(kClassLODict, 0);
    PutObject(font, kTagCopyright, kTagHandOver, credits);
  }
  StoreCredit(credits, kCreditVendorName, r.manufacturer.text);
  StoreCredit(credits, kCreditVendorUrl, r.credit6.text);
  StoreCredit(credits, kCreditDesigner, r.designer.text);
  StoreCredit(credits, kCreditDesignerUrl, r.credit5.text);
  StoreCredit(credits, kCreditCopyright, r.copyright_text.text);
  StoreCredit(credits, kCreditTrademark, r.trademark_text.text);
  PutText(font, kTagVendor, r.vendor);
  TagDictPutPoint(font, kTagCreationDate, 0,
                  FixedPoint{static_cast<Fixed>(r.creation_date[0]), static_cast<Fixed>(r.creation_date[1])});
  PutReal(font, kTagFontVersion, 0, r.version);
  // The older tag holds the whole part only: 0x20005 is stored as 2.
  PutLong(font, kTagVersion, 0, static_cast<int32_t>(static_cast<uint32_t>(r.version) >> 16));
  PutText(font, kTagFontVersionRecord, r.version_text.text);
  PutText(font, kTagNotice, r.notice_text.text);
  StoreCredit(credits, kCreditLicence, r.credit7.text);
  StoreCredit(credits, kCreditLicenceUrl, r.credit8.text);
  PutLong(font, kTagEmbedding, 0, r.embedding);

  ApplyRecommendations();

  // The records are compared as a whole, so pressing OK without changing anything does not mark
  // the document. One that was dirty already needs no second marking.
  if (document != kNullObject && !was_dirty && !FontInfoEqual(w.before, r)) DocMakeDirty(document, true);
  // Changed names or credits alone do not rebuild the window. Only a re-encoding asks for the
  // existing glyphs to be counted again.
  if (metrics_changed || reencoded || repertoire_changed) {
    FontWinOf(font, {.title = true, .size = true, .invalidate = true, .count_existing = reencoded});
  }
}

}  // namespace

// The one record shared by the item handlers, Validate and Apply. RunFontInfoDialog resets it at
// the start and the end, so a second dialog begun inside the first would wipe its values, and
// pointers into it must not be kept beyond a run.
Working& Run() {
  static Working working;
  return working;
}

// For work started by a dialog item. A failure is not passed on through the running dialog: its
// code is noted and the dialog ends as cancelled, so nothing is applied. RunFontInfoDialog raises
// the noted failure again once the dialog is gone.
void RunItemService(const std::function<void()>& service) {
  TryWithFrame(service, [](int16_t code, int32_t extra) {
    Run().failure_code = code;
    Run().failure_extra = extra;
    fw::EndDialogWithItem(kCancel);
  });
}

// A radio group's value is the item number of the button that is on.
bool EasyMode() { return fw::GetDialogItemValue(kEasyRadio) == kEasyRadio; }
int16_t FamilyItem() { return EasyMode() ? kEasyFamily : kFamily; }
std::string FieldText(int16_t item) { return fw::ReadDialogItemText(item); }
void SetFieldText(int16_t item, const std::string& text) { fw::SetDialogItemText(item, text); }
bool Checked(int16_t item) { return fw::GetCheckBox(item) == 1; }
// A field that shows no number reads as 0, the value ParseInteger leaves untouched.
int32_t FieldNumber(int16_t item) {
  int32_t value = 0;
  ParseInteger(FieldText(item), &value);
  return value;
}
// The major number goes into the upper 16 bits and the minor into the lower: 1 and 5 give 0x10005.
int32_t FieldVersion() {
  return static_cast<int32_t>(bytes::JoinHalves(static_cast<uint16_t>(FieldNumber(kVersionMajor)),
                                                static_cast<uint16_t>(FieldNumber(kVersionMinor))));
}
// Popup entries count from 1 and table rows from 0, so entry 1 is row 0.
int32_t PopupRow(int16_t item) { return fw::GetPopupSelection(item) - 1; }

int16_t EncodingSlotOfEntry(int16_t entry) {
  const int16_t slot = EncodingSlotAtPosition(entry);
  return slot >= 0 ? slot : kNoEncodingSlot;
}
// A slot without an entry in the popup is shown as the first one. ReadFields allows for this by
// keeping the stored slot while that entry stays selected.
int16_t EncodingEntryOfSlot(int16_t slot) {
  const int16_t position = EncodingPositionOfSlot(slot);
  return position > 0 ? position : 1;
}

// Finds the slot by comparing the font's encoding with each known one; the first match wins, so
// the order of the slots decides between equal encodings. A font with no encoding, or one that
// matches nothing, gets kNoEncodingSlot.
int16_t FontEncodingSlot(ObjRef font) {
  const ObjRef vector = TagObject(font, kTagEncoding);
  if (vector == kNullObject) return kNoEncodingSlot;
  const EncodingTable& table = Encodings();
  for (int16_t s = 0; s < table.slot_count; ++s) {
    // The slot with the empty role is never offered as a match.
    if (s == table.roles.empty) continue;
    if (EncodingMatches(vector, s)) return s;
  }
  const ObjRef original = TagObjectIfKnown(font, kTagOriginalEncoding);
  if (original != kNullObject) {
    // Only when no listed encoding fits is the font's original one loaded into slot 996 and
    // compared. An original that equals a listed encoding is therefore reported under the listed
    // slot.
    SetEncodingSlot(original, 996);
    if (EncodingMatches(vector, 996)) return 996;
  }
  return kNoEncodingSlot;
}

// The order matters: first Advanced mode, then the item's page, then the focus, since the item can
// be reached only once its page shows. Each switch is followed by the revealed event, so the items
// that come into view are told.
void FontInfoGoToItem(int16_t item) {
  if (EasyMode()) {
    fw::SetRadioGroup(kEasyRadio, kAdvancedRadio);
    NamesItemChanged(fw::kEventRevealed, kEasyRadio);
  }
  const int16_t page = PageOfItem(item);
  // Page 0 means the item is on no page; no tab is turned for it.
  if (page != 0 && fw::GetSelectedTab(kTabs) != page) {
    fw::SelectDialogTab(kTabs, page);
    NamesItemChanged(fw::kEventRevealed, kTabs);
  }
  fw::FocusAndSelectItem(item);
}

}  // namespace font_info

FontInfoState ReadFontInfoState() {
  using namespace font_info;
  FontInfoState state;
  // The block holds the page in its first four bytes and the mode in the next four. Without a
  // block the state keeps its initial values.
  if (const auto* block = static_cast<const uint8_t*>(GetPrefPtr(36))) {
    std::memcpy(&state.page, block, 4);
    std::memcpy(&state.mode, block + 4, 4);
  }
  // Stored values are not relied on: a page outside 1 to 6 becomes 1, and an unknown mode becomes
  // Advanced.
  if (state.page < 1 || state.page > 6) state.page = 1;
  if (state.mode != kFontInfoEasy && state.mode != kFontInfoAdvanced) state.mode = kFontInfoAdvanced;
  return state;
}

void WriteFontInfoState(const FontInfoState& state) {
  using namespace font_info;
  // Same layout as in ReadFontInfoState, so the two must change together. With no block the state
  // is not kept.
  if (auto* block = static_cast<uint8_t*>(GetPrefPtr(36))) {
    std::memcpy(block, &state.page, 4);
    std::memcpy(block + 4, &state.mode, 4);
  }
}

// Returns true only when OK was accepted and the values were written. `state` must outlive the
// call, as the Working record points to it while the dialog runs. Unless `keep_state` is set, the
// mode and page passed in are replaced by the initial ones.
bool RunFontInfoDialog(ObjRef font, FontInfoState& state, bool keep_state) {
  using namespace font_info;
  if (!keep_state) state = FontInfoState{};
  Working& w = Run();
  w = Working{};
  w.font = font;
  w.document = TagObjectIfKnown(font, kTagDocument);
  w.state = &state;
  // Runs before LoadValues, so the fields open with the dimensions it leaves in the font.
  FontAutocalcDimensions(font);
  // The popup's entries are translated to slots by position, so the positions are brought up to
  // date before any item is defined.
  RebuildEncodingPositions();
  FontInfoRecord& after = w.after;
  // LoadValues looks names up in these tables, so they are loaded first; without them the dialog
  // does not open.
  if (!LoadNamingTables(w.before)) Failure(kErrNotEnoughMemory, 0);
  FontInfoInit(after);
  LoadValues(font, w.before);
  PrepareCalculations(font, w.before);
  // Taken before the dialog starts, for the failure handler below to put back.
  const Fixed saved_font_scale = GetFontUnitsPerEm(), saved_internal_scale = GetInternalUnitsPerEm();
  fw::BeginDialog(kOk, kCancel, 0, 0);
  int16_t answer = kCancel;
  // A failure while the items are defined or the dialog runs would skip the normal ending, so the
  // second function does the same tidying: dialog, texts and the Working record, plus the two
  // scales.
  WithCleanupOnFailure(
      [&] {
        DefineItems(w.before, state);
        answer = fw::RunModalDialog(kDialog, Validate);
      },
      [&] {
        fw::TearDownDialog();
        SetFontUnitsScale(saved_font_scale);
        SetInternalUnitsScale(saved_internal_scale);
        FontInfoFreeTexts(&after);
        FontInfoFreeTexts(&w.before);
        w = Working{};
      });
  fw::TearDownDialog();
  // Comes before the texts are freed and the Working record is reset, because Apply reads both
  // records and the font from there.
  if (answer == kOk) Apply(after);
  FontInfoFreeTexts(&after);
  FontInfoFreeTexts(&w.before);
  const bool applied = answer == kOk;
  // Copied out before the reset on the next lines wipes them.
  const int16_t failure_code = w.failure_code;
  const int32_t failure_extra = w.failure_extra;
  w = Working{};
  // Raised last, when the dialog is gone and the texts are freed, so nothing is left behind if it
  // does not return.
  if (failure_code != 0) Failure(failure_code, failure_extra);
  return applied;
}

void SetFontInfoServices(FontInfoServices services) {
  using namespace font_info;
  Services() = std::move(services);
}

void EparAdvancedLicensing(ObjRef font) {
  using namespace font_info;
  if (!Services().advanced_licensing) {
    PendingService("the licence-metadata editor (EparAdvancedLicensing)", "font licence metadata (epar/)");
  }
  Services().advanced_licensing(font);
}

// With no chooser installed this is false and the path stays as it was, the same answer as a
// cancelled choice.
bool font_info::ChooseFeatureFile(std::string& path, const std::string& folder) {
  return Services().choose_feature_file && Services().choose_feature_file(path, folder);
}

}  // namespace fontwindow

namespace fontwindow {

void InstallFontInfoDialog() {
  // A chooser that is already set is kept, so one supplied through SetFontInfoServices beforehand
  // is not overwritten.
  if (!Services().choose_feature_file) {
    Services().choose_feature_file = [](std::string& path, const std::string& folder) {
      char chosen[1024] = {};
      std::snprintf(chosen, sizeof chosen, "%s", path.c_str());
      // The folder is a starting point only while no file has been chosen; with a path present,
      // the path itself is what the prompt gets.
      const std::string start = path.empty() ? folder : std::string();
      // The filter is a list of NUL-ended pairs, description then pattern. The written NUL ends
      // the pattern, and the literal's own closing NUL ends the list.
      if (!ui::framework::ChooseFileSimple(chosen, sizeof chosen, start.empty() ? nullptr : start.c_str(),
                                           "OpenType Layout (*.fea)\0*.fea\0")) {
        return false;
      }
      path = chosen;
      return true;
    };
  }
  // The stored mode and page are read, used and written back around each run. After a cancel the
  // state goes back as RunFontInfoDialog had it at the start, since only Validate's acceptance
  // changes it here.
  app::documents::SetFontInfoRunner([](ObjRef font, bool remember_values) {
    FontInfoState state = ReadFontInfoState();
    RunFontInfoDialog(font, state, remember_values);
    WriteFontInfoState(state);
  });
  app::documents::SetLicenceEditor(EparAdvancedLicensing);
}

}  // namespace fontwindow
