// The Multigon drawing tool's shape settings: polygon or star, the number of sides or points,
// and the depth of a star (its inner radius as a fraction of the outer one), set by hand or
// automatically so that the inner corners lie where the lines joining every second outer
// corner cross. Kept in a preferences record and in working values that the tool's setup
// dialog and its drawing share; the dialog's star items, its live preview and the transform
// that places a shape are here too.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/win_types.h"

namespace generate {

inline constexpr int kMultigonPreference = 44;
inline constexpr size_t kMultigonRecordSize = 12;

struct MultigonSettings {
  int16_t polygon = 0;  // 1 polygon, 0 star
  int16_t count = 8;
  uint8_t auto_depth = 0;
  Fixed depth = 0x5999;  // 0.35
};

// The record as stored, field by field: polygon and count (16 bits each), the automatic flag
// (8 bits), the depth (16.16) at offset 8.
MultigonSettings ReadMultigonSettings(std::span<const uint8_t, kMultigonRecordSize> bytes);
void WriteMultigonSettings(const MultigonSettings& settings, std::span<uint8_t, kMultigonRecordSize> bytes);

void DefaultMultigonSettings(MultigonSettings& record);

// The working values while the tool is in use.
struct MultigonWorking {
  bool star = true;
  int16_t count = 8;
  bool auto_depth = false;
  Fixed depth = 0x5999;
};
MultigonWorking& MultigonValues();

// To the record: polygon = not star; otherwise the working values are loaded from it.
void ExchangeMultigonSettings(MultigonSettings& record, bool to_record);

// Automatic: n = count (at least 5), step = 360 / n, depth = cos(step) / cos(step / 2).
// Manual: the depth clamped to 0 .. 1.
Fixed MultigonStarDepth(bool automatic, Fixed depth, int16_t count);

// In the open setup dialog: the working depth recomputed and its slider (item 15) set to
// depth × 100; the star items shown or hidden with "Number of sides:" the other way round.
void UpdateMultigonStarDepth();
void ShowMultigonStarItems(bool star);

// The preview's corners in an item of the given size: the centre, outer radius width / 2.3,
// inner radius for a star; the first corner at the top for a star or an odd count, else half
// a step round (a flat top edge); the last repeats the first.
std::vector<std::array<int, 2>> MultigonPreviewPoints(int width, int height, const MultigonWorking& values);
// Draws the preview into item 4 of the dialog that holds `item` (none: the foreground window).
void DrawMultigonPreview(HWND item);

// Rotates by `angle` (degrees), scales by `scale` and moves to (x, y).
XformRecord MultigonTransform(Fixed x, Fixed y, Fixed scale, Fixed angle);

}  // namespace generate
