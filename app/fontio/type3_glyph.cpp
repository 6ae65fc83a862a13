/*
 * Runs a glyph program of one-byte codes on the context's operand stack and builds one character
 * from it. ConvertType3Glyph resets the component transform and fill bits, then loops: low codes
 * push numbers, middle codes extend the number on top, and the rest go to Operator. The dialect
 * version held in the context decides what a code means and how points are read. Contours,
 * components, width and style are written as the codes run, so a transform or coordinate table
 * must come before the code that uses it.
 */
#include "app/fontio/type3_glyph.h"

#include <array>

#include "bytes/reader.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace fontio {
namespace {

constexpr int32_t kNoFill = 2;
// Lies outside the masks 3, 0x0C and 0x30 passed to SetStyleBits, so changing those fields leaves
// this bit as it was.
constexpr int32_t kStrokeBit = 0x40;

struct VersionRow {
  std::string_view name;
  int16_t version;
};
constexpr VersionRow kVersions[] = {
#define TYPE3_VERSION(name, version) {name, version},
#include "app/fontio/type3_versions.def"
#undef TYPE3_VERSION
};

int32_t StyleFlags(const PSReadContext& c) { return TagLong(c.style, kTagFlags); }
void SetStyleFlags(PSReadContext& c, int32_t flags) { PutLong(c.style, kTagFlags, 0, flags); }
// Bits outside the mask are dropped, so a large operand cannot spill into other flags: 5 shifted
// left by 2 is 20, of which mask 0x0C keeps 4.
void SetStyleBits(PSReadContext& c, int32_t mask, int32_t bits) { SetStyleFlags(c, (StyleFlags(c) & ~mask) | (bits & mask)); }

// A point operand pair: table indices in version 3, else absolute with the "A" flag or
// relative to `from`.
FixedPoint PopPoint(PSReadContext& c, FixedPoint from) {
  if (c.version == 3) {
    const int32_t yi = c.PopInteger();
    const int32_t xi = c.PopInteger();
    // Both indices come from the glyph's own operands, so they are checked before the tables are
    // read.
    if (xi < 0 || yi < 0 || xi >= kCoordinateTableSize || yi >= kCoordinateTableSize) Failure(kGlyphStackUnderflow, 0);
    return {Fixed{c.xTable[static_cast<size_t>(xi)]} * 65536, Fixed{c.yTable[static_cast<size_t>(yi)]} * 65536};
  }
  const Fixed y = c.PopFixed();
  const Fixed x = c.PopFixed();
  if (c.absolute) return {x, y};
  return OffsetSaturated(from, x, y);
}

void ReadComponentTransform(PSReadContext& c) {
  std::array<Fixed, 6> v{};
  for (size_t i = 6; i-- > 0;) v[i] = c.PopFixed();
  XformRecord& t = c.componentTransform;
  // Starting from the identity gives the record's other fields known values; the flags are
  // recomputed once the six coefficients are in.
  t = IdentityXform;
  t.a = v[0], t.b = v[1], t.c = v[2], t.d = v[3], t.tx = v[4], t.ty = v[5];
  XformUpdateFlags(t, true);
}

void AppendComponent(PSReadContext& c) {
  const int32_t number = c.PopInteger();
  MListInsLast(c.pathList, NewCharComp(c.font, c.componentTransform, number));
  // A transform serves one component; without this reset the next one in versions 1 to 3 would
  // inherit it.
  c.componentTransform = IdentityXform;
}

// Unless coordinates are absolute, both control points are offsets from the curve's starting
// point, not chained from point to point as in the version 4 curve. Operands come off in reverse:
// end, second control, first control.
void OldCurve(PSReadContext& c) {
  if (c.contour == kNullObject) Failure(kErrUnknownGlyphFormat, kExtraReadingGlyphs);
  const FixedPoint from = c.current;
  const FixedPoint end = PopPoint(c, from);
  auto control = [&] {
    const Fixed y = c.PopFixed();
    const Fixed x = c.PopFixed();
    return c.absolute ? FixedPoint{x, y} : OffsetSaturated(from, x, y);
  };
  const FixedPoint c2 = control();
  const FixedPoint c1 = control();
  c.CurveTo(c1, c2, end);
}

void CoordinateTable(PSReadContext& c) {
  const int32_t which = c.PopInteger();
  if (which != 3 && which != 4) return;
  const int32_t n = c.CountToMark();
  if (n > kCoordinateTableSize) Failure(kGlyphStackOverflow, 0);
  auto& table = which == 3 ? c.xTable : c.yTable;
  for (int32_t i = n - 1; i >= 0; --i) table[static_cast<size_t>(i)] = static_cast<int16_t>(c.PopInteger());
  c.Pop();  // the mark
  // The operands were differences, and a running sum makes them coordinates: 10, 5, -3 becomes 10,
  // 15, 12.
  for (int32_t i = 1; i < n; ++i)
    table[static_cast<size_t>(i)] = static_cast<int16_t>(table[static_cast<size_t>(i)] + table[static_cast<size_t>(i - 1)]);
}

// Joins hundreds t, on top, with units u below and scales by 2 to the power k: u = 50, t = 3, k =
// -1 gives 350, then 175.
void ScaledNumber(PSReadContext& c, int k) {
  const int64_t t = c.Pop();
  const int64_t u = c.Pop();
  int64_t v = t * 100 + u;
  if (k > 0) {
    v *= int64_t{1} << k;
  } else {
    for (int i = 0; i < -k; ++i) v /= 2;
  }
  c.Push(v);
}

// A code that the current dialect skips pops nothing, so its operands stay on the stack for later
// codes.
void Operator(PSReadContext& c, int b) {
  const bool v4 = c.version == 4;
  switch (b) {
    case 233: {  // moveto
      // Only version 1 moves relative to the current point; versions 2 and 4 measure from the
      // origin, and version 3 ignores this base.
      const FixedPoint from = c.version == 1 ? c.current : FixedPoint{0, 0};
      c.NewContour(PopPoint(c, from));
      c.start = c.current;
      break;
    }
    case 234: c.LineTo(PopPoint(c, c.current)); break;
    case 235:
      if (v4) {
        std::array<Fixed, 6> v{};
        for (size_t i = 6; i-- > 0;) v[i] = c.PopFixed();
        c.RelativeCurve(v[0], v[1], v[2], v[3], v[4], v[5]);
      } else {
        OldCurve(c);
      }
      break;
    case 237:
      if (!v4) {
        ReadComponentTransform(c);
        // Removes the mark that code 244 may have pushed below the six coefficients, so that it is
        // not taken for an operand later.
        if (c.depth > 0 && c.stack[static_cast<size_t>(c.depth - 1)] == kStackMark) c.Pop();
      }
      break;
    case 238:  // cache
      // Operands follow setcachedevice, so the advance width lies deepest, under the vertical
      // advance and four box values.
      for (int i = 0; i < 5; ++i) c.Pop();
      PutReal(c.character, kTagWidth, 0, c.PopFixed());
      break;
    case 239: {  // line width
      const Fixed v = c.PopFixed();
      PutReal(c.style, kTagStrokeWidth, 0, v4 ? v / 10 : v);
      break;
    }
    case 240:  // component
      if (v4) {
        c.componentTransform = IdentityXform;
        // In version 4 the six coefficients lie above the component number, and are present only
        // while the scaled switch is on.
        if (c.scaled) {
          ReadComponentTransform(c);
          c.scaled = false;
        }
      }
      AppendComponent(c);
      break;
    case 241:
      if (!v4) SetStyleBits(c, 0x0C, c.PopInteger() << 2);
      break;
    case 242:
      if (!v4) SetStyleBits(c, 0x30, c.PopInteger() << 4);
      break;
    case 244:
      if (!v4) c.PushMark();
      break;
    case 245:
      if (v4) {
        SetStyleFlags(c, c.PopInteger());
      } else {
        SetStyleBits(c, 3, 0);
      }
      break;
    case 246:
      if (!v4) SetStyleBits(c, 3, 1);
      break;
    case 247:
      if (!v4) SetStyleFlags(c, StyleFlags(c) | kStrokeBit);
      break;
    case 248:
      PutReal(c.character, kTagWidth, 0, c.PopFixed());
      if (!v4) {
        const Fixed grey = c.PopFixed();
        PutReal(c.style, kTagFillGray, 0, grey);
        PutReal(c.style, kTagLineGray, 0, grey);
      }
      break;
    case 249:  // u + t × 100
      c.PushInteger(100);
      c.Multiply();
      c.Add();
      break;
    case 250:
      if (v4) {
        c.scaled = !c.scaled;
      } else {
        c.PushInteger(100);
        c.Multiply();
      }
      break;
    case 251:
      if (!v4) {
        c.PushInteger(100);
        c.Divide();
      }
      break;
    case 252:
      c.ClosePath();
      // The next relative point is then measured from the origin, which matters to a version 1
      // moveto.
      c.current = {0, 0};
      break;
    case 253:
      if (!v4) {
        const Fixed grey = c.version == 1 ? 0 : c.PopFixed();
        PutReal(c.style, kTagLineGray, 0, grey);
        SetStyleFlags(c, StyleFlags(c) | kStrokeBit);
      }
      break;
    case 254:
      if (v4) {
        // The line gray was pushed last, so it must be popped before the fill gray.
        PutReal(c.style, kTagLineGray, 0, c.PopGray());
        PutReal(c.style, kTagFillGray, 0, c.PopGray());
      } else {
        PutReal(c.style, kTagFillGray, 0, c.PopFixed());
      }
      break;
    case 255: CoordinateTable(c); break;
    default: break;  // 236, 243 and the codes a dialect leaves unused
  }
}

}  // namespace

Type3Dialect Type3DialectOf(std::string_view buildCharName) {
  Type3Dialect dialect;
  for (const VersionRow& row : kVersions) {
    if (row.name != buildCharName) continue;
    dialect.version = row.version;
    // The letter counts only for version 4 names; an "A" in an older name changes nothing.
    dialect.absolute = row.version == 4 && buildCharName.find('A') != std::string_view::npos;
    break;
  }
  return dialect;
}

ObjRef ConvertType3Glyph(std::string_view program, int32_t code, PSReadContext& c) {
  return c.BuildCharacter(code, [&] {
    c.componentTransform = IdentityXform;
    SetStyleBits(c, 3, kNoFill);
    c.ChargeWork(static_cast<int64_t>(program.size()));
    // Every code is one byte: a number, a hundreds step or an operator.
    bytes::Reader codes(reinterpret_cast<const uint8_t*>(program.data()), program.size());
    while (codes.remaining() > 0) {
      const int b = codes.U8();
      // Numbers run from -100 to 99; a following step adds -1600 to 1600. Byte 150 pushes 50, then
      // byte 219 adds 300, making 350.
      if (b < 200) {
        c.PushInteger(b - 100);
      } else if (b <= 232) {
        const int k = b - 216;
        if (c.scaled && c.version == 4) {
          ScaledNumber(c, k);
        } else {
          c.PushInteger(k * 100);
          c.Add();
        }
      } else {
        Operator(c, b);
      }
    }
  });
}

}  // namespace fontio
