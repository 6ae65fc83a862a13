#include "app/metrics/set_metrics_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/fontwindow/font_names.h"
#include "bytes/text_conversion.h"
#include "model/document/fonts.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "ui/framework/dialogs/defined_dialog.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"

namespace app::metrics {
namespace {

namespace fw = ui::framework;
using documents::SetMetricsAnswer;
using documents::SetMetricsSettings;

constexpr int32_t kDialog = 149;
constexpr int16_t kSet = 1, kCancel = 2;
constexpr int16_t kLeftRadio = 4, kWidthRadio = 6;
constexpr int16_t kFirstGroupBox = 7, kTheseBox = 14, kTheseText = 15;
constexpr int16_t kEqualRadio = 16, kRelativeRadio = 17;
constexpr int16_t kSourcePopup = 18, kReferenceText = 20, kSignPopup = 21, kEqualAmount = 22, kEqualUnits = 23;
constexpr int16_t kDirectionPopup = 24, kRelativeAmount = 26, kRelativeUnits = 27;
constexpr int16_t kSourceList = 80, kSignList = 81, kUnitsList = 82, kDirectionList = 83;
constexpr Fixed kOne = 65536, kFieldBound = 8000 * kOne, kPercentBound = 100 * kOne;

const char16_t kNoSuchGlyph[] = u"Set equal glyph does not exist in font.";

// What the dialog works on while it is open.
struct DialogRun {
  ObjRef font = kNullObject;
  SetMetricsSettings settings;
  SetMetricsAnswer answer;
};

DialogRun& Run() {
  static DialogRun run;
  return run;
}

struct ParsedGlyph {
  int32_t number;
  size_t start, length;
};

std::vector<ParsedGlyph> ParseGlyphs(const char* text, ObjRef font) {
  std::vector<ParsedGlyph> glyphs;
  fontwindow::ParseGlyphTextOfFont(text, font, [&](int32_t glyph, size_t start, size_t length) {
    glyphs.push_back({glyph, start, length});
  });
  return glyphs;
}

// "These glyphs:" enables its field; each attribute enables its own controls. Both are read
// from the controls as the click left them: a check box's kept value is only brought up to
// date when the dialog reads it.
void ItemChanged(int16_t, int16_t) {
  fw::EnableDialogItem(kTheseText, fw::GetDialogItemNumber(kTheseBox) != 0);
  const bool equal = fw::GetDialogItemNumber(kEqualRadio) == kEqualRadio;
  fw::EnableDialogItemRange(equal, kSourcePopup, kEqualUnits);
  fw::EnableDialogItemRange(!equal, kDirectionPopup, kRelativeUnits);
}

bool Refuse(int16_t item, const char16_t* message) {
  fw::FocusAndSelectItem(item);
  fw::ReportValueError(message);
  return false;
}

// The reference: one glyph of the font, or a number within the font's limits.
bool ReadReference(SetMetricsSettings& s) {
  DialogRun& run = Run();
  run.answer.reference = kNullObject;
  if (s.how != documents::SetMetricsHow::kEqual) return true;
  if (s.source == documents::SetMetricsSource::kLetter) {
    const std::vector<ParsedGlyph> glyphs = ParseGlyphs(s.reference, run.font);
    if (glyphs.size() > 1) return Refuse(kReferenceText, fw::kValueIsBad);
    const ObjRef glyph = glyphs.empty() ? kNullObject : FontGetChar(run.font, glyphs[0].number, nullptr, false);
    if (glyph == kNullObject) return Refuse(kReferenceText, kNoSuchGlyph);
    run.answer.reference = glyph;
    return true;
  }
  Fixed value = 0;
  std::string rewritten;
  switch (documents::CheckTypedValue(s.reference, documents::SetMetricsLimit(run.font), &value, &rewritten)) {
    case documents::TypedValue::kAccepted: return true;
    case documents::TypedValue::kBad: return Refuse(kReferenceText, fw::kValueIsBad);
    case documents::TypedValue::kSubstituted:
      fw::SetDialogItemText(kReferenceText, rewritten);
      return Refuse(kReferenceText, fw::kValueOutOfBounds);
  }
  return false;
}

// The amount of the chosen attribute: within ±100 in percent, else within the font's limits.
bool ReadAmount(SetMetricsSettings& s) {
  const bool equal = s.how == documents::SetMetricsHow::kEqual;
  const int16_t item = equal ? kEqualAmount : kRelativeAmount;
  const bool percent = (equal ? s.equal_units : s.relative_units) == documents::kPopupSecond;
  const Fixed bound = percent ? kPercentBound : documents::SetMetricsLimit(Run().font);
  int32_t amount = 0;
  if (!fw::ReadDialogItemValue(item, &amount)) return Refuse(item, fw::kValueIsBad);
  fw::SetFixedItemRange(item, -bound, bound);
  if (amount < -bound || amount > bound) {
    fw::SetDialogItemValue(item, amount < 0 ? -bound : bound);
    return Refuse(item, fw::kValueOutOfBounds);
  }
  (equal ? s.equal_amount : s.relative_amount) = amount;
  return true;
}

// The typed glyphs, in order; the text keeps only what named a glyph. The glyph text gives
// each glyph's place in UTF-16 units, so the pieces are cut from the text in that form: whole
// characters, never fewer bytes than the text held.
void ReadTypedGlyphs(SetMetricsSettings& s) {
  DialogRun& run = Run();
  if (s.these_glyphs[0] == 0) return;
  const std::string text = s.these_glyphs;
  const std::u16string wide = bytes::Utf8ToWide(text);
  std::u16string kept;
  run.answer.typed = Retain(NewMList(kClassMList, kClassOutlineCharacter));
  for (const ParsedGlyph& g : ParseGlyphs(text.c_str(), run.font)) {
    const ObjRef glyph = FontGetChar(run.font, g.number, nullptr, false);
    if (glyph == kNullObject || g.start > wide.size()) continue;
    MListInsLast(run.answer.typed, glyph);
    kept += wide.substr(g.start, g.length);
  }
  // A part of the text is never longer than the text, which fitted.
  const std::string out = bytes::WideToUtf8(kept);
  std::strncpy(s.these_glyphs, out.c_str(), sizeof s.these_glyphs - 1);
}

// The choices as the controls show them: a box ticked or a radio button chosen with the
// keyboard tells the dialog nothing until it is read.
bool ReadAnswer(fw::DialogRecord*) {
  SetMetricsSettings s = Run().settings;
  const auto read = [](int16_t item) { return fw::GetDialogItemNumber(item); };
  s.metric = static_cast<documents::SetMetric>(read(kLeftRadio));
  s.how = static_cast<documents::SetMetricsHow>(read(kEqualRadio));
  s.source = static_cast<documents::SetMetricsSource>(read(kSourcePopup));
  s.sign = static_cast<int16_t>(read(kSignPopup));
  s.equal_units = static_cast<int16_t>(read(kEqualUnits));
  s.direction = static_cast<int16_t>(read(kDirectionPopup));
  s.relative_units = static_cast<int16_t>(read(kRelativeUnits));
  for (int g = 0; g < documents::kGroupCount; ++g) s.groups[g] = read(static_cast<int16_t>(kFirstGroupBox + g)) != 0;
  fw::GetDialogItemTextValidated(kReferenceText, s.reference, sizeof s.reference);
  s.these_glyphs[0] = 0;
  if (read(kTheseBox) != 0) fw::GetDialogItemTextValidated(kTheseText, s.these_glyphs, sizeof s.these_glyphs);
  if (!ReadReference(s) || !ReadAmount(s)) return false;
  ReadTypedGlyphs(s);
  Run().settings = s;
  return true;
}

void DefineItems(const SetMetricsSettings& s) {
  fw::DefineButton(kSet);
  fw::DefineRadioGroup(kLeftRadio, kWidthRadio, static_cast<int16_t>(s.metric));
  for (int g = 0; g < documents::kGroupCount; ++g) fw::DefineCheckBox(static_cast<int16_t>(kFirstGroupBox + g), s.groups[g] != 0);
  fw::DefineCheckBox(kTheseBox, s.these_glyphs[0] != 0);
  fw::DefineTextItemMaxLen(kTheseText, s.these_glyphs, sizeof s.these_glyphs - 1);
  fw::DefineRadioGroup(kEqualRadio, kRelativeRadio, static_cast<int16_t>(s.how));
  fw::DefinePopupList(kSourcePopup, kSourceList, static_cast<int16_t>(s.source));
  fw::DefineTextItemMaxLen(kReferenceText, s.reference, sizeof s.reference - 1);
  fw::DefinePopupList(kSignPopup, kSignList, s.sign);
  fw::DefineFixedField(kEqualAmount, s.equal_amount, -kFieldBound, kFieldBound, 2);
  fw::DefinePopupList(kEqualUnits, kUnitsList, s.equal_units);
  fw::DefinePopupList(kDirectionPopup, kDirectionList, s.direction);
  fw::DefineFixedField(kRelativeAmount, s.relative_amount, -kFieldBound, kFieldBound, 2);
  fw::DefinePopupList(kRelativeUnits, kUnitsList, s.relative_units);
  fw::SetItemsProcedure(ItemChanged, {kTheseBox, kEqualRadio, kRelativeRadio});
}

}  // namespace

bool RunSetMetricsDialog(ObjRef font, SetMetricsSettings& settings, SetMetricsAnswer& answer) {
  DialogRun& run = Run();
  run = DialogRun{font, settings, {}};
  const int16_t ended = fw::RunDefinedDialog(kDialog, kSet, kCancel, ReadAnswer, [&] { DefineItems(settings); });
  if (ended != kSet) {
    if (run.answer.typed != kNullObject) ReleaseAndClear(&run.answer.typed);
    return false;
  }
  settings = run.settings;
  answer = run.answer;
  run = DialogRun{};
  return true;
}

void InstallSetMetricsDialog() { documents::SetSetMetricsPrompt(RunSetMetricsDialog); }

}  // namespace app::metrics
