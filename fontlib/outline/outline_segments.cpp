// Whole-path utilities of the outline: the shape comparison, the segment list and the
// outline built from it, and the flattening of a cubic by halving.
#include "fontlib/outline/outline_segments.h"

#include <cmath>

namespace fontlib {

namespace {

const NODE* FirstNode(const CONTOUR& c) { return reinterpret_cast<const NODE*>(c.nodes); }

bool SameInAllMasters(const SHORTPOINT* a, const SHORTPOINT* b, int32_t masters) {
  for (int32_t m = 0; m < masters; ++m) {
    if (a[m].IsNotEqual(b[m])) return false;
  }
  return true;
}

SHORTPOINT Midpoint(const SHORTPOINT& a, const SHORTPOINT& b) {
  return SHORTPOINT(RoundToInt((a.x + b.x) / 2.0), RoundToInt((a.y + b.y) / 2.0));
}

// The walk of ToSegments: the current point, the path's start and the pending off-curve
// segment, per master.
class SegmentWriter {
 public:
  SegmentWriter(const CONTOUR& c, OutlineSegments* out) : c_(c), out_(out), M_(c.masters) {}

  void Run() {
    const NODE* node = FirstNode(c_);
    for (int32_t i = 0; i < c_.nodeCount; ++i, node = node->Next(M_)) {
      const uint16_t flags = node->Flags();
      const bool selected = (flags & kNodeSelected) != 0;
      const bool previousSelected = (previousFlags_ & kNodeSelected) != 0;
      switch (node->GetType()) {
        case kNodeMove:
          FinishPath();
          Read(node, 0, start_);
          Read(node, 0, current_);
          moveFlags_ = flags;
          inPath_ = true;
          pathSegments_ = 0;
          break;
        case kNodeLine:
          if (pending_) {
            OUTLINE_SEGMENT& s = pendingSegment_;
            s.type = kSegmentQuadratic;
            Read(node, 0, s.a);
            s.selected = previousSelected;
            Emit(s);
            pending_ = false;
          } else {
            OUTLINE_SEGMENT s = Begin(kSegmentLine);
            Read(node, 0, s.a);
            s.selected = previousSelected && selected;
            Emit(s);
          }
          Read(node, 0, current_);
          break;
        case kNodeCubic: {
          OUTLINE_SEGMENT s = Begin(kSegmentCubic);
          Read(node, 0, s.a);
          Read(node, 1, s.b);
          Read(node, 2, s.c);
          s.selected = previousSelected && selected;
          Emit(s);
          Read(node, 0, current_);
          break;
        }
        case kNodeQuadratic:
          if (pending_) {
            OUTLINE_SEGMENT& s = pendingSegment_;
            s.type = kSegmentQuadratic;
            s.impliedEnd = 1;
            for (int32_t m = 0; m < M_; ++m) s.a[m] = Midpoint(s.b[m], node->Point(M_, m, 0));
            s.selected = previousSelected;
            Emit(s);
            for (int32_t m = 0; m < M_; ++m) current_[m] = s.a[m];
          }
          pendingSegment_ = Begin(kSegmentQuadratic);
          Read(node, 0, pendingSegment_.b);
          pending_ = true;
          break;
        default:
          break;
      }
      previousFlags_ = flags;
    }
    FinishPath();
  }

 private:
  void Read(const NODE* node, int p, SHORTPOINT* out) const {
    for (int32_t m = 0; m < M_; ++m) out[m] = node->Point(M_, m, p);
  }
  bool Marked() const { return (moveFlags_ & kNodeMark) != 0; }
  OUTLINE_SEGMENT Begin(uint16_t type) const {
    OUTLINE_SEGMENT s;
    s.type = type;
    for (int32_t m = 0; m < M_; ++m) s.start[m] = current_[m];
    return s;
  }
  void Emit(OUTLINE_SEGMENT& s) {
    s.markedPath = Marked() ? 1 : 0;
    out_->Append(&s, 1);
    ++pathSegments_;
  }
  void FinishPath() {
    if (!inPath_) return;
    const bool closeSelected = (previousFlags_ & kNodeSelected) && (pending_ || (moveFlags_ & kNodeSelected));
    if (pending_) {
      OUTLINE_SEGMENT& s = pendingSegment_;
      for (int32_t m = 0; m < M_; ++m) s.a[m] = start_[m];
      s.selected = closeSelected;
      Emit(s);
      pending_ = false;
    } else if (!Marked() && pathSegments_ >= 2 && !SameInAllMasters(current_, start_, M_)) {
      OUTLINE_SEGMENT s = Begin(kSegmentLine);
      for (int32_t m = 0; m < M_; ++m) s.a[m] = start_[m];
      s.selected = closeSelected;
      Emit(s);
    }
    inPath_ = false;
  }

  const CONTOUR& c_;
  OutlineSegments* out_;
  const int32_t M_;
  SHORTPOINT current_[16];
  SHORTPOINT start_[16];
  OUTLINE_SEGMENT pendingSegment_;
  bool pending_ = false;
  bool inPath_ = false;
  int32_t pathSegments_ = 0;
  uint16_t previousFlags_ = 0;
  uint16_t moveFlags_ = 0;
};

void SetNodePoint(NODE_BUFFER& node, int32_t masters, int p, const SHORTPOINT* values) {
  for (int32_t m = 0; m < masters; ++m) node.SetPoint(masters, values[m], m, p);
}

int FlattenPart(const DPOINT p[4], FlattenCallback callback, double tolerance, void* argument,
                int32_t* splits) {
  const DPOINT curveMid((p[0].x + 3 * p[1].x + 3 * p[2].x + p[3].x) / 8, (p[0].y + 3 * p[1].y + 3 * p[2].y + p[3].y) / 8);
  const DPOINT chordMid((p[0].x + p[3].x) / 2, (p[0].y + p[3].y) / 2);
  if (*splits > kFlattenSplitLimit || curveMid.Subtract(chordMid).Length() < tolerance) {
    return callback(RoundToInt(p[3].x), RoundToInt(p[3].y), argument);
  }
  ++*splits;
  auto mid = [](const DPOINT& a, const DPOINT& b) { return DPOINT((a.x + b.x) / 2, (a.y + b.y) / 2); };
  auto grid = [](const DPOINT& d) { return DPOINT(RoundNearest(d.x), RoundNearest(d.y)); };
  const DPOINT p01 = mid(p[0], p[1]), p12 = mid(p[1], p[2]), p23 = mid(p[2], p[3]);
  const DPOINT p012 = mid(p01, p12), p123 = mid(p12, p23), centre = mid(p012, p123);
  const DPOINT left[4] = {p[0], grid(p01), grid(p012), grid(centre)};
  const DPOINT right[4] = {grid(centre), grid(p123), grid(p23), p[3]};
  FlattenPart(left, callback, tolerance, argument, splits);
  return FlattenPart(right, callback, tolerance, argument, splits);
}

}  // namespace

int CONTOUR::IsSameShape(const CONTOUR* other) const {
  if (other == nullptr || nodeCount == 0 || other->nodeCount == 0) return 0;
  if (nodeCount != other->nodeCount || masters != other->masters) return 0;
  const NODE* a = FirstNode(*this);
  const NODE* b = FirstNode(*other);
  const NODE* firstA = a;
  const NODE* firstB = b;
  for (int32_t i = 0; i < nodeCount; ++i, a = a->Next(masters), b = b->Next(masters)) {
    if (a->GetType() != b->GetType()) return 0;
    for (int p = 0; p < a->PointCount(); ++p) {
      for (int32_t m = 0; m < masters; ++m) {
        SHORTPOINT da = a->Point(masters, m, p).Difference(firstA->Point(masters, m, 0));
        SHORTPOINT db = b->Point(masters, m, p).Difference(firstB->Point(masters, m, 0));
        const double dx = static_cast<double>(da.x) - db.x, dy = static_cast<double>(da.y) - db.y;
        if (std::sqrt(dx * dx + dy * dy) > 1.0) return 0;
      }
    }
  }
  return 1;
}

void CONTOUR::ToSegments(OutlineSegments* out) const {
  if (out == nullptr) return;
  out->Reserve(out->count + nodeCount);
  SegmentWriter(*this, out).Run();
}

CONTOUR* SegmentsToContour(int32_t masters, const OutlineSegments& list, int32_t selected) {
  auto* c = new CONTOUR(masters);
  masters = c->masters;
  c->ReserveNodes(list.count);
  const OUTLINE_SEGMENT* previous = nullptr;
  int32_t moveIndex = -1;
  bool pathMarked = false;
  SHORTPOINT moveAt[16];
  auto closesOnMove = [&](const SHORTPOINT* end) { return !pathMarked && SameInAllMasters(end, moveAt, masters); };
  auto clearMark = [&]() {
    NODE* move = c->GetNode(moveIndex);
    if (move != nullptr) move->SetFlags(static_cast<uint16_t>(move->Flags() & ~kNodeMark));
  };
  auto lineTo = [&](const SHORTPOINT* end) {
    if (closesOnMove(end)) {
      clearMark();
      return;
    }
    NODE_BUFFER node;
    node.SetFlags(kNodeLine);
    SetNodePoint(node, masters, 0, end);
    c->AppendNode(node);
  };
  for (int32_t i = 0; i < list.count; ++i) {
    const OUTLINE_SEGMENT& s = list.data[i];
    if (s.selected != selected) continue;
    if (previous == nullptr || c->nodeCount == 0 || !SameInAllMasters(s.start, previous->a, masters)) {
      NODE_BUFFER move;
      move.SetFlags(static_cast<uint16_t>(kNodeMove | kNodeMark));
      SetNodePoint(move, masters, 0, s.start);
      c->AppendNode(move);
      moveIndex = c->nodeCount - 1;
      for (int32_t m = 0; m < 16; ++m) moveAt[m] = s.start[m];
      pathMarked = false;
    }
    if (s.markedPath) pathMarked = true;
    if (s.type == kSegmentLine) {
      lineTo(s.a);
    } else if (s.type == kSegmentCubic) {
      if (closesOnMove(s.a)) clearMark();
      NODE_BUFFER node;
      node.SetFlags(kNodeCubic);
      SetNodePoint(node, masters, 0, s.a);
      SetNodePoint(node, masters, 1, s.b);
      SetNodePoint(node, masters, 2, s.c);
      c->AppendNode(node);
    } else if (s.type == kSegmentQuadratic) {
      NODE_BUFFER node;
      node.SetFlags(kNodeQuadratic);
      SetNodePoint(node, masters, 0, s.b);
      c->AppendNode(node);
      const OUTLINE_SEGMENT* next = i + 1 < list.count ? &list.data[i + 1] : nullptr;
      const bool runGoesOn = s.impliedEnd && next != nullptr && next->selected == selected &&
                             next->type == kSegmentQuadratic && SameInAllMasters(next->start, s.a, masters);
      if (!runGoesOn) lineTo(s.a);
    }
    previous = &s;
  }
  return c;
}

int FlattenCubic(const POINT p[4], FlattenCallback callback, double tolerance, void* argument) {
  if (callback == nullptr) return 0;
  const DPOINT d[4] = {DPOINT::FromPoint(p[0]), DPOINT::FromPoint(p[1]), DPOINT::FromPoint(p[2]), DPOINT::FromPoint(p[3])};
  int32_t splits = 0;
  return FlattenPart(d, callback, tolerance, argument, &splits);
}

int CompareInts(const void* a, const void* b) {
  const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  return (x > y) - (x < y);
}

}  // namespace fontlib
