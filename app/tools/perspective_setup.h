// The parameters of the perspective (three-dimensional transform) tool: the viewing distance
// and the point the projection is taken about, kept in the preferences and edited in the
// Perspective Setup dialog (400).
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

namespace app::tools {

inline constexpr int kPrefPerspective = 55;      // the record below
inline constexpr int32_t kPerspectiveSetupDialog = 400;
inline constexpr int16_t kPerspectiveKindList = 76;

// Reference-point kinds: positions in string list 76.
inline constexpr int16_t kPerspectiveBasepoint = 1;
inline constexpr int16_t kPerspectiveSelectionCentre = 2;
inline constexpr int16_t kPerspectiveGlyphOrigin = 3;
inline constexpr int16_t kPerspectiveLastClick = 4;

// Preference 55 as the preferences hold it: distance (16.16 font units) at offset 0, kind
// (16-bit) at offset 4.
struct PerspectiveParams {
  Fixed distance = 125 << 16;
  int16_t kind = kPerspectiveLastClick;
};

PerspectiveParams ReadPerspectivePreference();
void WritePerspectivePreference(const PerspectiveParams& params);

// Copies distance and kind from the record into the tool's parameters.
void PerspectiveParamsCopy(PerspectiveParams* tool, const PerspectiveParams& record);

// Runs the Perspective Setup dialog over the stored parameters (the defaults when "Remember
// values" is off); on OK stores the choice in the preferences and in the tool. Answers
// whether OK ended it.
bool PerspectiveSetupEdit(PerspectiveParams* tool);

}  // namespace app::tools
