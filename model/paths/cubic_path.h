// Cubic paths: a contour of triples (incoming control, on-curve point, outgoing control)
// joined by cubic segments, laid out in a point array: triple 0 is points n-1, 0, 1 and
// triple k ≥ 1 is points 3k-1, 3k, 3k+1.
#pragma once

#include <cstdint>

#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"

// Handed by PathTripleForAll to its routine. The routine may change the triple (and set
// `changed`), ask for its deletion, or adjust `index` after inserting or removing triples.
struct TripleWalkRecord {
  PathTriple triple;
  ObjRef path = kNullObject;
  ObjRef path_again = kNullObject;
  int32_t index = 0;
  int32_t counter = 0;
  uint8_t changed = 0;
  uint8_t remove = 0;
};

// Write-back mask bits of the segment walk.
inline constexpr uint16_t kWriteBackPrevious = 1;
inline constexpr uint16_t kWriteBackCurrent = 2;
inline constexpr uint16_t kWriteBackNext = 4;
inline constexpr uint16_t kWriteBackAfterNext = 8;

// Handed by the segment walks to their routine: the triples around the current segment.
struct SegmentWalkRecord {
  ObjRef path = kNullObject;
  ObjRef path_again = kNullObject;
  PathTriple previous;
  PathTriple current;
  PathTriple next;
  PathTriple after_next;
  int32_t current_index = 0;  // copies a routine reads and a composite wrapper offsets
  int32_t next_index = 0;
  int32_t own_current_index = 0;  // left untouched
  int32_t own_next_index = 0;
  uint16_t write_back = 0;
  uint8_t first = 0;
  uint8_t wrapped = 0;
  uint8_t has_previous = 0;
  uint8_t has_after_next = 0;
  uint8_t delete_current = 0;
};

// The resume record of PathTripleSegForAllSel.
struct SegmentWalkResume {
  ObjRef path = kNullObject;
  int16_t start = 0;
  uint8_t resume = 0;
};

void InstallCubicPathMethods();
