// The Easy pane and the Names, Dimensions, Encoding, Credits and Licensing pages of the font
// information dialog: their items and what each item does when the user changes it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/fontwindow/font_info_rules.h"
#include "app/fontwindow/font_info_working.h"
#include "app/fontwindow/vendor_registry.h"
#include "bytes/word_halves.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "model/document/naming_tables.h"
#include "model/document/open_documents.h"
#include "model/document/reencoding.h"
#include "model/document/style_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/dialogs/dates.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/file_dialogs/file_name_rules.h"
#include "ui/platform/services/string_catalog.h"

namespace fontwindow::font_info {
namespace fw = ui::framework;

namespace {

// Fills the items of the Easy pane and of five pages from a FontInfoRecord and reacts as they
// change. The Define functions set up the items and register a handler for the page; Easy items
// share the handlers of their Advanced counterparts. A handler treats kEventHit as a user change
// and uses other events, such as kEventOpened, mainly to set what is enabled or shown. The rules
// read their input back from the dialog's own fields, not from the record, so a field must be
// written before a rule that depends on it runs. FontInfoSwitchMode carries values between the two
// modes, and Run() holds the state they share.
constexpr int kFeatureFolderPreference = 61;

// The lines of a LIST resource as popup entries.
std::string ListLines(const char* list) {
  // Each entry ends in a newline, the last one included. Numbering starts at 1 and the first empty
  // entry ends the list, so a blank entry would hide all that follow it.
  std::string lines;
  for (int16_t n = 1;; ++n) {
    std::string line;
    ui::platform::ListItemText(line, list, n);
    if (line.empty()) break;
    lines += line + "\n";
  }
  return lines;
}

// The result of `text` is ignored: whatever it wrote into the string becomes the popup, possibly
// nothing.
std::string TablePopup(bool (*text)(std::string*)) {
  std::string lines;
  text(&lines);
  return lines;
}

// The fixed entries of the list resource come first, then the encoding menu with its '|'
// separators turned into newlines, so "A|B" gives two entries. Both encoding popups are built from
// this text, which is why an entry number can be copied from one to the other on a mode switch.
std::string EncodingPopupLines() {
  std::string lines = ListLines("GFDEncodingPopup");
  for (char c : BuildEncodingMenuText()) lines += c == '|' ? '\n' : c;
  return lines;
}

// The callback captures nothing and reaches `lines` through the user pointer, so the pointer
// passed last must stay a std::string.
std::string VendorLines() {
  std::string lines;
  ForEachVendor(
      [](const std::string& name, const std::string&, void* user) {
        *static_cast<std::string*>(user) += name + "\n";
        return true;
      },
      &lines);
  return lines;
}

// Turns a zero-based table row into a one-based popup entry: row 0 gives 1, and a negative row
// gives 0, the value for no entry.
int16_t Entry(int32_t row) { return static_cast<int16_t>(row >= 0 ? row + 1 : 0); }
std::string Decimal(double v) { return std::to_string(static_cast<long>(std::trunc(v + (v < 0 ? -0.5 : 0.5)))); }
// Fractions are lost here, so a computed angle of -11.5 is shown as -12 and is read back as -12
// later.
void SetNumber(int16_t item, double v) { SetFieldText(item, Decimal(v)); }
void Enable(int16_t item, bool on) { fw::EnableDialogItem(item, on); }
// Works on a run of item numbers, so the callers depend on how the item constants are ordered; a
// new item numbered inside a run is switched along with it.
void EnableRange(bool on, int16_t first, int16_t last) { fw::EnableDialogItemRange(on, first, last); }

// DimensionsItemChanged compares this with 2 to choose its reduced layout.
int32_t LineSpacingMode() { return GetPrefShort47(); }

// The fields the name builders read in the current mode.
struct DesignFields {
  // Zero-based table rows as PopupRow returns them, not popup entries.
  int32_t width, weight, slope;
  std::string other, family;
};
// Reads the live items of whichever mode the radio buttons show. After a switch the values must
// therefore be copied to the new mode's items before any name is rebuilt.
DesignFields Design() {
  const bool easy = EasyMode();
  return {PopupRow(easy ? kEasyWidth : kWidth), PopupRow(easy ? kEasyWeight : kWeight),
          PopupRow(easy ? kEasySlope : kSlope), FieldText(easy ? kEasyOther : kOther),
          FieldText(easy ? kEasyFamily : kFamily)};
}

// The style name is made from the design alone; the family takes no part, so a family change
// leaves it as it is.
void RebuildStyleName() {
  const DesignFields d = Design();
  SetFieldText(kStyle, BuildStyleName(d.width, d.weight, d.slope, d.other));
}
void RebuildFullAndPostScript() {
  const DesignFields d = Design();
  SetFieldText(kFullName, BuildFullName(d.width, d.weight, d.slope, d.other, d.family));
  SetFieldText(kPostScriptName, BuildPostScriptName(d.width, d.weight, d.slope, d.other, d.family));
}
// Slope is not passed on, so an upright and an italic that agree in the other fields get the same
// group name.
void RebuildGroupName() {
  const DesignFields d = Design();
  SetFieldText(kGroupName, BuildStylingGroupName(d.width, d.weight, d.other, d.family));
}
// Depends on weight and slope alone, which is why NamesItemChanged refreshes the link for those
// two popups and not for width or Other.
int16_t StyleLinkFromDesign() {
  const DesignFields d = Design();
  return StyleLinkEntryOfFlags(StylingLinkValueOf(d.weight, d.slope));
}
void RebuildOtherNames() {
  RebuildFullAndPostScript();
  fw::SetPopupSelection(kStyleLink, StyleLinkFromDesign());
  RebuildGroupName();
}

// Declared early because the credits rule and the mode switch call these two helpers before their
// definitions, which need the later parts of the code.
void BuildCreditsNow();
int16_t PageFirstField(int16_t page);

// With the box off nothing is rebuilt, so credit texts typed by hand survive changes to the names,
// vendor or version.
void CreditsRuleIfAutomatic() {
  if (Checked(kCreditsAuto)) BuildCreditsNow();
}

// Copies a popup's entry or a field's text between the two modes.
void CopyPopup(int16_t from, int16_t to) { fw::SetPopupSelection(to, fw::GetPopupSelection(from)); }
void CopyText(int16_t from, int16_t to) { SetFieldText(to, FieldText(from)); }

void SetCheck(int16_t item, bool on) { fw::SetCheckBox(item, on ? 1 : 0); }

// The rule of each automatic box, run as a user change.
void RunAutomaticRule(int16_t item) {
  // The handlers read the box back instead of taking its value, so it must already hold its new
  // state. Clearing matters too: the same call then enables the fields again.
  if (item == kCalcAllBox) {
    DimensionsItemChanged(fw::kEventHit, item);
  } else if (item == kCreditsAuto) {
    CreditsItemChanged(fw::kEventHit, item);
  } else {
    NamesItemChanged(fw::kEventHit, item);
  }
}

}  // namespace

// --- Easy pane and Names page -----------------------------------------------------------

void DefineNameItems(const FontInfoRecord& r) {
  Working& w = Run();
  (void)w;
  const std::string widths = TablePopup(WidthPopupText), weights = TablePopup(WeightPopupText);
  const std::string slopes = TablePopup(SlopePopupText), opticals = TablePopup(OpticalPopupText);
  // The optical row and the Other text are handed over together, and both Other combos get the
  // same pair, so the two modes start out equal.
  const int16_t optical_entry = Entry(r.optical_row);
  const std::string& other = r.other;
  // Both family fields get the same length limit and filter, so text copied between the modes
  // meets the same rules on either side.
  for (int16_t item : {kEasyFamily, kFamily}) {
    fw::DefineTextItemMaxLen(item, r.family_name.c_str(), 31);
    fw::SetItemTextFilter(item, FilterFontNameText);
  }
  fw::DefineComboFromObject(kEasyVendor, VendorLines().c_str(), 0, r.manufacturer.text.c_str());
  fw::DefineTextItem(kEasyDesigner, r.designer.text.c_str());
  fw::DefinePopupFromObject(kEasyWidth, widths.c_str(), Entry(r.width_row), nullptr);
  fw::DefinePopupFromObject(kEasyWeight, weights.c_str(), Entry(r.weight_row), nullptr);
  fw::DefinePopupFromObject(kEasySlope, slopes.c_str(), Entry(r.slope_row), nullptr);
  fw::DefineComboFromObject(kEasyOther, opticals.c_str(), optical_entry, other.c_str());
  fw::DefinePopupFromObject(kEasyEncoding, EncodingPopupLines().c_str(), EncodingEntryOfSlot(static_cast<int16_t>(r.encoding)), nullptr);
  // The starting value does not matter: FontInfoSwitchMode works this box out from the four
  // automatic boxes when the Easy pane is shown.
  fw::DefineCheckBox(kEasyAuto, false);

  fw::DefineTextItemMaxLen(kStyle, r.style_name.c_str(), 31);
  fw::SetItemTextFilter(kStyle, FilterFontNameText);
  fw::DefineCheckBox(kStyleAuto, r.build_style != 0);
  fw::DefinePopupFromObject(kWidth, widths.c_str(), Entry(r.width_row), nullptr);
  fw::DefinePopupFromObject(kWeight, weights.c_str(), Entry(r.weight_row), nullptr);
  fw::DefinePopupFromObject(kSlope, slopes.c_str(), Entry(r.slope_row), nullptr);
  fw::DefineComboFromObject(kOther, opticals.c_str(), optical_entry, other.c_str());
  fw::DefineCheckBox(kOtherAuto, r.build_other != 0);
  fw::DefineButton(kBuildNames);
  fw::DefineTextItemMaxLen(kGroupName, r.styling_group_name.c_str(), 31);
  fw::SetItemTextFilter(kGroupName, FilterFontNameText);
  fw::DefinePopupFromObject(kStyleLink, ListLines("FontInfoStylePopup").c_str(),
                            StyleLinkEntryOfFlags(r.styling_link_value), nullptr);
  fw::DefineTextItemMaxLen(kFullName, r.full_name.c_str(), 63);
  fw::SetItemTextFilter(kFullName, FilterFontNameText);
  fw::DefineTextItemMaxLen(kPostScriptName, r.postscript_name.c_str(), 29);
  fw::SetItemTextFilter(kPostScriptName, FilterPostScriptNameText);
  // The style, group and PostScript name fields and the style link popup are not listed, so
  // editing them by hand triggers no rebuild. The full name is listed because the credit texts use
  // it.
  fw::SetItemsProcedure(NamesItemChanged, {kEasyFamily, kEasyWidth, kEasyWeight, kEasySlope, kEasyOther, kFamily,
                                           kStyleAuto, kWidth, kWeight, kSlope, kOther, kOtherAuto, kBuildNames,
                                           kFullName, kEasyRadio, kAdvancedRadio, kTabs});
}

void NamesItemChanged(int16_t event, int16_t item) {
  const bool user = event == fw::kEventHit;
  switch (item) {
    case kEasyRadio:
    case kAdvancedRadio:
      // The opening event is passed on because the pane must then be laid out even if the mode has
      // not changed.
      FontInfoSwitchMode(event == fw::kEventOpened);
      return;
    case kTabs:
      // The state can be absent, and a tab number of 0 or less is not a page, so neither case is
      // recorded.
      if (Run().state != nullptr && fw::GetSelectedTab(kTabs) > 0) Run().state->page = fw::GetSelectedTab(kTabs);
      return;
    case kStyleAuto:
      Enable(kStyle, !Checked(kStyleAuto));
      // Rebuilding waits for a user change, so opening the dialog with the box on keeps the name
      // stored in the font. RunAutomaticRule sends kEventHit to get this same rebuild.
      if (user && Checked(kStyleAuto)) RebuildStyleName();
      return;
    case kOtherAuto:
      // Switches the build button together with the name items numbered after it, up to the
      // PostScript name: while the box is on they belong to the rule.
      EnableRange(!Checked(kOtherAuto), kBuildNames, kPostScriptName);
      if (user && Checked(kOtherAuto)) RebuildOtherNames();
      return;
    case kBuildNames:
      if (user) RebuildOtherNames();
      return;
    case kFamily:
    case kEasyFamily:
      // The style link is left alone, since it does not depend on the family. The style name is
      // skipped for the same reason.
      if (user && Checked(kOtherAuto)) {
        RebuildFullAndPostScript();
        RebuildGroupName();
      }
      // Runs for other events as well as user changes; the automatic box is the sole condition.
      CreditsRuleIfAutomatic();
      return;
    case kFullName:
      if (user) CreditsRuleIfAutomatic();
      return;
    default:
      break;
  }
  if (!user) return;
  // The design popups and the Other field.
  if (Checked(kStyleAuto)) RebuildStyleName();
  // The remaining names follow the design just while their box is on. A slope change rebuilds the
  // full and PostScript names and the link but not the group name; a width change rebuilds the
  // group name but not the link.
  if (!Checked(kOtherAuto)) return;
  RebuildFullAndPostScript();
  if (item == kWeight || item == kSlope || item == kEasyWeight || item == kEasySlope) {
    fw::SetPopupSelection(kStyleLink, StyleLinkFromDesign());
  }
  if (item == kWidth || item == kWeight || item == kOther || item == kEasyWidth || item == kEasyWeight ||
      item == kEasyOther) {
    RebuildGroupName();
  }
}

// Copies the values into the mode being entered, resizes the dialog and swaps the panes. The radio
// buttons already show the new mode when this runs, while the visibility of the Easy family field
// still tells which pane was in use.
void FontInfoSwitchMode(bool at_opening) {
  const bool easy = EasyMode();
  const bool pane_shown = fw::DialogItemVisible(kEasyFamily);
  // Clicking the radio button of the current mode must do nothing: going on would overwrite the
  // visible fields with the hidden pane's older values and resize the dialog a second time.
  if (!at_opening && easy == pane_shown) return;
  RECT easy_rect{}, advanced_rect{};
  fw::GetDialogItemRect(kEasyPane, &easy_rect);
  fw::GetDialogItemRect(kAdvancedMarker, &advanced_rect);
  // The height the Advanced layout has beyond the Easy one. With 400 against 250 it is 150:
  // entering Easy moves the buttons up and shrinks the dialog by 150, and going back adds the same
  // 150.
  const int difference = (advanced_rect.bottom - advanced_rect.top) - (easy_rect.bottom - easy_rect.top);
  if (easy) {
    CopyText(kFamily, kEasyFamily);
    CopyPopup(kEncoding, kEasyEncoding);
    CopyText(kOther, kEasyOther);
    CopyPopup(kWidth, kEasyWidth);
    CopyPopup(kWeight, kEasyWeight);
    CopyPopup(kSlope, kEasySlope);
    CopyText(kDesigner, kEasyDesigner);
    CopyText(kVendorName, kEasyVendor);
    // Sums the four automatic boxes into one: all four on gives 1, none gives 0, and one to three
    // give the mixed state 2.
    const int on = Checked(kStyleAuto) + Checked(kOtherAuto) + Checked(kCalcAllBox) + Checked(kCreditsAuto);
    // The third state is allowed just while the boxes disagree, and has to be allowed before the
    // next line can set it.
    fw::SetCheckBoxTriState(kEasyAuto, on > 0 && on < 4);
    fw::SetCheckBox(kEasyAuto, on == 4 ? 1 : (on > 0 ? 2 : 0));
    for (int16_t button : {kOk, kCancel}) fw::MoveDialogItemBy(button, 0, -difference);
    fw::GrowDialogBy(0, -difference);
    fw::ShowDialogPane(kEasyPaneDialog, true);
    fw::ShowDialogItem(kTabs, false);
  } else {
    // Opening in Advanced needs no copying or resizing: the record filled these fields and the
    // dialog starts at the Advanced size.
    if (!at_opening) {
      CopyText(kEasyFamily, kFamily);
      CopyPopup(kEasyEncoding, kEncoding);
      CopyText(kEasyOther, kOther);
      CopyPopup(kEasyWidth, kWidth);
      CopyPopup(kEasyWeight, kWeight);
      CopyPopup(kEasySlope, kSlope);
      CopyText(kEasyDesigner, kDesigner);
      CopyText(kEasyVendor, kVendorName);
      const int32_t state = fw::GetCheckBox(kEasyAuto);
      // The mixed state means the user left the summary box undecided, so the four boxes keep
      // their separate settings.
      if (state != 2) {
        // Credits come last on purpose: their texts are built from the full name, which the
        // kOtherAuto rule may have just rewritten.
        for (int16_t box : {kStyleAuto, kOtherAuto, kCalcAllBox, kCreditsAuto}) {
          if (box == kCreditsAuto && state == 1) {
            const ui::framework::DateTimeValue now = DateTimeNow();
            fw::SetDateItem(kCreationDate, static_cast<uint32_t>(now >> 32), static_cast<uint32_t>(now));
          }
          // Set the box first, then run its rule, because the rule reads the box.
          SetCheck(box, state == 1);
          RunAutomaticRule(box);
        }
      }
      for (int16_t button : {kOk, kCancel}) fw::MoveDialogItemBy(button, 0, difference);
      fw::GrowDialogBy(0, difference);
    }
    fw::ShowDialogItem(kTabs, true);
    fw::ShowDialogPane(kEasyPaneDialog, false);
  }
  if (!at_opening) {
    // The tab control is merely hidden in Easy mode, so its selected page still tells where the
    // focus belongs on return.
    const int16_t first = easy ? kEasyFamily : PageFirstField(fw::GetSelectedTab(kTabs));
    fw::FocusAndSelectItem(first);
  }
  if (Run().state != nullptr) Run().state->mode = easy ? kFontInfoEasy : kFontInfoAdvanced;
}

// Returns true when the family field of the current mode has text. Otherwise it puts a substitute
// name in the field and returns false, so the caller can tell that the value was changed.
bool FontInfoCheckFamilyName() {
  const int16_t item = FamilyItem();
  if (!FieldText(item).empty()) return true;
  const std::string default_name = fw::LocalizableText("Untitled");
  const char* family = TagDictGetCString(Run().font, kTagFamilyName);
  // The stored family may be missing, and a std::string cannot be made from a null pointer, hence
  // the empty text. The callback lets the substitute be checked against families already open.
  SetFieldText(item, SubstituteFamilyName(default_name, family != nullptr ? family : "",
                                          [](const std::string& name) { return IsFontFamilyOpen(name); }));
  return false;
}

// --- Dimensions page ---------------------------------------------------------------------

namespace {

// The descender is negative below the baseline, so it is subtracted: 800 and -200 match an em of
// 1000 and hide the warning, while an em of 1024 shows it.
void CheckUpmWarning() {
  fw::ShowDialogItem(kUpmWarning, FieldNumber(kUpm) != FieldNumber(kAscender) - FieldNumber(kDescender));
}

// Parsing stops at the first character that is not part of a number, so "120.0%" gives 120. Empty
// or non-numeric text gives 0.
double LineHeightField() { return std::strtod(FieldText(kLineHeight).c_str(), nullptr); }

// Recomputes the whole page from the em and line height fields. The vertical metrics come from
// calc_all, the remaining values from calc_one, so both records need the same two inputs first.
void CalcAll() {
  Working& w = Run();
  for (FontDimensions* d : {&w.calc_all, &w.calc_one}) {
    d->em = FieldNumber(kUpm);
    // The trip through fixed point gives the line height the precision of a fixed value before it
    // enters the formulas.
    d->line_height = FixedToDouble(DoubleToFixed(LineHeightField()));
  }
  FontDimensions& a = w.calc_all;
  // The order matters: the line gap builds on ascent and descent, and the safe zone on those two
  // and the gap. The flag is false here because both are being computed, whereas CalcOne passes
  // true after loading the opposite value from its field.
  DimsAscent(a, false);
  DimsDescent(a, false);
  DimsLineGap(a);
  DimsSafeTop(a);
  DimsSafeBottom(a);
  FontDimensions& b = w.calc_one;
  DimsCapsHeight(b);
  DimsXHeight(b);
  DimsItalicAngle(b);
  DimsUnderline(b);
  SetNumber(kAscender, a.ascent);
  SetNumber(kDescender, a.descent);
  SetNumber(kLineGap, a.line_gap);
  SetNumber(kSafeTop, a.safe_top);
  SetNumber(kSafeBottom, a.safe_bottom);
  SetNumber(kCapsHeight, b.caps_height);
  SetNumber(kXHeight, b.x_height);
  SetNumber(kItalicAngle, b.italic_angle);
  SetNumber(kUnderlinePosition, b.underline_position);
  SetNumber(kUnderlineWidth, b.underline_thickness);
  // Must follow the writes above, because the check reads the fields and not the records.
  CheckUpmWarning();
}

// A single Calc button, on the second record.
void CalcOne(int16_t button) {
  // The record lives on between clicks, so each case first reloads the inputs it depends on;
  // otherwise a value from an earlier click would be used in place of what the user typed.
  FontDimensions& d = Run().calc_one;
  d.em = FieldNumber(kUpm);
  switch (button) {
    case kAscenderCalc:
      d.descent = FieldNumber(kDescender);
      DimsAscent(d, true);
      SetNumber(kAscender, d.ascent);
      CheckUpmWarning();
      break;
    case kDescenderCalc:
      d.ascent = FieldNumber(kAscender);
      DimsDescent(d, true);
      SetNumber(kDescender, d.descent);
      CheckUpmWarning();
      break;
    case kLineGapCalc:
      d.line_height = LineHeightField();
      d.ascent = FieldNumber(kAscender);
      d.descent = FieldNumber(kDescender);
      DimsLineGap(d);
      SetNumber(kLineGap, d.line_gap);
      break;
    case kSafeTopCalc:
    case kSafeBottomCalc:
      // Both safe values rest on the same three fields, taken as typed, even if the line gap was
      // never calculated.
      d.ascent = FieldNumber(kAscender);
      d.descent = FieldNumber(kDescender);
      d.line_gap = FieldNumber(kLineGap);
      if (button == kSafeTopCalc) {
        DimsSafeTop(d);
        SetNumber(kSafeTop, d.safe_top);
      } else {
        DimsSafeBottom(d);
        SetNumber(kSafeBottom, d.safe_bottom);
      }
      break;
    // The caps height, x-height, italic angle and underline cases reload nothing but the em set
    // above.
    case kCapsCalc:
      DimsCapsHeight(d);
      SetNumber(kCapsHeight, d.caps_height);
      break;
    case kXCalc:
      DimsXHeight(d);
      SetNumber(kXHeight, d.x_height);
      break;
    case kItalicCalc:
      DimsItalicAngle(d);
      SetNumber(kItalicAngle, d.italic_angle);
      break;
    // One button fills two fields, position and thickness.
    case kUnderlineCalc:
      DimsUnderline(d);
      SetNumber(kUnderlinePosition, d.underline_position);
      SetNumber(kUnderlineWidth, d.underline_thickness);
      break;
    default:
      break;
  }
}

// Gives one decimal and a percent sign, so 120 becomes "120.0%", a form LineHeightField can read
// back.
std::string LineHeightText(double tenths_rounded) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", tenths_rounded);
  return buffer;
}

}  // namespace

void DefineDimensionItems(const FontInfoRecord& r) {
  const FontDimensions& d = r.dimensions;
  fw::DefineComboFromObject(kUpm, ListLines("FontInfoUpmPopup").c_str(), 0, Decimal(d.em).c_str());
  fw::DefineRadioGroup(kRetain, kScale, d.retain_path_coordinates ? kRetain : kScale);
  fw::DefineCheckBox(kCalcAllBox, d.autocalc != 0);
  fw::DefineComboFromObject(kLineHeight, ListLines("FontInfoLineHeightPopup").c_str(), 0,
                            LineHeightText(d.line_height).c_str());
  fw::DefineButton(kCalcAll);
  // Pairs each field with its stored value, so the loop below can define them all alike with
  // limits from the shared range table.
  const struct {
    int16_t item;
    double value;
  } fields[] = {{kAscender, d.ascent},         {kDescender, d.descent},
                {kLineGap, d.line_gap},         {kSafeTop, d.safe_top},
                {kSafeBottom, d.safe_bottom},   {kCapsHeight, d.caps_height},
                {kXHeight, d.x_height},         {kItalicAngle, d.italic_angle},
                {kUnderlinePosition, d.underline_position}, {kUnderlineWidth, d.underline_thickness}};
  for (const auto& f : fields) {
    for (const FontInfoRange& range : FontInfoRanges()) {
      // A field is defined only if the range table has an entry for it, so a new item here needs a
      // range as well. Like Decimal, lround takes halves away from zero.
      if (range.item == f.item) fw::DefineIntegerField(f.item, static_cast<int32_t>(std::lround(f.value)), range.minimum, range.maximum);
    }
  }
  for (int16_t button : {kAscenderCalc, kDescenderCalc, kLineGapCalc, kSafeTopCalc, kSafeBottomCalc, kCapsCalc, kXCalc,
                         kItalicCalc, kUnderlineCalc}) {
    fw::DefineButton(button);
  }
  fw::DefineStaticItem(kUpmWarning);
  fw::SetItemsProcedure(DimensionsItemChanged,
                        {kUpm, kCalcAllBox, kCalcAll, kAscender, kAscenderCalc, kDescender, kDescenderCalc,
                         kLineGapCalc, kSafeTopCalc, kSafeBottomCalc, kCapsCalc, kXCalc, kItalicCalc, kUnderlineCalc,
                         kLineHeight});
}

void DimensionsItemChanged(int16_t event, int16_t item) {
  const bool user = event == fw::kEventHit;
  const bool cjk = LineSpacingMode() == 2;
  switch (item) {
    case kCalcAllBox:
      if (!user && cjk) fw::SetDialogItemText(kCalcAllBox, fw::LocalizableText("Calculate all values"));
      // Also runs when the dialog opens, so with the box on the values are recalculated at once
      // and may differ from those stored in the font.
      if (Checked(kCalcAllBox)) {
        EnableRange(false, kCalcAll, kUnderlineWidth);
        CalcAll();
      } else {
        EnableRange(true, kCalcAll, kUnderlineWidth);
        // The range just enabled includes the italic button, which has to stay disabled, so this
        // line must come second.
        Enable(kItalicCalc, false);
      }
      return;
    case kLineHeight:
      // Line height takes no part in the mode with value 2: the field is hidden and its changes do
      // not start a calculation.
      if (!user) fw::ShowDialogItem(kLineHeight, !cjk);
      if (!cjk && Checked(kCalcAllBox)) CalcAll();
      return;
    case kUpm:
      // CalcAll ends with the em check itself, so the warning is refreshed on either path.
      if (Checked(kCalcAllBox)) {
        CalcAll();
      } else {
        CheckUpmWarning();
      }
      return;
    case kAscender:
    case kDescender:
      CheckUpmWarning();
      return;
    case kCalcAll:
      if (user) CalcAll();
      return;
    default:
      break;
  }
  // The Calc buttons.
  if (!user) {
    // On events that are not clicks the buttons are merely shown or hidden: all hidden in the mode
    // with value 2, and the italic one hidden in either mode.
    fw::ShowDialogItem(item, !cjk && item != kItalicCalc);
    return;
  }
  CalcOne(item);
}

// --- Encoding page ------------------------------------------------------------------------

void DefineEncodingItems(const FontInfoRecord& r) {
  Working& w = Run();
  fw::DefineIntegerField(kRepertoire, r.number_of_codes, 256, 32767);
  fw::DefineSpinButtons(kRepertoireArrows, kRepertoire);
  fw::DefinePopupFromObject(kEncoding, EncodingPopupLines().c_str(), EncodingEntryOfSlot(static_cast<int16_t>(r.encoding)),
                            nullptr);
  fw::DefinePopupFromObject(kGlyphNames, ListLines("GFDGlyphNamesPopup").c_str(),
                            GlyphNamesEntry(r.glyph_names_mode), nullptr);
  fw::DefineRadioGroup(kUseFeatureFile, kNoFeatureFile, r.generate_layout_feature ? kUseFeatureFile : kNoFeatureFile);
  // Kept apart from the field so that EncodingItemChanged can start from the stored path when the
  // dialog opens.
  w.feature_file = r.feature_file.text;
  fw::DefineTextItem(kFeatureFile, r.feature_file.text.c_str());
  fw::DefineButton(kBrowse);
  fw::SetItemsProcedure(EncodingItemChanged, {kEasyEncoding, kEncoding, kUseFeatureFile, kBrowse});
}

namespace {

// The document file's path without its extension, with ".fea".
std::string DerivedFeaturePath() {
  constexpr uint16_t kTagFile = 21;
  const ObjRef document = Run().document;
  const ObjRef file = document != kNullObject ? TagObjectIfKnown(document, kTagFile) : kNullObject;
  // Gives an empty path when there is no document, no file or an object of another kind; the
  // caller then treats it as having no suggestion.
  if (file == kNullObject || !IsKindOf(file, kClassMFile)) return {};
  const std::string path = MFileGetPathname(*FileOfObject(file));
  if (path.empty()) return {};
  // Only the extension changes: "fonts/Text.abc" gives "fonts/Text.fea", and a name without an
  // extension gets one added.
  return std::filesystem::path(path).replace_extension(".fea").string();
}

}  // namespace

void EncodingItemChanged(int16_t event, int16_t item) {
  const bool user = event == fw::kEventHit;
  if (item == kEncoding || item == kEasyEncoding) {
    if (!user) return;
    const int16_t slot = EncodingSlotOfEntry(fw::GetPopupSelection(item));
    // This slot acts on the font's original encoding object right away, before the codes are
    // counted; the other slots change nothing but the repertoire field here.
    if (slot == 996) SetEncodingSlot(TagObjectIfKnown(Run().font, kTagOriginalEncoding), 996);
    // An entry that stands for no slot leaves the repertoire as it was.
    if (slot != kNoEncodingSlot) SetFieldText(kRepertoire, std::to_string(FontCodeCountForEncoding(Run().font, slot)));
    return;
  }
  if (item == kBrowse) {
    if (!user) return;
    std::string path = FieldText(kFeatureFile);
    // The starting folder comes from the preferences and may be unset, in which case an empty
    // folder is passed. The field is rewritten only when the chooser reports success, so
    // cancelling keeps the old path.
    const char* folder = static_cast<const char*>(GetPrefPtr(kFeatureFolderPreference));
    RunItemService([&] {
      if (ChooseFeatureFile(path, folder != nullptr ? folder : "")) SetFieldText(kFeatureFile, path);
    });
    return;
  }
  // The layout-source group.
  if (!Checked(kUseFeatureFile)) {
    EnableRange(false, kFeatureFile, kBrowse);
    return;
  }
  EnableRange(true, kFeatureFile, kBrowse);
  // At opening the stored path wins; on later events the field counts, since the user may have
  // edited it. If both give nothing, a path beside the document is tried.
  std::string path = event == fw::kEventOpened && !Run().feature_file.empty() ? Run().feature_file : FieldText(kFeatureFile);
  if (path.empty()) path = DerivedFeaturePath();
  std::error_code error;
  // The error_code form makes a failed lookup count as not existing instead of throwing out of the
  // event handler.
  if (!path.empty() && std::filesystem::exists(path, error)) {
    SetFieldText(kFeatureFile, path);
  } else if (event == fw::kEventOpened) {
    fw::SetRadioGroup(kUseFeatureFile, kNoFeatureFile);
    EnableRange(false, kFeatureFile, kBrowse);
  }
}

// --- Credits page ---------------------------------------------------------------------------

void DefineCreditItems(const FontInfoRecord& r) {
  fw::DefineComboFromObject(kVendorName, VendorLines().c_str(), 0, r.manufacturer.text.c_str());
  fw::DefineTextItemMaxLen(kVendorCode, r.vendor.c_str(), 4);
  fw::DefineTextItem(kVendorUrl, r.credit6.text.c_str());
  fw::DefineTextItem(kDesigner, r.designer.text.c_str());
  fw::DefineTextItem(kDesignerUrl, r.credit5.text.c_str());
  fw::DefineDateItem(kCreationDate, r.creation_date[0], r.creation_date[1]);
  // The version packs two numbers into 32 bits: 0x00010005 shows major 1 and minor 5.
  fw::DefineIntegerField(kVersionMajor, bytes::HighHalf(static_cast<uint32_t>(r.version)), 1, 65534);
  fw::DefineSpinButtons(kMajorArrows, kVersionMajor);
  fw::DefineIntegerField(kVersionMinor, bytes::LowHalf(static_cast<uint32_t>(r.version)), 0, 999);
  fw::DefineSpinButtons(kMinorArrows, kVersionMinor);
  fw::DefineCheckBox(kCreditsAuto, r.build_credits != 0);
  fw::DefineButton(kBuildCredits);
  fw::DefineTextItem(kVersionRecord, r.version_text.text.c_str());
  fw::DefineTextItem(kCopyright, r.copyright_text.text.c_str());
  fw::DefineTextItem(kTrademark, r.trademark_text.text.c_str());
  fw::DefineTextItem(kDescription, r.notice_text.text.c_str());
  // The spin arrows are listed beside their fields, so a click on an arrow also refreshes
  // automatic credits. Names reach the same rule through NamesItemChanged.
  fw::SetItemsProcedure(CreditsItemChanged, {kEasyVendor, kVendorName, kDesigner, kCreationDate, kVersionMajor,
                                             kMajorArrows, kVersionMinor, kMinorArrows, kBuildCredits, kCreditsAuto});
}

namespace {

// Fills a temporary record from the fields as they stand, lets FontInfoBuildCredits write the
// texts and copies these back. The font is not touched, and the record's texts are freed once they
// are in the fields.
void BuildCreditsNow() {
  FontInfoRecord r;
  FontInfoInit(r);
  r.family_name = FieldText(FamilyItem());
  // There is no Easy counterpart for the full name, so this field is read in both modes.
  r.full_name = FieldText(kFullName);
  r.manufacturer.text = FieldText(EasyMode() ? kEasyVendor : kVendorName);
  r.designer.text = FieldText(EasyMode() ? kEasyDesigner : kDesigner);
  r.version = FieldVersion();
  fw::GetDateItemValue(kCreationDate, &r.creation_date[0], &r.creation_date[1]);
  FontInfoBuildCredits(&r);
  SetFieldText(kVersionRecord, r.version_text.text);
  SetFieldText(kCopyright, r.copyright_text.text);
  SetFieldText(kTrademark, r.trademark_text.text);
  SetFieldText(kDescription, r.notice_text.text);
  FontInfoFreeTexts(&r);
}

}  // namespace

void CreditsItemChanged(int16_t event, int16_t item) {
  const bool user = event == fw::kEventHit;
  switch (item) {
    case kVendorName:
    case kEasyVendor: {
      if (!user) return;
      const std::string name = FieldText(item);
      const Working& w = Run();
      if (const auto code = VendorCodeOfName(name)) {
        SetFieldText(kVendorCode, *code);
      } else {
        // A name unknown to the registry keeps its remembered code if it is the remembered name;
        // any other unknown name clears the code, so that the previous vendor's code does not stay
        // beside it.
        SetFieldText(kVendorCode, name == w.vendor_name_stored ? w.vendor_code_stored : std::string());
      }
      CreditsRuleIfAutomatic();
      return;
    }
    case kCreditsAuto:
      if (Checked(kCreditsAuto)) {
        const ui::framework::DateTimeValue now = DateTimeNow();
        // The date goes in as two 32-bit halves, high half first. It has to be set before the
        // texts are built, because BuildCreditsNow reads it from the item.
        fw::SetDateItem(kCreationDate, static_cast<uint32_t>(now >> 32), static_cast<uint32_t>(now));
        EnableRange(false, kBuildCredits, kDescription);
        Enable(kCreationDate, false);
        if (user || event == fw::kEventOpened) BuildCreditsNow();
      } else {
        EnableRange(true, kBuildCredits, kDescription);
        Enable(kCreationDate, true);
      }
      return;
    case kBuildCredits:
      if (user) BuildCreditsNow();
      return;
    default:
      // Designer, date, version and the spin arrows end here.
      if (user) CreditsRuleIfAutomatic();
      return;
  }
}

// --- Licensing page -------------------------------------------------------------------------

void DefineLicensingItems(const FontInfoRecord& r) {
  fw::DefineTextItem(kLicence, r.credit7.text.c_str());
  fw::DefineTextItem(kLicenceUrl, r.credit8.text.c_str());
  fw::DefinePopupFromObject(kEmbedding, ListLines("EmbeddingPopup").c_str(), PopupFromEmbedding(r.embedding), nullptr);
  // The two flags have opposite senses: 0x100 forbids subsetting, so its box is checked when the
  // bit is clear, while 0x200 checks its box when set. A value of 0x300 thus shows the first box
  // off and the second on.
  fw::DefineCheckBox(kAllowSubsetting, (r.embedding & 0x100) == 0);
  fw::DefineCheckBox(kBitmapOnly, (r.embedding & 0x200) != 0);
  fw::DefineButton(kAdvancedLicensing);
  fw::SetItemsProcedure(LicensingItemChanged, {kEmbedding, kAdvancedLicensing});
}

void LicensingItemChanged(int16_t event, int16_t item) {
  if (item == kEmbedding) {
    // Entry 3 makes both boxes meaningless and disables them. The event is not tested, so the
    // boxes are also right when the dialog opens.
    const bool restricted = fw::GetPopupSelection(kEmbedding) != 3;
    Enable(kAllowSubsetting, restricted);
    Enable(kBitmapOnly, restricted);
  } else if (item == kAdvancedLicensing && event == fw::kEventHit) {
    // Runs on a click alone; the opening event must not start the licence editor.
    RunItemService([] { EparAdvancedLicensing(Run().font); });
  }
}

namespace {
int16_t PageFirstField(int16_t page) {
  // Indexed by page number less one, so the order has to match the tabs.
  constexpr int16_t kFirst[] = {kFamily, kUpm, kRepertoire, kVendorName, kLicence, 700};
  // Clamping keeps the index inside the table: page 0, when no tab is selected, gives the family
  // field, and 9 gives the sixth entry.
  return kFirst[std::clamp<int16_t>(page, 1, 6) - 1];
}
}  // namespace

}  // namespace fontwindow::font_info
