// Overlap removal on arbitrary outlines: the bytes are read as drawing commands, each followed
// by its coordinates as signed 16-bit values in quarter units. Every outcome must be a result
// or one of the engine's failures, and nothing may stay behind once the engine state is freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "runtime/core/failure.h"

namespace {

// Larger inputs only make the run slower without reaching new code.
constexpr size_t kMaxInput = 600;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  double Coordinate() {
    const uint16_t high = Byte();
    const uint16_t low = Byte();
    return static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low)) / 4.0;
  }
};

void Build(BezPath* path, Reader& in) {
  while (in.More()) {
    switch (in.Byte() % 4) {
      case 0: {
        const double x = in.Coordinate();
        BezPathMoveTo(path, x, in.Coordinate());
        break;
      }
      case 1:
        if (path->first != nullptr) {
          const double x = in.Coordinate();
          BezPathLineTo(path, x, in.Coordinate());
        }
        break;
      case 2:
        if (path->first != nullptr) {
          double v[6];
          for (double& c : v) c = in.Coordinate();
          BezPathCurveTo(path, v[0], v[1], v[2], v[3], v[4], v[5]);
        }
        break;
      default:
        BezPathClosePath(path);
        break;
    }
  }
  BezPathClosePath(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  for (int rule = 0; rule < 2; ++rule) {
    Reader in{data, size};
    TryWithFrame(
        [&] {
          BezPath* path = BezPathNew();
          Build(path, in);
          BezPathSetNonZero(path, rule == 0 ? 1 : 0);
          BezPathRemoveOverlap(path, rule);
        },
        [](int16_t code, int32_t) {
          if (code != kBezErrTooComplex && code != kBezErrNoMemory) std::abort();
        });
    BezPathFreeAll();
    if (BezLivePathCount() != 0) std::abort();
  }
  return 0;
}
