#pragma once
// The font library's small array and point primitives as the curve conversion and the
// encodings use them: the byte-sized growable array with its three instances, double and
// integer point arithmetic, the coefficient triple and cubic of the curve conversion, the
// fixed part of the curve approximator and the point list of the conversion iterators.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace truetype::library {

// Raised by the point list: 10004 when it is already at its limit, 10001 when memory fails.
struct LibraryFailure {
  int32_t code;
};
inline constexpr int32_t kErrListAtLimit = 10004;
inline constexpr int32_t kErrNoMemory = 10001;

// A growable array of equal-sized entries held as bytes.
class ITEMARRAY {
 public:
  // Init: one item per entry, then Setup with growth on.
  explicit ITEMARRAY(int32_t elementSize);
  ITEMARRAY(const ITEMARRAY&) = delete;
  ITEMARRAY& operator=(const ITEMARRAY&) = delete;
  ~ITEMARRAY();

  void Setup(int growth);
  void Clear();
  void Compact(bool keepSlack);
  // Appends one entry (grows by the growth step).
  bool Append(const void* entry);
  const uint8_t* Entry(int32_t index) const { return data + static_cast<size_t>(index) * entrySize; }

  int32_t count = 0;
  int32_t capacity = 0;
  int32_t itemsPerEntry = 1;
  int32_t growthStep = 1;
  std::vector<uint8_t> defaultEntry;
  uint8_t* data = nullptr;
  int32_t entrySize = 0;

 protected:
  int32_t elementSize_;
};

// A record of the name-and-numbers list: an 80-byte name and two numbers.
struct NAME_NUMBERS_RECORD {
  NAME_NUMBERS_RECORD();
  char name[80];
  int32_t first;
  int32_t second;
};
static_assert(sizeof(NAME_NUMBERS_RECORD) == 88);

// The three instances: the glyph-name list of an encoding (4-byte name references), the
// encoding registry (4-byte encoding references) and the name-and-numbers records.
ITEMARRAY MakeGlyphNameList();
ITEMARRAY& EncodingRegistryArray();
ITEMARRAY& NameNumbersArray();

struct POINT {
  int32_t x = 0, y = 0;
  void Set(const POINT& other) { x = other.x, y = other.y; }
  // result := (k·x, k·y) in 32-bit arithmetic.
  POINT& Scale(int32_t k, POINT& result) const;
  int32_t Dot(const POINT& other) const;
  int IsNear(const POINT& other, int32_t tolerance) const;
};

int32_t IntAbs(int32_t v);
// result := (k·p.x, k·p.y); one form goes through a temporary, the other writes directly.
POINT& ScaledPoint(int32_t k, POINT p, POINT& result);
POINT& ScaledPointDirect(int32_t k, POINT p, POINT& result);

struct DPOINT {
  double x = 0, y = 0;
  DPOINT() = default;
  DPOINT(double px, double py) : x(px), y(py) {}
  void Clear() { x = y = 0.0; }
  static DPOINT FromPoint(const POINT& p) { return DPOINT(p.x, p.y); }
  DPOINT& operator+=(const DPOINT& o);
  DPOINT& operator-=(const DPOINT& o);
  DPOINT& operator*=(double f);
  DPOINT ScaledBy(int32_t k) const;
};

double Sqr(double v);

struct QUADCOEFFS {
  double a = 0, b = 0, c = 0;
  int HasDoubleRoot() const;
  int IsZero() const;
};

struct DCURVE {
  DCURVE();
  DPOINT start, control1, control2, end;
};

// The block arena of the approximation code: blocks of 4096 bytes, each beginning with a link
// to the block allocated before it.
class BLOCK_ARENA {
 public:
  BLOCK_ARENA();
  BLOCK_ARENA(const BLOCK_ARENA&) = delete;
  BLOCK_ARENA& operator=(const BLOCK_ARENA&) = delete;
  ~BLOCK_ARENA() { ReleaseAll(); }
  void* Allocate(uint32_t bytes);
  void ReleaseAll();

  int32_t liveBlocks = 0;
  uint32_t usableBytes;
  void* chain = nullptr;
  uint32_t usedBytes;
  int32_t blockSize;
};
// The library's count of live arena blocks.
int32_t LiveArenaBlocks();

class CURVE_APPROXIMATOR {
 public:
  CURVE_APPROXIMATOR();
  ~CURVE_APPROXIMATOR();
  void InitPoints();
  void StartAt(POINT p);
  void Restart(DPOINT p);

  uint32_t word = 0;
  int64_t value = 0;
  DPOINT points[4];  // [0] the run's first point, [3] its latest point
  DPOINT work[5];
  BLOCK_ARENA arena;
  void* pieces = nullptr;
  void** lastLink = nullptr;
};

uint32_t MaxCount();

// The point list of the curve-conversion iterators.
struct POINTLIST {
  POINT* data = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;

  // Room for 256 more points, capped at MaxCount() / 8 entries.
  POINTLIST& Grow();
  void Free();
  // The owner's operations: set up with room for 256 points, add a point, close a run.
  void Setup();
  void Add(POINT p);
  void CloseRun();
  // The capacity Grow would give, or −1 when the list is already at its limit.
  static int64_t GrownCapacity(int32_t capacity);
};

}  // namespace truetype::library
