// Outline tests, comparisons and command builders of the TrueType autohinter. Outline
// coordinates are the font-unit points of master 0.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fontlib/font/font.h"
#include "fontlib/outline/contour.h"
#include "truetype/tt_hint_commands.h"
#include "truetype/tt_interpreter.h"

namespace fontlib {

namespace {

// Nodes closer than this (squared font units) count as one place.
constexpr int64_t kRoundNeighbourDistance = 25;
constexpr int64_t kStraightRunDistance = 36;

bool IsNode(const CONTOUR* outline, int32_t n) { return outline != nullptr && n >= 0 && n < outline->nodeCount; }
SHORTPOINT At(const CONTOUR* outline, int32_t n) { return outline->OnPoint(outline->GetNode(n), 0); }
bool IsOffCurve(const CONTOUR* outline, int32_t n) { return outline->GetNode(n)->GetType() == kNodeQuadratic; }

int64_t SquaredDistance(SHORTPOINT a, SHORTPOINT b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool SamePlace(const CONTOUR* outline, int32_t a, int32_t b) {
  const SHORTPOINT p = At(outline, a), q = At(outline, b);
  return p.x == q.x && p.y == q.y;
}

// The first node of node n's contour: the nearest move node at or before n, node 0 when there
// is none. Stepping back through n's own contour keeps the per-node tests of a glyph from
// walking the whole outline from its first node each time.
int32_t ContourStart(const CONTOUR* outline, int32_t n) {
  for (int32_t k = n; k > 0; --k)
    if (outline->GetNode(k)->GetType() == kNodeMove) return k;
  return 0;
}

void ContourBounds(const CONTOUR* outline, int32_t n, int32_t* first, int32_t* last) {
  if (*first < 0) *first = ContourStart(outline, n);
  if (*last < 0) *last = outline->GetContourEnd(n);
}

// The neighbours along the contour; a closing duplicate of the node is stepped over.
int32_t Previous(const CONTOUR* outline, int32_t n, int32_t first, int32_t last) {
  if (n != first) return n - 1;
  return last - 1 > first && SamePlace(outline, last, n) ? last - 1 : last;
}

int32_t Next(const CONTOUR* outline, int32_t n, int32_t first, int32_t last) {
  if (n != last) return n + 1;
  return first + 1 < last && SamePlace(outline, first, n) ? first + 1 : first;
}

int32_t Low16(int32_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF); }
int32_t High16(int32_t packed) { return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16); }

int MatchDoubleLink(const TTH_COMMAND* command, uint16_t code, const CONTOUR* outline, int32_t tolerance,
                    int32_t node, int32_t c, int32_t d, bool yAxis) {
  if (command == nullptr || command->code != code || !IsNode(outline, node)) return 0;
  for (int32_t j = 0; j < 2; ++j) {
    const int32_t p = command->parameters[j];
    if (!IsNode(outline, p)) continue;
    // The contour ends are looked up, whatever the caller knew of them.
    if (TTH_INTERPRETER::NodeStep(outline, p, node, -1, -1) > 1) continue;
    const SHORTPOINT at = At(outline, p);
    const int64_t off = yAxis ? static_cast<int64_t>(at.y) - High16(d) - High16(c)
                              : static_cast<int64_t>(at.x) - Low16(d) - Low16(c);
    if (std::llabs(off) <= tolerance) return j + 1;
  }
  return 0;
}

// The four size thresholds of a font stem, zeros when the font has none.
void Thresholds(const FONT* font, bool vertical, int32_t stem, int16_t out[4]) {
  std::fill(out, out + 4, 0);
  if (font == nullptr) return;
  const ITEMARRAY<TT_STEM>& stems = vertical ? font->ttInfo.vStems : font->ttInfo.hStems;
  if (stem >= 0 && stem < stems.count) std::copy(stems.data[stem].ppm, stems.data[stem].ppm + 4, out);
}

int SameStem(const TTH_INTERPRETER& one, const TTH_INTERPRETER& other, int32_t a, int32_t b, bool vertical) {
  const ITEMARRAY<int32_t>& mine = vertical ? one.vStemsFU : one.hStemsFU;
  const ITEMARRAY<int32_t>& theirs = vertical ? other.vStemsFU : other.hStemsFU;
  if (a < 0 || a >= mine.count || b < 0 || b >= theirs.count || mine.data[a] != theirs.data[b]) return 0;
  int16_t ta[4], tb[4];
  Thresholds(one.font, vertical, a, ta);
  Thresholds(other.font, vertical, b, tb);
  return std::equal(ta, ta + 4, tb) ? 1 : 0;
}

struct ZoneSpan {
  bool bottom;
  int32_t position;
  int32_t width;
  int64_t lo, hi;
};

bool ZoneByNumber(const TTH_INTERPRETER& interpreter, int32_t k, ZoneSpan* out) {
  const int32_t bottoms = interpreter.bottomZonesFU.count;
  if (k < 0 || k >= bottoms + interpreter.topZonesFU.count) return false;
  const bool bottom = k < bottoms;
  const TTH_ZONE& z = bottom ? interpreter.bottomZonesFU.data[k] : interpreter.topZonesFU.data[k - bottoms];
  const int64_t other = bottom ? static_cast<int64_t>(z.position) - z.width : static_cast<int64_t>(z.position) + z.width;
  *out = ZoneSpan{bottom, z.position, z.width, std::min<int64_t>(z.position, other), std::max<int64_t>(z.position, other)};
  return true;
}

TTH_AUTOHINT_STATE g_autohintState;

}  // namespace

TTH_AUTOHINT_STATE& AutohintState() { return g_autohintState; }
void ResetAutohintState() { g_autohintState = TTH_AUTOHINT_STATE(); }

int32_t TTH_INTERPRETER::NodeStep(const CONTOUR* outline, int32_t a, int32_t b, int32_t lastOfSmaller, int32_t) {
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo == hi) return 0;
  if (!IsNode(outline, lo) || !IsNode(outline, hi)) return 2;  // not neighbours
  const int32_t last = lastOfSmaller >= 0 ? lastOfSmaller : outline->GetContourEnd(lo);
  // lo starts its contour when it is a move node, or node 0 (which starts the first contour).
  const bool loStarts = lo == 0 || outline->GetNode(lo)->GetType() == kNodeMove;
  if (hi <= last) return loStarts && hi == last ? 1 : hi - lo;
  return std::max(2, hi - lo);
}

int TTH_INTERPRETER::IsRoundPoint(const CONTOUR* outline, int32_t n, int32_t first, int32_t last) {
  if (!IsNode(outline, n) || IsOffCurve(outline, n)) return 0;
  ContourBounds(outline, n, &first, &last);
  if (first == last) return 0;
  const SHORTPOINT p = At(outline, n);
  const int32_t q = Previous(outline, n, first, last);
  if (!IsOffCurve(outline, q) && SquaredDistance(p, At(outline, q)) > kRoundNeighbourDistance) return 0;
  const int32_t r = Next(outline, n, first, last);
  return IsOffCurve(outline, r) || SquaredDistance(p, At(outline, r)) <= kRoundNeighbourDistance ? 1 : 0;
}

int TTH_INTERPRETER::HasAlignedSegment(const CONTOUR* outline, int32_t n, int32_t first, int32_t last, int vertical) {
  if (!IsNode(outline, n) || IsOffCurve(outline, n)) return 0;
  ContourBounds(outline, n, &first, &last);
  if (first == last) return 0;
  const SHORTPOINT p = At(outline, n);
  const SHORTPOINT q = At(outline, Previous(outline, n, first, last));
  const SHORTPOINT r = At(outline, Next(outline, n, first, last));
  int64_t f = 4;
  if (SquaredDistance(p, q) > kStraightRunDistance && SquaredDistance(p, r) > kStraightRunDistance) {
    // A nearly straight run through the node allows a steeper segment.
    const double ax = p.x - q.x, ay = p.y - q.y, bx = r.x - q.x, by = r.y - q.y;
    const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
    if (lengths > 0 && (ax * bx + ay * by) / lengths > 0.9) f = 6;
  }
  const int64_t vectors[2][2] = {{p.x - q.x, p.y - q.y}, {r.x - p.x, r.y - p.y}};
  for (const auto& v : vectors) {
    const int64_t across = std::llabs(vertical ? v[0] : v[1]), along = std::llabs(vertical ? v[1] : v[0]);
    if (across < along / f) return 1;
  }
  return 0;
}

int TTH_INTERPRETER::MatchDoubleLinkH(const TTH_COMMAND* command, const CONTOUR* outline, int32_t tolerance,
                                      int32_t node, int32_t c, int32_t d, int32_t) {
  return MatchDoubleLink(command, kTthDOUBLELINKH, outline, tolerance, node, c, d, false) != 0 ? 1 : 0;
}

int TTH_INTERPRETER::MatchDoubleLinkV(const TTH_COMMAND* command, const CONTOUR* outline, int32_t tolerance,
                                      int32_t node, int32_t c, int32_t d, int32_t) {
  return MatchDoubleLink(command, kTthDOUBLELINKV, outline, tolerance, node, c, d, true);
}

void TTH_INTERPRETER::AddSmallSizeDeltas(const CONTOUR* outline, int32_t vStem, int32_t point1, int32_t point2,
                                         int32_t coordinate1, int32_t coordinate2, int flag1, int flag2) {
  if (!IsRoundPoint(outline, point1, -1, -1) || !IsRoundPoint(outline, point2, -1, -1)) return;
  // The last size at which the stem is one pixel wide.
  int32_t limit = 23;
  if (vStem >= 0 && font != nullptr && vStem < font->ttInfo.vStems.count) limit = font->ttInfo.vStems.data[vStem].ppm[0] - 1;
  if (coordinate2 < coordinate1) std::swap(point1, point2);
  const bool right = static_cast<int64_t>(coordinate1) + coordinate2 > 2 * static_cast<int64_t>(AutohintState().centreX);
  const int32_t a = right ? 2 : -2, b = right ? 3 : -3;
  auto add = [this, a, b, limit](int32_t point) {
    if (limit - 9 > 4) {
      AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(point, a, 9, limit - 2));
      AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(point, b, limit - 1, limit));
    } else {
      AppendCommand(new TTH_COMMAND_MIDDLEDELTAH(point, a, 9, limit));
    }
  };
  if (flag1 && right) add(point1);
  if (flag2 && !right) add(point2);
}

int TTH_INTERPRETER::SameVStem(const TTH_INTERPRETER& other, int32_t a, int32_t b) const {
  return SameStem(*this, other, a, b, true);
}

int TTH_INTERPRETER::SameHStem(const TTH_INTERPRETER& other, int32_t a, int32_t b) const {
  return SameStem(*this, other, a, b, false);
}

int TTH_INTERPRETER::CompareZones(const TTH_INTERPRETER& other, int32_t a, int32_t b) const {
  ZoneSpan za, zb;
  if (!ZoneByNumber(*this, a, &za) || !ZoneByNumber(other, b, &zb)) return 0;
  if (za.position == zb.position && za.width == zb.width) return 1;
  if (za.bottom != zb.bottom) return 0;
  if (za.position == zb.position) return zb.width < za.width ? 2 : 3;
  return za.lo <= zb.hi && zb.lo <= za.hi ? 3 : 0;
}

int CompareCandidates(const TTH_CANDIDATE& a, const TTH_CANDIDATE& b) {
  const TTH_AUTOHINT_STATE& state = AutohintState();
  const CONTOUR* outline = state.outline;
  const TTH_INTERPRETER* interpreter = state.interpreter;
  if (outline == nullptr || interpreter == nullptr || !IsNode(outline, a.first) || !IsNode(outline, b.first)) return 0;
  const bool singleA = a.second < 0, singleB = b.second < 0;
  if (singleA != singleB) return singleA ? -1 : 1;
  auto y = [outline, interpreter](int32_t n) { return static_cast<int64_t>(At(outline, n).y) - interpreter->originY; };
  int32_t lowA = a.first, lowB = b.first;
  if (!singleA) {
    if (!IsNode(outline, a.second) || !IsNode(outline, b.second)) return 0;
    int32_t highA = a.second, highB = b.second;
    if (y(highA) < y(lowA)) std::swap(lowA, highA);
    if (y(highB) < y(lowB)) std::swap(lowB, highB);
    const int32_t bottoms = interpreter->bottomZonesFU.count;
    auto zone = [interpreter, &y](int32_t n) {
      const int64_t v = y(n);
      return v < INT32_MIN || v > INT32_MAX ? -1 : interpreter->FindZone(static_cast<int32_t>(v));
    };
    const int32_t zLowA = zone(lowA), zLowB = zone(lowB), zHighA = zone(highA), zHighB = zone(highB);
    const bool bottomA = zLowA >= 0 && zLowA < bottoms, bottomB = zLowB >= 0 && zLowB < bottoms;
    if (bottomA && zLowB < 0) return -1;
    if (bottomB && zLowA < 0) return 1;
    const bool topA = zHighA >= bottoms, topB = zHighB >= bottoms;
    if (topA && zHighB < 0) return -1;
    if (topB && zHighA < 0) return 1;
  }
  const int64_t centre = state.centreY;
  const int64_t order = std::llabs(y(lowB) - centre) - std::llabs(y(lowA) - centre);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

namespace {

// Rounds copies of the two coordinates, the lower one by `lower` and the upper one by
// `upper`, and gives (second - first) in whole pixels.
int32_t PixelDistance(int32_t c1, int32_t c2, int32_t (*lower)(int32_t), int32_t (*upper)(int32_t)) {
  const bool firstLower = c1 <= c2;
  const int64_t r1 = firstLower ? lower(c1) : upper(c1);
  const int64_t r2 = firstLower ? upper(c2) : lower(c2);
  return static_cast<int32_t>((r2 - r1) / 64);
}

}  // namespace

int32_t RoundedDistanceY(const TTH_POINT& p1, const TTH_POINT& p2) { return PixelDistance(p1.y, p2.y, RoundToGrid, RoundToGrid); }
int32_t RoundedDistanceX(const TTH_POINT& p1, const TTH_POINT& p2) { return PixelDistance(p1.x, p2.x, RoundToGrid, RoundToGrid); }
int32_t InnerDistanceY(const TTH_POINT& p1, const TTH_POINT& p2) { return PixelDistance(p1.y, p2.y, RoundUpToGrid, RoundDownToGrid); }
int32_t InnerDistanceX(const TTH_POINT& p1, const TTH_POINT& p2) { return PixelDistance(p1.x, p2.x, RoundUpToGrid, RoundDownToGrid); }
int32_t OuterDistanceY(const TTH_POINT& p1, const TTH_POINT& p2) { return PixelDistance(p1.y, p2.y, RoundDownToGrid, RoundUpToGrid); }
int32_t OuterDistanceX(const TTH_POINT& p1, const TTH_POINT& p2) { return PixelDistance(p1.x, p2.x, RoundDownToGrid, RoundUpToGrid); }

}  // namespace fontlib
