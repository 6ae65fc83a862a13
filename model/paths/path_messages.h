// The path messages as plain calls: each sends its message to the path, so subclasses answer
// with their own methods.
#pragma once

#include "model/paths/path_types.h"
#include "model/paths/path_walk.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

// Named but not defined here, which is enough for the references below; a routine that reads their
// fields needs the full definitions.
struct TripleWalkRecord;
struct SegmentWalkRecord;
using TripleRoutine = bool (*)(TripleWalkRecord& record, void* data);
using SegmentRoutine = bool (*)(SegmentWalkRecord& record, void* data);

// The context goes by address, so its callbacks and user data must be set beforehand, and what
// they gather can be read afterwards, as PathGetBBox does.
inline void PathForAll(ObjRef p, PathWalkContext& c) { Send(p, kMsgPathForAll, &c); }
// Sent to single contours by OrientByDepth and to a whole outline by OutlineCorrectDirection.
inline void PathReverse(ObjRef p) { Send(p, kMsgReverse); }
inline int32_t PathGetPointCount(ObjRef p) { return int32_t(Send(p, kMsgGetPointCount)); }
inline ObjRef PathToCubic(ObjRef p) { return ObjRef(Send(p, kMsgToCubic)); }
inline ObjRef PathToQuad(ObjRef p) { return ObjRef(Send(p, kMsgToQuad)); }
inline uint32_t PathGetPathFlags(ObjRef p) { return uint32_t(Send(p, kMsgGetPathFlags)); }
// The answer is cut to 16 bits and kept as a number, not reduced to true or false as PathIsClosed
// does.
inline int16_t PathIsClockwise(ObjRef p) { return int16_t(Send(p, kMsgIsClockwise)); }
inline bool PathIsClosed(ObjRef p) { return Send(p, kMsgIsClosed) != 0; }
inline void PathSetClosed(ObjRef p, int32_t flag) { Send(p, kMsgSetClosed, flag); }
inline void PathTransform(ObjRef p, const XformRecord& r) { Send(p, kMsgTransform, &r); }
inline void PathMoveto(ObjRef p, Fixed x, Fixed y) { Send(p, kMsgMoveto, x, y); }
inline void PathLineto(ObjRef p, Fixed x, Fixed y) { Send(p, kMsgLineto, x, y); }
inline void PathCurveto(ObjRef p, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
  Send(p, kMsgCurveto, x1, y1, x2, y2, x3, y3);
}
inline void PathQuadto(ObjRef p, Fixed cx, Fixed cy, Fixed x, Fixed y) {
  Send(p, kMsgQuadto, cx, cy, x, y);
}
inline void PathClose(ObjRef p) { Send(p, kMsgClose); }
inline void PathGetPoint(ObjRef p, int32_t i, PathPoint& out) { Send(p, kMsgGetPoint, i, &out); }
inline void PathSetPoint(ObjRef p, int32_t i, const PathPoint& pt) { Send(p, kMsgSetPoint, i, &pt); }
// Triples are indexed from 0 to one below this count; PathExtremeTriple takes zero or less as
// nothing to read.
inline int32_t PathCountTriples(ObjRef p) { return int32_t(Send(p, kMsgPathCountTriples)); }
inline void PathGetTriple(ObjRef p, int32_t i, PathTriple& out) { Send(p, kMsgPathGetTriple, i, &out); }
// Unlike the point in PathSetPoint, the triple is not const, so a method may write to it; do not
// count on it being unchanged.
inline void PathSetTriple(ObjRef p, int32_t i, PathTriple& t) { Send(p, kMsgPathSetTriple, i, &t); }
// `before` travels as a 32-bit 0 or 1, so a method must read that argument as int32_t.
inline int32_t PathInsertTriple(ObjRef p, int32_t i, bool before, PathTriple& t) {
  return int32_t(Send(p, kMsgPathInsertTriple, i, int32_t(before), &t));
}
inline void PathDeleteTriple(ObjRef p, int32_t i) { Send(p, kMsgPathDeleteTriple, i); }
inline int32_t PathNextTriple(ObjRef p, int32_t i, int32_t step, PathTriple* out) {
  return int32_t(Send(p, kMsgPathNextTriple, i, step, out));
}
inline int32_t PathNextConnectedTriple(ObjRef p, int32_t i, int32_t step, PathTriple* out) {
  return int32_t(Send(p, kMsgPathNextConnectedTriple, i, step, out));
}
// The routine travels as a plain pointer, so the receiving method must cast it back to exactly
// TripleRoutine before calling it; `data` is handed on untouched.
inline bool PathTripleForAll(ObjRef p, TripleRoutine r, void* data) {
  return Send(p, kMsgPathTripleForAll, reinterpret_cast<void*>(r), data) != 0;
}
// This one must be cast back to SegmentRoutine: the cast hides the type, so the compiler cannot
// catch a method that mixes up the two.
inline bool PathTripleSegForAll(ObjRef p, SegmentRoutine r, void* data) {
  return Send(p, kMsgPathTripleSegForAll, reinterpret_cast<void*>(r), data) != 0;
}
inline bool PathCleanup(ObjRef p) { return Send(p, kMsgPathCleanup) != 0; }
