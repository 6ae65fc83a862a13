// Autohinted glyph programs remembered by what they were built from. Building a glyph's
// program is a function of its whole input: the control program's job and the font's
// TrueType zones, stems and deltas (one key per generation), the glyph's outline, stems,
// links, flags and advance, the job's settings, and the builder's interpreter as loaded for
// the glyph (the points it loaded, and the size, units and zones it carries over from the
// glyph before). A generation that meets an input it built before (a glyph unchanged since
// the last generation) takes the remembered program and widths instead of autohinting and
// running it again. Entries are found by the complete input, never by glyph or object, so
// nothing can go stale.
//
// The memo keeps what the last generation used and what the current one uses: a generation
// begins a round, which drops the entries the previous round did not use, and one whose
// control program comes from another input forgets them all.
#pragma once

#include <functional>

#include "truetype/tt_interpreter.h"
#include "truetype/tt_program_service.h"

namespace truetype {

// Starts a round of the memo (when a generation builds its control program).
void BeginGlyphProgramRound(const ControlProgramJob& job);

// What a build left behind besides its result: the builder's counters, which a remembered
// program updates as building it did.
struct GlyphProgramCounters {
  int32_t length = 0;   // the program's length, 0 when none was built
  int32_t dropped = 0;  // commands left out
};

// The autohinted program of the job's glyph, with the interpreter loaded for it (the glyph,
// the font and the generation's zones and stems): remembered when the same input was built in
// this round or the one before, else built by `build` (which fills the result and returns its
// counters) and remembered. The interpreter is left as the build leaves it. True when the
// program was remembered: the caller counts the counters then, as the build would have.
bool BuildAutohintedProgramRemembered(const GlyphProgramJob& job, fontlib::TTH_INTERPRETER& it,
                                      const std::function<GlyphProgramCounters(GlyphProgramResult*)>& build,
                                      GlyphProgramResult* result, GlyphProgramCounters* counters);

// Whether the memo can stand for the build of this job: an autohinted glyph whose outline is
// its own (components are read from other glyphs, which are not in its key), on an
// interpreter holding no program.
bool GlyphProgramRememberable(const GlyphProgramJob& job, const fontlib::TTH_INTERPRETER& it);

// Forgets every program (for tests).
void ForgetGlyphPrograms();

}  // namespace truetype
