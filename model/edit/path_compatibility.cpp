#include "model/edit/path_compatibility.h"

#include "model/edit/path_flatten.h"
#include "model/edit/segment_insertion.h"
#include "model/paths/path_messages.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// An inserted point is a plain smooth on-curve point, as the extremes the model adds.
constexpr uint16_t kCompatibleInsertFlags = 2;

bool IsComposite(ObjRef path) { return IsKindOf(path, kClassGenericCompPath); }

FixedPoint OnCurve(ObjRef path, int32_t i) {
  PathTriple t{};
  PathGetTriple(path, i, t);
  return {t.on.x, t.on.y};
}

// Inserts into `into` (whose unchanged copy flattened to `into_line`, `into_count` triples)
// the point at the position that each point of `from` (flattened to `from_line`) has.
void InsertMatching(ObjRef into, MeasuredPolyline& into_line, int32_t into_count, ObjRef from,
                    MeasuredPolyline& from_line) {
  for (int32_t i = into_count > 1 ? 1 : 0, last = PathCountTriples(from) - 2; i <= last; ++i) {
    FixedPoint at = OnCurve(into, 0);
    if (into_count > 1) {
      const FixedPoint source = OnCurve(from, i);
      at = PolylinePointAt(into_line, PolylinePositionOf(from_line, source.x, source.y));
    }
    PathInsertPointNear(into, at.x, at.y, kCompatibleInsertTolerance, kCompatibleInsertFlags);
  }
}

void RequireMeasurable(const MeasuredPolyline& line) {
  if (line.total_length <= 0 || line.total_length >= kPolylineLongest) Failure(kErrFlattenTooComplex, 0);
}

}  // namespace

void PathPairMakeCompatible(ObjRef a, ObjRef b) {
  if (IsComposite(a) || IsComposite(b)) return;
  const int32_t count_a = PathCountTriples(a), count_b = PathCountTriples(b);
  if (count_a == count_b) return;
  const auto copy_a = static_cast<ObjRef>(Send(a, kMsgClone));
  ObjRef copy_b = kNullObject;
  WithCleanupOnFailure(
      [&] {
        copy_b = static_cast<ObjRef>(Send(b, kMsgClone));
        MeasuredPolyline line_a = PathFlatten(copy_a);
        MeasuredPolyline line_b = PathFlatten(copy_b);
        // Both measured before either path changes: a refusal leaves both as they were.
        RequireMeasurable(line_a);
        RequireMeasurable(line_b);
        InsertMatching(a, line_a, count_a, copy_b, line_b);
        PolylineResetWalk(line_a);
        PolylineResetWalk(line_b);
        InsertMatching(b, line_b, count_b, copy_a, line_a);
      },
      [&] {
        SendFree(copy_a);
        SendFree(copy_b);
      });
  SendFree(copy_a);
  SendFree(copy_b);
}

int16_t QuadrantOf(FixedPoint centre, FixedPoint point) {
  const bool right = point.x > centre.x, above = point.y > centre.y;
  if (right) return above ? 1 : 4;
  return above ? 2 : 3;
}
