#include "truetype/tt_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "truetype/tt_hint_commands.h"

namespace fontlib {

namespace {

// Composite nesting and the points of one glyph are bounded: a TrueType glyph holds at most
// 65,535 points, and deeper nesting than this only comes from broken or hostile data.
constexpr int32_t kMostPoints = 0xFFFF;

int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t& AxisCoordinate(TTH_POINT& p, bool yAxis) { return yAxis ? p.y : p.x; }

// Applies f to |v| and gives the result v's sign.
template <typename F>
int32_t Signed(int32_t v, F f) {
  const int64_t a = v < 0 ? -static_cast<int64_t>(v) : v;
  const int64_t r = f(a);
  return ClampToInt32(v < 0 ? -r : r);
}

int MarkedContoursLeftOut() {
  const LIBRARY_OPTIONS* options = LibraryOptions();
  return options == nullptr || options->protectMarkedPaths != 0;
}

}  // namespace

int32_t RoundToGrid(int32_t v) {
  return Signed(v, [](int64_t a) { return (a + 32) / 64 * 64; });
}
int32_t RoundDownToGrid(int32_t v) {
  return Signed(v, [](int64_t a) { return a / 64 * 64; });
}
int32_t RoundUpToGrid(int32_t v) {
  return Signed(v, [](int64_t a) { return (a + 63) / 64 * 64; });
}
int32_t RoundToHalfGrid(int32_t v) {
  return Signed(v, [](int64_t a) { return a / 64 * 64 + 32; });
}
int32_t RoundToDoubleGrid(int32_t v) {
  return Signed(v, [](int64_t a) { return (a + 16) / 32 * 32; });
}

int32_t RoundByParameter(int32_t v, int32_t rounding) {
  switch (rounding) {
    case 1:
      return RoundDownToGrid(v);
    case 2:
      return RoundUpToGrid(v);
    case 3:
      return RoundToHalfGrid(v);
    case 4:
      return RoundToDoubleGrid(v);
    default:
      return rounding < 0 ? v : RoundToGrid(v);
  }
}

int32_t RoundHalfDown(double x) {
  const double r = std::ceil(x - 0.5);
  if (!(r >= static_cast<double>(INT32_MIN))) return std::isnan(r) ? 0 : INT32_MIN;
  if (r > static_cast<double>(INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// ---- points and rings ----

void TTH_POINT::ToPixels() {
  x = RoundHalfDown(x / 64.0);
  y = RoundHalfDown(y / 64.0);
}

void TTH_POINT::Scale(int32_t size, int32_t unitsPerEm) {
  if (unitsPerEm == 0) return;
  x = RoundHalfDown(static_cast<double>(x) * size / unitsPerEm);
  y = RoundHalfDown(static_cast<double>(y) * size / unitsPerEm);
}

void TTH_POINT::SetFontUnits(int32_t fx, int32_t fy, uint16_t k) {
  x = ClampToInt32(static_cast<int64_t>(fx) * 64);
  y = ClampToInt32(static_cast<int64_t>(fy) * 64);
  kind = k;
  touched = 0;
}

void TTH_POINT::SetDoubles(double fx, double fy, uint16_t k) {
  x = RoundHalfDown(fx * 64);
  y = RoundHalfDown(fy * 64);
  kind = k;
  touched = 0;
}

int32_t TTH_RING::CenterStem(int32_t* a, int32_t* b, int32_t w) {
  const double middle = (static_cast<double>(*a) + *b) / 2;
  int32_t centre = RoundHalfDown(middle);
  const int64_t magnitude = w < 0 ? -static_cast<int64_t>(w) : w;
  const int64_t pixels = std::max<int64_t>(1, magnitude / 64);
  width = ClampToInt32(pixels * 64);
  if (pixels % 2 == 0) {
    centre = RoundToGrid(centre);
  } else {
    // The middle of the pixel the centre lies in.
    centre = ClampToInt32((static_cast<int64_t>(centre) >> 6) * 64 + 32);
  }
  int32_t* lower = *a <= *b ? a : b;
  int32_t* upper = lower == a ? b : a;
  *lower = ClampToInt32(static_cast<int64_t>(centre) - width / 2);
  *upper = ClampToInt32(static_cast<int64_t>(centre) + width / 2);
  return centre;
}

void TTH_RING::CenterStemY(TTH_POINT* p1, TTH_POINT* p2, int32_t w) { centerY = CenterStem(&p1->y, &p2->y, w); }
void TTH_RING::CenterStemX(TTH_POINT* p1, TTH_POINT* p2, int32_t w) { centerX = CenterStem(&p1->x, &p2->x, w); }

void TTH_RING::SetCenterYFromEdge(int32_t edgePixels, int above) {
  centerY = ClampToInt32(static_cast<int64_t>(edgePixels) * 64 + (above ? width / 2 : -(width / 2)));
}

void TTH_RING::SetCenterXFromEdge(int32_t edgePixels, int above) {
  centerX = ClampToInt32(static_cast<int64_t>(edgePixels) * 64 + (above ? width / 2 : -(width / 2)));
}

void TTH_RING::ScaleCenter(double ratio) {
  centerX = RoundHalfDown(centerX * ratio);
  centerY = RoundHalfDown(centerY * ratio);
}

// ---- the interpreter ----

TTH_INTERPRETER::TTH_INTERPRETER() {
  LoadFontHints(nullptr);
  LoadGlyph(nullptr);
}

TTH_COMMAND* TTH_INTERPRETER::CreateCommand(int32_t code) { return CreateTypedCommand(code); }

void TTH_INTERPRETER::LoadFontHints(FONT* f) {
  font = f;
  unitsPerEm = 1000;
  if (f == nullptr) return;
  unitsPerEm = f->info.unitsPerEm;
  const TT_INFO& tt = f->ttInfo;
  auto copyZones = [](const ITEMARRAY<TT_ZONE>& from, ITEMARRAY<TTH_ZONE>* to) {
    to->Clear();
    to->Reserve(from.count);
    for (int32_t i = 0; i < from.count; ++i) *to->At(i) = TTH_ZONE{from.data[i].position, from.data[i].width};
  };
  auto copyStems = [](const ITEMARRAY<TT_STEM>& from, ITEMARRAY<int32_t>* to) {
    to->Clear();
    to->Reserve(from.count);
    for (int32_t i = 0; i < from.count; ++i) *to->At(i) = from.data[i].width;
  };
  copyZones(tt.topZones, &topZones);
  copyZones(tt.bottomZones, &bottomZones);
  copyStems(tt.hStems, &hStemsPx);
  copyStems(tt.vStems, &vStemsPx);
  topZonesFU.CopyFrom(&topZones);
  bottomZonesFU.CopyFrom(&bottomZones);
  hStemsFU.CopyFrom(&hStemsPx);
  vStemsFU.CopyFrom(&vStemsPx);
}

void TTH_INTERPRETER::LoadGlyph(GLYPH* g, ITEMARRAY<GLYPH*>* glyphList) {
  glyph = g;
  loadedGlyphList = glyphList;
  if (g == nullptr) loadedPoints.Clear();
  LoadOutline(glyphList);
}

void TTH_INTERPRETER::AppendGlyphPoints(const GLYPH* g) {
  const bool leaveMarked = MarkedContoursLeftOut() != 0;
  const NODE* node = g->GetNode(0);
  bool skipping = false;
  for (int32_t i = 0; i < g->nodeCount && node != nullptr; ++i, node = node->Next(g->masters)) {
    const int type = node->GetType();
    if (type == kNodeMove) skipping = leaveMarked && (node->Flags() & kNodeMark) != 0;
    if (skipping || loadedPoints.count >= kMostPoints) continue;
    const SHORTPOINT p = g->OnPoint(node, 0);
    uint16_t kind = type == kNodeQuadratic ? kTthOffCurve : kTthOnCurve;
    if (type == kNodeMove) kind |= kTthContourStart;
    TTH_POINT point;
    point.SetFontUnits(ClampToInt32(int64_t{p.x} - originX), ClampToInt32(int64_t{p.y} - originY), kind);
    AppendAmortised(&loadedPoints, point);
  }
}

void TTH_INTERPRETER::LoadOutline(ITEMARRAY<GLYPH*>* glyphList) {
  if (glyph != nullptr) {
    loadedPoints.Clear();
    loadedPoints.Reserve(std::min(glyph->nodeCount, kMostPoints) + 2);
    // Components follow the glyph's own outline, each placed as master 0 says.
    if (glyphList == nullptr && font != nullptr) glyphList = font->glyphs;
    if (glyph->HasParts(kPartComponents) && glyphList != nullptr) {
      GLYPH resolved(glyph);
      const GLYPH_LIST list{glyphList->data, glyphList->count};
      resolved.DecomposeComponents(&list, 1);
      AppendGlyphPoints(&resolved);
    } else {
      AppendGlyphPoints(glyph);
    }
    const int32_t a = font != nullptr ? font->info.unitsPerEm / 50 : 20;
    SHORTPOINT advance;
    glyph->GetAdvance(&advance, 0, nullptr);
    TTH_POINT phantom;
    phantom.SetFontUnits(-originX, -originY - a, kTthPhantom);
    loadedPoints.Append(&phantom, 1);
    phantom.SetFontUnits(advance.x - originX, -originY - a, kTthPhantom);
    loadedPoints.Append(&phantom, 1);
  }
  unhintedPoints.CopyFrom(&loadedPoints);
  points.CopyFrom(&unhintedPoints);
}

void TTH_INTERPRETER::SetPpem(int32_t p) {
  if (p >= 0) ppem = p;
  if (unitsPerEm == 0) return;
  LoadOutline(loadedGlyphList);
  LoadFontHints(font);
  ScaleLoaded();
}

void TTH_INTERPRETER::ScaleLoaded() {
  if (unitsPerEm == 0) return;
  for (int32_t i = 0; i < points.count; ++i) points.data[i].Scale(ppem, unitsPerEm);
  unhintedPoints.CopyFrom(&points);
  ScaleZones();
  ScaleStems(true);
  ScaleStems(false);
}

void TTH_INTERPRETER::ScaleZones() {
  topZones.CopyFrom(&topZonesFU);
  bottomZones.CopyFrom(&bottomZonesFU);
  const int64_t u = unitsPerEm;
  for (int32_t k = 0; k < bottomZones.count + topZones.count; ++k) {
    const bool bottom = k < bottomZones.count;
    TTH_ZONE& zone = bottom ? bottomZones.data[k] : topZones.data[k - bottomZones.count];
    int32_t d = 0;
    if (font != nullptr) {
      const int32_t found = font->ttInfo.FindTriple(k, ppem);
      if (found >= 0) d = font->ttInfo.triples.data[found].value;
    }
    const int64_t position = zone.position;
    const int64_t magnitude = position < 0 ? -position : position;
    const int64_t r = (u / 2 + ppem * magnitude * 64) / u;
    const int64_t whole = (r + 32) / 64;
    const int64_t sign = position < 0 ? -1 : (position > 0 ? 1 : 0);
    zone.position = RoundToGrid(ClampToInt32(sign * whole * 64 + static_cast<int64_t>(d) * 8));
    const int64_t width = zone.width < 0 ? -static_cast<int64_t>(zone.width) : zone.width;
    zone.width = ClampToInt32(width * ppem / u);
  }
}

void TTH_INTERPRETER::ScaleStems(bool horizontal) {
  ITEMARRAY<int32_t>& pixels = horizontal ? hStemsPx : vStemsPx;
  const ITEMARRAY<int32_t>& widths = horizontal ? hStemsFU : vStemsFU;
  pixels.CopyFrom(&widths);
  const int64_t u = unitsPerEm;
  for (int32_t i = 0; i < widths.count; ++i) {
    int32_t t[4] = {0, 0, 0, 0};
    if (font != nullptr) {
      const ITEMARRAY<TT_STEM>& stems = horizontal ? font->ttInfo.hStems : font->ttInfo.vStems;
      if (i < stems.count) std::copy(stems.data[i].ppm, stems.data[i].ppm + 4, t);
    }
    const int64_t scaled = (2 * static_cast<int64_t>(widths.data[i]) * ppem + u) / (2 * u);
    int64_t result;
    if (t[0] == 0 && t[1] == 0) {
      result = std::max<int64_t>(1, scaled);
    } else if (ppem < t[0]) {
      result = 1;
    } else if (ppem < t[1]) {
      result = 2;
    } else if (ppem < t[2]) {
      result = 3;
    } else if (ppem < t[3]) {
      result = 4;
    } else {
      result = std::max<int64_t>(5, scaled);
    }
    pixels.data[i] = ClampToInt32(result);
  }
}

void TTH_INTERPRETER::Run(int32_t p, int sortFirst) {
  if (sortFirst) SortProgram();
  SetPpem(p);
  ApplyCommands();
}

void TTH_INTERPRETER::RunLoaded(int32_t p) {
  if (p >= 0) ppem = p;
  if (unitsPerEm != 0) {
    unhintedPoints.CopyFrom(&loadedPoints);
    points.CopyFrom(&unhintedPoints);
    ScaleLoaded();
  }
  ApplyCommands();
}

void TTH_INTERPRETER::ApplyCommands() {
  for (int32_t i = 0; i < commands.count; ++i) {
    if (commands.data[i]->code < kTthFINALDELTAH) commands.data[i]->Apply(*this);
  }
  InterpolateUntouchedX();
  InterpolateUntouchedY();
  for (int32_t i = 0; i < commands.count; ++i) {
    if (commands.data[i]->code > kTthMIDDLEDELTAV) commands.data[i]->Apply(*this);
  }
}

int32_t TTH_INTERPRETER::StemPixels(bool yAxis, int32_t s) const {
  const ITEMARRAY<int32_t>& stems = yAxis ? hStemsPx : vStemsPx;
  return s >= 0 && s < stems.count ? stems.data[s] : -1;
}

int32_t TTH_INTERPRETER::FindZone(int32_t y) const {
  auto holds = [y](int64_t a, int64_t b) { return std::min(a, b) - 2 <= y && y <= std::max(a, b) + 2; };
  for (int32_t i = 0; i < bottomZonesFU.count; ++i) {
    const TTH_ZONE& z = bottomZonesFU.data[i];
    if (holds(static_cast<int64_t>(z.position) - z.width, z.position)) return i;
  }
  for (int32_t i = 0; i < topZonesFU.count; ++i) {
    const TTH_ZONE& z = topZonesFU.data[i];
    if (holds(z.position, static_cast<int64_t>(z.position) + z.width)) return i + bottomZonesFU.count;
  }
  return -1;
}

int32_t TTH_INTERPRETER::FitStemH(int32_t stem, int32_t v) const {
  if (stem < 0 || stem >= hStemsFU.count) return stem;
  const int64_t a = std::llabs(static_cast<int64_t>(v)), w = 64LL * hStemsFU.data[stem];
  return std::min(a, w) < std::llabs(a - w) || a == 0 ? -1 : stem;
}

int32_t TTH_INTERPRETER::FitStemV(int32_t stem, int32_t v) const {
  if (stem < 0 || stem >= vStemsFU.count) return stem;
  const int64_t a = std::llabs(static_cast<int64_t>(v)), w = 64LL * vStemsFU.data[stem];
  return std::min(a, w) < std::llabs(a - w) || a == 0 ? -1 : stem;
}

int32_t TTH_INTERPRETER::NearestStem(int horizontal, double dx, double dy) const {
  const double c = std::fabs(horizontal ? dx : dy);
  const ITEMARRAY<int32_t>& widths = horizontal ? vStemsFU : hStemsFU;
  int32_t best = -1;
  double bestDistance = 0;
  for (int32_t i = 0; i < widths.count; ++i) {
    const double distance = std::fabs(c - widths.data[i]);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  if (best < 0) return -1;
  const double whole = std::trunc(c) * 64;
  const int32_t v = whole >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(whole);
  return horizontal ? FitStemV(best, v) : FitStemH(best, v);
}

int32_t TTH_INTERPRETER::FindNearestStem(int horizontal, int32_t a, int32_t b) const {
  double dx = 0, dy = 0;
  if (glyph != nullptr && a >= 0 && b >= 0 && a < glyph->nodeCount && b < glyph->nodeCount) {
    const SHORTPOINT pa = glyph->OnPoint(glyph->GetNode(a), 0), pb = glyph->OnPoint(glyph->GetNode(b), 0);
    dx = static_cast<double>(pa.x) - pb.x;
    dy = static_cast<double>(pa.y) - pb.y;
  } else if (HasPoint(a) && HasPoint(b) && ppem > 0) {
    const double f = static_cast<double>(unitsPerEm) / ppem / 64;
    dx = (static_cast<double>(Unhinted(a).x) - Unhinted(b).x) * f;
    dy = (static_cast<double>(Unhinted(a).y) - Unhinted(b).y) * f;
  } else {
    return -1;
  }
  return NearestStem(horizontal, dx, dy);
}

int TTH_INTERPRETER::MovesPhantomPoint() const {
  const int32_t n = points.count;
  if (n < 2) return 0;
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    const bool shiftsX = c->code == kTthMIDDLEDELTAH || c->code == kTthFINALDELTAH;
    if (shiftsX && (c->parameters[0] == n - 2 || c->parameters[0] == n - 1)) return 1;
    if (c->MovesPoint(n - 2) || c->MovesPoint(n - 1)) return 1;
  }
  return 0;
}

TTH_BOUNDS TTH_INTERPRETER::BoundsWithoutPhantoms(const ITEMARRAY<TTH_POINT>& list) {
  TTH_BOUNDS box{INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX};
  for (int32_t i = 0; i + 2 < list.count; ++i) {
    const TTH_POINT& p = list.data[i];
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

void TTH_INTERPRETER::FindContour(int32_t point, int32_t* first, int32_t* last) const {
  const int32_t n = points.count;
  int32_t f = std::clamp(point, 0, n > 0 ? n - 1 : 0);
  while (f > 0 && (points.data[f].kind & kTthContourStart) == 0) --f;
  int32_t l = f;
  while (l + 1 < n && (points.data[l + 1].kind & kTthContourStart) == 0) ++l;
  *first = f;
  *last = l;
}

void TTH_INTERPRETER::InterpolatePoint(bool yAxis, int32_t p, int32_t r1, int32_t r2, bool commandRule) {
  int32_t& current = AxisCoordinate(points.data[p], yAxis);
  const int64_t t = current;
  const int64_t unhinted = commandRule ? t : AxisCoordinate(unhintedPoints.data[p], yAxis);
  const int64_t c1 = AxisCoordinate(points.data[r1], yAxis), o1 = AxisCoordinate(unhintedPoints.data[r1], yAxis);
  const int64_t c2 = AxisCoordinate(points.data[r2], yAxis), o2 = AxisCoordinate(unhintedPoints.data[r2], yAxis);
  if (commandRule && c1 == o1 && c2 == o2) return;
  if (o1 == o2) {
    current = ClampToInt32(unhinted + (t < o1 ? c1 - o1 : c2 - o2));
  } else if (commandRule || (std::min(o1, o2) <= t && t <= std::max(o1, o2))) {
    current = RoundHalfDown(static_cast<double>(unhinted - o1) / static_cast<double>(o2 - o1) *
                                static_cast<double>(c2 - c1) +
                            static_cast<double>(c1));
  } else if (o1 < o2) {
    // Outside the references the point moves with the one on its side.
    current = ClampToInt32(unhinted + (unhinted > o1 ? c2 - o2 : c1 - o1));
  } else {
    current = ClampToInt32(unhinted + (unhinted < o2 ? c2 - o2 : c1 - o1));
  }
}

void TTH_INTERPRETER::InterpolateUntouched(bool yAxis) {
  const uint16_t bit = yAxis ? kTthTouchedY : kTthTouchedX;
  const int32_t n = std::min(points.count, unhintedPoints.count);
  auto touched = [this, bit](int32_t i) { return (points.data[i].touched & bit) != 0; };
  for (int32_t start = 0; start < n;) {
    int32_t first, last;
    FindContour(start, &first, &last);
    last = std::min(last, n - 1);
    start = last + 1;
    int32_t f = first;
    while (f <= last && !touched(f)) ++f;
    if (f > last) continue;
    int32_t l = last;
    while (!touched(l)) --l;
    for (int32_t i = first; i < f; ++i) InterpolatePoint(yAxis, i, l, f, false);
    for (int32_t i = l + 1; i <= last; ++i) InterpolatePoint(yAxis, i, l, f, false);
    for (int32_t q = f, j = f + 1; j <= l; ++j) {
      if (!touched(j)) continue;
      for (int32_t i = q + 1; i < j; ++i) InterpolatePoint(yAxis, i, q, j, false);
      q = j;
    }
  }
}

}  // namespace fontlib
