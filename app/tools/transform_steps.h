// The Transform command's settings and their matrix: a centre and up to four consecutive
// steps (flip, move, rotate, scale, scale uniformly, skew, perspective, 3D rotate), kept in
// preference 53 so that they survive between runs. The steps apply First to Fourth, each
// about the centre (a perspective step about its own centre).
//
// Preference 53 (242 bytes, native order in memory): 0 centre mode (u16), then four steps of
// 60 bytes from 2: 0 action (u16), 2 flip direction (u16, the item of the chosen radio
// button), 4 move x, 8 move y, 12 move depth (user units), 16 rotate angle, 20 scale x,
// 24 scale y, 28 uniform scale (percent), 32 skew horizontal, 36 skew vertical, 40 XY, 44 XZ,
// 48 YZ angles (degrees), 52 perspective distance (outline units), all 16.16; 56 the
// perspective centre mode (u16), 58 reserved.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"
#include "ui/framework/dialogs/transform_rows.h"

namespace app::tools {

// Actions: entries of the action list (2 is its separator).
enum TransformAction : uint16_t {
  kTransformNothing = 1,
  kTransformFlip = 3,
  kTransformMove = 4,
  kTransformRotate = 5,
  kTransformScale = 6,
  kTransformScaleUniformly = 7,
  kTransformSkew = 8,
  kTransformPerspective = 9,
  kTransformRotate3D = 10,
};

// Centre modes: entries of the centre list.
enum TransformCentre : uint16_t {
  kCentreBasepoint = 1,
  kCentreOfSelection = 2,
  kCentreGlyphOrigin = 3,
  kCentreLastClick = 4,
};

inline constexpr int kTransformSteps = 4;
inline constexpr int kTransformSettingsSize = 242;
// The "Horizontally" radio button of row `row`, which a flip step stores as its direction.
inline constexpr int16_t TransformFlipHorizontalItem(int row) {
  return static_cast<int16_t>(ui::framework::TransformRowItemBase(static_cast<int16_t>(row)) + 3);
}

struct TransformStep {
  uint16_t action = kTransformNothing;
  uint16_t flip = 0;
  Fixed move_x = 0, move_y = 0, move_depth = 0;
  Fixed rotate = 0;
  Fixed scale_x = 0, scale_y = 0, scale_uniform = 0;
  Fixed skew_horizontal = 0, skew_vertical = 0;
  Fixed xy = 0, xz = 0, yz = 0;
  Fixed distance = 0;
  uint16_t perspective_centre = kCentreOfSelection;
};

struct TransformSettings {
  uint16_t centre = kCentreOfSelection;
  TransformStep steps[kTransformSteps];
};

TransformSettings ReadTransformSettings(std::span<const uint8_t> block);
void WriteTransformSettings(const TransformSettings& settings, std::span<uint8_t> block);

// `TransformSettingsDefaults`: centre of selection; the First step flips, the others do
// nothing; each row horizontal, moves 0, rotates 90°, scales 100 %, skews −12° and 0°, 3D
// angles 0, 0, 45, perspective distance one em about the centre of the selection.
void TransformSettingsDefaults(std::span<uint8_t> block);
TransformSettings DefaultTransformSettings();

// `CenterPoint`: 1 the glyph's basepoint, 2 the centre of the selection's bounds (of the
// outline's and the placed bitmaps' bounds for the whole glyph), 3 the origin, 4 the last
// point a tool was pressed at.
FixedPoint CenterPoint(uint16_t mode, ObjRef character, bool whole_glyph);

// `TransformBuildMatrix`: the chain about `centre` (a perspective step about
// `perspective_centre(mode)`) into `out` (three-dimensional when a step is), and the product
// of its scaling steps into `scaling`.
using PerspectiveCentre = FixedPoint (*)(uint16_t mode, ObjRef character, bool whole_glyph);
void TransformBuildMatrix(const TransformSettings& settings, FixedPoint centre, TransformRecord& out,
                          TransformRecord& scaling, ObjRef character, bool whole_glyph,
                          PerspectiveCentre perspective_centre = &CenterPoint);

}  // namespace app::tools

namespace app::tools {

// Failure of a transform that leaves the edit area (±8 ems on either axis).
inline constexpr int16_t kErrOutsideEditArea = 12060;

// One glyph of the Transform command, against the glyph's edit command (which stands in for
// the glyph): the selection, or with `whole_glyph` the outline and its placed bitmaps, is
// transformed by the chain about the centre the settings name; the path, hints and bitmaps
// are stored again and announced, and a whole glyph's advance width follows the scaling
// steps. Nothing is recorded when the chain is the identity. Raises kErrOutsideEditArea when
// the result leaves the edit area.
void TransformGlyph(ObjRef command, const TransformSettings& settings, bool whole_glyph);

}  // namespace app::tools
