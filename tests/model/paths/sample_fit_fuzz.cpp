// The sample fitter on arbitrary input: a stored parameter record (34 bytes), a mode byte, a
// unit byte, then sample points of 6 bytes each (x, y, weight as little-endian 16-bit values).
// Every input must give a path (possibly empty) without touching memory outside the points.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bytes/reader.h"
#include "model/paths/fit_params_record.h"
#include "model/paths/paths.h"
#include "model/paths/sample_fit_path.h"
#include "runtime/collections/collections.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/xform.h"

namespace {

// Long sequences only make each run slower without reaching new code.
constexpr size_t kMaxPoints = 3000;

bool Setup() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterPathClasses();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  std::span<const uint8_t> all(data, size);
  auto params = ReadCurveFitParams(all);
  if (!params || size < kCurveFitParamsBytes + 2) return 0;
  bytes::Reader in(all.subspan(kCurveFitParamsBytes));
  const int mode = (in.U8() & 1) ? kFitModePen : kFitModeAutotrace;
  const int16_t unit = static_cast<int16_t>(in.U8() % 32);
  std::vector<SamplePoint> points;
  while (in.CanRead(1, 6) && points.size() < kMaxPoints) {
    SamplePoint p;
    p.x = in.I16LE();
    p.y = in.I16LE();
    p.weight = in.I16LE();
    points.push_back(p);
  }
  TryWithFrame(
      [&] {
        bool weighted = false;
        ObjRef path = FitSamplesToPath(*params, points, mode, &weighted, unit,
                                       static_cast<int16_t>(points.size()));
        ObjectFree(path);
      },
      [](int16_t, int32_t) {});
  return 0;
}
