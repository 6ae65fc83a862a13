// The polygon and star tool: a drag from the centre draws a regular polygon or star whose first
// vertex follows the pointer; Shift snaps its direction to a quarter of 360 degrees divided by
// the number of sides or points. The settings (polygon or star, the count, and the depth of the
// star's points, automatic or typed) are a preference record that the "Multigon Tool Setup"
// dialog edits. The shape is built at unit radius when the drag begins and added to the glyph
// as one undoable "Add basic shape" command when it ends.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/xform.h"

namespace app::tools {

inline constexpr int kPrefMultigon = 44;
inline constexpr int32_t kMultigonRecordSize = 10;

// The working values of the settings record.
struct NGonSettings {
  bool star = true;
  int16_t count = 8;
  bool automatic = false;
  Fixed inner_ratio = 22938;  // 0.35
};

// The record's defaults: an eight-point star with a manual depth of 0.35.
void NGonDefaults(uint8_t* record);
// load (store false) unpacks the record into the working values; store packs them back. The
// record's 16- and 32-bit fields are in the machine's order, its first byte the polygon flag.
void NGonSettingsSync(uint8_t* record, NGonSettings& settings, bool store);
// The settings of the preference (the defaults without a preference store).
NGonSettings StoredNGonSettings();

// The inner radius of a star as a fraction of the outer one: the regular star's depth from the
// count (at least five) when automatic, else the ratio clamped to 0 .. 1.
Fixed StarInnerRatio(bool automatic, Fixed ratio, int32_t count);
// Rotation by `rotation` degrees, uniform scale by `radius`, then the move to the centre.
void NGonTransform(Fixed cx, Fixed cy, Fixed radius, Fixed rotation, XformRecord& out);
// The shape at unit radius around the origin, first vertex at (0, 1) and running clockwise, as
// a new closed path (the caller owns it).
ObjRef NGonUnitPath(const NGonSettings& settings);

// Attaches the methods of NGonTool.
void InstallNGonToolMethods();

}  // namespace app::tools
