// The variation tables of a TrueType variable font read into the library's Multiple Master
// model: 'fvar' gives the font one design axis per variation axis (named by its tag), 'gvar'
// gives every glyph its masters: master m stands at the corner where the axes of the set
// bits of m are at their maximum, its points and advance those of the variable outline there.
// Neither table is written back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontlib/formats/otf_font.h"

namespace fontlib {

class FONT;

class FVAR_TABLE : public OTF_TABLE {
 public:
  explicit FVAR_TABLE(FONT* target);
  // Reads the table from its owner's source; throws OT_EXCEPTION -4 without an owner, -8
  // without a font, -3 without a source.
  int32_t Read() override;
  // Reads the given bytes into the font (-8 without a font; -100 when they are cut).
  int32_t ReadFrom(std::span<const uint8_t> bytes);
  int32_t Write(bytes::Writer*) override { return 0; }

  FONT* font = nullptr;
  uint32_t version = 0;
  uint16_t axisCount = 0;
};

class GVAR_TABLE : public OTF_TABLE {
 public:
  explicit GVAR_TABLE(FONT* target);
  // As FVAR_TABLE::Read; also -9 when the table's axis count is not the font's.
  int32_t Read() override;
  int32_t ReadFrom(std::span<const uint8_t> bytes);
  int32_t Write(bytes::Writer*) override { return 0; }

  FONT* font = nullptr;
  uint32_t version = 0;
  uint16_t axisCount = 0, sharedTupleCount = 0;
  std::vector<std::vector<int16_t>> sharedTuples;  // 2.14 values, axisCount per tuple
  // Per shared tuple: the master whose corner it is the peak of (a tuple with a single axis
  // at a non-zero value), or -1.
  std::vector<int32_t> tupleMaster;
};

// OT_EXCEPTION codes of the variation tables.
enum : int32_t { kOtNoFont = -8, kOtAxisCountMismatch = -9 };

}  // namespace fontlib
