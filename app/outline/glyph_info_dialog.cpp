#include "app/outline/glyph_info_dialog.h"

#include <algorithm>

#include "app/documents/app_facts.h"
#include "app/fontwindow/glyph_text.h"
#include "app/tools/button_pictures.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"
#include "winapi/user.h"

namespace app::outline {
namespace fw = ui::framework;
namespace {

constexpr int16_t kGlyphInfoOk = 1, kGlyphInfoCancel = 2;
constexpr int16_t kFillTintArrows = 50, kStrokeTintArrows = 51, kWeightArrows = 52;
constexpr int16_t kLastCap = 18, kLastJoin = 22, kGraphicsLabel = 58, kSeparator = 55;
constexpr int16_t kFillRuleList = 123;
constexpr Fixed kHundred = 100 << 16, kWeightMax = 1000 << 16;
constexpr uint16_t kFillRuleBits = 0x03, kNoFill = 2, kCapShift = 2, kJoinShift = 4, kStrokeBit = 0x40;
constexpr int16_t kEncodingSlot = 1000;
constexpr uint16_t kAlertCloseOnly = 0x20, kAlertOkClose = 0x21;
constexpr int32_t kLargestUnicode = 0x10FFFF;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct GlyphDialog {
  app::documents::GlyphInfoRequest* request = nullptr;
  int32_t resource = kGlyphInfoDialog;
  std::string opened_name;
  int32_t choice = 0;
  // Heights of the dialog's client area: everything shown, without the warnings, folded.
  int full = 0, without_warnings = 0, folded = 0;
  // What OK accepted, read before the dialog's items go.
  GlyphStyleFields style;
  std::string name;
  int32_t unicode = -1;
};

GlyphDialog& GlyphInfoState() {
  static GlyphDialog state;
  return state;
}

bool Checked(int16_t item) { return fw::GetCheckBox(item) != 0; }

GlyphStyleFields ShownStyle() {
  GlyphStyleFields f;
  f.fill = Checked(kFillBox);
  f.fill_tint = fw::ReadDialogItemUnchecked(kFillTint);
  f.fill_rule = std::clamp(fw::GetPopupSelection(kFillRule) - 1, 0, 1);
  f.stroke = Checked(kStrokeBox);
  f.stroke_tint = fw::ReadDialogItemUnchecked(kStrokeTint);
  f.weight = fw::ReadDialogItemUnchecked(kStrokeWeight);
  f.cap = std::clamp(fw::GetDialogItemValue(kFirstCap) - kFirstCap, 0, 2);
  f.join = std::clamp(fw::GetDialogItemValue(kFirstJoin) - kFirstJoin, 0, 2);
  return f;
}

int ClientHeight() {
  RECT r{};
  GetClientRect(fw::CurrentDialogWindow(), &r);
  return r.bottom - r.top;
}

RECT ItemRect(int16_t item) {
  RECT r{};
  fw::GetDialogItemRect(item, &r);
  return r;
}

// Shows the style section and the warnings as the boxes and the style ask, and gives the
// dialog the height that fits them; OK, Cancel and the separator keep to the bottom edge.
void ApplyLayout() {
  const GlyphDialog& s = GlyphInfoState();
  const bool section = Checked(kStyleSection);
  const bool warnings = section && !IsPlainGlyphStyle(ShownStyle());
  fw::ShowDialogItemRange(section, kFillBox, kFirstJoin + 3);
  fw::ShowDialogItemRange(section, kFillTintArrows, kWeightArrows);
  fw::ShowDialogItem(kGraphicsLabel, section);
  fw::ShowDialogItem(kFirstWarning, warnings);
  fw::ShowDialogItem(kSecondWarning, warnings);
  const int target = !section ? s.folded : warnings ? s.full : s.without_warnings;
  const int dy = target - ClientHeight();
  if (dy == 0 || s.full == 0) return;
  fw::GrowDialogBy(0, dy);
  for (const int16_t item : {kGlyphInfoOk, kGlyphInfoCancel, kSeparator})
    fw::MoveDialogItemBy(item, 0, dy);
}

void MeasureLayout() {
  GlyphDialog& s = GlyphInfoState();
  s.full = ClientHeight();
  const RECT first = ItemRect(kFirstWarning), second = ItemRect(kSecondWarning), fill = ItemRect(kFillBox);
  const int gap = std::max(0L, static_cast<long>(first.top - second.bottom));
  s.without_warnings = s.full - (second.bottom - second.top) - (first.bottom - first.top) - 2 * gap;
  s.folded = s.full - (first.bottom - (fill.top + fill.bottom) / 2);
}

void ShowStyleEnabling() {
  const bool fill = Checked(kFillBox), stroke = Checked(kStrokeBox);
  fw::EnableDialogItemRange(fill, 5, 8);
  fw::EnableDialogItem(kFillTintArrows, fill);
  fw::EnableDialogItemRange(stroke, 10, 23);
  fw::EnableDialogItem(kStrokeTintArrows, stroke);
  fw::EnableDialogItem(kWeightArrows, stroke);
  app::tools::ShowCapJoinPictures(kFirstCap, kFirstJoin, stroke);
}

int32_t ShownUnicode() {
  if (fw::DialogItemTextLength(kUnicodeValue) == 0) return -1;
  return fw::ReadDialogItemUnchecked(kUnicodeValue);
}

void ShowUnicode(int32_t value) {
  if (value < 0 || value > kLargestUnicode) {
    fw::SetDialogItemText(kUnicodeName, "");
    fw::SetDialogItemText(kUnicodeValue, "");
    return;
  }
  fw::SetDialogItemValue(kUnicodeValue, value);
  fw::SetDialogItemText(kUnicodeName, GetUnicodeCharName(value));
}

bool ManyGlyphs() {
  return GlyphInfoState().resource == kGlyphsInfoDialog;
}

void NameFromUnicode() {
  GlyphDialog& s = GlyphInfoState();
  if (ManyGlyphs()) {
    fw::SetCheckBox(kNameButton, 0);
    s.choice = Checked(kUnicodeButton) ? 1 : 0;
    return;
  }
  s.choice = 1;
  const int32_t value = ShownUnicode();
  if (value < 0 || value > kLargestUnicode) {
    ShowUnicode(-1);
    return;
  }
  fw::SetDialogItemText(kGlyphName, GlyphNameOfUnicode(value));
  fw::SetDialogItemText(kUnicodeName, GetUnicodeCharName(value));
}

void UnicodeFromName() {
  GlyphDialog& s = GlyphInfoState();
  if (ManyGlyphs()) {
    fw::SetCheckBox(kUnicodeButton, 0);
    s.choice = Checked(kNameButton) ? 3 : 0;
    return;
  }
  s.choice = 3;
  ShowUnicode(CharGetUnicodeOfText(fw::ReadDialogItemText(kGlyphName)));
}

void GlyphItemProc(int16_t event, int16_t item) {
  if (event == fw::kEventOpened) {
    if (item == kStyleSection) {
      MeasureLayout();
      ShowStyleEnabling();
      ApplyLayout();
    }
    return;
  }
  if (event == fw::kEventClosing) {
    if (item == kStyleSection) app::tools::FreeCapJoinPictures(kFirstCap, kFirstJoin);
    return;
  }
  if (event != fw::kEventHit) return;
  switch (item) {
    case kFillBox:
    case kStrokeBox: ShowStyleEnabling(); return ApplyLayout();
    case kStyleSection: return ApplyLayout();
    case kUnicodeButton: return NameFromUnicode();
    case kEncodingButton:
      fw::SetDialogItemText(kGlyphName, GlyphInfoState().opened_name);
      GlyphInfoState().choice = 2;
      return;
    case kNameButton: return UnicodeFromName();
    default: ApplyLayout();
  }
}

// The glyph holding the name in the font's encoding, -1 for none.
int32_t CodeOfName(ObjRef font, const std::string& text) {
  const ObjRef encoding = font != kNullObject ? TagObjectIfKnown(font, kTagEncoding) : kNullObject;
  if (encoding == kNullObject) return -1;
  const ObjRef name = Retain(MakeName(text));
  int32_t code = -1;
  {
    EncodingSlotScope scope(encoding, kEncodingSlot);
    code = EncodingCodeOfName(name, kEncodingSlot);
  }
  Release(name);
  return code;
}

struct SharedAlert {
  const char16_t* title;
  const char16_t* text;
};
constexpr SharedAlert kSharedName{
    u"Two glyphs share the same name",
    u"A glyph with the name that you have entered already exists. Click Cancel to enter a different name for the "
    u"glyph you are currently editing. Click OK to exchange the current names of these two glyphs."};
constexpr SharedAlert kSharedUnicode{
    u"Two glyphs share the same unicode codepoint",
    u"A glyph with the unicode codepoint that you have entered already exists. Click Cancel to enter a different "
    u"unicode codepoint for the glyph you are currently editing. Click OK to exchange the current unicode "
    u"codepoints of these two glyphs."};
constexpr SharedAlert kSharedBoth{
    u"Two glyphs share the same name and unicode codepoint",
    u"A glyph with the name and unicode codepoint that you have entered already exists. Click Cancel to enter a "
    u"different name and unicode codepoint for the glyph you are currently editing. Click OK to exchange the "
    u"current names and unicode codepoints of these two glyphs."};

bool Accept(const std::string& name, int32_t unicode) {
  GlyphDialog& s = GlyphInfoState();
  s.style = ShownStyle();
  s.name = name;
  s.unicode = unicode;
  return true;
}

bool ValidateGlyph(fw::DialogRecord*) {
  for (const int16_t item : {kFillTint, kStrokeTint, kStrokeWeight}) {
    int32_t v = 0;
    if (!fw::ReadDialogItemValue(item, &v)) return false;
  }
  if (ManyGlyphs()) return Accept({}, -1);
  const app::documents::GlyphInfoRequest& r = *GlyphInfoState().request;
  const std::string name = fw::ReadDialogItemText(kGlyphName);
  if (!GlyphNameAcceptable(name)) {
    fw::AlertForeground(kAlertCloseOnly, u"Cannot use glyph name",
                        u"The glyph name must be 31 characters or less and be alpha-numeric. Also, the first letter "
                        u"must be a character.");
    return false;
  }
  const ObjRef font = app::documents::PeekAppFact(app::documents::Fact::kFont);
  const int32_t holder = name == ".notdef" ? -1 : CodeOfName(font, name);
  const bool name_taken = holder >= 0 && holder != r.code;
  const int32_t unicode = ShownUnicode();
  const int32_t owner = unicode >= 0 && font != kNullObject ? FontCharNumOfUnicode(font, unicode) : -1;
  const bool unicode_taken = owner >= 0 && owner != r.code;
  if (!name_taken && !unicode_taken) return Accept(name, unicode);
  const SharedAlert& a = name_taken && unicode_taken ? kSharedBoth : name_taken ? kSharedName : kSharedUnicode;
  return fw::AlertForeground(kAlertOkClose, a.title, a.text) == IDOK && Accept(name, unicode);
}

void DefineStyleItems(const GlyphStyleFields& f) {
  fw::DefineCheckBox(kStyleSection, !IsPlainGlyphStyle(f));
  fw::DefineCheckBox(kFillBox, f.fill);
  fw::DefineFixedField(kFillTint, f.fill_tint, 0, kHundred, 0);
  fw::DefineSpinButtons(kFillTintArrows, kFillTint);
  fw::SetDialogItemSuffix(kFillTint, u"%");
  fw::DefinePopupList(kFillRule, kFillRuleList, static_cast<int16_t>(f.fill_rule + 1));
  fw::DefineCheckBox(kStrokeBox, f.stroke);
  fw::DefineFixedField(kStrokeTint, f.stroke_tint, 0, kHundred, 0);
  fw::DefineSpinButtons(kStrokeTintArrows, kStrokeTint);
  fw::SetDialogItemSuffix(kStrokeTint, u"%");
  fw::DefineFixedField(kStrokeWeight, f.weight, 0, kWeightMax, 2);
  fw::DefineSpinButtons(kWeightArrows, kStrokeWeight);
  fw::DefineRadioGroup(kFirstCap, kLastCap, static_cast<int16_t>(kFirstCap + f.cap));
  fw::DefineRadioGroup(kFirstJoin, kLastJoin, static_cast<int16_t>(kFirstJoin + f.join));
}

void DefineNameItems(const app::documents::GlyphInfoRequest& r) {
  if (ManyGlyphs()) {
    fw::DefineCheckBox(kUnicodeButton, false);
    fw::DefineCheckBox(kNameButton, false);
    return;
  }
  std::string name = r.name;
  if (name.empty() && r.unicode >= 0) name = GlyphNameOfUnicode(r.unicode);
  fw::DefineTextItemMaxLen(kGlyphName, name.c_str(), static_cast<int32_t>(kLongestGlyphName));
  fw::DefineHexField(kUnicodeValue, r.unicode, -1, kLargestUnicode);
  fw::DefineStaticItem(kUnicodeName);
  fw::DefineButton(kUnicodeButton);
  fw::DefineButton(kEncodingButton);
  fw::DefineButton(kNameButton);
}

}  // namespace

bool GlyphNameAcceptable(std::string_view name) {
  if (name.empty() || name.size() > kLongestGlyphName) return false;
  if (name.front() == '.') return name == ".notdef";
  if (!IsLetter(name.front()) && name.front() != '_') return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return fontwindow::IsGlyphNameChar(c); });
}

GlyphStyleFields ReadGlyphStyle(ObjRef style) {
  GlyphStyleFields f;
  if (style == kNullObject) return f;
  const uint32_t flags = TagKnown(style, kTagFlags) ? static_cast<uint32_t>(TagLong(style, kTagFlags)) : 0;
  const auto tint = [](Fixed grey) { return kHundred - FixedMultiply(grey, kHundred); };
  f.fill = (flags & kFillRuleBits) != kNoFill;
  f.fill_rule = (flags & kFillRuleBits) == 1 ? 1 : 0;
  f.fill_tint = tint(TagKnown(style, kTagFillGray) ? TagReal(style, kTagFillGray) : 0);
  f.stroke = (flags & kStrokeBit) != 0;
  f.stroke_tint = tint(TagKnown(style, kTagLineGray) ? TagReal(style, kTagLineGray) : 0);
  f.weight = FontToInternalUnits(TagKnown(style, kTagStrokeWidth) ? TagReal(style, kTagStrokeWidth) : 0);
  f.cap = std::min<int32_t>((flags >> kCapShift) & 3, 2);
  f.join = std::min<int32_t>((flags >> kJoinShift) & 3, 2);
  return f;
}

void WriteGlyphStyle(const GlyphStyleFields& f, ObjRef style) {
  if (style == kNullObject) return;
  const auto grey = [](Fixed tint) { return FixedDivide(kHundred - tint, kHundred); };
  uint32_t flags = TagKnown(style, kTagFlags) ? static_cast<uint32_t>(TagLong(style, kTagFlags)) : 0;
  flags &= ~static_cast<uint32_t>(kFillRuleBits | (3 << kCapShift) | (3 << kJoinShift) | kStrokeBit);
  flags |= f.fill ? static_cast<uint32_t>(f.fill_rule) : kNoFill;
  flags |= static_cast<uint32_t>(f.cap) << kCapShift | static_cast<uint32_t>(f.join) << kJoinShift;
  if (f.stroke) flags |= kStrokeBit;
  PutLong(style, kTagFlags, 0, static_cast<int32_t>(flags));
  PutReal(style, kTagFillGray, 0, grey(f.fill_tint));
  PutReal(style, kTagLineGray, 0, grey(f.stroke_tint));
  PutReal(style, kTagStrokeWidth, 0, InternalToFontUnits(f.weight));
}

bool IsPlainGlyphStyle(const GlyphStyleFields& f) {
  return f.fill && f.fill_tint == kHundred && f.fill_rule == 0 && !f.stroke;
}

bool GlyphInfoDialog(app::documents::GlyphInfoRequest& request) {
  GlyphDialog& s = GlyphInfoState();
  s = GlyphDialog{};
  s.request = &request;
  s.resource = request.with_name ? kGlyphInfoDialog : kGlyphsInfoDialog;
  s.opened_name = request.name;
  fw::BeginDialog(kGlyphInfoOk, kGlyphInfoCancel, 0, 0);
  int16_t answer = kGlyphInfoCancel;
  WithCleanupOnFailure(
      [&] {
        DefineStyleItems(ReadGlyphStyle(request.style));
        DefineNameItems(request);
        fw::SetItemsProcedure(GlyphItemProc, {kStyleSection, kFillBox, kStrokeBox, kFillTint, kFillRule, kStrokeTint,
                                              kStrokeWeight, kUnicodeButton, kEncodingButton, kNameButton});
        app::tools::HearItemsClosing({kStyleSection});
        answer = fw::RunModalDialog(s.resource, ValidateGlyph);
      },
      [] { fw::CloseDialog(); });
  fw::TearDownDialog();
  const bool ok = answer == kGlyphInfoOk;
  if (ok) {
    WriteGlyphStyle(s.style, request.style);
    if (request.with_name) {
      request.name = s.name;
      request.unicode = s.unicode;
      request.source = 0;
    } else {
      request.source = s.choice;
    }
  }
  s = GlyphDialog{};
  return ok;
}

}  // namespace app::outline
