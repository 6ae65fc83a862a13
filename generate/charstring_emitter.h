// The charstring path emitter: walks one outline path and writes it as path operators of a
// glyph program, each number through the generator's number hook and each operator by its
// abstract index through the operator hook. Lines and curves choose the short horizontal and
// vertical forms where a difference is zero (differences under half an output unit count as
// zero); two curves in direct succession that the flex test accepts are rewritten as one flex,
// the output returned to where the first began and every eexec filter of the stream's chain
// rewound to its cipher state there, so the encrypted bytes are those of the flex alone.
//
// The state lives for one font: the generator sets the hooks and flags before it writes and
// resets the current point per glyph.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "model/paths/path_walk.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

class MStream;

namespace generate {

// Abstract operator indices (the generator's table maps them to its output's operators).
enum CharstringOp : int32_t {
  kOpRLineTo = 0,
  kOpRRCurveTo = 1,
  kOpRMoveTo = 2,
  kOpHMoveTo = 3,
  kOpVMoveTo = 4,
  kOpHLineTo = 5,
  kOpVLineTo = 6,
  kOpClosePath = 7,
  kOpPlainClose = 10,
  kOpVHCurveTo = 14,
  kOpHVCurveTo = 15,
};

// Generation flags read here.
inline constexpr uint32_t kGenAbsolute = 0x2000;
inline constexpr uint32_t kGenCloseWithLine = 0x80;
inline constexpr uint32_t kGenFlex = 0x40000000;

// A curve as the flex test sees it: the walk's previous point, then the three snapped points.
using CurveRecord = std::array<Fixed, 8>;

struct CharstringEmitter {
  // Writes one coordinate value (scaled to output units, rounded, encoded).
  std::function<void(MStream&, Fixed)> number;
  std::function<void(MStream&, int32_t)> integer;
  std::function<void(MStream&, int32_t op)> op;
  // The 16.16 coordinate snapped to the output grid.
  std::function<Fixed(Fixed)> snap;
  // The generator's moveto (its plain-mode variant in plain mode); none writes a relative
  // moveto with the short forms.
  WalkPointProc moveto = nullptr;
  // The flex test and writer of the generator.
  std::function<bool(const CurveRecord& first, const CurveRecord& second)> flex_test;
  std::function<void(MStream&, const CurveRecord& first, const CurveRecord& second)> flex_writer;

  uint32_t flags = 0;  // generation flags; the low four bits are the output kind
  bool plain = false;  // no short forms; closing is index 10 and returns to the start
  bool master = false; // lines written as curves
  FixedPoint current{};
  int32_t flex_candidate = -1;
  CurveRecord previous_curve{};
};

// The emitter the walk callbacks use (one font at a time); `StartGlyph` resets the point.
CharstringEmitter& Emitter();
void StartGlyph();
// Type 1 charstring hooks: integers in the Type 1 forms, the operators' charstring bytes.
void UseType1Hooks(CharstringEmitter& emitter);

// The small writers.
void CharstringPutOp1(MStream& stream, int32_t integer, int32_t op);
void CharstringNumOp(MStream& stream, Fixed value, int32_t op);
void CharstringNumNumOp(MStream& stream, Fixed v1, Fixed v2, int32_t op);
void CharstringNumNum(MStream& stream, Fixed v1, Fixed v2);
bool CharstringIsZero(Fixed value);

// The walk callbacks; the walk record's `user` is the output stream.
void CharstringLineTo(Fixed x, Fixed y, PathWalkContext& c);
void CharstringCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c);
void CharstringClosePath(PathWalkContext& c);
// Installs the callbacks and walks the path into `stream`.
void CharstringWalkPath(ObjRef path, MStream& stream);
// Nothing for a composite path or a path of fewer than two triples; else the walk.
void CharstringEmitPath(ObjRef path, MStream& stream);

}  // namespace generate
