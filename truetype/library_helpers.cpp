#include "truetype/library_helpers.h"

#include <cstdlib>
#include <cstring>

namespace truetype::library {

// ---- ITEMARRAY ----

ITEMARRAY::ITEMARRAY(int32_t elementSize) : elementSize_(elementSize) {
  itemsPerEntry = 1;
  Setup(1);
}

ITEMARRAY::~ITEMARRAY() { Clear(); }

void ITEMARRAY::Setup(int growth) {
  entrySize = itemsPerEntry * elementSize_;
  defaultEntry.assign(static_cast<size_t>(entrySize), 0);
  if (!growth) growthStep = 1;
  else growthStep = entrySize <= 64 ? 64 / entrySize : 4;
  count = 0;
  capacity = 0;
  data = nullptr;
}

void ITEMARRAY::Clear() {
  count = 0;
  Compact(false);
}

void ITEMARRAY::Compact(bool keepSlack) {
  if (count == 0) {
    std::free(data);
    data = nullptr;
    capacity = 0;
    return;
  }
  int32_t wanted;
  if (keepSlack) {
    if (capacity - count <= growthStep) return;
    wanted = (count + growthStep - 1) / growthStep * growthStep;
  } else {
    if (count >= capacity) return;
    wanted = count;
  }
  if (void* smaller = std::realloc(data, static_cast<size_t>(wanted) * entrySize)) {
    data = static_cast<uint8_t*>(smaller);
    capacity = wanted;
  }
}

bool ITEMARRAY::Append(const void* entry) {
  if (count == capacity) {
    const int32_t grown = capacity + growthStep;
    void* bigger = std::realloc(data, static_cast<size_t>(grown) * entrySize);
    if (!bigger) return false;
    data = static_cast<uint8_t*>(bigger);
    capacity = grown;
  }
  std::memcpy(data + static_cast<size_t>(count) * entrySize, entry ? entry : defaultEntry.data(),
              static_cast<size_t>(entrySize));
  ++count;
  return true;
}

NAME_NUMBERS_RECORD::NAME_NUMBERS_RECORD() : name{}, first(0xFFFF), second(0xFFFF) {}

// References in these lists are 32-bit handles, so their entries are 4 bytes.
ITEMARRAY MakeGlyphNameList() { return ITEMARRAY(4); }

ITEMARRAY& EncodingRegistryArray() {
  static ITEMARRAY registry(4);
  return registry;
}

ITEMARRAY& NameNumbersArray() {
  static ITEMARRAY records(static_cast<int32_t>(sizeof(NAME_NUMBERS_RECORD)));
  return records;
}

// ---- points ----

namespace {

int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

int32_t IntAbs(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

POINT& POINT::Scale(int32_t k, POINT& result) const {
  result.x = WrapMul(k, x);
  result.y = WrapMul(k, y);
  return result;
}

int32_t POINT::Dot(const POINT& o) const {
  return static_cast<int32_t>(static_cast<uint32_t>(WrapMul(x, o.x)) + static_cast<uint32_t>(WrapMul(y, o.y)));
}

int POINT::IsNear(const POINT& o, int32_t tolerance) const {
  if (IntAbs(static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(o.x))) > tolerance) return 0;
  return IntAbs(static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(o.y))) <= tolerance;
}

POINT& ScaledPoint(int32_t k, POINT p, POINT& result) {
  POINT temporary;
  p.Scale(k, temporary);
  result.Set(temporary);
  return result;
}

POINT& ScaledPointDirect(int32_t k, POINT p, POINT& result) { return p.Scale(k, result); }

DPOINT& DPOINT::operator+=(const DPOINT& o) {
  x += o.x;
  y += o.y;
  return *this;
}

DPOINT& DPOINT::operator-=(const DPOINT& o) {
  x -= o.x;
  y -= o.y;
  return *this;
}

DPOINT& DPOINT::operator*=(double f) {
  x = x * f;
  y = y * f;
  return *this;
}

DPOINT DPOINT::ScaledBy(int32_t k) const {
  const double f = k;
  return DPOINT(f * x, f * y);
}

double Sqr(double v) { return v * v; }

int QUADCOEFFS::HasDoubleRoot() const {
  const double left = Sqr(b);
  const double right = 4.0 * a * c;
  return left == right ? 1 : 0;  // a NaN compares unequal
}

int QUADCOEFFS::IsZero() const {
  if (a != 0.0) return 0;
  if (b != 0.0) return 0;
  return c == 0.0 ? 1 : 0;
}

DCURVE::DCURVE() {
  start.Clear();
  control1.Clear();
  control2.Clear();
  end.Clear();
}

// ---- arena and approximator ----

namespace {

int32_t g_liveArenaBlocks = 0;

}  // namespace

int32_t LiveArenaBlocks() { return g_liveArenaBlocks; }

BLOCK_ARENA::BLOCK_ARENA() : usableBytes(4092), usedBytes(4096), blockSize(4096) {}

void* BLOCK_ARENA::Allocate(uint32_t bytes) {
  constexpr uint32_t kLink = sizeof(void*);
  if (bytes > static_cast<uint32_t>(blockSize) - kLink) return nullptr;
  if (usedBytes + bytes > static_cast<uint32_t>(blockSize)) {
    void* block = std::malloc(static_cast<size_t>(blockSize));
    if (!block) return nullptr;
    std::memcpy(block, &chain, sizeof chain);
    chain = block;
    usedBytes = kLink;
    ++liveBlocks;
    ++g_liveArenaBlocks;
  }
  void* p = static_cast<uint8_t*>(chain) + usedBytes;
  usedBytes += bytes;
  return p;
}

void BLOCK_ARENA::ReleaseAll() {
  while (chain) {
    void* previous;
    std::memcpy(&previous, chain, sizeof previous);
    std::free(chain);
    chain = previous;
    --liveBlocks;
    --g_liveArenaBlocks;
  }
  usedBytes = static_cast<uint32_t>(blockSize);
}

CURVE_APPROXIMATOR::CURVE_APPROXIMATOR() { InitPoints(); }

CURVE_APPROXIMATOR::~CURVE_APPROXIMATOR() { arena.ReleaseAll(); }

void CURVE_APPROXIMATOR::InitPoints() {
  for (DPOINT& p : points) p.Clear();
  for (DPOINT& p : work) p.Clear();
}

void CURVE_APPROXIMATOR::StartAt(POINT p) { Restart(DPOINT::FromPoint(p)); }

void CURVE_APPROXIMATOR::Restart(DPOINT p) {
  points[0] = p;
  points[3] = p;
  value = 0;
  for (DPOINT& w : work) w.Clear();
  arena.ReleaseAll();
  pieces = nullptr;
  lastLink = &pieces;
}

// ---- point list ----

uint32_t MaxCount() { return 2u * 2147483647u + 1u; }

int64_t POINTLIST::GrownCapacity(int32_t capacity) {
  const auto limit = static_cast<int32_t>(MaxCount() >> 3);
  if (capacity >= limit) return -1;
  const int64_t grown = int64_t(capacity) + 256;
  return grown > limit ? limit : grown;
}

POINTLIST& POINTLIST::Grow() {
  const int64_t grown = GrownCapacity(capacity);
  if (grown < 0) throw LibraryFailure{kErrListAtLimit};
  // A failed reallocation leaves the list with its former block.
  void* bigger = std::realloc(data, static_cast<size_t>(grown) * sizeof(POINT));
  if (!bigger) throw LibraryFailure{kErrNoMemory};
  data = static_cast<POINT*>(bigger);
  capacity = static_cast<int32_t>(grown);
  return *this;
}

void POINTLIST::Free() { std::free(data); }

void POINTLIST::Setup() {
  count = 0;
  capacity = 0;
  data = nullptr;
  Grow();
}

void POINTLIST::Add(POINT p) {
  if (count >= capacity) Grow();
  data[count++] = p;
}

void POINTLIST::CloseRun() {
  if (count > 1) count = 1;
  if (capacity > 256) {
    capacity = 0;
    Grow();
  }
}

}  // namespace truetype::library
