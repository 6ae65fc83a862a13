// Whether corresponding characters of several fonts can be interpolated: the same number of
// subpaths, each of the same kind, outline subpaths with the same number of points. Optionally
// the outlines are repaired first (path directions corrected, points inserted so that the
// counts agree). Used by Multiple Master output and by Blend Fonts.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/object.h"

namespace generate {

inline constexpr int16_t kErrDifferentPathCount = 11506;
inline constexpr int16_t kErrDifferentPathKind = 11507;
inline constexpr int16_t kErrDifferentPointCount = 11508;

// Options: insert points to force a match; correct path directions first.
inline constexpr uint16_t kMatchInsertPoints = 1;
inline constexpr uint16_t kMatchCorrectDirections = 2;

struct CompatibilityResult {
  int16_t code = 0;         // 0 compatible, or one of the codes above
  int16_t font_index = 0;   // 0-based index of the character where the mismatch was found
  int16_t path_index = 0;   // 1-based subpath number (for 11507 and 11508)
};

// Compares `characters` (outline characters, one per font, the first the reference). Each is
// cleaned up, and with kMatchCorrectDirections its paths put in order and turned first; the
// outlines may therefore change. The first mismatch wins: subpath counts over all characters,
// then subpath by subpath, character by character. Components are compared by kind only.
CompatibilityResult CheckOutlineCompatibility(const std::vector<ObjRef>& characters, uint16_t options);

// Point insertion: makes every path of `paths` (outline subpaths) hold as many triples as the
// one with most, each short path's longest segments split in half. Answers whether the counts
// now agree.
bool MatchPointStructures(const std::vector<ObjRef>& paths);
// Splits the longest segments of `path` until it holds `count` triples (a path of fewer than
// two triples has no segment to split and is left alone).
void InsertPointsToMatch(ObjRef path, int32_t count);

}  // namespace generate
