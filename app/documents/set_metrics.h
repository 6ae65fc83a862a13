// Set metrics: the left sidebearing, the right sidebearing or the advance width of many glyphs
// of a font at once, either equal to a reference glyph's value or to a typed value (each plus
// or minus an amount in units or percent), or changed relative to each glyph's own value. The
// glyphs come from groups (A-Z, a-z, 0-9, punctuation, accented letters, symbols, the
// selection, a typed list); every glyph changed is one undoable command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::documents {

enum class SetMetric : int16_t { kLeft = 4, kRight = 5, kWidth = 6 };
enum class SetMetricsHow : int16_t { kEqual = 16, kRelative = 17 };
enum class SetMetricsSource : int16_t { kLetter = 1, kValue = 2 };
// Popup answers: sign "+" 1 / "-" 2, units "em" 1 / "%" 2, direction "Increase" 1 / "Decrease" 2.
inline constexpr int16_t kPopupFirst = 1, kPopupSecond = 2;

enum SetMetricsGroup : int { kGroupUpper, kGroupLower, kGroupDigits, kGroupPunctuation, kGroupAccents,
                             kGroupSymbols, kGroupSelected, kGroupCount };

// The dialog's choices, kept as a preference record so that the dialog reopens with them.
struct SetMetricsSettings {
  SetMetric metric = SetMetric::kLeft;
  SetMetricsHow how = SetMetricsHow::kEqual;
  SetMetricsSource source = SetMetricsSource::kLetter;
  int16_t sign = kPopupFirst;
  int16_t equal_units = kPopupFirst;
  int16_t relative_units = kPopupFirst;
  int16_t direction = kPopupFirst;
  Fixed equal_amount = 0;     // 16.16
  Fixed relative_amount = 0;  // 16.16
  uint8_t groups[kGroupCount] = {0, 0, 0, 0, 0, 0, 1};
  char reference[260] = {};
  char these_glyphs[256] = {};
};

// What Set metrics reads of a glyph: its bounds (an empty box stands for {0, 0, advance,
// ascent}) and its advance.
struct GlyphSpacing {
  Rect box{};
  Fixed advance = 0;
};
GlyphSpacing ReadGlyphSpacing(ObjRef glyph, Fixed ascent);
Fixed SpacingMetric(SetMetric metric, const GlyphSpacing& spacing);

// The starting value plus the chosen attribute's amount: for "em" an amount in the units the
// user sees, converted to the stored units of the value; for "%" a share of the value.
Fixed AdjustedMetric(const SetMetricsSettings& settings, Fixed value);

// How a glyph changes to carry `value` as its metric: the outline's shift and the new advance.
struct SpacingChange {
  Fixed shift = 0;
  Fixed advance = 0;
  bool changed = false;
};
SpacingChange ChangeForMetric(SetMetric metric, const GlyphSpacing& spacing, Fixed value);

// The bound of typed values and of the amount in units, in the units the user sees: the font's
// em in them (its user em; else its stored em; 1000 when it has neither), so that large-em
// fonts are not held to a fixed 1000.
Fixed SetMetricsLimit(ObjRef font);

// A typed reference value: bad text is refused; a value beyond ±limit is replaced by the
// nearest bound and `rewritten` receives its text (three decimals, trailing zeros dropped).
// Parsing does not depend on the user's locale.
enum class TypedValue { kAccepted, kBad, kSubstituted };
TypedValue CheckTypedValue(std::string_view text, Fixed limit, Fixed* value, std::string* rewritten);

// Codes of the 8-bit encoding the punctuation and accent groups are taken from.
extern const std::vector<int32_t> kPunctuationCodes;
extern const std::vector<int32_t> kAccentCodes;

// The glyphs the chosen groups name, each once however many groups hold it: letters, digits,
// punctuation and accents by their codes' Unicode values, the typed list and the selection
// (MLists of glyphs, either may be none) in order, then symbols: existing glyphs of codes
// outside the other groups (none is made).
std::vector<ObjRef> SetMetricsGlyphs(ObjRef font, const SetMetricsSettings& settings, ObjRef typed, ObjRef selection);

// Changes one glyph: one command (number 570) when its metric changes. `reference` is the
// reference glyph's spacing for "Set equal to" a letter. Answers whether the glyph changed.
bool SetMetricsGlyph(ObjRef manager, ObjRef glyph, const SetMetricsSettings& settings, const GlyphSpacing* reference);
// Every glyph of the groups; answers the number changed.
int32_t SetMetricsApply(ObjRef manager, ObjRef font, const SetMetricsSettings& settings, ObjRef typed,
                        ObjRef selection, const GlyphSpacing* reference);

// The set-metrics dialog: opens with the settings and stores the user's choices into them; for
// "Set equal to" a letter it gives the reference glyph, for "These glyphs:" the glyphs typed
// (an MList the command releases). False on Cancel. Installed by the metrics windows.
struct SetMetricsAnswer {
  ObjRef reference = kNullObject;
  ObjRef typed = kNullObject;
};
using SetMetricsPrompt = std::function<bool(ObjRef font, SetMetricsSettings& settings, SetMetricsAnswer& answer)>;
void SetSetMetricsPrompt(SetMetricsPrompt prompt);
// The settings the dialog opens with: the defaults, or with "Remember values" the last choices
// (preference record 51 where the preferences hold one).
SetMetricsSettings OpeningSetMetricsSettings();
void KeepSetMetricsSettings(const SetMetricsSettings& settings);
// The choices kept last in this session.
SetMetricsSettings& LastSetMetricsSettings();

// The Metrics menu's "Set metrics...": the dialog over the current font, then the change of
// every glyph of the chosen groups. Without a font nothing happens.
void DoSetMetrics(ObjRef view);
void InstallSetMetricsCommand();
void ResetSetMetrics();

}  // namespace app::documents
