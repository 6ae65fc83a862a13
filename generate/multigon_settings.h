// The Multigon drawing tool's shape settings as the generation layer names them: polygon or
// star, the number of sides or points, and the depth of a star (its inner radius as a fraction
// of the outer one), set by hand or automatically so that the inner corners lie where the lines
// joining every second outer corner cross. They are the polygon and star tool's own record,
// working values, setup dialog helpers and placement (app/tools/ngon_*), reached here so that
// both names run the one implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/tools/ngon_tool.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/win_types.h"

namespace generate {

inline constexpr int kMultigonPreference = app::tools::kPrefMultigon;
inline constexpr size_t kMultigonRecordSize = app::tools::kMultigonRecordSize;

// The record as the preferences hold it (machine order): polygon flag (1 polygon, 0 star) at
// 0, the count (16 bits) at 2, the automatic flag at 4 and the depth (16.16) at 6.
using MultigonRecord = std::span<uint8_t, kMultigonRecordSize>;

// An eight-point star whose depth, 0.35, is set by hand.
void DefaultMultigonSettings(MultigonRecord record);
// The same for the preference block when the preferences are initialised (a block shorter than
// the record is left alone).
void MultigonBlockDefaults(std::span<uint8_t> block);

// The working values while the tool is in use, shared with its setup dialog.
app::tools::NGonSettings& MultigonValues();

// To the record: polygon = not star; otherwise the working values are loaded from it.
void ExchangeMultigonSettings(MultigonRecord record, bool to_record);

// Automatic: n = count (at least 5), step = 360 / n, depth = cos(step) / cos(step / 2).
// Manual: the depth clamped to 0 .. 1.
Fixed MultigonStarDepth(bool automatic, Fixed depth, int16_t count);

// In the open setup dialog: the working depth recomputed and its slider (item 15) set to
// depth × 100; the star items shown or hidden with "Number of sides:" the other way round.
void UpdateMultigonStarDepth();
void ShowMultigonStarItems(bool star);

// Draws the preview of the working values into `item` (none: item 4 of the foreground
// window), off screen and then copied in one transfer, as the setup dialog draws its item 4.
void DrawMultigonPreview(HWND item);

// Rotates by `angle` (degrees), scales by `scale` and moves to (x, y).
XformRecord MultigonTransform(Fixed x, Fixed y, Fixed scale, Fixed angle);

}  // namespace generate
