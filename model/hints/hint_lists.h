// Hint lists: stem, serif and diagonal hints kept in the order the hint options ask for,
// and the vector lists of the hint finder.
//
// Every hint starts with a 16-bit flags word; a stem hint then holds two edges, a serif hint
// four values, a diagonal hint four points (eight values).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Hint flags.
inline constexpr uint16_t kHintSelected = 0x1;
// The axis a hint measures: x for vertical hints (ordered by the second group of ordering
// options, widths in width cluster 0), y for horizontal ones.
inline constexpr uint16_t kHintMeasuresX = 0x2;
inline constexpr uint16_t kHintMeasuresY = 0x4;
inline constexpr uint16_t kHintConflicts = 0x8;
inline constexpr uint16_t kHintNoConflictTest = 0x10;
inline constexpr uint16_t kHintNotMerged = 0x100;

struct Hint {
  uint16_t flags = 0;
  Fixed v[8] = {};  // stem: a, b; serif: first..fourth; diagonal: p1.x, p1.y .. p4.x, p4.y
};

struct XformRecord;

// Maps every value of the list's hints: stems and serifs as x or y coordinates, diagonal
// hints as points. A list on its own maps its values as y coordinates.
void HintListTransform(ObjRef list, const XformRecord& record, bool is_y);
// Maps every hint of a list by its own direction: vertical hints (flag 0x02) as x
// coordinates, the others as y coordinates; diagonal hints as points.
void HintsTransform(ObjRef list, const XformRecord& record);
// Number of values a hint of the list's class holds.
int32_t HintValueCount(ObjRef list);
bool GetNdxHint(ObjRef list, int32_t index, Hint* hint);
void PutNdxHint(ObjRef list, int32_t index, const Hint& hint);
uint16_t HintNdxFlags(ObjRef list, int32_t index);
void SetHintNdxFlags(ObjRef list, int32_t index, uint16_t flags);
Fixed HintWidth(ObjRef list, const Hint& hint);
Fixed HintNdxWidth(ObjRef list, int32_t index);
bool SameHint(ObjRef list, const Hint& a, const Hint& b);
bool HintsInOrder(ObjRef list, ObjRef character, int32_t options, const Hint& fresh, const Hint& existing);
// Places the hint in order (by the options, when a character is given), unless the list
// already holds the same hint.
void AddHint(ObjRef list, ObjRef character, int32_t options, const Hint& hint);
void AppendHint(ObjRef list, const Hint& hint);
// AppendHint of each of the hints in turn, the list grown once.
void AppendHints(ObjRef list, const Hint* hints, int32_t count);

int32_t HintListCopy(ObjRef source, ObjRef destination);
void HintListReorder(ObjRef list, ObjRef character, int32_t options);
int32_t HintListCountSelected(ObjRef list);
bool HintListFirstSelected(ObjRef list, int32_t* index);
void HintsCopyOrdered(ObjRef source, ObjRef destination, ObjRef character, int32_t options, Hint* buffer,
                      Fixed reference, bool nearer_last);
void HintsCopy(ObjRef source, ObjRef destination, ObjRef character, int32_t options, Hint* buffer);
void OrderByNearness(Fixed* a, Fixed* b, Fixed reference, bool nearer_last);
// OrderByNearness of the two edges of every hint of a stem list.
void HintsOrderByNearness(ObjRef list, Fixed reference, bool nearer_last);
// Clears the touching mark (flag 0x08) of every hint.
void HintsClearMarks(ObjRef list);
// Marks (flag 0x08) each hint from the second on whose edges touch those of an earlier,
// unmarked hint; hints with flag 0x10 are neither marked nor compared with.
void HintsMarkOverlaps(ObjRef list);

// HintVect: four 16.16 values per element.
struct HintVector {
  Fixed v[4] = {};
};
bool GetNdxVector(ObjRef list, int32_t index, HintVector* vector);
void PutNdxVector(ObjRef list, int32_t index, const HintVector& vector);

// The two end points of a diagonal hint's width measure.
void DiagonalHintWidthBar(const Hint& hint, FixedPoint* a, FixedPoint* b);
// Direction code of a segment (x0, y0, x1, y1) with an angle tolerance in degrees: 3 along
// +x, 2 along -x, 0 along +y, 1 along -y, 4-7 by quadrant, -1 when shorter than the
// minimum segment length.
int32_t SegmentDirection(const Fixed segment[4], Fixed tolerance);
// The minimum segment length is set by the hint finder's vector maker.
void SetMinimumSegmentLength(Fixed length);

void InstallHintListMethods();

// The edges of a stem list as points (x edge a, y edge b), hints sharing a bit with
// `skip_flags` passed over; at most n points. Returns the number written (0 for no list).
int32_t HintEdgePairs(ObjRef list, int32_t n, FixedPoint* points, uint16_t skip_flags);
// As above for serif lists: (first, fourth) then (second, third) per hint; a hint with one
// slot left writes its first point and the walk ends.
int32_t SerifHintEdgePairs(ObjRef list, int32_t n, FixedPoint* points, uint16_t skip_flags);
