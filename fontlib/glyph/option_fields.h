// Field types and defaults of the generation settings table (generation_options.def),
// shared by the generation options record and the library options record.
#pragma once

#include <cstdint>

#include "fontlib/outline/points.h"

namespace fontlib {

using OptionI32 = int32_t;
using OptionU16 = uint16_t;
using OptionRATIO = double;
using OptionPAIR = SHORTPOINT;

inline SHORTPOINT OptionPair(int32_t x, int32_t y) { return SHORTPOINT(x, y); }

// The autohinter's tuning block: minimum piece lengths, minimum and maximum stem widths and
// the largest width ratio, horizontal then vertical.
struct AUTOHINT_PARAMS {
  int32_t hMinPieceLength = 60;
  int32_t vMinPieceLength = 60;
  int32_t hMinStemWidth = 20;
  int32_t vMinStemWidth = 20;
  int32_t hMaxStemWidth = 250;
  int32_t vMaxStemWidth = 250;
  double hMaxWidthRatio = 2.0;
  double vMaxWidthRatio = 2.0;
};

}  // namespace fontlib

// Field declarations and default expressions for each kind of setting.
#define QUILL_OPTION_TYPE(kind) ::fontlib::Option##kind
#define QUILL_OPTION_DEFAULT_I32(v) v
#define QUILL_OPTION_DEFAULT_U16(v) v
#define QUILL_OPTION_DEFAULT_RATIO(v) v
#define QUILL_OPTION_DEFAULT_PAIR(v) ::fontlib::OptionPair v
#define QUILL_OPTION_DEFAULT(kind, v) QUILL_OPTION_DEFAULT_##kind(v)
