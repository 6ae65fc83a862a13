/*
 * Carries outlines between path objects and the engine's BezPath, converting between 16.16 and
 * double on the way. Going out, a path walk calls small procedures that draw into the engine path
 * kept in the walk context. Coming back, an engine walk starts a new cubic path at every move and
 * appends it to a list. A separate route feeds triples one by one so that a width can accompany
 * each on-curve point.
 */
#include "model/paths/engine_adapters.h"

#include "geometry/engine/bez_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/fixed.h"

namespace {

BezPath* EngineOf(PathWalkContext& c) {
  return static_cast<BezPath*>(c.user);
}

void ToEngineMove(Fixed x, Fixed y, PathWalkContext& c) {
  BezPathMoveTo(EngineOf(c), FixedToDouble(x), FixedToDouble(y));
  c.current = c.subpath_start = {x, y};
}

void ToEngineLine(Fixed x, Fixed y, PathWalkContext& c) {
  BezPathLineTo(EngineOf(c), FixedToDouble(x), FixedToDouble(y));
  c.current = {x, y};
}

void ToEngineCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  BezPathCurveTo(EngineOf(c), FixedToDouble(x1), FixedToDouble(y1), FixedToDouble(x2),
                 FixedToDouble(y2), FixedToDouble(x3), FixedToDouble(y3));
  c.current = {x3, y3};
}

void ToEngineClose(PathWalkContext& c) {
  BezPathClosePath(EngineOf(c));
  // Closing returns the current point to where the contour began, which is why the move procedure
  // records both.
  c.current = c.subpath_start;
}

bool SelectTriple(TripleWalkRecord& record, void*) {
  record.triple.on.flags |= kPointSelected;
  // Without this mark the walk would not store the altered flags back.
  record.changed = 1;
  return false;
}

void SelectAll(ObjRef path) {
  if (path != kNullObject) PathTripleForAll(path, SelectTriple, nullptr);
}

struct TripleFeed {
  BezPath* engine;
  ObjRef path;
  Fixed smallest = 0;
};

bool FeedTriple(TripleWalkRecord& record, void* data) {
  TripleFeed& feed = *static_cast<TripleFeed*>(data);
  const PathTriple& t = record.triple;
  // A signed count of eighths of a unit: one eighth is 8192 in 16.16.
  const Fixed width = static_cast<Fixed>(static_cast<int16_t>(t.out.flags)) * 8192;
  BezPathSetWidth(feed.engine, FixedToDouble(width));
  // Zero stands for no width yet; after that only a narrower positive one replaces it. Flags of 0,
  // 3, 2 leave 0, then 24576, then 16384.
  if (feed.smallest == 0 || (width > 0 && width < feed.smallest)) feed.smallest = width;
  if (record.index == 0) {
    BezPathMoveTo(feed.engine, FixedToDouble(t.on.x), FixedToDouble(t.on.y));
  } else {
    PathTriple previous;
    // A segment needs the outgoing control of the triple before, which the record lacks. No
    // segment is drawn from the last triple back to the first.
    PathGetTriple(feed.path, record.index - 1, previous);
    BezPathCurveTo(feed.engine, FixedToDouble(previous.out.x), FixedToDouble(previous.out.y),
                   FixedToDouble(t.in.x), FixedToDouble(t.in.y), FixedToDouble(t.on.x),
                   FixedToDouble(t.on.y));
  }
  return false;
}

}  // namespace

void PathToEngine(BezPath* engine, ObjRef path) {
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.user = engine;
  c.moveto = ToEngineMove;
  c.lineto = ToEngineLine;
  c.curveto = ToEngineCurve;
  c.closepath = ToEngineClose;
  PathForAll(path, c);
}

void EngineToPath(BezPath* engine, ObjRef list, bool select) {
  ObjRef current = kNullObject;
  BezWalkCallbacks walk;
  walk.move_to = [&](double x, double y) {
    // A contour is selected only once the next one starts, when all its points are in; the last
    // has no successor and is handled after the walk. The first move finds current null, which
    // SelectAll ignores.
    if (select) SelectAll(current);
    current = ObjectNew(kClassCubicPath);
    PathMoveto(current, DoubleToFixed(x), DoubleToFixed(y));
    MListInsLast(list, current);
  };
  // Lines, curves and closes go to the path made by the latest move, so a move must come first.
  walk.line_to = [&](double x, double y) {
    PathLineto(current, DoubleToFixed(x), DoubleToFixed(y));
  };
  walk.curve_to = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    PathCurveto(current, DoubleToFixed(x1), DoubleToFixed(y1), DoubleToFixed(x2), DoubleToFixed(y2),
                DoubleToFixed(x3), DoubleToFixed(y3));
  };
  walk.close_path = [&] { PathSetClosed(current, 1); };
  BezPathWalk(engine, walk);
  if (select) SelectAll(current);
}

// Gives the smallest width in 16.16, or 0 when the walk meets no triple.
Fixed PathTriplesToEngine(BezPath* engine, ObjRef path) {
  TripleFeed feed{engine, path};
  PathTripleForAll(path, FeedTriple, &feed);
  return feed.smallest;
}
