/*
 * Supplies the arithmetic and drawing steps from which glyph programs build a character. Operands
 * pass through a bounded stack of 64-bit values, are saturated to 32 bits when taken off as
 * coordinates, and then extend the current contour, which already stands in the character's path
 * list. `BeginCharacter` has to run first because it provides that list, and `NewContour` has to
 * precede lines and curves. Broken stack or work limits are raised as failures, not returned.
 */
#include "app/fontio/ps_read_context.h"

#include <cmath>
#include <limits>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace fontio {
namespace {

// A product or quotient of 16.16 values, rounded half away from zero, kept in 64 bits.
int64_t RoundHalfAway(double v) {
  // The limit lies below 2^63, so the cast is defined. The negated test also catches NaN, which
  // becomes the positive limit. Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
  constexpr double kLimit = 9.0e18;
  if (!(v > -kLimit && v < kLimit)) return v < 0 ? -static_cast<int64_t>(kLimit) : static_cast<int64_t>(kLimit);
  return static_cast<int64_t>(v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5));
}

}  // namespace

Fixed SaturateFixed(int64_t value) {
  if (value > std::numeric_limits<Fixed>::max()) return std::numeric_limits<Fixed>::max();
  if (value < std::numeric_limits<Fixed>::min()) return std::numeric_limits<Fixed>::min();
  return static_cast<Fixed>(value);
}

FixedPoint OffsetSaturated(FixedPoint from, Fixed dx, Fixed dy) {
  return {SaturateFixed(int64_t{from.x} + dx), SaturateFixed(int64_t{from.y} + dy)};
}

void PSReadContext::Push(int64_t value) {
  if (depth >= kGlyphStackCapacity) Failure(kGlyphStackOverflow, 0);
  stack[static_cast<size_t>(depth++)] = value;
}

int64_t PSReadContext::Pop() {
  if (depth <= 0) Failure(kGlyphStackUnderflow, 0);
  return stack[static_cast<size_t>(--depth)];
}

Fixed PSReadContext::PopFixed() { return SaturateFixed(Pop()); }

int32_t PSReadContext::PopInteger() {
  // The shift rounds toward minus infinity, so -1.5 gives -2.
  const int64_t v = Pop() >> 16;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

void PSReadContext::Exchange() {
  const int64_t a = Pop();
  const int64_t b = Pop();
  Push(a);
  Push(b);
}

void PSReadContext::Multiply() {
  const int64_t b = Pop();
  const int64_t a = Pop();
  // The raw product carries the 16.16 scale twice, and one division removes the surplus: 1.5 times
  // 2 is 98304 * 131072 / 65536 = 196608, which is 3.0.
  Push(RoundHalfAway(static_cast<double>(a) * static_cast<double>(b) / 65536.0));
}

void PSReadContext::Divide() {
  const int64_t b = Pop();
  const int64_t a = Pop();
  // Division by zero does not fail: it yields the extreme 16.16 value with the sign of the
  // dividend, and the positive one for 0 / 0.
  if (b == 0) {
    Push(a >= 0 ? std::numeric_limits<Fixed>::max() : std::numeric_limits<Fixed>::min());
    return;
  }
  Push(RoundHalfAway(static_cast<double>(a) / static_cast<double>(b) * 65536.0));
}

void PSReadContext::Add() {
  const int64_t b = Pop();
  const int64_t a = Pop();
  Push(a + b);
}

// Leaves the stack as it is, mark included: with 5, mark, 7, 8 the answer is 2.
int32_t PSReadContext::CountToMark() const {
  for (int32_t i = depth - 1; i >= 0; --i)
    if (stack[static_cast<size_t>(i)] == kStackMark) return depth - 1 - i;
  Failure(kGlyphNoMark, 0);
  return 0;
}

Fixed PSReadContext::PopGray() {
  const int64_t v = PopInteger();
  // 0x630000 is 99 in 16.16, so -99 gives 0, 0 gives 0.5 and 99 gives 1.0. Values outside that
  // range are not clamped to it.
  return SaturateFixed(((v << 16) + 0x630000) / 198);
}

void PSReadContext::ChargeWork(int64_t bytes) {
  work += bytes;
  fontWorkLeft -= bytes;
  if (work > kGlyphWorkLimit || fontWorkLeft < 0) Failure(kGlyphStackOverflow, 0);
}

void PSReadContext::NewContour(FixedPoint at) {
  contour = ObjectNew(kClassCubicPath);
  ++contourCounter;
  MListInsLast(pathList, contour);
  current = at;
  PathMoveto(contour, at.x, at.y);
}

void PSReadContext::LineTo(FixedPoint to) {
  if (contour == kNullObject) Failure(kErrNotEnoughMemory, 0);
  current = to;
  PathLineto(contour, to.x, to.y);
}

void PSReadContext::CurveTo(FixedPoint c1, FixedPoint c2, FixedPoint end) {
  if (contour == kNullObject) Failure(kErrNotEnoughMemory, 0);
  // Keeps the point where this curve starts; `LineTo` leaves `previous` alone.
  previous = current;
  current = end;
  PathCurveto(contour, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void PSReadContext::RelativeCurve(Fixed dx1, Fixed dy1, Fixed dx2, Fixed dy2, Fixed dx3, Fixed dy3) {
  const FixedPoint c1 = OffsetSaturated(current, dx1, dy1);
  const FixedPoint c2 = OffsetSaturated(c1, dx2, dy2);
  CurveTo(c1, c2, OffsetSaturated(c2, dx3, dy3));
}

void PSReadContext::ClosePath() {
  if (contour == kNullObject) return;
  if (PathGetPointCount(contour) > 0) {
    PathPoint first{};
    PathGetPoint(contour, 0, first);
    // `current` is not moved to the first point, so a following relative move still counts from
    // where the drawing stopped.
    if (first.x != current.x || first.y != current.y) PathLineto(contour, first.x, first.y);
  }
  PathSetClosed(contour, 1);
}

void PSReadContext::BeginCharacter(int32_t code) {
  character = NewChar(kClassOutlineCharacter, code, font);
  path = TagObject(character, kTagPath);
  pathList = CompPathList(path);
  if (!TagKnown(character, kTagStyle) || TagObject(character, kTagStyle) == kNullObject)
    PutObject(character, kTagStyle, kTagHandOver, static_cast<ObjRef>(SendToClass(kClassQlmStyle, kMsgNew)));
  style = TagObject(character, kTagStyle);
  hints = TagObject(character, kTagHints);
  verticalStems = horizontalStems = kNullObject;
  contour = kNullObject;
  // `NewContour` increments this, so the first contour is number 0.
  contourCounter = -1;
  current = start = previous = sideBearing = FixedPoint{0, 0};
  flex = false;
  scaled = false;
  // Work and nesting start afresh because a dropped glyph may have stopped inside a subroutine.
  // `fontWorkLeft` runs on across glyphs, and the operand stack is not cleared here.
  work = 0;
  subrNesting = 0;
}

}  // namespace fontio
