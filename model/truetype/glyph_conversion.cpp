/*
 * Converts between a character's path list and a TrueType glyph, in both directions. Toward the
 * glyph, CharToBasicGlyph clones the path, makes the clone quadratic and has GlyphAddContours
 * append its points; marking, removal of implied points and instruction generation then follow in
 * that order. Back again, BasicGlyphToChar walks each contour with a ContourDrawer, and these
 * drawers share one running minimum x that later decides the horizontal shift. The context carries
 * the current glyph and the point count between the steps. Small adapters at the end bind the
 * conversions to messages.
 */
#include "model/truetype/glyph_conversion.h"

#include <algorithm>
#include <cstdlib>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "model/truetype/glyph_instructions.h"
#include "model/truetype/composite_glyphs.h"
#include "model/truetype/glyph_marks.h"
#include "model/truetype/glyph_objects.h"
#include "model/truetype/outline_preparation.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr Fixed kNoMinimum = 0x1F400000;  // 8000.0

// The shift works on an unsigned value because left-shifting a negative signed one is undefined in
// older C++; -1 becomes 0xFFFF0000, which is -1.0.
Fixed ToFixed(int16_t v) { return static_cast<Fixed>(static_cast<uint32_t>(int32_t{v}) << 16); }
// Halving before adding keeps the sum in range. Coordinates from ToFixed have zero low bits, so
// nothing is lost: 3.0 and 4.0 give exactly 3.5.
Fixed HalfSum(Fixed a, Fixed b) { return (a >> 1) + (b >> 1); }

// Draws one contour of a glyph into a cubic path through the context's walk procedures.
class ContourDrawer {
 public:
  ContourDrawer(PathWalkContext& c, Fixed& min_x) : c_(c), min_x_(min_x) {}

  // Draws points f to e, both included. Two neighbouring off-curve points imply an on-curve point
  // halfway between them, so the code supplies those points and finds a start even when f is off
  // the curve.
  void Draw(const std::vector<GlyphPointRecord>& p, int32_t f, int32_t e) {
    auto at = [&](int32_t i) { return FixedPoint{ToFixed(p[size_t(i)].x), ToFixed(p[size_t(i)].y)}; };
    auto on = [&](int32_t i) { return (p[size_t(i)].flags & 1) != 0; };
    int32_t from = f + 1;
    if (on(f)) {
      start_ = at(f);
    } else if (on(e)) {
      start_ = at(e);
      // Point f is a control point here, so the loop has to visit it.
      from = f;
    } else {
      // With both ends off the curve the start is their midpoint: (0, 0) and (10, 20) give (5,
      // 10).
      start_ = {HalfSum(at(f).x, at(e).x), HalfSum(at(f).y, at(e).y)};
      from = f;
    }
    Note(start_.x);
    c_.current = c_.subpath_start = start_;
    c_.moveto(start_.x, start_.y, c_);
    bool pending = false;
    FixedPoint control{};
    for (int32_t i = from; i <= e; ++i) {
      const FixedPoint q = at(i);
      Note(q.x);
      if (on(i)) {
        if (pending)
          Quad(control, q);
        else
          Line(q);
        pending = false;
      } else {
        // Two controls in a row end the waiting curve at their midpoint; the new control then
        // waits.
        if (pending) {
          const FixedPoint mid{HalfSum(control.x, q.x), HalfSum(control.y, q.y)};
          Note(mid.x);
          Quad(control, mid);
        }
        control = q;
        pending = true;
      }
    }
    // If the start was taken from point e, the loop has already drawn back to it and a closing
    // line would have no length. A pending control still needs its curve.
    const bool back_at_start = !pending && c_.current == start_;
    if (!back_at_start && e > 0) {
      if (pending)
        Quad(control, start_);
      else
        Line(start_);
    }
  }

 private:
  void Note(Fixed x) { min_x_ = std::min(min_x_, x); }
  void Line(FixedPoint q) {
    c_.lineto(q.x, q.y, c_);
    c_.current = q;
  }
  void Quad(FixedPoint control, FixedPoint q) {
    c_.quadto(control.x, control.y, q.x, q.y, c_);
    c_.current = q;
  }

  PathWalkContext& c_;
  Fixed& min_x_;
  FixedPoint start_{};
};

}  // namespace

intptr_t PathCountKinds(ObjRef path, void* counts, ObjRef, int32_t) {
  auto& c = *static_cast<ComponentOutlineCounts*>(counts);
  if (IsKindOf(path, kClassGenericCompPath))
    ++c.components;
  else
    ++c.outlines;
  return 0;
}

intptr_t PathSumPointCount(ObjRef path, void* total, ObjRef, int32_t) {
  *static_cast<int32_t*>(total) += PathGetPointCount(path);
  return 0;
}

intptr_t PathMinClosed(ObjRef path, void* value, ObjRef, int32_t) {
  int32_t& v = *static_cast<int32_t*>(value);
  v = std::min<int32_t>(v, PathIsClosed(path) ? 1 : 0);
  return 0;
}

intptr_t PathContainsPathVisitor(ObjRef path, void* other, ObjRef, int32_t) {
  return Send(path, kMsgContainsPath, *static_cast<ObjRef*>(other)) != 0 ? path : 0;
}

ComponentOutlineCounts CountCharacterPathKinds(ObjRef character) {
  // A missing path and an empty list both give zero counts, and CharToBasicGlyph treats them
  // alike.
  ComponentOutlineCounts counts;
  const ObjRef path = TagObject(character, kTagPath);
  if (path != kNullObject) MListEach(CompPathList(path), PathCountKinds, &counts);
  return counts;
}

void GlyphAddContours(ObjRef path, TrueTypeGlyphContext& context) {
  if (IsKindOf(path, kClassCompPath)) {
    const ObjRef list = CompPathList(path);
    for (int32_t i = 0; i < MListSize(list); ++i)
      if (const ObjRef member = MListAt(list, i)) GlyphAddContours(member, context);
    return;
  }
  const int32_t n = PathGetPointCount(path);
  if (n <= 0) return;
  int32_t last = n - 1;
  PathPoint first, end;
  PathGetPoint(path, 0, first);
  PathGetPoint(path, n - 1, end);
  // Glyph contours close by themselves, so an end point equal to the start is left out: a square
  // stored as five points gives four. A two-point path keeps both.
  if (n > 2 && first.x == end.x && first.y == end.y) last = n - 2;
  const ObjRef glyph = context.current_glyph;
  const uint16_t before = context.point_count;
  // The count is kept in 16 bits; stopping at 0xFFFF keeps it from wrapping to 0 and overwriting
  // the first points.
  for (int32_t i = 0; i <= last && context.point_count < 0xFFFF; ++i) {
    PathPoint p;
    PathGetPoint(path, i, p);
    if (p.type != kPointOnCurve && p.type != kPointQuadratic) continue;
    const uint16_t flags = p.type == kPointOnCurve ? 1 : 0;
    const int16_t x = FontToInternalUnitsRounded(p.x), y = FontToInternalUnitsRounded(p.y);
    PutGlyphPoint(glyph, context.point_count++, &flags, &x, &y);
  }
  // A contour that gave no point would repeat the end point before it.
  if (context.point_count == before) return;
  GlyphInfo info = GetGlyphInfo(glyph);
  // End points index the whole glyph, not the contour: two contours of four points store 3 and 7.
  SetNdxEndPt(glyph, info.contours, static_cast<int16_t>(context.point_count - 1));
  ++info.contours;
  SetGlyphInfo(glyph, info);
}

ObjRef CharToBasicGlyph(ObjRef character, TrueTypeGlyphContext& context) {
  const ComponentOutlineCounts kinds = CountCharacterPathKinds(character);
  if (kinds.components == 0 && kinds.outlines == 0) {
    if (context.character_number == context.space_character) return kNullObject;
    const ObjRef glyph = NewBasicGlyph();
    context.current_glyph = glyph;
    return glyph;
  }
  if (kinds.outlines == 0) return kNullObject;
  // Preparation changes the path it is given, so it works on a clone and the character keeps its
  // own outline.
  const ObjRef clone = static_cast<ObjRef>(Send(TagObject(character, kTagPath), kMsgClone));
  ObjRef quad = kNullObject;
  WithCleanupOnFailure(
      [&] {
        PathPrepareForTrueType(clone, true, InternalToFontUnits(kFixedOne));
        quad = PathToQuad(clone);
      },
      [&] { SendFree(clone); });
  SendFree(clone);
  ObjRef glyph = NewBasicGlyph();
  context.current_glyph = glyph;
  WithCleanupOnFailure(
      [&] {
        SetGlyphInfo(glyph, {0, 0x7FFF, 0x7FFF, -0x8000, -0x8000});
        context.point_count = 0;
        GlyphAddContours(quad, context);
        // No path gave a point. Clearing both references keeps the failure cleanup away from the
        // freed glyph, and the return leaves only the lambda, so quad is still freed below.
        if (GetGlyphInfo(glyph).contours == 0) {
          SendFree(glyph);
          glyph = context.current_glyph = kNullObject;
          return;
        }
        GlyphMarkPoints(glyph, context);
        GlyphDropImpliedPoints(glyph, context);
        if (GlyphPointCount(glyph) >= 2) {
          // The program names points by index, so it has to be made after implied points are
          // removed.
          SetGlyphInstructions(glyph, InstructGlyph(glyph, character, context));
        } else {
          // Fewer than two points make no outline, so the glyph is kept but emptied. Its field is
          // cleared before the release so that it holds no dead reference.
          const ObjRef points = GlyphPointsOf(glyph);
          StoreInstanceI32(glyph, kGlyphPointsOffset, 0);
          GlyphInfo info = GetGlyphInfo(glyph);
          info.contours = 0;
          SetGlyphInfo(glyph, info);
          Release(points);
        }
      },
      [&] {
        SendFree(quad);
        if (glyph != kNullObject) SendFree(glyph);
        context.current_glyph = kNullObject;
      });
  SendFree(quad);
  return glyph;
}

ObjRef BasicGlyphToChar(ObjRef glyph, TrueTypeGlyphContext& context) {
  const ObjRef character = NewChar(kClassOutlineCharacter, context.character_number, context.font);
  ObjRef contour = kNullObject;
  WithCleanupOnFailure(
      [&] {
        if (const ObjRef style = TagObject(character, kTagStyle)) {
          PutLong(style, kTagFlags, 0, 0);
          PutReal(style, kTagStrokeWidth, 0, 0);
          PutReal(style, kTagFillGray, 0, 0);
          PutReal(style, kTagLineGray, 0, 0);
        }
        const ObjRef path = TagObject(character, kTagPath);
        const ObjRef list = CompPathList(path);
        const SimpleGlyphRecord record = BasicGlyphRecord(glyph);
        Fixed min_x = kNoMinimum;
        int32_t first = 0;
        for (uint16_t end : record.end_points) {
          // End points must move forward and stay within the points; the first that does not ends
          // the loop, and contours already added remain. Ends 3 and 7 draw points 0 to 3 and 4 to
          // 7.
          if (end < first || end >= record.points.size()) break;
          contour = ObjectNew(kClassCubicPath);
          PathSetClosed(contour, 1);
          PathWalkContext c;
          Send(contour, kMsgToCubicProcs, &c);
          c.path = contour;
          ContourDrawer(c, min_x).Draw(record.points, first, end);
          first = end + 1;
          // The variable is cleared before the handover, so the cleanup cannot free a path the
          // list already holds.
          const ObjRef done = contour;
          contour = kNullObject;
          if (PathGetPointCount(done) > 0)
            MListInsLast(list, done);
          else
            SendFree(done);
        }
        const size_t index = size_t(context.glyph_index);
        if (min_x != kNoMinimum && index < context.hmtx.size()) {
          // Moves the outline so that its lowest x meets the value stored for the glyph in hmtx: a
          // stored 50 and a minimum of 30 shift it right by 20.
          const Fixed shift = WrapSub(ToFixed(context.hmtx[index].second), min_x);
          if (std::abs(int64_t{shift}) > kFixedHalf) {
            XformRecord move;
            XformSetTranslate(move, shift, 0);
            PathTransform(path, move);
          }
        }
      },
      [&] {
        if (contour != kNullObject) SendFree(contour);
        SendFree(character);
      });
  return character;
}

namespace {

// The receiver is ignored here and the character comes as the first argument; in the opposite
// direction the receiver is itself the glyph.
intptr_t BasicCharToGlyph(uint32_t, MessageArgs a) {
  return CharToBasicGlyph(a.Obj(0), *a.Ptr<TrueTypeGlyphContext>(1));
}
intptr_t BasicGlyphToCharMethod(uint32_t self, MessageArgs a) {
  return BasicGlyphToChar(self, *a.Ptr<TrueTypeGlyphContext>(0));
}
intptr_t CompCharToGlyph(uint32_t, MessageArgs a) {
  return CharToCompGlyph(a.Obj(0), *a.Ptr<TrueTypeGlyphContext>(1));
}
intptr_t CompGlyphToCharMethod(uint32_t self, MessageArgs a) {
  return CompGlyphToChar(self, *a.Ptr<TrueTypeGlyphContext>(0));
}
intptr_t InstructGlyphMethod(uint32_t, MessageArgs a) {
  return InstructGlyph(a.Obj(0), a.Obj(1), *a.Ptr<TrueTypeGlyphContext>(2));
}
intptr_t FontProgramMethod(uint32_t, MessageArgs a) { return FontProgram(*a.Ptr<TrueTypeGlyphContext>(0)); }
intptr_t PreProgramMethod(uint32_t, MessageArgs a) { return PreProgram(*a.Ptr<TrueTypeGlyphContext>(0)); }

}  // namespace

void InstallGlyphConversionMethods() {
  DefineMethod(kClassBasicGlyph, kMsgCharToGlyph, BasicCharToGlyph);
  DefineMethod(kClassBasicGlyph, kMsgGlyphToChar, BasicGlyphToCharMethod);
  DefineMethod(kClassCompGlyph, kMsgCharToGlyph, CompCharToGlyph);
  DefineMethod(kClassCompGlyph, kMsgGlyphToChar, CompGlyphToCharMethod);
  DefineMethod(kClassGlyphInstructions, kMsgInstructGlyph, InstructGlyphMethod);
  DefineMethod(kClassGlyphInstructions, kMsgFontProgram, FontProgramMethod);
  DefineMethod(kClassGlyphInstructions, kMsgPreProgram, PreProgramMethod);
}
