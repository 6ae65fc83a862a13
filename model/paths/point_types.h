// Point types and automatic control points of outline paths, and the clean-up every outline
// operation ends with. An on-curve point is a curve point (its two handles on one line through
// it), a tangent point (a straight segment meeting a curve, the curve's handle continuing the
// straight segment) or a corner point (free handles); a handle marked automatic is placed from
// the neighbouring on-curve points whenever the outline changes.
#pragma once

#include <cstdint>
#include <vector>

#include "model/paths/cubic_path.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

class ComponentListFinder;

// Flags of an on-curve point (bit 0 is the selection).
inline constexpr uint16_t kPointCurve = 0x2;
inline constexpr uint16_t kPointTangent = 0x4;
inline constexpr uint16_t kPointCorner = 0x8;
inline constexpr uint16_t kPointTypeBits = kPointCurve | kPointTangent | kPointCorner;
inline constexpr uint16_t kPointPullingHandles = 0x10;
// Flag of a control point: the editor places it.
inline constexpr uint16_t kHandleAutomatic = 0x40;
// Automatic handles are this fraction (of 65536) of the distance between the on-curve points.
inline constexpr Fixed kAutomaticHandleFactor = 25559;

// The circle through three points, worked in whole tenths of a unit about the middle point:
// false for collinear points and circles too large or too far out. The angles of the three
// points about the centre are in sixteenths of a degree, the middle one between the others.
bool CircleThroughPoints(FixedPoint first, FixedPoint middle, FixedPoint last, FixedPoint* centre,
                         Fixed* radius, int32_t angles[3]);
// The direction of a smooth curve through three points at the middle one: the tangent of the
// circle through them, pointing on from first to last (the chord to the last point when there
// is no circle), scaled into range.
void SmoothDirection(FixedPoint first, FixedPoint middle, FixedPoint last, FixedPoint& out);

// Moves handle `part` (0 incoming, 2 outgoing) of the triple through the transform, keeping
// the point's type: a curve point's other handle turns with it (taking the moved handle's
// length with constraint bit 0), a tangent point's handle slides along its line, a corner's
// moves freely. With `collinear` a curve point's handles are re-placed parallel to the line
// joining them. Answers whether a transform was given.
bool MoveTriplePart(ObjRef path, const PathTriple* triple, int32_t index, int part,
                    uint32_t constraint, const XformRecord* transform, PathTriple& out,
                    bool collinear);
// Part 1 (the on-curve point) goes to TransformTriple with force, parts 0 and 2 (handles) to
// MoveTriplePart.
bool MoveTripleElement(ObjRef path, const PathTriple* triple, int32_t index, int part,
                       uint32_t constraint, const XformRecord* transform, PathTriple& out,
                       bool force);
// Transforms a selected (or, with force, any) triple and recomputes its tangent and automatic
// handles from its neighbours; answers whether anything moved or was recomputed.
bool TransformTriple(ObjRef path, const PathTriple* triple, int32_t index,
                     const XformRecord* transform, PathTriple& out, bool force);

// Triple-walk routines (PathTripleForAll). Typing makes an untyped point a curve point when its
// handles turn by at most about five degrees, a tangent point when a handle turns that little
// from a neighbouring line, a corner otherwise; a join is typed smooth only where setting its
// handles exactly on their line would move none by more than 1/2048 of the em, so that the
// clean-up after typing never bends an outline it is handed.
bool ClassifyPointType(TripleWalkRecord& record, void* data);
bool RefreshTriple(TripleWalkRecord& record, void* data);
// What PathTripleForAll with RefreshTriple does to the outline, its cubic contours walked in
// place one by one.
void OutlineRefreshHandles(ObjRef outline);
// PathTransform of the whole outline, then OutlineRefreshHandles. Answers whether the outline is
// a composite of distinct cubic contours alone: its walks then visit one level of paths, nest
// no deeper and stop nowhere but where their routines stop. Such an outline whose composite
// walks its triples as the composite class does is then also seen into `seen`, when given:
// each contour as the transform leaves it (CubicSeePoints), and the outline named.
bool OutlineTransformAndRefresh(ObjRef outline, const XformRecord& t,
                                CubicPointsSeen* seen = nullptr);
// The contours of an outline that OutlineTransformAndRefresh, given a flat record, maps and
// refreshes one by one in place, each changing nothing but its own stored points and path
// flags: the members of a composite of distinct cubic contours alone, in list order. False for
// any other outline.
bool OutlinePlainCubicContours(ObjRef outline, std::vector<ObjRef>& contours);
// What OutlineTransformAndRefresh, given a flat record, does to one contour of such an outline,
// done on `n` points (its stored points or a copy of them) and `flags`, its path flags; the
// contour is asked only whether it is closed. `seen` is what ContoursSeenBy answers for the
// transform's look.
void ContourTransformAndRefresh(const XformRecord& t, ObjRef contour, PathPoint* points, int32_t n, uint32_t& flags,
                                CubicPointsSeen* seen);
// The same after the mapping: the refresh and the look of ContourTransformAndRefresh, on points
// already mapped (XformPointsInPlace). Each point maps alone, so points of many contours can be
// mapped in one run first.
void ContourRefreshMapped(ObjRef contour, PathPoint* points, int32_t n, uint32_t& flags,
                          CubicPointsSeen* seen);
// What a look handed to OutlineTransformAndRefresh takes of such an outline's contours: none
// (null) when the composite's walk is not the composite class's own, and no box when the cubic
// class walks its points otherwise. Once every contour is seen, the look names the outline.
CubicPointsSeen* ContoursSeenBy(CubicPointsSeen* seen);
bool AlignSmoothHandles(TripleWalkRecord& record, void* data);
// Mask bits of ClearTripleFlags (data points to the mask): the incoming handle's flags, the
// on-curve point's, the outgoing handle's; and, for ClearFlagsAndCleanup, a clean-up after.
inline constexpr uint32_t kClearIncomingFlags = 1;
inline constexpr uint32_t kClearPointFlags = 2;
inline constexpr uint32_t kClearOutgoingFlags = 4;
inline constexpr uint32_t kClearThenCleanup = 8;
bool ClearTripleFlags(TripleWalkRecord& record, void* mask);
void ClearFlagsAndCleanup(ObjRef outline, ObjRef font, uint32_t mask);

// Raises kErrRecursiveComponent when a composite or component of the outline refers back to a
// list it is nested in; components of missing glyphs are removed on the way. With a font,
// every component of the outline is given that font first.
void OutlineCheckStructure(ObjRef outline, ObjRef font);
// The same check, finding component lists through `finder`: for a run of checks between
// which no font's character dictionary is replaced or changed.
void OutlineCheckStructure(ObjRef outline, ObjRef font, ComponentListFinder& finder);
// Whether the outline is a composite with a composite or component among its members.
bool OutlineHasComponents(ObjRef outline);
// The structure check, whole triples, then every untyped point typed, tangent and automatic
// handles refreshed and smooth points' handles aligned.
void CharCleanupPaths(ObjRef outline, ObjRef font);
// CharCleanupPaths and then PathReverse of the outline. A composite of distinct cubic
// contours and components has each contour cleaned up and reversed on one copy of its points.
void CharCleanupAndReversePaths(ObjRef outline, ObjRef font);
