// Compatibility of the corresponding paths of several glyphs: every point is described by a
// set of geometric features, the points of each path are matched to those of the path with
// the most points by feature scores and by position along the path, the gaps are filled, and
// every path gets on-curve points where it lacks a match, so that all end with equal counts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/paths/measured_polyline.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

inline constexpr int kMostMatchedPaths = 16;
inline constexpr int kScoredFeatures = 21;

// Feature bits of a point (bits 0-20 are scored).
inline constexpr uint32_t kFeatureTop = 0x1, kFeatureBottom = 0x2;           // vertical extremum
inline constexpr uint32_t kFeatureTurnLeft = 0x4, kFeatureTurnRight = 0x8;   // horizontal extremum
inline constexpr uint32_t kFeatureBoxTop = 0x10, kFeatureBoxBottom = 0x20, kFeatureBoxLeft = 0x40,
                          kFeatureBoxRight = 0x80;
inline constexpr uint32_t kFeatureOutRetracted = 0x100, kFeatureInRetracted = 0x200;
inline constexpr uint32_t kFeatureFlat = 0x400, kFeatureSteep = 0x800, kFeatureReversal = 0x1000;
inline constexpr uint32_t kFeatureInDown = 0x2000, kFeatureInUp = 0x8000, kFeatureInLeft = 0x20000,
                          kFeatureInRight = 0x80000;
inline constexpr uint32_t kFeatureOutUp = 0x4000, kFeatureOutDown = 0x10000, kFeatureOutRight = 0x40000,
                          kFeatureOutLeft = 0x100000;
inline constexpr uint32_t kFeatureInsertedRow = 0x40000000, kFeatureMatched = 0x80000000;

inline constexpr int16_t kCertainScore = 0x7FFF;
inline constexpr uint16_t kPositionEnd = 0xFFFF;  // 1.0 as a 16-bit position

// One point of one path: its features, its best score so far, the reference row it matched
// (-1 none) and its position along the path.
struct MatchPoint {
  uint32_t mask = 0;
  int16_t score = 0;
  int32_t matched = -1;
  uint16_t position = 0;
};

// One row of the reference path (one of its points, or a row inserted by gap filling): its
// features and position, and per path the point matched to it (-1 none) with the score.
struct ReferenceRow {
  uint32_t mask = 0;
  uint16_t position = 0;
  std::array<int32_t, kMostMatchedPaths> match{};
  std::array<int16_t, kMostMatchedPaths> score{};
};

struct MatchTable {
  int32_t path_count = 0;
  int32_t reference = 0;  // the first path with the most triples
  int16_t window = 9;
  int16_t best_rejected = 0;
  int32_t threshold = 0;
  Fixed step = 0;  // 1.0 / (largest triple count - 1)
  std::vector<ObjRef> paths;
  std::vector<MeasuredPolyline> polylines;
  std::vector<bool> changed;
  std::vector<Rect> bounds;
  std::vector<int32_t> counts;
  std::vector<std::vector<MatchPoint>> points;  // per path, one per triple and the closing copy
  std::vector<ReferenceRow> rows;
  std::array<int16_t, kScoredFeatures> weights{};
  int32_t weight_total = 0;
};

// The default feature weights: bits 0-3 weigh 10, bits 4-11 weigh 8, bits 12-20 weigh 10.
std::array<int16_t, kScoredFeatures> DefaultFeatureWeights();
// Fills the table for its paths; false when the paths cannot be matched (a reference path of
// fewer than two triples, start points that no extreme brings into one quadrant).
bool MatchTableBuild(MatchTable& table);
// The weights of the table's points: a feature bit found at agreeing positions in every path
// more than once weighs its default squared.
void FeatureWeights(MatchTable& table);
// The score of a candidate's features against the reference point's, with its deviations
// from the expected position relative to the last match and absolute.
int16_t FeatureScore(const MatchTable& table, uint32_t reference, uint32_t candidate, int32_t relative,
                     int32_t absolute);
// One matching pass over the reference rows with the candidate window and the acceptance
// threshold; the best rejected score is kept in the table.
void MatchPass(MatchTable& table, int16_t window, int32_t threshold);
// Gives the points of a path that lie between two matches, and have no reference row, rows
// of their own inserted into the reference.
void MatchFillGaps(MatchTable& table);
// Inserts into every path the points it lacks at the positions interpolated between its
// matches; answers how many were inserted.
int32_t MatchInsertPoints(MatchTable& table);
void MatchTableFree(MatchTable& table);

// Makes the paths (corresponding paths of several glyphs, components excepted) compatible;
// true when it handled them, false when it declines (more than 16 paths, a table that could
// not be built, or a match that would leave the counts apart), the paths then unchanged.
// Each changed path's character is handed to `announce` when one is given.
bool PathsMakeCompatible(const std::vector<ObjRef>& paths, const std::vector<ObjRef>& characters,
                         const std::function<void(ObjRef character)>& announce = {});
