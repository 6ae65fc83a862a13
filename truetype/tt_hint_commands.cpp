#include "truetype/tt_hint_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "truetype/tt_interpreter.h"

namespace fontlib {

namespace {

int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t& Coordinate(TTH_POINT& p, bool yAxis) { return yAxis ? p.y : p.x; }
int32_t Coordinate(const TTH_POINT& p, bool yAxis) { return yAxis ? p.y : p.x; }
uint16_t TouchBit(bool yAxis) { return yAxis ? kTthTouchedY : kTthTouchedX; }

// The distance a link keeps, from the measured unhinted distance d (1/64 pixel) and the
// stem parameter s, with the pixel stems of the link's axis.
int32_t ControlledDistance(const TTH_INTERPRETER& interpreter, bool yAxis, int64_t d, int32_t s) {
  const int64_t a = d < 0 ? -d : d;
  const int64_t g = std::max<int64_t>(64, (a + 32) / 64 * 64);
  if (s >= 0) {
    const int32_t pixels = interpreter.StemPixels(yAxis, s);
    if (pixels >= 0 && std::llabs(a - 64LL * pixels) <= 68) return Clamp32(64LL * pixels);
    return Clamp32(g);
  }
  if (s == -2) return Clamp32(g);
  return Clamp32(a);
}

void Touch(TTH_INTERPRETER& interpreter, int32_t p, bool yAxis) { interpreter.Current(p).touched |= TouchBit(yAxis); }

void AlignToZone(TTH_INTERPRETER& interpreter, const int32_t* parameters, bool top) {
  const int32_t p = parameters[0], z = parameters[1];
  const ITEMARRAY<TTH_ZONE>& zones = top ? interpreter.topZones : interpreter.bottomZones;
  if (!interpreter.HasPoint(p) || z < 0 || z >= zones.count) return;
  TTH_POINT& point = interpreter.Current(p);
  const TTH_ZONE& zone = zones.data[z];
  point.y = zone.width > 0 ? RoundToGrid(point.y) : zone.position;
  Touch(interpreter, p, true);
}

void SingleLink(TTH_INTERPRETER& interpreter, const int32_t* parameters, bool yAxis) {
  const int32_t r = parameters[0], p = parameters[1], s = parameters[2], t = parameters[3];
  if (!interpreter.HasPoint(r) || !interpreter.HasPoint(p)) return;
  const int64_t d =
      static_cast<int64_t>(Coordinate(interpreter.Unhinted(p), yAxis)) - Coordinate(interpreter.Unhinted(r), yAxis);
  const int32_t m = ControlledDistance(interpreter, yAxis, d, s);
  Coordinate(interpreter.Current(p), yAxis) =
      Clamp32(static_cast<int64_t>(Coordinate(interpreter.Current(r), yAxis)) + (d < 0 ? -int64_t{m} : int64_t{m}));
  if (yAxis) {
    TTH_BASIC_COMMAND::RoundY(interpreter, p, t);
  } else {
    TTH_BASIC_COMMAND::RoundX(interpreter, p, t);
  }
  Touch(interpreter, p, yAxis);
}

void DoubleLink(TTH_INTERPRETER& interpreter, const int32_t* parameters, bool yAxis) {
  const int32_t a = parameters[0], b = parameters[1], s = parameters[2];
  if (!interpreter.HasPoint(a) || !interpreter.HasPoint(b)) return;
  int32_t& currentA = Coordinate(interpreter.Current(a), yAxis);
  const int32_t ca = currentA;
  currentA = RoundToGrid(currentA);
  const int64_t da = std::llabs(static_cast<int64_t>(currentA) - ca);
  int32_t& currentB = Coordinate(interpreter.Current(b), yAxis);
  const int32_t cb = currentB;
  currentB = RoundToGrid(currentB);
  const int64_t db = std::llabs(static_cast<int64_t>(currentB) - cb);
  const int64_t measured =
      static_cast<int64_t>(Coordinate(interpreter.Unhinted(b), yAxis)) - Coordinate(interpreter.Unhinted(a), yAxis);
  int64_t m = ControlledDistance(interpreter, yAxis, measured, s);
  if (s < 0) m = std::max<int64_t>(1, (m + 32) / 64) * 64;
  if (measured < 0) m = -m;
  // The point that rounding moved less stays; on a tie the lower one.
  if (da < db || (da == db && ca < cb)) {
    Coordinate(interpreter.Current(b), yAxis) = Clamp32(Coordinate(interpreter.Current(a), yAxis) + m);
  } else {
    Coordinate(interpreter.Current(a), yAxis) = Clamp32(Coordinate(interpreter.Current(b), yAxis) - m);
  }
  Touch(interpreter, a, yAxis);
  Touch(interpreter, b, yAxis);
}

void Align(TTH_INTERPRETER& interpreter, const int32_t* parameters, bool yAxis) {
  const int32_t p = parameters[0];
  if (!interpreter.HasPoint(p)) return;
  if (yAxis) {
    TTH_BASIC_COMMAND::RoundY(interpreter, p, parameters[1]);
  } else {
    TTH_BASIC_COMMAND::RoundX(interpreter, p, parameters[1]);
  }
  Touch(interpreter, p, yAxis);
}

void Interpolate(TTH_INTERPRETER& interpreter, const int32_t* parameters, bool yAxis) {
  const int32_t p = parameters[0], r1 = parameters[1], r2 = parameters[2];
  if (!interpreter.HasPoint(p) || !interpreter.HasPoint(r1) || !interpreter.HasPoint(r2)) return;
  interpreter.InterpolatePoint(yAxis, p, r1, r2, true);
  if (yAxis) {
    TTH_BASIC_COMMAND::RoundY(interpreter, p, parameters[3]);
  } else {
    TTH_BASIC_COMMAND::RoundX(interpreter, p, parameters[3]);
  }
  Touch(interpreter, p, yAxis);
}

void Delta(TTH_INTERPRETER& interpreter, const int32_t* parameters, bool yAxis, bool touch) {
  const int32_t p = parameters[0], amount = parameters[1], first = parameters[2], last = parameters[3];
  if (!interpreter.HasPoint(p) || interpreter.ppem < first || interpreter.ppem > last) return;
  int32_t& c = Coordinate(interpreter.Current(p), yAxis);
  c = Clamp32(static_cast<int64_t>(c) + static_cast<int64_t>(amount) * 8);
  if (touch) Touch(interpreter, p, yAxis);
}

void FitStem(TTH_BASIC_COMMAND& command, TTH_INTERPRETER& interpreter, bool yAxis) {
  TthKindInfo info;
  if (!LookUpTthKind(command.code, &info) || info.stemParameter < 0 || interpreter.ppem <= 0) return;
  const int32_t p0 = command.parameters[0], p1 = command.parameters[1];
  int32_t& s = command.parameters[info.stemParameter];
  if (s < 0 || !interpreter.HasPoint(p0) || !interpreter.HasPoint(p1)) return;
  const double d =
      static_cast<double>(Coordinate(interpreter.Unhinted(p1), yAxis)) - Coordinate(interpreter.Unhinted(p0), yAxis);
  const int32_t v = RoundHalfDown(static_cast<double>(interpreter.unitsPerEm) / interpreter.ppem * d);
  s = yAxis ? interpreter.FitStemH(s, v) : interpreter.FitStemV(s, v);
}

// A single link over at most 2/64 pixel that would be rounded to a whole pixel keeps its
// measured distance instead.
void ShortLinkRule(TTH_BASIC_COMMAND& command, const TTH_INTERPRETER& interpreter, bool yAxis) {
  const int32_t p0 = command.parameters[0], p1 = command.parameters[1];
  if (!interpreter.HasPoint(p0) || !interpreter.HasPoint(p1)) return;
  const int64_t d =
      static_cast<int64_t>(Coordinate(interpreter.Unhinted(p1), yAxis)) - Coordinate(interpreter.Unhinted(p0), yAxis);
  if (std::llabs(d) <= 2 && command.parameters[2] == -2) command.parameters[2] = -1;
}

}  // namespace

int TTH_BASIC_COMMAND::IsHorizontal() const {
  TthKindInfo info;
  return LookUpTthKind(code, &info) ? info.horizontal : 0;
}

void TTH_BASIC_COMMAND::ShiftPoints(int32_t offset) {
  for (int32_t i = 0; i < PointParameterCount() && i < kTthMaxParameters; ++i) {
    parameters[i] = ShiftedPointParameter(parameters[i], offset);
  }
}

void TTH_BASIC_COMMAND::FitStemX(TTH_INTERPRETER& interpreter) { FitStem(*this, interpreter, false); }
void TTH_BASIC_COMMAND::FitStemY(TTH_INTERPRETER& interpreter) { FitStem(*this, interpreter, true); }

void TTH_BASIC_COMMAND::RoundX(TTH_INTERPRETER& interpreter, int32_t point, int32_t rounding) {
  if (rounding < 0 || !interpreter.HasPoint(point)) return;
  TTH_POINT& p = interpreter.Current(point);
  p.x = RoundByParameter(p.x, rounding);
  p.touched |= kTthTouchedX;
}

void TTH_BASIC_COMMAND::RoundY(TTH_INTERPRETER& interpreter, int32_t point, int32_t rounding) {
  if (rounding < 0 || !interpreter.HasPoint(point)) return;
  TTH_POINT& p = interpreter.Current(point);
  p.y = RoundByParameter(p.y, rounding);
  p.touched |= kTthTouchedY;
}

template <uint16_t Code>
TTH_KIND_COMMAND<Code>::TTH_KIND_COMMAND() {
  TthKindInfo info;
  LookUpTthKind(Code, &info);
  Init(Code, info.parameterCount);
}

template <uint16_t Code>
TTH_KIND_COMMAND<Code>::TTH_KIND_COMMAND(int32_t p0, int32_t p1, int32_t p2, int32_t p3) : TTH_KIND_COMMAND() {
  const int32_t values[4] = {p0, p1, p2, p3};
  for (int32_t i = 0; i < parameterCount && i < 4; ++i) parameters[i] = values[i];
}

template <uint16_t Code>
void TTH_KIND_COMMAND<Code>::Apply(TTH_INTERPRETER& interpreter) {
  const bool yAxis = IsHorizontal() == 0;
  if constexpr (Code == kTthALIGNTOP || Code == kTthALIGNBOTTOM) {
    AlignToZone(interpreter, parameters, Code == kTthALIGNTOP);
  } else if constexpr (Code == kTthSINGLELINKH || Code == kTthSINGLELINKV) {
    SingleLink(interpreter, parameters, yAxis);
  } else if constexpr (Code == kTthDOUBLELINKH || Code == kTthDOUBLELINKV) {
    DoubleLink(interpreter, parameters, yAxis);
  } else if constexpr (Code == kTthALIGNH || Code == kTthALIGNV) {
    Align(interpreter, parameters, yAxis);
  } else if constexpr (Code == kTthINTERPOLATEH || Code == kTthINTERPOLATEV) {
    Interpolate(interpreter, parameters, yAxis);
  } else {
    Delta(interpreter, parameters, yAxis, Code == kTthMIDDLEDELTAH || Code == kTthMIDDLEDELTAV);
  }
}

template <uint16_t Code>
void TTH_KIND_COMMAND<Code>::Prepare(TTH_INTERPRETER& interpreter) {
  if constexpr (Code >= kTthSINGLELINKH && Code <= kTthDOUBLELINKV) {
    if (IsHorizontal()) {
      FitStemX(interpreter);
    } else {
      FitStemY(interpreter);
    }
    if constexpr (Code == kTthSINGLELINKH || Code == kTthSINGLELINKV) ShortLinkRule(*this, interpreter, !IsHorizontal());
  }
}

template <uint16_t Code>
int TTH_KIND_COMMAND<Code>::UsesPoint(int32_t q) const {
  if constexpr (Code == kTthSINGLELINKH || Code == kTthSINGLELINKV) return q == parameters[0];
  if constexpr (Code == kTthINTERPOLATEH || Code == kTthINTERPOLATEV) return q == parameters[1] || q == parameters[2];
  return 0;
}

template <uint16_t Code>
int TTH_KIND_COMMAND<Code>::MovesPoint(int32_t q) const {
  if constexpr (Code == kTthSINGLELINKH || Code == kTthSINGLELINKV) return q == parameters[1];
  if constexpr (Code == kTthDOUBLELINKH || Code == kTthDOUBLELINKV) return q == parameters[0] || q == parameters[1];
  if constexpr (IsTthDelta(Code)) return 0;
  return q == parameters[0];
}

#define TTH_KIND(code, name, count, points, stem, horizontal) template class TTH_KIND_COMMAND<code>;
#include "fontlib/glyph/tt_command_kinds.def"
#undef TTH_KIND

TTH_COMMAND* CreateTypedCommand(int32_t code) {
  switch (code) {
#define TTH_KIND(c, name, count, points, stem, horizontal) \
  case c:                                                  \
    return new TTH_KIND_COMMAND<c>();
#include "fontlib/glyph/tt_command_kinds.def"
#undef TTH_KIND
    default:
      return nullptr;
  }
}

}  // namespace fontlib
