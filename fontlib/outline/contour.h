// The font library's outline: every path of one outline, for one to sixteen masters at
// once, held in one packed buffer of nodes (see node.h). Each path begins with a move node
// and runs to the next move node or the end of the buffer; it is closed implicitly.
//
// Failures follow the library's sticky status: 3 when the buffer could not be allocated,
// 2 when a node range could not be resolved, 4 when contours of different master counts
// were combined. Once set, appends and range edits add nothing until the next Init.
#pragma once

#include <cstdint>

#include "fontlib/outline/item_array.h"
#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/node.h"
#include "fontlib/outline/points.h"

namespace fontlib {

class ByteBuffer;
class CONTOUR_ITERATOR;
struct OUTLINE_SEGMENT;

enum : int32_t {
  kContourOk = 0,
  kContourBadRange = 2,
  kContourNoMemory = 3,
  kContourMasterMismatch = 4,
};

// A node given a new position (its point 0) for CONTOUR::InterpolateUntouched.
struct TOUCHED_POINT {
  int32_t node = 0;
  SHORTPOINT position;
};

class CONTOUR {
 public:
  struct ShellTag {};

  int32_t masters = 1;
  int32_t nodeCount = 0;
  int32_t status = 0;
  uint8_t* nodes = nullptr;
  uint32_t indexValid = 0;
  uint32_t ownsNodes = 0;
  uint32_t allocatedBytes = 0;
  uint32_t usedBytes = 0;
  uint32_t growChunk = 40;
  NODE* lastNode = nullptr;
  ITEMARRAY<int32_t>* nodeIndex = nullptr;

  explicit CONTOUR(int32_t masterCount = 1) { Init(masterCount); }
  // A shell that owns nothing until Init.
  explicit CONTOUR(ShellTag) {}
  // One master, then a deep copy of the source when there is one.
  explicit CONTOUR(const CONTOUR* source);
  CONTOUR(const CONTOUR& source) : CONTOUR(&source) {}
  // A one-master contour from master `master` of the source, or the blend with the weights
  // for master -1; points are (0, 0) when neither applies.
  CONTOUR(const CONTOUR& source, int32_t master, const MM_WEIGHTS* weights);
  CONTOUR& operator=(const CONTOUR& other) {
    if (this != &other) CopyFrom(&other);
    return *this;
  }
  virtual ~CONTOUR();
  virtual void CopyFrom(const CONTOUR* source);

  void Init(int32_t masterCount);
  void Clear();
  // The outline block as appends leave it, worked out without touching the block: its size,
  // the bytes in use, the growth chunk, whether the outline owns it and whether it has failed
  // to grow. GrowBuffer and Compact apply its rules; a reader that lays an outline's nodes out
  // in bytes of its own counts each node in with Take and hands them over with AppendLaidOut,
  // so that they land in the block that appending them one by one would have left.
  struct BlockPlan {
    int64_t allocated = 0;
    int64_t used = 0;
    int64_t chunk = 0;
    bool owned = true;
    bool failed = false;

    bool Fits(int64_t n) const { return n <= 0 || allocated >= used + n; }
    // The growth rule: a block that cannot hold n more bytes grows by n, or by the chunk when
    // that is more. A block past INT32_MAX bytes, or one the outline does not own, cannot
    // grow: the plan fails and keeps its size.
    bool Grow(int64_t n) {
      const int64_t wanted = allocated + (n > chunk ? n : chunk);
      if (wanted > INT32_MAX || !owned) {
        failed = true;
        return false;
      }
      allocated = wanted;
      return true;
    }
    // Room for n more bytes, as GrowBuffer(n) makes it; false once the plan has failed.
    bool Reserve(int64_t n) { return !failed && (Fits(n) || Grow(n)); }
    // Counts in a node of n bytes as appending it would; false, and nothing counted, once the
    // plan has failed.
    bool Take(int64_t n) {
      if (!Reserve(n)) return false;
      used += n;
      return true;
    }
    // The size Compact(true) leaves: more than a chunk to spare shrinks the block to the whole
    // chunks that hold the bytes in use.
    int64_t Compacted() const {
      return allocated - used > chunk ? (used + chunk - 1) / chunk * chunk : allocated;
    }
  };
  BlockPlan PlanBlock() const {
    return BlockPlan{allocatedBytes, usedBytes, growChunk, ownsNodes != 0, status != kContourOk};
  }
  // Appends `count` nodes laid out one after another in `bytes`, the last at `lastOffset`: the
  // plan's bytes past usedBytes, counted in with Take on a plan from PlanBlock. They land in a
  // block of the plan's size, or with `compact` of the size Compact(true) then leaves; an
  // outline that is left without nodes keeps its block unless `compact` asks. A plan that
  // failed leaves the outline's status failed, with the nodes counted before the failure.
  void AppendLaidOut(const BlockPlan& plan, const uint8_t* bytes, int32_t count, uint32_t lastOffset,
                     bool compact);

  int GrowBuffer(int64_t n);
  void ReserveBytes(int64_t total) { GrowBuffer(total - static_cast<int64_t>(usedBytes)); }
  void ReserveNodes(int32_t n);
  uint32_t SetGrowthChunk(uint32_t n);
  void Compact(bool keepChunk);

  void BuildIndex();
  void DropIndex();
  // Node i: the first node for i <= 0, none past the end. Outline walks ask for nodes by
  // number in their inner loops, so the common case, a middle node of an indexed outline, is
  // answered here and the rest by FindNode.
  NODE* GetNode(int32_t i) {
    if (i > 0 && i < nodeCount - 1 && indexValid && nodes != nullptr && nodeIndex != nullptr && i < nodeIndex->count)
      return reinterpret_cast<NODE*>(nodes + 2 * static_cast<size_t>(*nodeIndex->At(i)));
    return FindNode(i);
  }
  const NODE* GetNode(int32_t i) const { return const_cast<CONTOUR*>(this)->GetNode(i); }
  int32_t NodeSize(const NODE* node) const { return node->Size(masters); }

  NODE* AppendNode(const NODE* node);
  // Appends a node of these flags whose points the caller writes next (they hold whatever
  // the buffer held); nullptr when the buffer cannot grow.
  NODE* AppendNodeSpace(uint16_t flags);
  NODE* AppendNode(const NODE_BUFFER& node) { return AppendNode(node.Node()); }
  NODE* InsertNode(const NODE* node, int32_t at);
  int DeleteNode(int32_t i);
  void RemoveLastNode();
  void RemoveNodes(int32_t first, int32_t n);
  void AppendNodes(const CONTOUR* source, int32_t first, int32_t n);
  void InsertNodes(const CONTOUR* source, int32_t at, int32_t first, int32_t n);

  void Assign(CONTOUR* source);
  void AssignMaster(const CONTOUR* source, int32_t m);
  void SpreadMaster(int32_t m);
  void PermuteMasters(const int32_t* order);
  // Rows of 16 points, one row per node: the node's points in the master (or the blend for
  // master -1 with weights), the rest zero.
  void GetMasterPoints(int32_t master, const MM_WEIGHTS* weights, ITEMARRAY<SHORTPOINT>* out) const;

  int HasCubic() const { return HasNodeWith(0xFF, kNodeCubic); }
  int HasQuadratic() const { return HasNodeWith(0xFF, kNodeQuadratic); }
  int HasMarkedContour() const;
  int HasSelection() const { return HasNodeWith(kNodeSelected, kNodeSelected); }
  int HasUnselected() const { return HasNodeWith(kNodeSelected, 0); }
  int32_t CountSelected(int32_t* last) const;
  int ContourHasSelection(int32_t i) const;
  int32_t CountContours() const;
  int32_t CountSegments() const;
  int32_t GetContourStart(int32_t i) const;
  int32_t GetContourEnd(int32_t i) const;
  uint16_t IsContourClosed(int32_t master, int32_t i, int32_t endNode) const;
  void GetBounds(BOX* box, int32_t m) const;
  int SameStructure(const CONTOUR* other) const;
  int SamePoints(const CONTOUR* other, int32_t a, int32_t b) const;

  void ClearSelection() { ChangeFlags(kNodeSelected, 0, 0); }
  void SelectAll() { ChangeFlags(kNodeSelected, kNodeSelected, 0); }
  void InvertSelection() { ChangeFlags(0, 0, kNodeSelected); }

  void OffsetPoints(int32_t master, SHORTPOINT delta, int32_t first, int32_t last);
  void ScalePoints(int32_t master, double sx, double sy, int32_t first, int32_t last);
  void ScalePointsUniform(int32_t master, double s, int32_t first, int32_t last) {
    ScalePoints(master, s, s, first, last);
  }

  // Byte form (contour_bytes.cpp). ReadFrom treats its bytes as outside input: it returns 1
  // when a well-formed contour was read and 0 otherwise, leaving the contour empty.
  void WriteTo(ByteBuffer& buffer) const;
  int ReadFrom(ByteBuffer& buffer);
  void NormalizeFlags();
  int WritePairBits(ByteBuffer& buffer) const;
  int ReadPairBits(ByteBuffer& buffer);
  int WriteSelection(ByteBuffer& buffer) const;
  int ReadSelection(ByteBuffer& buffer);

  // Smoothness group of the nodes from the geometry of one master (contour_smooth.cpp).
  void ComputeSmoothFlags(int32_t m);
  int UpdateSmoothFlag(int32_t m, int32_t i);

  // Whole-outline rebuilds and the compatibility test (contour_rebuild.cpp). Reverse
  // reverses every path and the order of the paths; map (old node -> new node) is left
  // alone for an old node that has no new one, so callers fill it with -1 first.
  void Reverse(int32_t* map);
  int CloseContours();
  void RemoveClosingLines();
  int RemoveClosingSegments();
  void FlatCurvesToLines();
  int FlatCurveToLine(int32_t i);
  int RemoveSmallContours(int32_t master, int32_t size);
  CONTOUR* ExtractMarkedContours() const;
  // flags bit 0: same node structure; bit 1: similar shapes master by master.
  int IsCompatible(const CONTOUR* other, int32_t flags) const;

  // Outline queries (contour_queries.cpp).
  // 1 when the path holding the outline's topmost point (the first path to reach the top)
  // runs clockwise in master m, else 0. `topShared`, when given, tells whether another path
  // reaches the top as well: without one, the outline reversed reads the other way.
  int GetOuterDirection(int32_t m, bool* topShared = nullptr) const;
  int IsClockwise(int32_t i, int32_t m) const;
  int32_t LastOffCurveOfRun(int32_t i) const;
  int32_t PrevOnCurve(int32_t i) const;
  int IsSegmentSelected(int32_t i, int both, double t) const;
  int IsPathSelected(int32_t i) const;
  int InDifferentPaths(int32_t a, int32_t b) const;
  // Clears the mark of a marked path and snaps a cubic end within closeDistance of the start.
  int ClosePath(int32_t i, int32_t closeDistance);
  int GetQuadraticPiece(POINT out[3], int32_t i, int32_t m) const;
  // The point at t on the segment ending at node i, for master m (or the blend for m = -1).
  POINT PointAt(int32_t master, const MM_WEIGHTS* weights, int32_t i, int32_t index, double t,
                DPOINT* tangent) const;

  // Moves the touched nodes of master `master` to their new positions and every other node
  // of their paths by interpolation between the touched nodes around it, from the positions
  // the reference (the same nodes before the move) holds (contour_interpolate.cpp).
  void InterpolateUntouched(const TOUCHED_POINT* entries, int32_t count, int32_t master,
                            const CONTOUR* reference);

  // Whole-path utilities (outline_segments.cpp). IsSameShape: the same node types and, in
  // every master, the same offsets from the first point within a distance of 1. ToSegments:
  // the outline as a flat list of segments (see OUTLINE_SEGMENT).
  int IsSameShape(const CONTOUR* other) const;
  void ToSegments(ITEMARRAY<OUTLINE_SEGMENT>* out) const;

  // This outline in master m without what the cutter covers, through the overlap service;
  // defined with the glyph's overlap operations (fontlib/glyph/glyph_overlap.cpp), so only
  // code that links the glyph library may call it.
  void SubtractOutline(const CONTOUR* cutter, int32_t m);

  // Walks the nodes of master `master` and drives the visitor (contour_walk.cpp).
  int Iterate(CONTOUR_ITERATOR* visitor, int32_t master, int32_t start, int32_t skipFlags);

  // Point 0 of a node as an i16 pair.
  SHORTPOINT OnPoint(const NODE* node, int32_t m) const { return node->Point(masters, m, 0); }

 private:
  NODE* FindNode(int32_t i);
  int HasNodeWith(uint16_t mask, uint16_t value) const;
  void ChangeFlags(uint16_t clear, uint16_t set, uint16_t toggle);
  int32_t OffsetOf(const NODE* node) const {
    return static_cast<int32_t>(node->Bytes() - nodes);
  }
  int LiesOnMove(const NODE* last, const NODE* move) const;
  void ReleaseStorage();
};

}  // namespace fontlib
