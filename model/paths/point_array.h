// Point lists and point arrays: the flat array of 12-byte points under every single-contour
// path, with the count of points in use (field "l") in front of the elements. The cubic and
// quadratic paths build their segment operations on these raw operations.
//
// Indices are physical point indices. Reads and writes outside the storage are ignored (a
// read gives a zero point), so no damaged document can reach memory beyond an object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

inline constexpr int32_t kPointCountOffset = 12;

int32_t PointArrayGetCount(ObjRef path);
// Grows the storage to n points when smaller (new bytes not cleared), then count = n.
void PointArraySetCount(ObjRef path, int32_t n);
FixedPoint PointArrayGetXY(ObjRef path, int32_t index);
// Two different objects with the same count and, at every index, the same type, x and y.
bool PointArraysEqual(ObjRef a, ObjRef b);

// The raw operations, as the messages of the same names do them.
PathPoint PointArrayPoint(ObjRef path, int32_t index);

// The points a path both counts and stores, to be read or written in place (a count past the
// storage gives only what is stored).
std::span<PathPoint> PointArrayStoredRun(ObjRef path);

// Reads of one path's stored points with one look-up of its storage, for walks that read
// several points in a row. Reads see writes made through the path since; a view is stale once
// the path's storage is resized (points inserted, deleted or the count grown).
class StoredPoints {
 public:
  explicit StoredPoints(ObjRef path);
  // As PointArrayPoint: a zero point outside the storage.
  PathPoint operator[](int32_t index) const {
    PathPoint p;
    if (index >= 0 && index < stored_) std::memcpy(&p, base_ + size_t(index) * sizeof p, sizeof p);
    return p;
  }
  // Brings the view up to date with the path, which something may have changed since: made
  // again when the path's block has moved, changed its size or its class, and kept otherwise,
  // since it would be made the same (a walk that reads each segment's points after running
  // procedures that might change the path checks so instead of looking the storage up anew).
  void Follow(ObjRef path) {
    if (HandleData(path) != block_ || HandleSize(path) != block_size_ || ClassOf(path) != cls_)
      *this = StoredPoints(path);
  }

 private:
  const uint8_t* base_ = nullptr;
  int32_t stored_ = 0;
  // The storage the view was made from.
  const uint8_t* block_ = nullptr;
  int32_t block_size_ = 0;
  ClassId cls_ = kNoClass;
};
void PointArrayStorePoint(ObjRef path, int32_t index, const PathPoint& p);  // no cache change
void PointArraySetPhysPoint(ObjRef path, int32_t index, const PathPoint& p);
void PointArrayResize(ObjRef path, int32_t n);
void PointArrayInsert(ObjRef path, int32_t n, int32_t at);
void PointArrayDelete(ObjRef path, int32_t n, int32_t index);
// Reverses points first..last in place (no flag change).
void PointArrayReverseRange(ObjRef path, int32_t first, int32_t last);
// Maps the stored points by `t`, as the transform message of a point array does.
void PointArrayMapPoints(ObjRef path, const XformRecord& t);
// Whether the class answers the transform message as a point array does (PointArrayMapPoints).
bool PointArrayTransformsAsStored(ClassId cls);
void TogglePathDirection(ObjRef path);

void InstallPointArrayMethods();
