// The feedback the transform tools share while they drag: the characters being edited drawn
// through the drag's transform with the centre mark, and the reach of an axis line that
// crosses the whole visible area.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "runtime/numeric/transform_record.h"

namespace app::tools {

// Range errors of the 3D point mapping raise failure 12060 for the scope's life.
class RaiseOnRangeErrors {
 public:
  RaiseOnRangeErrors();
  ~RaiseOnRangeErrors();
  RaiseOnRangeErrors(const RaiseOnRangeErrors&) = delete;
  RaiseOnRangeErrors& operator=(const RaiseOnRangeErrors&) = delete;

 private:
  bool previous_;
};

// Draws the items (kind and code as the edit command takes them) of every character of
// "CharSelection" through the transform, then the centre mark at `centre`; answers `area`
// grown by what was drawn and by a handle's size. With `contain_range_errors` the mapping
// raises on points it cannot place (outside the 16.16 range, or behind the viewer), which,
// like the user's Cancel, ends that character's drawing without a message.
Rect DrawEditedCharactersTransformed(const XformRecord& transform, int32_t kind, uint32_t code, bool border,
                                     bool contain_range_errors, FixedPoint centre, Rect area);

// How far the visible part of the current canvas reaches from `from`: the larger distance to
// two opposite corners of its pixels, in glyph units, at most half the 16.16 range.
Fixed VisibleReach(FixedPoint from);

// The axis line from `from` along `direction` across the visible area, drawn as a drag frame;
// answers its far end.
FixedPoint DrawAxisLine(FixedPoint from, FixedPoint direction, bool border);

}  // namespace app::tools
