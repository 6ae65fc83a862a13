// The program builder the TrueType generator uses by default: the control values, font
// program and control program from the font's zones and stems, glyph programs from a
// glyph's visual hinting commands or from the TrueType autohinter, hinted widths and the
// hinted vertical extremes of a glyph.
#pragma once

#include "truetype/tt_program_service.h"

namespace truetype {

ProgramBuilderService BuiltInProgramBuilder();

}  // namespace truetype
