#include "app/documents/set_metrics.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "app/documents/document_view.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/io/number_text.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/work/progress_window.h"

namespace app::documents {
namespace {

constexpr int16_t kCommandSetMetrics = 570;
constexpr int16_t kSetMetricsProgressDialog = 146, kSetMetricsCountMode = 1;
constexpr Fixed kOne = 65536;

struct CodeRange {
  int32_t first, last;
};
constexpr CodeRange kUpper{65, 90}, kLower{97, 122}, kDigits{48, 57};

bool InRange(int32_t code, CodeRange r) { return code >= r.first && code <= r.last; }

bool IsGroupedCode(int32_t code) {
  return InRange(code, kUpper) || InRange(code, kLower) || InRange(code, kDigits) ||
         std::ranges::find(kPunctuationCodes, code) != kPunctuationCodes.end() ||
         std::ranges::find(kAccentCodes, code) != kAccentCodes.end();
}

std::vector<int32_t> Codes(CodeRange r) {
  std::vector<int32_t> codes;
  for (int32_t c = r.first; c <= r.last; ++c) codes.push_back(c);
  return codes;
}

// The punctuation and accent tables are codes of the Macintosh encoding, and the letters and
// digits mean the same there: every group is read through that one encoding.
int16_t GroupEncodingSlot() { return Encodings().roles.mac; }

Fixed FontAscent(ObjRef font) { return font != kNullObject ? TagReal(font, kTagAscent) : 0; }

// Preference record 51 holds the settings in their order: the seven 16-bit choices, the two
// 16.16 amounts, the seven group flags, the reference text and the "These glyphs:" text.
constexpr int kPrefSetMetrics = 51;
constexpr size_t kAmountsOffset = 14, kGroupsOffset = 22, kReferenceOffset = 29, kTheseOffset = 289;

void ExchangeSettings(uint8_t* record, SetMetricsSettings& s, bool store) {
  auto field = [&](size_t offset, void* value, size_t size) {
    if (store) {
      std::memcpy(record + offset, value, size);
    } else {
      std::memcpy(value, record + offset, size);
    }
  };
  int16_t choices[7] = {int16_t(s.metric), int16_t(s.how), int16_t(s.source), s.sign, s.equal_units,
                        s.relative_units, s.direction};
  field(0, choices, sizeof choices);
  field(kAmountsOffset, &s.equal_amount, sizeof s.equal_amount);
  field(kAmountsOffset + 4, &s.relative_amount, sizeof s.relative_amount);
  field(kGroupsOffset, s.groups, sizeof s.groups);
  field(kReferenceOffset, s.reference, sizeof s.reference);
  field(kTheseOffset, s.these_glyphs, sizeof s.these_glyphs);
  if (store) return;
  s.metric = SetMetric(choices[0]);
  s.how = SetMetricsHow(choices[1]);
  s.source = SetMetricsSource(choices[2]);
  s.sign = choices[3];
  s.equal_units = choices[4];
  s.relative_units = choices[5];
  s.direction = choices[6];
  s.reference[sizeof s.reference - 1] = 0;
  s.these_glyphs[sizeof s.these_glyphs - 1] = 0;
}

// A record never written (all zero) or damaged is not taken.
bool PopupChoice(int16_t v) { return v == kPopupFirst || v == kPopupSecond; }
bool SettingsValid(const SetMetricsSettings& s) {
  const int16_t metric = int16_t(s.metric), how = int16_t(s.how), source = int16_t(s.source);
  return metric >= 4 && metric <= 6 && (how == 16 || how == 17) && PopupChoice(source) && PopupChoice(s.sign) &&
         PopupChoice(s.equal_units) && PopupChoice(s.relative_units) && PopupChoice(s.direction);
}

uint8_t* SettingsRecord() { return static_cast<uint8_t*>(GetPrefPtr(kPrefSetMetrics)); }

struct SetMetricsState {
  SetMetricsPrompt prompt;
  SetMetricsSettings last;
};

SetMetricsState& SetMetricsPromptState() {
  static SetMetricsState state;
  return state;
}

intptr_t SetMetricsMethod(uint32_t self, MessageArgs) { return DoSetMetrics(self), 0; }

}  // namespace

const std::vector<int32_t> kPunctuationCodes = {0x21, 0x22, 0x27, 0x2C, 0x2D, 0x2E, 0x28, 0x29, 0x2F,
                                                0x3A, 0x3B, 0x3F, 0x5C, 0xD2, 0xD3, 0xD4, 0xD5};
const std::vector<int32_t> kAccentCodes = [] {
  std::vector<int32_t> codes = {0x05, 0x06, 0x07, 0x08, 0x0E, 0x0F};
  for (int32_t c = 0x80; c <= 0x9F; ++c) codes.push_back(c);
  codes.insert(codes.end(), {0xCB, 0xCC, 0xCD, 0xD8, 0xD9});
  for (int32_t c = 0xE5; c <= 0xEF; ++c) codes.push_back(c);
  for (int32_t c = 0xF1; c <= 0xF4; ++c) codes.push_back(c);
  return codes;
}();

GlyphSpacing ReadGlyphSpacing(ObjRef glyph, Fixed ascent) {
  GlyphSpacing s;
  s.advance = TagReal(glyph, kTagWidth);
  CharGetBBox(glyph, &s.box);
  if (RectNormaliseEmpty(s.box)) s.box = Rect{0, 0, s.advance, ascent};
  return s;
}

Fixed SpacingMetric(SetMetric metric, const GlyphSpacing& s) {
  switch (metric) {
    case SetMetric::kLeft: return s.box.left;
    case SetMetric::kRight: return s.advance - s.box.right;
    case SetMetric::kWidth: return s.advance;
  }
  return 0;
}

Fixed AdjustedMetric(const SetMetricsSettings& settings, Fixed value) {
  const bool equal = settings.how == SetMetricsHow::kEqual;
  Fixed amount = equal ? settings.equal_amount : settings.relative_amount;
  if ((equal ? settings.sign : settings.direction) == kPopupSecond) amount = -amount;
  const bool percent = (equal ? settings.equal_units : settings.relative_units) == kPopupSecond;
  const int64_t sum = percent ? int64_t(value) + FixedMulDiv(value, amount, 100 * kOne)
                              : int64_t(value) + InternalToFontUnits(amount);
  return Fixed(std::clamp<int64_t>(sum, -32767 * int64_t(kOne), 32767 * int64_t(kOne)));
}

SpacingChange ChangeForMetric(SetMetric metric, const GlyphSpacing& s, Fixed value) {
  SpacingChange c{0, s.advance, false};
  switch (metric) {
    case SetMetric::kLeft:
      c.shift = value - s.box.left;
      c.advance = s.advance + c.shift;
      c.changed = c.shift != 0;
      break;
    case SetMetric::kRight:
      c.advance = s.box.right + value;
      c.changed = c.advance != s.advance;
      break;
    case SetMetric::kWidth:
      c.advance = value;
      c.changed = value != s.advance;
      break;
  }
  return c;
}

Fixed SetMetricsLimit(ObjRef font) {
  // Typed values are in the units the user sees: the font's em in those is its user em.
  const Fixed user_em = font != kNullObject && TagKnown(font, kTagUserEm) ? TagReal(font, kTagUserEm) : 0;
  if (user_em > 0) return user_em;
  const Fixed em = font != kNullObject ? TagReal(font, kTagEm) : 0;
  return em > 0 ? em : 1000 * kOne;
}

TypedValue CheckTypedValue(std::string_view text, Fixed limit, Fixed* value, std::string* rewritten) {
  Fixed parsed = 0;
  const int16_t code = TextToFixed(text, parsed);
  if (code == kTextNotANumber) return TypedValue::kBad;
  if (code == kTextNumberOk && parsed >= -limit && parsed <= limit) {
    *value = parsed;
    return TypedValue::kAccepted;
  }
  *value = (code == kTextNumberTooSmall || parsed < 0) ? -limit : limit;
  if (rewritten) *rewritten = FixedToText3(*value);
  return TypedValue::kSubstituted;
}

std::vector<ObjRef> SetMetricsGlyphs(ObjRef font, const SetMetricsSettings& settings, ObjRef typed, ObjRef selection) {
  std::vector<ObjRef> glyphs;
  std::unordered_set<ObjRef> seen;
  auto add = [&](ObjRef glyph) {
    if (glyph != kNullObject && seen.insert(glyph).second) glyphs.push_back(glyph);
  };
  auto addList = [&](ObjRef list) {
    for (int32_t i = 0; list != kNullObject && i < MListSize(list); ++i) add(MListAt(list, i));
  };
  auto addCodes = [&](const std::vector<int32_t>& codes) {
    const int16_t slot = GroupEncodingSlot();
    for (const int32_t code : codes) {
      // Codes below 128 are ASCII in the Macintosh encoding: they stand for themselves when
      // that encoding is not loaded.
      const ObjRef name = EncodingNameOfCode(slot, code);
      const int32_t value = name != kNullObject ? CharGetUnicode(name) : code < 128 ? code : -1;
      const int32_t number = value >= 0 ? FontGetCharNumByUnicode(font, value) : -1;
      if (number >= 0) add(FontGetChar(font, number, nullptr, false));
    }
  };
  const uint8_t* g = settings.groups;
  if (g[kGroupUpper]) addCodes(Codes(kUpper));
  if (g[kGroupLower]) addCodes(Codes(kLower));
  if (g[kGroupDigits]) addCodes(Codes(kDigits));
  addList(typed);
  if (g[kGroupPunctuation]) addCodes(kPunctuationCodes);
  if (g[kGroupAccents]) addCodes(kAccentCodes);
  if (g[kGroupSelected]) addList(selection);
  if (g[kGroupSymbols]) {
    const int32_t count = TagLong(font, kTagMaxChars);
    for (int32_t code = 0; code < count; ++code) {
      if (!IsGroupedCode(code)) add(FontGetChar(font, code, nullptr, false));
    }
  }
  return glyphs;
}

bool SetMetricsGlyph(ObjRef manager, ObjRef glyph, const SetMetricsSettings& settings, const GlyphSpacing* reference) {
  const ObjRef font = TagObjectIfKnown(glyph, kTagFont);
  const GlyphSpacing own = ReadGlyphSpacing(glyph, FontAscent(font));
  Fixed value = SpacingMetric(settings.metric, own);
  if (settings.how == SetMetricsHow::kEqual) {
    if (settings.source == SetMetricsSource::kLetter) {
      if (reference == nullptr) return false;
      value = SpacingMetric(settings.metric, *reference);
    } else {
      Fixed typed = 0;
      if (CheckTypedValue(settings.reference, SetMetricsLimit(font), &typed, nullptr) == TypedValue::kBad) return false;
      value = InternalToFontUnits(typed);  // shown units to stored ones
    }
  }
  const SpacingChange change = ChangeForMetric(settings.metric, own, AdjustedMetric(settings, value));
  if (!change.changed) return false;
  const ObjRef command = ObjRef(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(kCommandSetMetrics)));
  WithCleanupOnFailure(
      [&] {
        if (change.shift != 0) {
          XformRecord move{};
          XformSetTranslate(move, change.shift, 0);
          EditRequest request;
          request.character = glyph;
          request.kind = ElementKind(kTagPath);
          request.code = kCodeWholeOutline;
          request.transform = &move;
          request.target = manager;
          request.command = command;
          request.number = kCommandSetMetrics;
          CharEditPoints(request);
        }
        Send(command, kMsgTDCPutMReal, glyph, int32_t(kTagWidth), 0, change.advance);
        Send(command, kMsgTDCDictChanged, glyph, int32_t(kTagWidth));
        Send(command, kMsgTDCDictChanged, glyph, int32_t(kTagPath));
      },
      [&] { Send(command, kMsgFree); });
  PerformCharCommand(manager, command, glyph);
  return true;
}

int32_t SetMetricsApply(ObjRef manager, ObjRef font, const SetMetricsSettings& settings, ObjRef typed,
                        ObjRef selection, const GlyphSpacing* reference) {
  const std::vector<ObjRef> glyphs = SetMetricsGlyphs(font, settings, typed, selection);
  int32_t changed = 0;
  WithCleanupOnFailure(
      [&] {
        ui::framework::ProgressOpen(kSetMetricsProgressDialog, kSetMetricsCountMode,
                                    int32_t(glyphs.size()), 0, 0, false, false);
        ui::framework::ProgressSetTextKey(u"Setting metrics...");
        for (size_t i = 0; i < glyphs.size(); ++i) {
          ui::framework::ProgressSetValue(0, int32_t(i + 1));
          if (SetMetricsGlyph(manager, glyphs[i], settings, reference)) ++changed;
        }
      },
      [] { ui::framework::ProgressClose(); });
  ui::framework::ProgressClose();
  return changed;
}

void SetSetMetricsPrompt(SetMetricsPrompt prompt) {
  SetMetricsPromptState().prompt = std::move(prompt);
}

SetMetricsSettings& LastSetMetricsSettings() {
  return SetMetricsPromptState().last;
}

SetMetricsSettings OpeningSetMetricsSettings() {
  if (GetPref(kPrefRememberValues) == 0) return SetMetricsSettings{};
  uint8_t* record = SettingsRecord();
  if (record == nullptr) return SetMetricsPromptState().last;
  SetMetricsSettings s;
  ExchangeSettings(record, s, false);
  return SettingsValid(s) ? s : SetMetricsSettings{};
}

void KeepSetMetricsSettings(const SetMetricsSettings& settings) {
  SetMetricsPromptState().last = settings;
  SetMetricsSettings s = settings;
  if (uint8_t* record = SettingsRecord()) ExchangeSettings(record, s, true);
}

void DoSetMetrics(ObjRef view) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return;
  if (!SetMetricsPromptState().prompt)
    PendingService("set-metrics dialog 149 (RunSetMetricsDialog)",
                   "metrics and kerning (app/metrics)");
  SetMetricsSettings settings = OpeningSetMetricsSettings();
  SetMetricsAnswer answer;
  if (!SetMetricsPromptState().prompt(font, settings, answer)) return;
  KeepSetMetricsSettings(settings);
  WithCleanupOnFailure(
      [&] {
        GlyphSpacing reference;
        if (answer.reference != kNullObject) reference = ReadGlyphSpacing(answer.reference, FontAscent(font));
        SetMetricsApply(DVGetDocMan(view), font, settings, answer.typed, CurrentSelection(),
                        answer.reference != kNullObject ? &reference : nullptr);
      },
      [&] {
        if (answer.typed != kNullObject) Release(answer.typed);
      });
  if (answer.typed != kNullObject) Release(answer.typed);
}

void InstallSetMetricsCommand() { DefineMethod(kClassQKView, kMsgDoSetMetrics, SetMetricsMethod); }

void ResetSetMetrics() {
  SetMetricsPromptState() = SetMetricsState{};
}

}  // namespace app::documents
