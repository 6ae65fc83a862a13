// The small types the overlap remover is built from: the links that each hold one piece
// of an outline (coordinates doubled) and send themselves back to a contour visitor, the
// remover's reading visitor, its plain lists and the key by which it sorts points.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>

#include "fontlib/outline/library_error.h"
#include "fontlib/outline/block_pool.h"
#include "fontlib/outline/contour_iterator.h"

namespace fontlib {

class OVERLAP;
struct OVERLAP_CUT;

enum : int {
  kListErrorNoMemory = 10001,
  kListErrorFull = 10005,
};

// Records allocated from the remover's block pools, never deleted one by one.
class OVERLAPOBJ {
 public:
  static void* operator new(size_t size, BLOCKPOOL& pool) { return pool.Alloc(static_cast<uint32_t>(size)); }
  static void operator delete(void*, BLOCKPOOL&) {}
  static void operator delete(void*) {}
};

// One piece of an outline. Cutting a piece at its crossings (Split) and sending a part of
// it between two cuts (EmitPart) are the remover's own work.
class LINK : public OVERLAPOBJ {
 public:
  virtual const void* Segment() const = 0;
  virtual const POINT* EndPoint() const = 0;
  virtual void Emit(CONTOUR_ITERATOR* target) const = 0;
  virtual void Split(int flags, OVERLAP* work) = 0;
  virtual void EmitPart(CONTOUR_ITERATOR* target, const OVERLAP_CUT* cut) const = 0;

  LINK* linked = nullptr;

 protected:
  ~LINK() = default;
};

// A straight piece; sent (halved) only once the remover has linked it.
class VECTORLINK : public LINK, public VECTOR {
 public:
  VECTORLINK(const POINT& start, const POINT& end) : VECTOR(start, end) {}
  const void* Segment() const override { return static_cast<const VECTOR*>(this); }
  const POINT* EndPoint() const override { return &p1; }
  void Emit(CONTOUR_ITERATOR* target) const override {
    if (linked != nullptr) target->LineSegment(VECTOR(p0.Divide(2), p1.Divide(2)));
  }

 protected:
  ~VECTORLINK() = default;
};

// A cubic piece; always sent, halved.
class CURVELINK : public LINK, public CURVE {
 public:
  explicit CURVELINK(const CURVE& c) : CURVE(c) {}
  const void* Segment() const override { return static_cast<const CURVE*>(this); }
  const POINT* EndPoint() const override { return &p3; }
  void Emit(CONTOUR_ITERATOR* target) const override {
    target->CurveTo(CURVE(p0.Divide(2), p1.Divide(2), p2.Divide(2), p3.Divide(2)));
  }

 protected:
  ~CURVELINK() = default;
};

// A quadratic piece; always sent as it is, still doubled.
class SPLINELINK : public LINK, public SHORTSPLINE {
 public:
  SPLINELINK(const SHORTSPLINE& s, int32_t onCurve) : SHORTSPLINE(s), endsOnCurve(onCurve) {}
  const void* Segment() const override { return static_cast<const SHORTSPLINE*>(this); }
  const POINT* EndPoint() const override { return &p2; }
  void Emit(CONTOUR_ITERATOR* target) const override { target->QuadTo(*this, endsOnCurve); }

  int32_t endsOnCurve;

 protected:
  ~SPLINELINK() = default;
};

// The visitor through which the remover reads one glyph's outline.
class OLGLYPH : public CONTOUR_ITERATOR {
 public:
  explicit OLGLYPH(OVERLAP* remover) : owner(remover) {}

  LINK* current = nullptr;
  OVERLAP* owner;
  POINT lastPoint;
};

// The remover's minimal list: entries 1 .. count are in use, entry 0 stays zero. Growing
// beyond the largest size throws 10005, a failed allocation 10001 (the count is left as it
// was, so the list stays consistent for its owner's clean-up).
template <typename T>
class PLAINARRAY {
 public:
  PLAINARRAY() = default;
  PLAINARRAY(const PLAINARRAY&) = delete;
  PLAINARRAY& operator=(const PLAINARRAY&) = delete;
  ~PLAINARRAY() { Clear(); }

  void Grow() {
    ++count;
    if (count < capacity) return;
    const int64_t limit = 4294967295LL / static_cast<int64_t>(sizeof(T));
    if (capacity >= limit) {
      --count;
      RaiseLibraryError(kListErrorFull);
    }
    int64_t grown = capacity + 1024 > limit ? limit : capacity + 1024;
    void* moved = std::realloc(data, static_cast<size_t>(grown) * sizeof(T));
    if (moved == nullptr) {
      --count;
      RaiseLibraryError(kListErrorNoMemory);
    }
    data = static_cast<T*>(moved);
    capacity = static_cast<int32_t>(grown);
    data[0] = T{};
  }
  void Append(const T& value) {
    Grow();
    data[count] = value;
  }
  T* Entry(int32_t i) { return data + i; }
  void Clear() {
    std::free(data);
    data = nullptr;
    count = capacity = 0;
  }
  // Forgets the storage without freeing it (another owner has taken it).
  void Detach() {
    data = nullptr;
    Clear();
  }

  int32_t count = 0;
  T* data = nullptr;
  int32_t capacity = 0;
};

// The sort key of a point: x in the high 16 bits, y + 32768 in the low, in 32 bits.
inline uint32_t PointKey(const POINT& p) {
  return (static_cast<uint32_t>(p.x) << 16) | (static_cast<uint32_t>(p.y) + 32768u);
}

// An entry of the remover's keyed lists: a point key and the record filed under it.
struct KEYEDENTRY {
  uint32_t key;
  void* value;
};

// Files `value` under PointKey(p), keeping entries 1 .. count in ascending key order; an
// entry joins after those that have its key already. Growth failures are those of Grow.
inline void InsertByKey(PLAINARRAY<KEYEDENTRY>& list, const POINT& p, void* value) {
  const uint32_t key = PointKey(p);
  list.Grow();
  int32_t i = list.count;
  for (; i > 1 && list.data[i - 1].key > key; --i) list.data[i] = list.data[i - 1];
  list.data[i] = KEYEDENTRY{key, value};
}

inline int SignDouble(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

}  // namespace fontlib
