/*
 * Turns a change to a glyph's metrics into one undoable command. ReadColumnMetrics takes a
 * snapshot of the glyph, and CheckMetricValue, CommitMetricValue and NudgeMetric work from that
 * column without asking the glyph again, so it must be read afresh after an edit. Advance and
 * sidebearing changes end in MoveAdvance, kerning changes in PerformKerning, and both hand their
 * finished command to Perform. Values are 16.16 numbers.
 */
#include "app/metrics/metric_edits.h"

#include <algorithm>

#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/edit/edit_command.h"
#include "model/edit/element_refs.h"
#include "model/tag_numbers.h"
#include "postscript/ps_objects.h"
#include "runtime/core/failure.h"
#include "runtime/io/number_text.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::metrics {
namespace {

constexpr int16_t kCommandWidth = 575, kCommandVerticalWidth = 577, kCommandSidebearing = 1005,
                  kCommandKerning = 1021, kCommandKerningNudge = 0;

// Callers widen the first operand to 64 bits before adding: 30000.0 + 10000.0 then stops at
// kFixedMax, where a 32-bit sum would already have overflowed.
Fixed Saturate(int64_t v) { return Fixed(std::clamp<int64_t>(v, kFixedMin, kFixedMax)); }

// Performs a command made here; one that fails is freed before the failure travels on.
void Perform(ObjRef manager, ObjRef command) {
  WithCleanupOnFailure([&] { app::undo::DMPerformCommand(manager, command); }, [&] { SendFree(command); });
}

// Sets the pair; a font without the dictionary gets one in the same undoable step.
void PerformKerning(ObjRef manager, ObjRef font, const ColumnMetrics& column, Fixed value, bool vertical,
                    int16_t number) {
  const uint16_t tag = vertical ? kTagVertKernPairs : kTagKernPairs;
  ObjRef dictionary = KerningDictionaryOf(font, vertical);
  ObjRef creation = kNullObject;
  if (dictionary == kNullObject) {
    // The font does not hold this dictionary until the command is performed. The pair command can
    // name it already, because it addresses the dictionary object and not the font's tag.
    dictionary = NewKerning();
    creation = app::undo::NewCommand(kClassTDictCmd, manager, number);
    app::undo::TDCPutObj(creation, font, tag, kTagHandOver, dictionary);
    app::undo::TDCDictChanged(creation, font, tag);
  }
  const ObjRef pair = app::undo::NewCommand(kClassMDictCmd, manager, number);
  const ObjRef key = NewXInteger(int32_t(KerningKey(column.previous_code, column.code)));
  app::undo::MDCPut(pair, dictionary, key, NewXInteger(value));
  app::undo::MDCDictChanged(pair, dictionary, key);
  ObjRef command = pair;
  if (creation != kNullObject) {
    // One enclosing command lets a single undo take back the pair and the dictionary together.
    command = app::undo::NewMultiCommand(kClassMultiCommand, manager, number);
    app::undo::AddCommand(command, creation);
    app::undo::AddCommand(command, pair);
  }
  Perform(manager, command);
}

}  // namespace

// The tag changes are added to the command that CharEditPoints makes, so shift, advance and
// vertical origin are undone together. The shift is not added to the advance here: callers pass
// the final advance.
void MoveAdvance(ObjRef manager, ObjRef glyph, const AdvanceMove& move) {
  XformRecord transform{};
  XformSetTranslate(transform, move.vertical ? 0 : move.shift, 0);
  EditRequest request;
  request.character = glyph;
  // The path is chosen only for a horizontal move of the outline. In vertical mode move_outline
  // has no effect and the translation above is zero.
  request.kind = ElementKind(move.move_outline && !move.vertical ? kTagPath
                                                                 : (move.vertical ? kTagVertWidth : kTagWidth));
  request.code = kCodeWholeOutline;
  request.transform = &transform;
  request.join_tolerance = 0;
  request.target = manager;
  request.number = move.number;
  const ObjRef command = CharEditPoints(request);
  WithCleanupOnFailure(
      [&] {
        if (move.vertical) {
          const ObjRef font = CharFont(glyph);
          const Fixed ascent = TagReal(font, kTagAscent), descent = TagReal(font, kTagDescent);
          if (move.vertical_origin_shift != 0) {
            // A missing vertical origin counts as 0. The tag is written only for a non-zero shift,
            // so a plain advance edit adds no origin to the glyph.
            const Fixed origin = TagKnown(glyph, kTagVertOrigin) ? TagReal(glyph, kTagVertOrigin) : 0;
            app::undo::TDCPutMReal(command, glyph, kTagVertOrigin, 0, Saturate(int64_t(origin) + move.vertical_origin_shift));
            app::undo::TDCDictChanged(command, glyph, kTagVertOrigin);
          }
          // The tag holds the difference from ascent plus descent, not the whole advance: with tag
          // values 800 and 200, an advance of 1050 is stored as 50.
          app::undo::TDCPutMReal(command, glyph, kTagVertWidth, 0, Saturate(int64_t(move.advance) - ascent - descent));
          app::undo::TDCDictChanged(command, glyph, kTagVertWidth);
        } else {
          app::undo::TDCPutMReal(command, glyph, kTagWidth, 0, move.advance);
          app::undo::TDCDictChanged(command, glyph, kTagWidth);
        }
      },
      [&] { SendFree(command); });
  Perform(manager, command);
}

// Without a glyph the defaults come back, a null glyph and codes of -1, which the edits below
// refuse. A null font gives ascent 0 and no kerning.
ColumnMetrics ReadColumnMetrics(ObjRef font, ObjRef glyph, ObjRef previous, bool vertical) {
  ColumnMetrics c;
  c.glyph = glyph;
  c.vertical = vertical;
  if (glyph == kNullObject) return c;
  c.code = TagLong(glyph, kTagCharNum);
  c.previous_code = previous != kNullObject ? TagLong(previous, kTagCharNum) : -1;
  c.advance = vertical ? CharVertExtent(glyph) : TagReal(glyph, kTagWidth);
  CharGetBBox(glyph, &c.box);
  const Fixed ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  // An empty glyph has no ink to measure from. In horizontal mode its box spans the advance, so a
  // space of 250 gets sidebearings 0 and 250 - 250 = 0.
  if (RectNormaliseEmpty(c.box)) c.box = vertical ? Rect{0, 0, 0, ascent} : Rect{0, 0, c.advance, ascent};
  if (vertical) {
    // The box's bottom is its larger y. With a vertical top of 880, a vertical bottom of -120 and
    // ink from 0 to 700, first is 180 and second is 120.
    c.first = Saturate(int64_t(CharVertTop(glyph)) - c.box.bottom);
    c.second = Saturate(int64_t(c.box.top) - CharVertBottom(glyph));
  } else {
    c.first = c.box.left;
    c.second = Saturate(int64_t(c.advance) - c.box.right);
  }
  if (previous != kNullObject) {
    if (const ObjRef table = KerningDictionaryOf(font, vertical); table != kNullObject) {
      if (PairKnown(table, c.previous_code, c.code)) c.kern = GetPair(table, c.previous_code, c.code);
    }
  }
  return c;
}

Fixed MetricLimit(ObjRef font) {
  const Fixed em = font != kNullObject && TagKnown(font, kTagEm) ? TagReal(font, kTagEm) : 0;
  return em > 0 ? em : 1000 * kFixedOne;
}

CellCheck CheckMetricValue(std::string_view text, MetricRow row, const ColumnMetrics& column, Fixed limit,
                           Fixed* value) {
  Fixed parsed = 0;
  if (TextToFixed(text, parsed) == kTextNotANumber) return CellCheck::kBad;
  // Typed in the units the user sees; checked and stored in the font's stored units.
  const Fixed stored = InternalToFontUnits(parsed);
  // Handed out before the range check, so the caller also has the value with kOutOfRange. Text
  // that is not a number leaves it untouched.
  if (value != nullptr) *value = stored;
  const int64_t v = stored, high = limit, low = -int64_t(limit);
  switch (row) {
    case MetricRow::kAdvance: return v >= 0 && v <= high ? CellCheck::kAccepted : CellCheck::kOutOfRange;
    case MetricRow::kKerning: return v >= low && v <= high ? CellCheck::kAccepted : CellCheck::kOutOfRange;
    case MetricRow::kFirst:
    case MetricRow::kSecond: {
      const int64_t extent = column.vertical ? int64_t(column.box.bottom) - column.box.top
                                             : int64_t(column.box.right) - column.box.left;
      // The typed value replaces its own sidebearing; the other comes from the column. With limit
      // 1000, ink 500 wide and first 100, a typed second of 50 makes an advance of 650 and passes,
      // while -700 makes -100 and is out of range.
      const int64_t first = row == MetricRow::kFirst ? v : column.first;
      const int64_t second = row == MetricRow::kSecond ? v : column.second;
      const bool ok = first >= low && first + extent <= high && first + extent + second >= 0 &&
                      first + extent + second <= high;
      return ok ? CellCheck::kAccepted : CellCheck::kOutOfRange;
    }
    case MetricRow::kGlyph: break;
  }
  return CellCheck::kBad;
}

ObjRef KerningDictionaryOf(ObjRef font, bool vertical) {
  const uint16_t tag = vertical ? kTagVertKernPairs : kTagKernPairs;
  return font != kNullObject && TagKnown(font, tag) ? TagObject(font, tag) : kNullObject;
}

bool CommitMetricValue(ObjRef manager, ObjRef font, const ColumnMetrics& column, MetricRow row, Fixed value,
                       bool vertical) {
  if (column.glyph == kNullObject) return false;
  const int16_t width_number = vertical ? kCommandVerticalWidth : kCommandWidth;
  const ObjRef glyph = column.glyph;
  switch (row) {
    case MetricRow::kAdvance:
      if (value == column.advance) return false;
      MoveAdvance(manager, glyph, {0, value, width_number, vertical, false});
      return true;
    case MetricRow::kFirst: {
      if (value == column.first) return false;
      // With first 50, advance 600 and a typed 80, the shift is 30 and the advance becomes 630. In
      // horizontal mode the outline moves along, so the second sidebearing is unchanged.
      const Fixed shift = Saturate(int64_t(value) - column.first);
      // In vertical mode the outline stays where it is and the origin moves with the advance.
      MoveAdvance(manager, glyph, {shift, Saturate(int64_t(column.advance) + shift), kCommandSidebearing, vertical,
                                   true, vertical ? shift : 0});
      return true;
    }
    case MetricRow::kSecond: {
      if (value == column.second) return false;
      // Only the advance takes up the difference: second 60, advance 600 and a typed 75 give 615.
      const Fixed advance = Saturate(int64_t(column.advance) + value - column.second);
      MoveAdvance(manager, glyph, {0, advance, width_number, vertical, false});
      return true;
    }
    case MetricRow::kKerning:
      // The first column has no glyph before it: there is no pair to set.
      if (column.previous_code < 0 || value == column.kern) return false;
      PerformKerning(manager, font, column, value, vertical, kCommandKerning);
      return true;
    case MetricRow::kGlyph: break;
  }
  return false;
}

bool NudgeMetric(ObjRef manager, ObjRef font, const ColumnMetrics& column, MetricRow row, Fixed step,
                 bool vertical) {
  const int64_t limit = MetricLimit(font);
  if (row == MetricRow::kKerning) {
    if (column.previous_code < 0) return false;
    const Fixed value = Fixed(std::clamp<int64_t>(int64_t(column.kern) + step, -limit, limit));
    if (value == column.kern) return false;
    PerformKerning(manager, font, column, value, vertical, kCommandKerningNudge);
    return true;
  }
  if (column.glyph == kNullObject || row == MetricRow::kGlyph) return false;
  // The part of the step that fits the limits: advance 990, step 20 and limit 1000 give 10. The
  // advance and any shift both use this, not the full step.
  const Fixed g = Fixed(std::clamp<int64_t>(int64_t(column.advance) + step, 0, limit) - column.advance);
  if (g == 0) return false;
  const Fixed advance = column.advance + g;
  const int16_t number = row == MetricRow::kAdvance ? (vertical ? kCommandVerticalWidth : kCommandWidth)
                                                    : kCommandSidebearing;
  MoveAdvance(manager, column.glyph, {row == MetricRow::kSecond ? 0 : g, advance, number, vertical, row == MetricRow::kFirst});
  return true;
}

}  // namespace app::metrics
