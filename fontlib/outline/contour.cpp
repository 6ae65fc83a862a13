#include "fontlib/outline/contour.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace fontlib {

namespace {

int ClampMasters(int32_t m) { return m < 1 ? 1 : (m > kMaxMasters ? kMaxMasters : m); }

// Where nodes first..first+n-1 of a contour lie in its buffer, the range cut at its last
// node: the last node's number, the offsets of the first and the last node and the end of
// the last. False when the range starts outside the contour.
struct NodeSpan {
  int32_t last = 0, start = 0, lastOffset = 0, end = 0;
};

bool SpanOfNodes(const CONTOUR* source, int32_t first, int32_t n, NodeSpan* span) {
  int64_t last = int64_t{first} + n - 1;
  if (last > source->nodeCount - 1) last = source->nodeCount - 1;
  const NODE* from = first >= 0 ? source->GetNode(first) : nullptr;
  const NODE* to = last >= first ? source->GetNode(static_cast<int32_t>(last)) : nullptr;
  if (from == nullptr || to == nullptr) return false;
  span->last = static_cast<int32_t>(last);
  span->start = static_cast<int32_t>(from->Bytes() - source->nodes);
  span->lastOffset = static_cast<int32_t>(to->Bytes() - source->nodes);
  span->end = span->lastOffset + to->Size(source->masters);
  return true;
}

// Gives every point of master `master` (of every master for a negative one) of nodes first
// to last (from the first node for a negative first, to the last for a negative last) the
// position change(point) makes of it.
template <typename Change>
void ChangePoints(CONTOUR* c, int32_t master, int32_t first, int32_t last, Change change) {
  if (last < 0) last = c->nodeCount - 1;
  if (first < 0) first = 0;
  if (master >= c->masters) return;
  NODE* node = c->GetNode(first);
  for (int32_t i = first; i <= last && i < c->nodeCount && node != nullptr; ++i) {
    for (int p = 0; p < node->PointCount(); ++p) {
      for (int m = 0; m < c->masters; ++m) {
        if (master >= 0 && m != master) continue;
        node->SetPoint(c->masters, change(node->Point(c->masters, m, p)), m, p);
      }
    }
    node = node->Next(c->masters);
  }
}

}  // namespace

CONTOUR::CONTOUR(const CONTOUR* source) {
  Init(1);
  CopyFrom(source);
}

CONTOUR::CONTOUR(const CONTOUR& source, int32_t master, const MM_WEIGHTS* weights) {
  Init(1);
  ReserveBytes(source.usedBytes);
  const NODE* node = source.GetNode(0);
  NODE_BUFFER buffer;
  for (int32_t i = 0; i < source.nodeCount && node != nullptr; ++i) {
    buffer.Init();
    buffer.SetFlags(node->Flags());
    for (int p = 0; p < node->PointCount(); ++p) {
      SHORTPOINT pt;
      if (master >= 0 && master < source.masters) {
        pt = node->Point(source.masters, master, p);
      } else if (master == -1 && weights != nullptr) {
        SHORTPOINT row[kMaxMasters];
        for (int m = 0; m < source.masters; ++m) row[m] = node->Point(source.masters, m, p);
        pt = weights->BlendShortPoint(row, source.masters);
      }
      buffer.SetPoint(1, pt, 0, p);
    }
    if (AppendNode(buffer) == nullptr) break;
    node = node->Next(source.masters);
  }
}

CONTOUR::~CONTOUR() {
  // The node index is the outline's own even when its nodes were handed to another outline.
  delete nodeIndex;
  nodeIndex = nullptr;
  if (!ownsNodes) return;
  std::free(nodes);
  nodes = nullptr;
}

void CONTOUR::Init(int32_t masterCount) {
  ownsNodes = 1;
  status = kContourOk;
  nodeIndex = nullptr;  // made by the first BuildIndex
  masters = ClampMasters(masterCount);
  allocatedBytes = usedBytes = 0;
  growChunk = static_cast<uint32_t>(masters) * 32 + 8;
  indexValid = 0;
  nodeCount = 0;
  nodes = nullptr;
  lastNode = nullptr;
}

void CONTOUR::ReleaseStorage() {
  if (ownsNodes) std::free(nodes);
  nodes = nullptr;
  lastNode = nullptr;
  usedBytes = allocatedBytes = 0;
  nodeCount = 0;
}

void CONTOUR::Clear() {
  DropIndex();
  ReleaseStorage();
}

void CONTOUR::CopyFrom(const CONTOUR* source) {
  if (source == nullptr || source == this) return;
  Clear();
  masters = source->masters;
  GrowBuffer(source->usedBytes);
  if (status != kContourOk && allocatedBytes < source->usedBytes) return;
  nodeCount = source->nodeCount;
  usedBytes = source->usedBytes;
  if (nodes != nullptr && source->nodes != nullptr && usedBytes > 0) {
    std::memcpy(nodes, source->nodes, usedBytes);
  }
}

int CONTOUR::GrowBuffer(int64_t n) {
  BlockPlan plan = PlanBlock();
  if (plan.Fits(n)) return 0;
  lastNode = nullptr;
  if (!plan.Grow(n)) {
    status = kContourNoMemory;
    return 0;
  }
  const int64_t wanted = plan.allocated;
  if (nodes == nullptr) {
    nodes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(wanted)));
    if (nodes == nullptr) {
      status = kContourNoMemory;
      return 0;
    }
    allocatedBytes = static_cast<uint32_t>(wanted);
    return 0;
  }
  uint8_t* moved = static_cast<uint8_t*>(std::realloc(nodes, static_cast<size_t>(wanted)));
  if (moved == nullptr) {
    status = kContourNoMemory;
    return 0;
  }
  nodes = moved;
  allocatedBytes = static_cast<uint32_t>(wanted);
  return 1;
}

void CONTOUR::ReserveNodes(int32_t n) {
  if (indexValid && nodeIndex != nullptr) nodeIndex->Reserve(n);
  ReserveBytes(static_cast<int64_t>(n) * masters * 14);
}

uint32_t CONTOUR::SetGrowthChunk(uint32_t n) {
  uint32_t previous = growChunk;
  growChunk = n > 0 ? n : 1;
  return previous;
}

void CONTOUR::Compact(bool keepChunk) {
  if (nodeCount == 0 || usedBytes == 0 || nodes == nullptr) {
    ReleaseStorage();
    return;
  }
  if (!ownsNodes) return;
  uint32_t target = allocatedBytes;
  if (keepChunk) {
    target = static_cast<uint32_t>(PlanBlock().Compacted());
  } else if (allocatedBytes > usedBytes) {
    target = usedBytes;
  }
  if (target == allocatedBytes) return;
  uint8_t* moved = static_cast<uint8_t*>(std::realloc(nodes, target));
  if (moved == nullptr) return;  // the larger block stays valid
  nodes = moved;
  allocatedBytes = target;
  lastNode = nullptr;
}

void CONTOUR::AppendLaidOut(const BlockPlan& plan, const uint8_t* bytes, int32_t count,
                            uint32_t lastOffset, bool compact) {
  if (plan.failed) status = kContourNoMemory;
  if (nodeCount + count == 0) {
    if (compact) Compact(true);
    return;
  }
  const int64_t block = compact && ownsNodes ? plan.Compacted() : plan.allocated;
  if (block != allocatedBytes) {
    // Only a plan from an owned block grows or shrinks it.
    auto* moved = static_cast<uint8_t*>(std::realloc(nodes, static_cast<size_t>(block)));
    if (moved == nullptr) {
      status = kContourNoMemory;
      return;
    }
    nodes = moved;
    allocatedBytes = static_cast<uint32_t>(block);
  }
  if (count == 0) return;
  const uint32_t before = usedBytes;
  std::memcpy(nodes + before, bytes, static_cast<size_t>(plan.used - before));
  usedBytes = static_cast<uint32_t>(plan.used);
  nodeCount += count;
  lastNode = reinterpret_cast<NODE*>(nodes + before + lastOffset);
  DropIndex();
}

void CONTOUR::BuildIndex() {
  if (nodeCount == 0 || nodes == nullptr) return;
  if (nodeIndex == nullptr) nodeIndex = new ITEMARRAY<int32_t>();
  nodeIndex->count = 0;
  nodeIndex->Reserve(nodeCount);
  uint32_t offset = 0;
  for (int32_t i = 0; i < nodeCount && offset < usedBytes; ++i) {
    *nodeIndex->At(i) = static_cast<int32_t>(offset / 2);
    offset += reinterpret_cast<const NODE*>(nodes + offset)->Size(masters);
  }
  indexValid = 1;
}

void CONTOUR::DropIndex() {
  if (nodeIndex != nullptr && indexValid) {
    nodeIndex->Clear();
    indexValid = 0;
  }
}

NODE* CONTOUR::FindNode(int32_t i) {
  if (i == 0) return reinterpret_cast<NODE*>(nodes);
  if (nodes == nullptr || i >= nodeCount) return nullptr;
  if (i < 0) return reinterpret_cast<NODE*>(nodes);
  if (i == nodeCount - 1 && lastNode != nullptr) return lastNode;
  if (!indexValid) BuildIndex();
  if (indexValid && nodeIndex != nullptr && i < nodeIndex->count) {
    return reinterpret_cast<NODE*>(nodes + 2 * static_cast<size_t>(*nodeIndex->At(i)));
  }
  NODE* node = reinterpret_cast<NODE*>(nodes);
  for (int32_t k = 0; k < i; ++k) node = node->Next(masters);
  return node;
}

NODE* CONTOUR::AppendNode(const NODE* node) {
  if (node == nullptr || node->PointCount() > kMaxNodePoints) return nullptr;
  NODE* copy = AppendNodeSpace(node->Flags());
  if (copy != nullptr) std::memmove(copy, node, node->Size(masters));
  return copy;
}

NODE* CONTOUR::AppendNodeSpace(uint16_t flags) {
  if ((flags & 0x0F) > kMaxNodePoints) return nullptr;
  int32_t size = NODE::SizeFor(flags, masters);
  // Most appends fit the block as it is; only the others go through the growth rules.
  if (static_cast<int64_t>(allocatedBytes) < static_cast<int64_t>(usedBytes) + size) GrowBuffer(size);
  if (status != kContourOk) return nullptr;
  NODE* node = reinterpret_cast<NODE*>(nodes + usedBytes);
  node->SetFlags(flags);
  ++nodeCount;
  lastNode = node;
  if (indexValid && nodeIndex != nullptr) {
    int32_t entry = static_cast<int32_t>(usedBytes / 2);
    nodeIndex->Append(&entry, 1);
  }
  usedBytes += size;
  return node;
}

NODE* CONTOUR::InsertNode(const NODE* node, int32_t at) {
  if (at >= nodeCount) return AppendNode(node);
  if (node == nullptr || node->PointCount() > kMaxNodePoints) return nullptr;
  if (at < 0) at = 0;
  int32_t size = node->Size(masters);
  // The node to insert may live in this buffer; keep a copy across the reallocation.
  NODE_BUFFER copy;
  std::memcpy(copy.bytes, node, size);
  GrowBuffer(size);
  if (status != kContourOk) return nullptr;
  NODE* place = GetNode(at);
  if (place == nullptr) return nullptr;
  int32_t offset = OffsetOf(place);
  std::memmove(nodes + offset + size, nodes + offset, usedBytes - offset);
  std::memcpy(nodes + offset, copy.bytes, size);
  usedBytes += size;
  ++nodeCount;
  if (lastNode != nullptr) lastNode = reinterpret_cast<NODE*>(lastNode->Bytes() + size);
  if (indexValid && nodeIndex != nullptr) {
    int32_t entry = offset / 2;
    nodeIndex->Insert(&entry, at, 1);
    for (int32_t k = at + 1; k < nodeIndex->count; ++k) *nodeIndex->At(k) += size / 2;
  }
  return reinterpret_cast<NODE*>(nodes + offset);
}

int CONTOUR::DeleteNode(int32_t i) {
  if (i < 0 || i >= nodeCount) return 0;
  NODE* node = GetNode(i);
  if (node == nullptr) return 0;
  int32_t offset = OffsetOf(node);
  int32_t size = node->Size(masters);
  bool wasLast = i == nodeCount - 1;
  std::memmove(nodes + offset, nodes + offset + size, usedBytes - offset - size);
  --nodeCount;
  usedBytes -= size;
  if (wasLast) {
    lastNode = nullptr;
  } else if (lastNode != nullptr) {
    lastNode = reinterpret_cast<NODE*>(lastNode->Bytes() - size);
  }
  Compact(true);
  if (indexValid && nodeIndex != nullptr) {
    nodeIndex->Remove(i, 1, false);
    for (int32_t k = i; k < nodeCount && k < nodeIndex->count; ++k) *nodeIndex->At(k) -= size / 2;
    if (nodeCount == 0) indexValid = 0;
  }
  return 1;
}

void CONTOUR::RemoveLastNode() {
  if (nodeCount == 0) return;
  NODE* node = GetNode(nodeCount - 1);
  if (node == nullptr) return;
  usedBytes -= node->Size(masters);
  --nodeCount;
  lastNode = nullptr;
  if (indexValid && nodeIndex != nullptr) nodeIndex->Remove(nodeCount, 1, false);
}

void CONTOUR::RemoveNodes(int32_t first, int32_t n) {
  if (nodes == nullptr || n <= 0 || status != kContourOk) return;
  if (n == 1) {
    DeleteNode(first);
    return;
  }
  if (first < 0 || static_cast<int64_t>(first) + n > nodeCount) {
    status = kContourBadRange;
    return;
  }
  NODE* from = GetNode(first);
  NODE* lastRemoved = GetNode(first + n - 1);
  if (from == nullptr || lastRemoved == nullptr) {
    status = kContourBadRange;
    return;
  }
  int32_t start = OffsetOf(from);
  int32_t end = OffsetOf(lastRemoved) + lastRemoved->Size(masters);
  std::memmove(nodes + start, nodes + end, usedBytes - end);
  nodeCount -= n;
  usedBytes -= end - start;
  lastNode = nullptr;
  bool rebuild = indexValid != 0;
  DropIndex();
  Compact(true);
  if (rebuild) BuildIndex();
}

void CONTOUR::AppendNodes(const CONTOUR* source, int32_t first, int32_t n) {
  if (n <= 0 || source == nullptr) return;
  if (source->masters != masters) {
    status = kContourMasterMismatch;
    return;
  }
  if (n == 1) {
    const NODE* node = source->GetNode(first);
    if (node == nullptr || first < 0) {
      status = kContourBadRange;
      return;
    }
    NODE_BUFFER copy;
    std::memcpy(copy.bytes, node, node->Size(masters));
    AppendNode(copy.Node());
    return;
  }
  NodeSpan span;
  if (!SpanOfNodes(source, first, n, &span)) {
    status = kContourBadRange;
    return;
  }
  const int32_t last = span.last, start = span.start, lastOffset = span.lastOffset, end = span.end;
  GrowBuffer(end - start);  // may move source->nodes when source is this contour
  if (status != kContourOk) return;
  std::memmove(nodes + usedBytes, source->nodes + start, end - start);
  lastNode = reinterpret_cast<NODE*>(nodes + usedBytes + (lastOffset - start));
  usedBytes += end - start;
  nodeCount += last - first + 1;
  if (indexValid) BuildIndex();
}

void CONTOUR::InsertNodes(const CONTOUR* source, int32_t at, int32_t first, int32_t n) {
  if (n <= 0 || source == nullptr) return;
  if (source->masters != masters) {
    status = kContourMasterMismatch;
    return;
  }
  if (nodeCount == 0 || at >= nodeCount) {
    AppendNodes(source, first, n);
    return;
  }
  if (at < 0) at = 0;
  NodeSpan span;
  if (!SpanOfNodes(source, first, n, &span)) {
    status = kContourBadRange;
    return;
  }
  const int32_t last = span.last, start = span.start, end = span.end;
  int32_t length = end - start;
  // Copy the block first: the source may be this contour.
  uint8_t* block = static_cast<uint8_t*>(std::malloc(length));
  if (block == nullptr) {
    status = kContourNoMemory;
    return;
  }
  std::memcpy(block, source->nodes + start, length);
  GrowBuffer(length);
  NODE* place = status == kContourOk ? GetNode(at) : nullptr;
  if (place != nullptr) {
    int32_t offset = OffsetOf(place);
    std::memmove(nodes + offset + length, nodes + offset, usedBytes - offset);
    std::memcpy(nodes + offset, block, length);
    usedBytes += length;
    nodeCount += last - first + 1;
    lastNode = nullptr;
    if (indexValid) BuildIndex();
  } else if (status == kContourOk) {
    status = kContourBadRange;
  }
  std::free(block);
}

void CONTOUR::Assign(CONTOUR* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  if (source->nodeIndex != nullptr) {
    source->DropIndex();
    delete source->nodeIndex;
    source->nodeIndex = nullptr;
  }
  source->ownsNodes = 0;
  source->indexValid = 0;
  bool hadIndex = indexValid != 0;
  Clear();
  ownsNodes = 1;
  nodes = source->nodes;
  usedBytes = source->usedBytes;
  allocatedBytes = source->allocatedBytes;
  nodeCount = source->nodeCount;
  masters = source->masters;
  growChunk = static_cast<uint32_t>(masters) * 32 + 8;
  lastNode = nullptr;
  if (hadIndex) BuildIndex();
}

void CONTOUR::AssignMaster(const CONTOUR* source, int32_t m) {
  if (source == nullptr || source == this) return;
  if (source->masters == masters) {
    CopyFrom(source);
    return;
  }
  Clear();
  ReserveBytes(static_cast<int64_t>(source->usedBytes) / source->masters * masters + 64);
  const NODE* node = source->GetNode(0);
  NODE_BUFFER buffer;
  for (int32_t i = 0; i < source->nodeCount && node != nullptr; ++i) {
    buffer.Init();
    buffer.SetFlags(node->Flags());
    for (int p = 0; p < node->PointCount() && p < kMaxNodePoints; ++p) {
      SHORTPOINT pt;
      if (m >= 0 && m < source->masters) pt = node->Point(source->masters, m, p);
      for (int k = 0; k < masters; ++k) buffer.SetPoint(masters, pt, k, p);
    }
    if (AppendNode(buffer) == nullptr) return;
    node = node->Next(source->masters);
  }
}

void CONTOUR::SpreadMaster(int32_t m) {
  if (m < 0 || m >= masters) return;
  NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    for (int p = 0; p < node->PointCount(); ++p) {
      SHORTPOINT pt = node->Point(masters, m, p);
      for (int k = 0; k < masters; ++k) node->SetPoint(masters, pt, k, p);
    }
    node = node->Next(masters);
  }
}

void CONTOUR::PermuteMasters(const int32_t* order) {
  if (order == nullptr) return;
  for (int k = 0; k < masters; ++k) {
    if (order[k] < 0 || order[k] >= masters) return;
  }
  NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    for (int p = 0; p < node->PointCount(); ++p) {
      SHORTPOINT old[kMaxMasters];
      for (int k = 0; k < masters; ++k) old[k] = node->Point(masters, k, p);
      for (int k = 0; k < masters; ++k) node->SetPoint(masters, old[order[k]], k, p);
    }
    node = node->Next(masters);
  }
}

void CONTOUR::GetMasterPoints(int32_t master, const MM_WEIGHTS* weights,
                              ITEMARRAY<SHORTPOINT>* out) const {
  if (out == nullptr) return;
  out->Clear();
  if (out->itemsPerEntry != 16) {
    out->itemsPerEntry = 16;
    out->Setup(true);
  }
  if (nodeCount == 0) return;
  out->Reserve(nodeCount);
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    SHORTPOINT* row = out->At(i);
    for (int k = 0; k < 16; ++k) row[k] = SHORTPOINT();
    for (int p = 0; p < node->PointCount() && p < kMaxNodePoints; ++p) {
      if (master >= 0 && master < masters) {
        row[p] = node->Point(masters, master, p);
      } else if (master == -1 && weights != nullptr) {
        SHORTPOINT values[kMaxMasters];
        for (int k = 0; k < masters; ++k) values[k] = node->Point(masters, k, p);
        row[p] = weights->BlendShortPoint(values, masters);
      }
    }
    node = node->Next(masters);
  }
  out->Compact(true);
}

int CONTOUR::HasNodeWith(uint16_t mask, uint16_t value) const {
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    uint16_t f = node->Flags();
    if (mask == 0xFF ? node->GetType() == value : (f & mask) == value) return 1;
    node = node->Next(masters);
  }
  return 0;
}

int CONTOUR::HasMarkedContour() const {
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (node->GetType() == kNodeMove && (node->Flags() & kNodeMark)) return 1;
    node = node->Next(masters);
  }
  return 0;
}

int32_t CONTOUR::CountSelected(int32_t* last) const {
  int32_t n = 0;
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (node->Flags() & kNodeSelected) {
      ++n;
      if (last != nullptr) *last = i;
    }
    node = node->Next(masters);
  }
  return n;
}

int CONTOUR::ContourHasSelection(int32_t i) const {
  if (i < 0 || i >= nodeCount) return 0;
  int32_t start = GetContourStart(i), end = GetContourEnd(i);
  const NODE* node = GetNode(start);
  for (int32_t k = start; k <= end && node != nullptr; ++k) {
    if (node->Flags() & kNodeSelected) return 1;
    node = node->Next(masters);
  }
  return 0;
}

int32_t CONTOUR::CountContours() const {
  int32_t n = 0;
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (node->GetType() == kNodeMove) ++n;
    node = node->Next(masters);
  }
  return n;
}

int CONTOUR::LiesOnMove(const NODE* last, const NODE* move) const {
  if (last->PointCount() == 0 || move->PointCount() == 0) return last == move;
  for (int m = 0; m < masters; ++m) {
    if (last->Point(masters, m, 0).IsNotEqual(move->Point(masters, m, 0))) return 0;
  }
  return 1;
}

int32_t CONTOUR::CountSegments() const {
  int32_t n = 0;
  const NODE* node = GetNode(0);
  const NODE* move = nullptr;
  const NODE* previous = nullptr;
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (node->GetType() == kNodeMove) {
      if (move != nullptr && !LiesOnMove(previous, move)) ++n;
      move = node;
    } else {
      ++n;
    }
    previous = node;
    node = node->Next(masters);
  }
  if (move != nullptr && previous != nullptr && !LiesOnMove(previous, move)) ++n;
  return n;
}

int32_t CONTOUR::GetContourStart(int32_t i) const {
  if (nodes == nullptr || i < 0 || i >= nodeCount) return 0;
  int32_t start = 0;
  const NODE* node = GetNode(0);
  for (int32_t k = 0; k <= i && node != nullptr; ++k) {
    if (node->GetType() == kNodeMove) start = k;
    node = node->Next(masters);
  }
  return start;
}

int32_t CONTOUR::GetContourEnd(int32_t i) const {
  if (nodes == nullptr || i < 0 || i >= nodeCount) return nodeCount - 1;
  const NODE* node = GetNode(i + 1);
  for (int32_t k = i + 1; k < nodeCount && node != nullptr; ++k) {
    if (node->GetType() == kNodeMove) return k - 1;
    node = node->Next(masters);
  }
  return nodeCount - 1;
}

uint16_t CONTOUR::IsContourClosed(int32_t master, int32_t i, int32_t endNode) const {
  if (i < 0 || i >= nodeCount) return 0;
  const int32_t start = GetContourStart(i);
  // A given end node stands for the path's last node; nodes of its path that follow it
  // move the end on to the last of them.
  const int32_t end = endNode >= 0 && endNode < nodeCount ? GetContourEnd(endNode) : GetContourEnd(i);
  if (end - start < 1) return 0;
  const NODE* move = GetNode(start);
  const NODE* last = GetNode(end);
  if (move == nullptr || last == nullptr || last->PointCount() == 0) return 0;
  if (master < 0) {
    return LiesOnMove(last, move) ? last->Flags() : 0;
  }
  if (master >= masters) return 0;
  return last->Point(masters, master, 0).IsEqual(move->Point(masters, master, 0)) ? last->Flags()
                                                                                  : 0;
}

void CONTOUR::GetBounds(BOX* box, int32_t m) const {
  if (box == nullptr) return;
  box->SetEmpty();
  if (m < 0 || m >= masters) return;
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    for (int p = 0; p < node->PointCount(); ++p) box->Extend(node->Point(masters, m, p));
    node = node->Next(masters);
  }
}

int CONTOUR::SameStructure(const CONTOUR* other) const {
  if (other == nullptr || other->nodeCount != nodeCount || other->masters != masters) return 0;
  const NODE* a = GetNode(0);
  const NODE* b = other->GetNode(0);
  for (int32_t i = 0; i < nodeCount && a != nullptr && b != nullptr; ++i) {
    if (a->GetType() != b->GetType()) return 0;
    a = a->Next(masters);
    b = b->Next(other->masters);
  }
  return 1;
}

int CONTOUR::SamePoints(const CONTOUR* other, int32_t ma, int32_t mb) const {
  if (other == nullptr || other->nodeCount != nodeCount) return 0;
  bool all = ma < 0 || mb < 0;
  if (all && other->masters != masters) return 0;
  if (!all && (ma >= masters || mb >= other->masters)) return 0;
  const NODE* a = GetNode(0);
  const NODE* b = other->GetNode(0);
  for (int32_t i = 0; i < nodeCount && a != nullptr && b != nullptr; ++i) {
    if (a->GetType() != b->GetType()) return 0;
    for (int p = 0; p < a->PointCount(); ++p) {
      if (all) {
        for (int m = 0; m < masters; ++m) {
          if (a->Point(masters, m, p).IsNotEqual(b->Point(masters, m, p))) return 0;
        }
      } else if (a->Point(masters, ma, p).IsNotEqual(b->Point(other->masters, mb, p))) {
        return 0;
      }
    }
    a = a->Next(masters);
    b = b->Next(other->masters);
  }
  return 1;
}

void CONTOUR::ChangeFlags(uint16_t clear, uint16_t set, uint16_t toggle) {
  NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    node->SetFlags(static_cast<uint16_t>(((node->Flags() & ~clear) | set) ^ toggle));
    node = node->Next(masters);
  }
}

void CONTOUR::OffsetPoints(int32_t master, SHORTPOINT delta, int32_t first, int32_t last) {
  ChangePoints(this, master, first, last, [&](SHORTPOINT pt) { return pt.Sum(delta); });
}

void CONTOUR::ScalePoints(int32_t master, double sx, double sy, int32_t first, int32_t last) {
  ChangePoints(this, master, first, last,
               [&](SHORTPOINT pt) { return SHORTPOINT(RoundToInt(pt.x * sx), RoundToInt(pt.y * sy)); });
}

}  // namespace fontlib
