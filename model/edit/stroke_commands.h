// The per-character steps of Expand Stroke and Change Weight: paths drawn as strokes turned
// into the filled outline of a round or square pen, or of a flat calligraphic nib, and
// contours offset by half a weight with the glyph's height or width kept on request.
#pragma once

#include <cstdint>

#include "geometry/engine/bez_types.h"
#include "model/document/change_weight.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

inline constexpr int16_t kExpandStrokeNumber = 400;
inline constexpr int16_t kChangeWeightNumber = 390;

// Stroke styles (the numbers of the dialog's two radio buttons).
inline constexpr int16_t kStrokeNormalPen = 4;
inline constexpr int16_t kStrokeCalligraphic = 5;

// The Expand Stroke record, kept in the preferences.
struct ExpandStrokeParams {
  Fixed normal_width = 20 * kFixedOne;
  Fixed calligraphic_width = 100 * kFixedOne;
  Fixed angle = 45 * kFixedOne;  // degrees
  int16_t style = kStrokeNormalPen;
  int16_t cap = 2;   // 1 butt, 2 round, 3 square
  int16_t join = 2;  // 1 miter, 2 round, 3 bevel
};

// What one command run hands every character: the record and whether whole glyphs are
// stroked (otherwise only paths with selected points).
struct ExpandStrokeRun {
  ExpandStrokeParams params;
  bool whole = true;
};

// Engine codes of the dialog's choices (1-based).
int EngineCapCode(int16_t cap);
int EngineJoinCode(int16_t join);

// The outline of a round or square pen of the width (font units; 0 is one unit) around the
// engine path's contours, with engine join and cap codes: the contours split at inflections
// first, smooth runs of the result merged after. Takes over the engine path (freed, also on
// failure); the caller owns the result.
BezPath* EngineExpandStroke(BezPath* engine, Fixed width, int join_code, int cap_code);

// Answers whether the character changed; the outline is stored back and announced, and the
// style stops stroking when anything was replaced.
bool ExpandStrokeChar(ObjRef character, const ExpandStrokeRun& run);
// Width in font units; cap and join 0-based (butt/miter first). Answers whether any path was
// replaced; a width of 0 strokes with the widths stored with the points.
bool CharStrokeNormalPen(ObjRef character, Fixed width, int cap, int join, bool whole);
bool CharStrokeCalligraphic(ObjRef character, Fixed angle, Fixed width, bool whole);
bool OutlineStrokeCalligraphic(ObjRef outline, Fixed angle, Fixed width, bool whole);

// Change Weight flags.
inline constexpr int32_t kWeightKeepWidth = 0x08;
inline constexpr int32_t kWeightKeepHeight = 0x10;
inline constexpr int32_t kWeightAllPaths = 0x1000;

// Offsets the taken contours by -offset (font units); answers whether any was replaced.
bool CharChangeWeight(ObjRef character, Fixed offset, int32_t flags, int join);
// The transform mapping the reference rectangle outset by `offset` back to the kept size.
void WeightBoundsTransform(XformRecord& out, const Rect& reference, Fixed offset, int32_t flags);

// The Change Weight step on one character (as its edit command hands it): the direction
// corrected first when asked, then half the weight added on each side of every stroke, in the
// font's own units; the path stored again and announced when it changed.
void ChangeWeightOfChar(ObjRef character, const ChangeWeightStep& step);
