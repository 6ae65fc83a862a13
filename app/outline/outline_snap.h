// Snapping the pointer in the outline view: to the grid (state bit 0x200, the preference's
// grid step), then to a point of the edited glyph (0x80) or, when no point was near, to the
// guides of the glyph and of the document's guides character (0x100). Point and guide
// snaps are looked for within the hit tolerance around the unsnapped position and win over
// the grid. A drag plays the snap sound of a kind (point 1, guide 2) when the kind of snap
// changes.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/numeric/fixed.h"

class OutlineView;

inline constexpr int kSnapNone = -1, kSnapPoint = 1, kSnapGuide = 2;
// The preference holding the grid step (16.16, user units).
inline constexpr int kPrefGridStep = 3;

// The nearest multiple of the step (halves upwards), as 16.16 rounded half away from zero.
Fixed RoundToStep(Fixed value, double step);
// Snaps `p` as the view's switches say, measuring the tolerance on the current canvas (the
// caller has the view focused). Answers the kind of snap (kSnapNone for none or the grid).
int SnapOutlinePoint(const OutlineView& view, FixedPoint& p, bool sound);
// Each coordinate moved onto the nearest edge of the view's frame (-1000..1000) when outside.
FixedPoint ClampToViewFrame(FixedPoint p);
// The sound player of a snap kind (WAVE resource 1 or 2); none plays nothing.
void SetSnapSoundPlayer(std::function<void(int kind)> player);
// Forgets the last snap kind (a new drag, tests).
void ResetSnapSound();
