#include "model/paths/sample_fit_path.h"

#include "geometry/fitting/fit_pipeline.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"
#include "model/paths/paths.h"
#include "runtime/core/failure.h"

namespace {

PathPoint ToPathPoint(const FitPathPoint& p) {
  PathPoint q;
  q.x = p.x;
  q.y = p.y;
  q.flags = p.flags;
  q.type = p.type;
  return q;
}

// Inserts the fitter's triples into the cubic path.
class CubicPathSink : public FitTripleSink {
 public:
  explicit CubicPathSink(ObjRef path) : path_(path) {}
  void InsertTriple(int index, const FitTriple& triple) override {
    PathTriple t{ToPathPoint(triple.in), ToPathPoint(triple.on), ToPathPoint(triple.out)};
    PathInsertTriple(path_, index, true, t);
  }
  void SetClosed(bool closed) override { PathSetClosed(path_, closed ? 1 : 0); }

 private:
  ObjRef path_;
};

}  // namespace

ObjRef FitSamplesToPath(const CurveFitParams& params, std::vector<SamplePoint>& points, int mode,
                        bool* weighted, int16_t unit, int16_t count) {
  ObjRef path = ObjectNew(kClassCubicPath);
  bool ok = TryWithFrame(
      [&] {
        CubicPathSink sink(path);
        FitSamples(params, points, mode, weighted, unit, count, sink);
      },
      [&](int16_t code, int32_t extra) {
        ObjectFree(path);
        Failure(code, extra);
      });
  (void)ok;
  return path;
}
