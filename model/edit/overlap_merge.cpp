#include "model/edit/overlap_merge.h"

#include "geometry/engine/overlap.h"
#include "model/edit/path_list_walk.h"
#include "model/edit/point_commands.h"
#include "model/paths/engine_adapters.h"
#include "model/paths/path_messages.h"

bool PathRemoveRepeatedPoints(ObjRef path) {
  PathTriple previous{}, t;
  for (int32_t i = 0; i < PathCountTriples(path);) {
    PathGetTriple(path, i, t);
    if (i > 0 && t.on.x == previous.on.x && t.on.y == previous.on.y) {
      // The curve that left the repeated point now leaves the point kept.
      previous.out = t.out;
      PathSetTriple(path, i - 1, previous);
      PathDeleteTriple(path, i);
      continue;
    }
    previous = t;
    ++i;
  }
  return PathCountTriples(path) > 1;
}

void CompPathRemoveOverlap(ObjRef composite, bool even_odd) {
  const ObjRef list = CompPathList(composite);
  CompPathCleanupContours(composite, kOverlapMergeGrid, 0, true);
  BezPath* engine = TakeContours(
      list, [](ObjRef m) { return RespondsTo(m, kMsgPathCountTriples) && PathRemoveRepeatedPoints(m); },
      [](BezPath* e, ObjRef m) { PathToEngine(e, m); });
  if (engine == nullptr) return;
  BezPathSetNonZero(engine, !even_odd);
  BezPath* merged = nullptr;
  WithCleanupOnFailure([&] { merged = BezPathRemoveOverlap(engine, even_odd ? 1 : 0); },
                       [&] { BezPathFree(engine); });
  BezPathFree(engine);
  if (merged == nullptr) return;
  WithCleanupOnFailure([&] { EngineToPath(merged, list, false); }, [&] { BezPathFree(merged); });
  BezPathFree(merged);
}
