// PostScript paths and paint for printing: a glyph's outline written as moveto, lineto,
// curveto and closepath in user units, its style as setgray, fill or eofill and stroke, and
// the glyph shown at the current point of a sample line. Also the print job's glyph subset:
// a glyph marked with the glyphs its components use.
#pragma once

#include <cstdint>

#include "model/paths/path_walk.h"
#include "runtime/core/object.h"

class MStream;

namespace generate {

// Walk callbacks writing to the stream that is the walk record's `user`.
void WritePSMoveTo(Fixed x, Fixed y, PathWalkContext& c);
void WritePSLineTo(Fixed x, Fixed y, PathWalkContext& c);
void WritePSCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c);
void WritePSClosePath(PathWalkContext& c);
void WritePSPath(MStream& stream, ObjRef path);
// The style's paint (a style dictionary with strokeWidth, flags, fillGray and lineGray).
void WritePSPaint(MStream& stream, ObjRef style);
// Shows the glyph at the current point and moves on by its width; answers the new sample
// counter.
int32_t WritePSGlyphShow(MStream& stream, ObjRef glyph);

// Marks the glyph (atom flag bit 0) and, last to first, the glyphs its components use.
void MarkGlyphAndComponents(ObjRef glyph);
// Writes the glyph procedure of every marked glyph through `write` (the Type 3 writer),
// the mark of each glyph set while it is written and restored on failure.
void WriteType3GlyphAndComponents(ObjRef glyph, void (*write)(ObjRef glyph, void* state), void* state);

}  // namespace generate
