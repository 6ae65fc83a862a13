// Overlap removal on the library's glyphs. The geometry is done by the program's one curve
// engine, which the library does not link: whoever links both installs it here as the overlap
// service. The glyph side chooses the paths, hands them over as plain outlines and writes the
// answer back into the glyph.
#pragma once

#include <cstdint>
#include <vector>

namespace fontlib {

// One piece of a closed path in font units: a line to pts[0], a quadratic through pts[0] to
// pts[1], or a cubic through pts[0] and pts[1] to pts[2].
struct OverlapSegment {
  enum Kind : int8_t { kLine = 1, kQuadratic = 2, kCubic = 3 };
  Kind kind = kLine;
  double pts[3][2] = {};
};

struct OverlapPath {
  double start[2] = {};
  std::vector<OverlapSegment> segments;
};

// What the overlap service makes of the closed paths it is given:
// - kUnite: the paths united under the rule, filled paths counterclockwise (y up), holes
//   clockwise;
// - kInnerBoundaries: the outlines of the areas where the paths overlap (wind two or more
//   times under the non-zero rule), oriented as kUnite;
// - kSubtract: the united paths without what the united cutter covers, oriented as kUnite.
enum class OverlapJob : int8_t { kUnite, kInnerBoundaries, kSubtract };
struct OverlapRequest {
  OverlapJob job = OverlapJob::kUnite;
  bool even_odd = false;                             // the rule of `in`; the cutter's is non-zero
  const std::vector<OverlapPath>* cutter = nullptr;  // kSubtract only
};
// Answers 0 or a failure code of the engine (with nothing in `out`).
using OverlapService = int32_t (*)(const std::vector<OverlapPath>& in, const OverlapRequest& request,
                                   std::vector<OverlapPath>* out);
void SetOverlapService(OverlapService service);
OverlapService GetOverlapService();

// GLYPH::RemoveOverlap's answer when no overlap service is installed.
inline constexpr int32_t kOverlapNoService = -1;

// Flags of GLYPH::RemoveOverlap: the even-odd rule instead of the non-zero rule; oriented
// paths (the service always orients them); every path, not only the selected ones.
inline constexpr int32_t kOverlapEvenOdd = 0x1;
inline constexpr int32_t kOverlapOrient = 0x2;
inline constexpr int32_t kOverlapAllPaths = 0x1000;

}  // namespace fontlib
