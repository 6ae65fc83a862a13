// Auto kern's settings (preference record 29, its defaults and how they set up a run) and the
// run itself on a font: the engine works on a copy of the font's pairs, and only a run that
// completes puts the copy in place, as one undoable command that marks the document changed.
// A cancelled or failed run leaves the font as it was.
#pragma once

#include <cstdint>
#include <string>

#include "app/metrics/auto_kern_engine.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {

// em × n ÷ 500: the 0..200 spacing value in outline units (50 with an em of 1000 is 100).
Fixed EmFraction(Fixed em, int32_t n);

struct AutoKernSettings {
  Fixed weight_percent = 20 << 16;
  Fixed threshold = 20 << 16;  // in the units the user sees
  int16_t mode = 5;            // 5 easy, 6 advanced
  int16_t tab = 2;
  int16_t first_list = 27;     // 26 all glyphs, 27 the ranges, 28 these glyphs, 29 the selection
  int16_t second_list = 33;    // 32..35 likewise
  int16_t technique = 2;       // 1 minimum, 2 average, 3 weighted average
  int16_t direction = 3;       // 1 spread, 2 tighten, 3 both
  int16_t spacing = 50;
  uint8_t numerals = 1;        // don't kern numerals with numerals
  char first_text[260] = {};
  char second_text[260] = {};
  int32_t pair_limit = 500;
  int16_t limit_choice = 10;   // 9 as many as necessary, 10 no more than the limit
  int16_t source = 23;         // 22 pairs from a file, 23 the glyph lists
  int16_t first_pairs = 5;     // 1 any, 2 most common first, 3 largest first, 4 most common then largest
  int16_t speed = 1;           // 1 fast (zones kept for the run), 2 slow
  uint8_t keep_existing = 0;
  uint8_t no_lower_upper = 1;
};

// The run's settings: easy mode keeps only the spacing, the limit and keeping existing pairs
// of the record and takes the defaults for the rest.
AutoKernSettings EffectiveAutoKernSettings(const AutoKernSettings& record);
// Sets the job's switches from the settings (the job already initialised from the font).
void AutoKernJobSetup(AutoKernJob& job, const AutoKernSettings& settings);

// Kerns the font by the settings; `manager` is the document's manager whose command stack
// receives the run. With pairs from a file (source 22) and a file named, the file's pairs are
// measured instead of the lists (a file without pairs raises 12050). False when the run did
// not go ahead (the limit is already passed) or changed nothing. Failures, the user's cancel
// included, are raised with the font unchanged.
bool AutoKernFont(ObjRef font, ObjRef manager, const AutoKernSettings& record, AutoKernJob& job,
                  const std::string& pairs_file = {});

}  // namespace app::metrics
