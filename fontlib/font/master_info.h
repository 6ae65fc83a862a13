// The per-master PostScript hinting values and vertical metrics of a font (MASTER_INFO),
// the font's set of 16 with the ForceBold threshold (MASTER_SET), and their blends.
#pragma once

#include <cstdint>

#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

struct FONT_INFO;

struct MASTER_INFO {
  double fontMatrix[6];
  int32_t forceBold;
  int32_t blueValues[14];
  int32_t otherBlues[10];
  int32_t familyBlues[14];
  int32_t familyOtherBlues[10];
  double blueScale;
  int32_t blueShift;
  int32_t blueFuzz;
  int32_t stdHW;
  int32_t stdVW;
  int32_t stemSnapH[12];
  int32_t stemSnapV[12];
  BOX fontBBox;
  int32_t avgWidth;
  int32_t maxWidth;
  int32_t spareMeasure;
  int32_t ascender;
  int32_t descender;
  int32_t xHeight;
  int32_t capHeight;

  MASTER_INFO() { SetDefaults(1000); }
  // Every member but the box gets its default for the units per em.
  void SetDefaults(int32_t unitsPerEm);
  // Every member 0 (the box empty at both corners).
  void Zero();
};

struct MASTER_SET {
  double forceBoldThreshold = 0.5;
  MASTER_INFO records[16];

  int ForceBoldOfBlend(const MM_WEIGHTS& weights) const;
  MASTER_INFO* Blend(MASTER_INFO* out, const MM_WEIGHTS& weights) const;
};

// n records, record k between the masters of pairs[k] at t; the caller deletes[] them.
MASTER_INFO* BlendMasterInfo(const MASTER_SET& set, int32_t n, const POINT* pairs, double t,
                             const FONT_INFO& info);

}  // namespace fontlib
