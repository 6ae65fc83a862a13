// Auto space: settings (preference record 30, its defaults) and a run on a font that gives the
// glyphs of the first list advance widths from the pair values the engine measures against
// the second list, centres them on request, gives the digits one width, gives empty glyphs
// the space width and applies the metric classes. Every change is collected and, when the run
// completes, performed as one undoable command that marks the document changed; a cancelled
// or failed run puts every glyph back and raises its failure.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/metrics/auto_kern_engine.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {

struct AutoSpaceSettings {
  Fixed weight_percent = 20 << 16;
  Fixed threshold = 20 << 16;
  int16_t mode = 5;          // 5 easy, 6 advanced
  int16_t tab = 2;
  int16_t first_list = 11;   // 10 all glyphs, 11 the ranges, 12 these glyphs, 13 the selection
  int16_t second_list = 17;  // 16..19 likewise
  int16_t technique = 2;
  int16_t direction = 3;
  int16_t spacing = 50;
  uint8_t numerals = 1;      // monospace numerals
  char first_text[260] = {};
  char second_text[260] = {};
  uint8_t adjust_left = 0;
  uint8_t allow_negative_right = 1;
};

// Easy mode spaces every glyph with the record's spacing and the defaults for the rest.
AutoSpaceSettings EffectiveAutoSpaceSettings(const AutoSpaceSettings& record);
void AutoSpaceJobSetup(AutoKernJob& job, const AutoSpaceSettings& settings);

// The width of a glyph without outline: half the width of "n", else the width of "i", else a
// third of the em.
Fixed SpaceWidth(ObjRef font);

// The new advance of a glyph from its measured pair values (each with the threshold either
// side), its advance and its right edge, with a slack of 1/15 of the right edge when negative
// right sidebearings are allowed.
Fixed WidthFromPairValues(const std::vector<Fixed>& values, Fixed threshold, Fixed advance, Fixed right,
                          bool allow_negative_right);

// The measured values of a dictionary's pairs, grouped by their left glyph.
std::map<int32_t, std::vector<Fixed>> PairValuesByLeftGlyph(ObjRef pairs);

// Spaces the font; `manager` receives the run as one command. False when nothing changed.
bool AutoSpaceFont(ObjRef font, ObjRef manager, const AutoSpaceSettings& record, AutoKernJob& job);

}  // namespace app::metrics
