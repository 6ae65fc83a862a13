#include "generate/charstring_emitter.h"

#include "generate/generation_context.h"
#include "model/paths/path_messages.h"
#include "postscript/eexec_filter.h"
#include "runtime/io/stream.h"
#include "sfnt/type1_number.h"

namespace generate {
namespace {

// Type 1 charstring operators by abstract index (-1: none).
constexpr int16_t kType1Operators[] = {
    5,   // 0 rlineto
    8,   // 1 rrcurveto
    21,  // 2 rmoveto
    22,  // 3 hmoveto
    4,   // 4 vmoveto
    6,   // 5 hlineto
    7,   // 6 vlineto
    9,   // 7 closepath
    -1, -1,
    9,   // 10 the plain-mode close
    -1, -1, -1,
    30,  // 14 vhcurveto
    31,  // 15 hvcurveto
};

MStream& StreamOf(PathWalkContext& c) { return *static_cast<MStream*>(c.user); }

void WriteBytes(MStream& stream, const uint8_t* bytes, int32_t n) { MStreamWrite(stream, &n, bytes); }

// Every eexec filter of the chain the stream heads.
template <class Visit>
void ForEachEexecFilter(MStream& stream, Visit visit) {
  for (MStream* s = &stream; s != nullptr;) {
    Filter* filter = s->AsFilter();
    if (filter == nullptr) return;
    if (auto* eexec = dynamic_cast<EexecFilter*>(filter)) visit(*eexec);
    s = filter->Next().get();
  }
}

// The emitted value of a snapped coordinate: its difference from the current point, or the
// coordinate itself with the absolute flag.
Fixed Emitted(Fixed snapped, Fixed current) {
  return (Emitter().flags & kGenAbsolute) != 0 ? snapped : snapped - current;
}

void DefaultMoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  CharstringEmitter& e = Emitter();
  MStream& stream = StreamOf(c);
  const Fixed sx = e.snap(x), sy = e.snap(y);
  const Fixed dx = Emitted(sx, e.current.x), dy = Emitted(sy, e.current.y);
  if (!e.plain && (e.flags & kGenAbsolute) == 0 && CharstringIsZero(dx)) {
    CharstringNumOp(stream, dy, kOpVMoveTo);
  } else if (!e.plain && (e.flags & kGenAbsolute) == 0 && CharstringIsZero(dy)) {
    CharstringNumOp(stream, dx, kOpHMoveTo);
  } else {
    CharstringNumNumOp(stream, dx, dy, kOpRMoveTo);
  }
  e.current = {sx, sy};
  e.flex_candidate = -1;
}

}  // namespace

CharstringEmitter& Emitter() {
  static CharstringEmitter emitter;
  return emitter;
}

void StartGlyph() {
  Emitter().current = {0, 0};
  Emitter().flex_candidate = -1;
}

void UseType1Hooks(CharstringEmitter& e) {
  e.integer = [](MStream& s, int32_t v) {
    const sfnt::Type1Integer encoded = sfnt::EncodeType1Integer(v);
    WriteBytes(s, encoded.bytes.data(), encoded.size);
  };
  e.number = [](MStream& s, Fixed v) {
    // The value in output units, rounded to the nearest whole unit.
    const int64_t scaled = (int64_t{v} * Generation().em_factor) >> 16;
    const int32_t rounded = static_cast<int32_t>(scaled >= 0 ? (scaled + 0x8000) >> 16 : -((-scaled + 0x8000) >> 16));
    Emitter().integer(s, rounded);
  };
  e.op = [](MStream& s, int32_t op) {
    if (op < 0 || op >= static_cast<int32_t>(std::size(kType1Operators)) || kType1Operators[op] < 0) return;
    const sfnt::Type1Operator encoded = sfnt::EncodeType1Operator(static_cast<uint16_t>(kType1Operators[op]));
    WriteBytes(s, encoded.bytes.data(), encoded.size);
  };
  e.snap = SnapToOutputGrid;
}

void CharstringPutOp1(MStream& stream, int32_t integer, int32_t op) {
  Emitter().integer(stream, integer);
  Emitter().op(stream, op);
}

void CharstringNumOp(MStream& stream, Fixed value, int32_t op) {
  Emitter().number(stream, value);
  Emitter().op(stream, op);
}

void CharstringNumNumOp(MStream& stream, Fixed v1, Fixed v2, int32_t op) {
  CharstringNumNum(stream, v1, v2);
  Emitter().op(stream, op);
}

void CharstringNumNum(MStream& stream, Fixed v1, Fixed v2) {
  Emitter().number(stream, v1);
  Emitter().number(stream, v2);
}

bool CharstringIsZero(Fixed value) { return Emitter().snap(value) == 0; }

void CharstringLineTo(Fixed x, Fixed y, PathWalkContext& c) {
  CharstringEmitter& e = Emitter();
  MStream& stream = StreamOf(c);
  const Fixed sx = e.snap(x), sy = e.snap(y);
  const Fixed dx = Emitted(sx, e.current.x), dy = Emitted(sy, e.current.y);
  const bool relative = (e.flags & kGenAbsolute) == 0;
  if (e.master) {
    CharstringNumNum(stream, 0, 0);
    CharstringNumNum(stream, dx, dy);
    CharstringNumNumOp(stream, 0, 0, kOpRRCurveTo);
  } else if (!e.plain && relative && CharstringIsZero(dx)) {
    CharstringNumOp(stream, dy, kOpVLineTo);
  } else if (!e.plain && relative && CharstringIsZero(dy)) {
    CharstringNumOp(stream, dx, kOpHLineTo);
  } else {
    CharstringNumNumOp(stream, dx, dy, kOpRLineTo);
  }
  e.current = {sx, sy};
  e.flex_candidate = -1;
}

void CharstringCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  CharstringEmitter& e = Emitter();
  MStream& stream = StreamOf(c);
  const Fixed s[6] = {e.snap(x1), e.snap(y1), e.snap(x2), e.snap(y2), e.snap(x3), e.snap(y3)};
  const bool relative = (e.flags & kGenAbsolute) == 0;
  const Fixed d[6] = {relative ? s[0] - e.current.x : s[0], relative ? s[1] - e.current.y : s[1],
                      relative ? s[2] - s[0] : s[2],        relative ? s[3] - s[1] : s[3],
                      relative ? s[4] - s[2] : s[4],        relative ? s[5] - s[3] : s[5]};
  bool written = false;
  if (!e.master && !e.plain && (e.flags & kGenFlex) != 0) {
    const CurveRecord curve{c.current.x, c.current.y, s[0], s[1], s[2], s[3], s[4], s[5]};
    if (e.flex_candidate >= 0 && e.flex_test && e.flex_test(e.previous_curve, curve)) {
      MStreamSetPosition(stream, e.flex_candidate);
      ForEachEexecFilter(stream, [](EexecFilter& f) { f.RestoreR(); });
      if (e.flex_writer) e.flex_writer(stream, e.previous_curve, curve);
      e.flex_candidate = -1;
      written = true;
    } else {
      e.flex_candidate = MStreamGetPosition(stream);
      ForEachEexecFilter(stream, [](EexecFilter& f) { f.SaveR(); });
    }
    e.previous_curve = curve;
  }
  if (!written) {
    if (!e.master && !e.plain && relative && CharstringIsZero(d[0]) && CharstringIsZero(d[5])) {
      CharstringNumNum(stream, d[1], d[2]);
      CharstringNumNumOp(stream, d[3], d[4], kOpVHCurveTo);
    } else if (!e.master && !e.plain && relative && CharstringIsZero(d[1]) && CharstringIsZero(d[4])) {
      CharstringNumNum(stream, d[0], d[2]);
      CharstringNumNumOp(stream, d[3], d[5], kOpHVCurveTo);
    } else {
      CharstringNumNum(stream, d[0], d[1]);
      CharstringNumNum(stream, d[2], d[3]);
      CharstringNumNumOp(stream, d[4], d[5], kOpRRCurveTo);
    }
  }
  // The current point follows the curve's end (relative output keeps it for the next
  // difference; with absolute output it is the last point written).
  e.current = {s[4], s[5]};
}

void CharstringClosePath(PathWalkContext& c) {
  CharstringEmitter& e = Emitter();
  const uint32_t kind = e.flags & 0xF;
  if ((kind == 1 || kind == 4) && (e.flags & kGenCloseWithLine) != 0 &&
      (c.current.x != c.subpath_start.x || c.current.y != c.subpath_start.y)) {
    c.lineto(c.subpath_start.x, c.subpath_start.y, c);
  }
  e.op(StreamOf(c), e.plain ? kOpPlainClose : kOpClosePath);
  if (e.plain) e.current = {e.snap(c.subpath_start.x), e.snap(c.subpath_start.y)};
  e.flex_candidate = -1;
}

void CharstringWalkPath(ObjRef path, MStream& stream) {
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.moveto = Emitter().moveto != nullptr ? Emitter().moveto : DefaultMoveTo;
  c.lineto = CharstringLineTo;
  c.curveto = CharstringCurveTo;
  c.closepath = CharstringClosePath;
  c.user = &stream;
  PathForAll(path, c);
}

void CharstringEmitPath(ObjRef path, MStream& stream) {
  if (path == kNullObject || IsKindOf(path, kClassGenericCompPath) || PathCountTriples(path) < 2) return;
  CharstringWalkPath(path, stream);
}

}  // namespace generate
