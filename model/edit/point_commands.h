// The point-level commands of the outline view: Split points, Copy and Cut of selected
// points, Clear and Merge points, Retract BCPs, Align points, Align to grid (points and
// width), and setting the point type. Most work on a copy of the outline and hand it to an
// undoable dictionary command; the grid alignments and point types change in place.
#pragma once

#include <cstdint>

#include "model/edit/element_refs.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Modes of a filtered copy.
inline constexpr int kFilterSplit = 0;         // everything, contours cut at selected points
inline constexpr int kFilterUnselected = 1;    // only the runs of unselected points
inline constexpr int kFilterSelected = 2;      // only the runs of selected points

// Command numbers.
inline constexpr int16_t kClearCommandNumber = 170;
inline constexpr int16_t kAlignPointsNumber = 460;
inline constexpr int16_t kAlignToGridNumber = 465;
inline constexpr int16_t kMergePointsNumber = 470;
inline constexpr int16_t kRetractHandlesNumber = 480;
inline constexpr int16_t kSplitPointsNumber = 490;
inline constexpr int16_t kAutoCurvatureNumber = 500;
inline constexpr int16_t kChangePointTypeNumber = 1007;

// Bits of a point-type request word.
inline constexpr uint32_t kTypeKeep = 0x01;             // keep the point's type bits
inline constexpr uint32_t kTypeBits = 0x1E;             // curve 2, tangent 4, corner 8, pulled 16
inline constexpr uint32_t kTypeKeepAutomatic = 0x20;    // keep each handle's automatic flag
inline constexpr uint32_t kTypeAutomaticHandles = 0x40;
inline constexpr uint32_t kTypeReportOutgoing = 0x80;
inline constexpr uint32_t kTypeReportIncoming = 0x100;
inline constexpr uint32_t kTypeReportFlag = 0x200;

// A new outline; the caller owns it. Nested outlines are filtered too, components kept by
// their selection (mode 0: all).
ObjRef OutlineFilteredCopy(ObjRef outline, int mode);
ObjRef OutlineSplitAtSelected(ObjRef outline);
ObjRef OutlineCopySelected(ObjRef outline);
// Cut keeps the unselected runs; without it each selected point is taken out and the curves
// on both sides of it become one.
ObjRef OutlineDeleteSelected(ObjRef outline, bool cut);
ObjRef OutlineRetractSelectedHandles(ObjRef outline);
ObjRef OutlineAlignSelected(ObjRef outline, bool x_axis, Fixed value);

// Commands for the caller to perform (a failure frees what was made and travels on).
ObjRef CharRetractHandlesCommand(ObjRef character, ObjRef target);
ObjRef CharAlignPointsCommand(ObjRef character, ObjRef target, bool x_axis, Fixed value);
ObjRef CharSplitPointsCommand(ObjRef character, ObjRef target);
ObjRef CharDeleteSelectionCommand(ObjRef character, bool cut, ObjRef target, int16_t number);

// Rounds each coordinate to the nearest multiple of step (half-way up); answers whether
// either moved.
bool SnapCoordToGrid(FixedPoint& p, double step);
// Bit 1 of flags: the handles snap on their own as well.
inline constexpr uint32_t kGridSnapHandles = 0x2;
bool OutlineAlignToGrid(ObjRef outline, double step, uint32_t flags, bool all);
// The clean-up overlap removal gives a composite's contours before merging them: the same
// walk, the tolerance as the grid step, so that points a rounding apart become equal.
inline bool CompPathCleanupContours(ObjRef composite, double tolerance, uint32_t flags, bool all) {
  return OutlineAlignToGrid(composite, tolerance, flags, all);
}
struct GridRecord {
  double step = 1;
  uint32_t flags = 0;
  bool all = false;
};
bool CharAlignToGrid(ObjRef character, const GridRecord& grid);
bool CharAlignWidthToGrid(ObjRef character, double step);

// Rewrites the triple's flags and point types from a request word (type bits, handle flags;
// the point selected); answers the part the word asks to report.
uint8_t TripleSetAll(PathTriple& triple, uint32_t word);

// The hit triple (ref kind path) or every selected triple (kind 0) gets the type the word
// asks for; a hit triple's reference is rewritten to name the part to report.
void OutlineSetPointType(ObjRef outline, ElementRef& ref, uint32_t word);
void CharSendToPaths(ObjRef character, ElementRef& ref, uint32_t word);

// Placed bitmaps: the list without its selected ones (all with only_selected false), or
// none when nothing would go; a list of copies of the selected ones (none for no list).
ObjRef BitsWithoutSelected(ObjRef bits, bool only_selected);
ObjRef BitsCopySelected(ObjRef bits);
