// Geometric predicates on cubic segments and triples shared by the path classes, the
// editing tools and the conversions.
#pragma once

#include "model/paths/path_types.h"
#include "runtime/numeric/fixed.h"

// The three legs p0→c1, c1→c2, c2→p3 lie on one line (exact slopes and coincidences).
bool TripleIsStraight(const BezierSegment& s);
// Straight, or both controls within tolerance × chord of the chord.
bool TripleIsNearlyStraight(const BezierSegment& s, Fixed tolerance);
// p0 and p2 lie on opposite sides of c on one line, within 5 degrees.
bool TripleIsSmooth(FixedPoint p0, FixedPoint c, FixedPoint p2);
// b lies close to the line through a and c (chords of 1/16 unit or less never are).
bool TripleIsFlat(FixedPoint a, FixedPoint b, FixedPoint c);
// Length of b − a.
Fixed PointDistance(FixedPoint a, FixedPoint b);
// x becomes c + |c − x| · unit(c − p2): x mirrored through c along the line from p2.
void HandleMirrorPoint(FixedPoint& x, FixedPoint c, FixedPoint p2);
