#include "fontlib/font/master_info.h"

#include <cstring>

#include "fontlib/font/font_info.h"
#include "fontlib/outline/numeric.h"

namespace fontlib {

namespace {

// The six integer arrays of a record (BlueValues, OtherBlues, FamilyBlues,
// FamilyOtherBlues, StemSnapH, StemSnapV); the font's counts say how many entries are used.
int32_t* Values(MASTER_INFO& r, int32_t which) {
  switch (which) {
    case 0: return r.blueValues;
    case 1: return r.otherBlues;
    case 2: return r.familyBlues;
    case 3: return r.familyOtherBlues;
    case 4: return r.stemSnapH;
    default: return r.stemSnapV;
  }
}
const int32_t kArraySizes[6] = {14, 10, 14, 10, 12, 12};

int32_t CountInUse(const FONT_INFO& info, int32_t which) {
  const int32_t counts[6] = {info.blueValuesCount,       info.otherBluesCount, info.familyBluesCount,
                             info.familyOtherBluesCount, info.stemSnapHCount,  info.stemSnapVCount};
  int32_t n = counts[which];
  return n < 0 ? 0 : (n > kArraySizes[which] ? kArraySizes[which] : n);
}

// Scalars blended with the x weights (true) or the y weights (false).
struct Scalar {
  int32_t MASTER_INFO::*member;
  bool x;
};
const Scalar kScalars[] = {
    {&MASTER_INFO::blueShift, false}, {&MASTER_INFO::blueFuzz, false}, {&MASTER_INFO::stdVW, false},
    {&MASTER_INFO::ascender, false},  {&MASTER_INFO::descender, false}, {&MASTER_INFO::xHeight, false},
    {&MASTER_INFO::capHeight, false}, {&MASTER_INFO::stdHW, true},      {&MASTER_INFO::avgWidth, true},
    {&MASTER_INFO::spareMeasure, true}, {&MASTER_INFO::maxWidth, true},
};

int32_t Lerp(int32_t a, int32_t b, double t) { return a + RoundToInt(t * (b - a)); }

}  // namespace

void MASTER_INFO::SetDefaults(int32_t unitsPerEm) {
  double s = unitsPerEm / 1000.0;
  const double matrix[6] = {0.001, 0, 0, 0.001, 0, 0};
  std::memcpy(fontMatrix, matrix, sizeof fontMatrix);
  forceBold = 0;
  std::memset(blueValues, 0, sizeof blueValues);
  std::memset(otherBlues, 0, sizeof otherBlues);
  std::memset(familyBlues, 0, sizeof familyBlues);
  std::memset(familyOtherBlues, 0, sizeof familyOtherBlues);
  blueScale = 0.039625;
  blueShift = 7;
  blueFuzz = 1;
  stdHW = RoundToInt(100 * s);
  stdVW = RoundToInt(50 * s);
  std::memset(stemSnapH, 0, sizeof stemSnapH);
  std::memset(stemSnapV, 0, sizeof stemSnapV);
  avgWidth = maxWidth = 0;
  spareMeasure = RoundToInt(500 * s);
  ascender = RoundToInt(750 * s);
  descender = RoundToInt(-250 * s);
  xHeight = RoundToInt(500 * s);
  capHeight = RoundToInt(700 * s);
}

void MASTER_INFO::Zero() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

int MASTER_SET::ForceBoldOfBlend(const MM_WEIGHTS& weights) const {
  double sum = 0.0;
  for (int32_t i = 0; i < weights.masters && i < 16; ++i) {
    if (records[i].forceBold != 0) sum += weights.x[i];
  }
  return forceBoldThreshold <= sum ? 1 : 0;
}

MASTER_INFO* MASTER_SET::Blend(MASTER_INFO* out, const MM_WEIGHTS& weights) const {
  out->Zero();
  int32_t n = weights.masters < 16 ? weights.masters : 16;
  constexpr int32_t kStride = sizeof(MASTER_INFO);
  const MASTER_INFO& r0 = records[0];
  for (int k = 0; k < 6; ++k) out->fontMatrix[k] = weights.BlendDoubleX(&r0.fontMatrix[k], kStride);
  out->blueScale = weights.BlendDoubleX(&r0.blueScale, kStride);
  MASTER_INFO& first = const_cast<MASTER_INFO&>(r0);
  for (int32_t which = 0; which < 6; ++which) {
    int32_t* from = Values(first, which);
    int32_t* to = Values(*out, which);
    for (int32_t k = 0; k < kArraySizes[which]; ++k) to[k] = weights.BlendIntY(&from[k], kStride);
  }
  for (const Scalar& s : kScalars) {
    const int32_t* v = &(r0.*s.member);
    out->*s.member = s.x ? weights.BlendIntX(v, kStride) : weights.BlendIntY(v, kStride);
  }
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int32_t m = 0; m < n; ++m) {
    const BOX& b = records[m].fontBBox;
    minX += b.min.x * weights.x[m];
    maxX += b.max.x * weights.x[m];
    minY += b.min.y * weights.y[m];
    maxY += b.max.y * weights.y[m];
  }
  out->fontBBox.min = SHORTPOINT(RoundToInt(minX), RoundToInt(minY));
  out->fontBBox.max = SHORTPOINT(RoundToInt(maxX), RoundToInt(maxY));
  out->forceBold = ForceBoldOfBlend(weights);
  return out;
}

MASTER_INFO* BlendMasterInfo(const MASTER_SET& set, int32_t n, const POINT* pairs, double t,
                             const FONT_INFO& info) {
  if (n <= 0) return nullptr;
  auto* out = new MASTER_INFO[static_cast<size_t>(n)];
  for (int32_t k = 0; k < n; ++k) {
    if (pairs[k].x < 0 || pairs[k].x > 15 || pairs[k].y < 0 || pairs[k].y > 15) continue;
    MASTER_INFO& p = const_cast<MASTER_INFO&>(set.records[pairs[k].x]);
    MASTER_INFO& q = const_cast<MASTER_INFO&>(set.records[pairs[k].y]);
    MASTER_INFO& r = out[k];
    for (int i = 0; i < 6; ++i) r.fontMatrix[i] = p.fontMatrix[i] + t * (q.fontMatrix[i] - p.fontMatrix[i]);
    r.blueScale = p.blueScale + t * (q.blueScale - p.blueScale);
    for (const Scalar& s : kScalars) r.*s.member = Lerp(p.*s.member, q.*s.member, t);
    for (int32_t which = 0; which < 6; ++which) {
      int32_t* a = Values(p, which);
      int32_t* b = Values(q, which);
      int32_t* to = Values(r, which);
      for (int32_t i = 0; i < CountInUse(info, which); ++i) to[i] = Lerp(a[i], b[i], t);
    }
    r.fontBBox.min = SHORTPOINT(Lerp(p.fontBBox.min.x, q.fontBBox.min.x, t), Lerp(p.fontBBox.min.y, q.fontBBox.min.y, t));
    r.fontBBox.max = SHORTPOINT(Lerp(p.fontBBox.max.x, q.fontBBox.max.x, t), Lerp(p.fontBBox.max.y, q.fontBBox.max.y, t));
    r.forceBold = 0;
  }
  return out;
}

}  // namespace fontlib
