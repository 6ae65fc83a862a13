#include "model/paths/sample_fit_path.h"

#include <algorithm>
#include <cstddef>

#include "geometry/fitting/fit_pipeline.h"
#include "model/paths/cubic_path.h"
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

// Gathers the fitter's triples in a list, each inserted where the cubic path's insertion would
// put it (before triple `index`, or after the last), and makes the path from the list once the
// fit is done: the path's points are then stored once, through the in-place triple walk,
// instead of a message to insert and another to set each triple as it comes. The path ends
// with the same points and flags either way.
class TripleListSink : public FitTripleSink {
 public:
  void InsertTriple(int index, const FitTriple& triple) override {
    PathTriple t{ToPathPoint(triple.in), ToPathPoint(triple.on), ToPathPoint(triple.out)};
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), triples_.size());
    triples_.insert(triples_.begin() + static_cast<std::ptrdiff_t>(at), t);
  }
  void SetClosed(bool closed) override {
    closed_ = closed;
    closedSet_ = true;
  }

  void MakePath(ObjRef path) {
    if (closedSet_) PathSetClosed(path, closed_ ? 1 : 0);
    if (triples_.empty()) return;
    Send(path, kMsgPathResize, static_cast<int32_t>(3 * triples_.size()));
    if (CubicTriplesInPlace(path, StoreListedTriple, &triples_)) return;
    for (size_t i = 0; i < triples_.size(); ++i)
      PathSetTriple(path, static_cast<int32_t>(i), triples_[i]);
  }

 private:
  // The in-place walk's step: triple i replaced by the list's.
  static bool StoreListedTriple(const CubicContourView&, int32_t i, PathTriple& t, void* data) {
    t = (*static_cast<const std::vector<PathTriple>*>(data))[static_cast<size_t>(i)];
    return true;
  }

  std::vector<PathTriple> triples_;
  bool closed_ = false, closedSet_ = false;
};

}  // namespace

ObjRef FitSamplesToPath(const CurveFitParams& params, std::vector<SamplePoint>& points, int mode,
                        bool* weighted, int16_t unit, int16_t count) {
  ObjRef path = ObjectNew(kClassCubicPath);
  bool ok = TryWithFrame(
      [&] {
        TripleListSink sink;
        FitSamples(params, points, mode, weighted, unit, count, sink);
        sink.MakePath(path);
      },
      [&](int16_t code, int32_t extra) {
        ObjectFree(path);
        Failure(code, extra);
      });
  (void)ok;
  return path;
}
