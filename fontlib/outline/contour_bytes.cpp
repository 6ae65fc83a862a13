// The contour's compact byte form: master count, byte count and node count, then per node
// one code byte (type code in bits 0-3, flag bits 12-15 in bits 4-7) and its coordinates as
// per-master deltas, every number in the byte buffer's number coding.
#include <cstdlib>
#include <cstring>

#include "fontlib/outline/byte_buffer.h"
#include "fontlib/outline/contour.h"

namespace fontlib {

namespace {

// Node type of each code of the byte form.
constexpr uint16_t kTypeOfCode[] = {kNodeMove, kNodeLine, 0x00, kNodeCubic, kNodeQuadratic,
                                    kNodeOther};
// Codes run from 0 to 5; ReadFrom refuses a larger one before it indexes the table.
constexpr int kCodeCount = sizeof kTypeOfCode / sizeof kTypeOfCode[0];

// The code written for a node: its own type's code; a type the form has no code for is
// written as the code with the same number of points (or as a point-less node), so the
// writer never reads beyond the node's own points and the stream always decodes.
int CodeForType(int type) {
  for (int code = 0; code < kCodeCount; ++code) {
    if (kTypeOfCode[code] == type) return code;
  }
  // The low four bits of a type are its point count, so a one-point type goes out as a line, a
  // three-point type as a cubic, and the rest without points.
  switch (type & 0x0F) {
    case 1: return 1;
    case 3: return 3;
    default: return 2;
  }
}

}  // namespace

// Walks the nodes twice, because the byte count goes out ahead of them. Flag bits 8 and 9 are not
// in this form; WritePairBits carries them.
void CONTOUR::WriteTo(ByteBuffer& buffer) const {
  uint32_t written = 0;
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    // Sized by the type the reader will rebuild, not by the node's own, since ReadFrom gives up
    // when its nodes outgrow this total.
    written += NODE::SizeFor(kTypeOfCode[CodeForType(node->GetType())], masters);
    node = node->Next(masters);
  }
  buffer.PutNumber(masters);
  buffer.PutNumber(static_cast<int32_t>(written));
  buffer.PutNumber(nodeCount);
  SHORTPOINT previous[kMaxMasters];
  node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    int code = CodeForType(node->GetType());
    // A move node (code 0) with bit 15 set gives the byte 0x80.
    buffer.PutByte(static_cast<uint8_t>(code | ((node->Flags() & 0xF000) >> 8)));
    int points = kTypeOfCode[code] & 0x0F;
    // The deltas run on through points and nodes. Point 0 of a cubic is its end and goes first, so
    // the node after a cubic is coded from the cubic's second handle.
    for (int p = 0; p < points; ++p) {
      for (int m = 0; m < masters; ++m) {
        SHORTPOINT pt = node->Point(masters, m, p);
        buffer.PutNumber(pt.x - previous[m].x);
        buffer.PutNumber(pt.y - previous[m].y);
        previous[m] = pt;
      }
    }
    node = node->Next(masters);
  }
}

// The old nodes go before anything is checked, so a failed read does not bring them back. A block
// the outline does not own is let go without being freed.
int CONTOUR::ReadFrom(ByteBuffer& buffer) {
  DropIndex();
  if (ownsNodes) std::free(nodes);
  nodes = nullptr;
  lastNode = nullptr;
  usedBytes = allocatedBytes = 0;
  nodeCount = 0;
  ownsNodes = 1;
  if (nodeIndex == nullptr) nodeIndex = new ITEMARRAY<int32_t>();

  auto fail = [this]() {
    std::free(nodes);
    nodes = nullptr;
    lastNode = nullptr;
    usedBytes = allocatedBytes = 0;
    nodeCount = 0;
    return 0;
  };

  const std::optional<int32_t> masterNumber = buffer.GetNumber();
  const std::optional<int32_t> byteNumber = buffer.GetNumber();
  const std::optional<int32_t> countNumber = buffer.GetNumber();
  if (!masterNumber || !byteNumber || !countNumber) return fail();
  const int32_t masterCount = *masterNumber, byteCount = *byteNumber, count = *countNumber;
  // The running points below are a fixed array indexed by master, so the count has to be in range
  // before the first node.
  if (masterCount < 1 || masterCount > kMaxMasters) return fail();
  // Every node takes at least one byte of the form, and a node's size is at most twice the
  // bytes it is coded in: counts beyond that cannot be real.
  int64_t remaining = buffer.Remaining();
  // The remaining count is 64 bits wide, so doubling it cannot overflow, and the allocation below
  // is held to twice the bytes left.
  if (byteCount < 0 || count < 0 || count > remaining || byteCount > 2 * remaining) return fail();
  masters = masterCount;
  // Gives 40 for one master, the same as the member's default.
  growChunk = static_cast<uint32_t>(masters) * 32 + 8;
  if (byteCount > 0) {
    nodes = static_cast<uint8_t*>(std::malloc(byteCount));
    if (nodes == nullptr) {
      status = kContourNoMemory;
      return fail();
    }
    allocatedBytes = static_cast<uint32_t>(byteCount);
  }

  SHORTPOINT running[kMaxMasters];
  for (int32_t i = 0; i < count; ++i) {
    uint8_t b = buffer.GetByte();
    int code = b & 0x0F;
    if (buffer.IsOverrun() || code >= kCodeCount) return fail();
    uint16_t flags = static_cast<uint16_t>(((b & 0xF0) << 8) | kTypeOfCode[code]);
    int32_t size = NODE::SizeFor(flags, masters);
    // Tested before the node is touched, so neither its flags nor its points are written past the
    // block. With a byte count of 0 there is no block, and a first node stops here.
    if (static_cast<int64_t>(usedBytes) + size > byteCount) return fail();
    NODE* node = reinterpret_cast<NODE*>(nodes + usedBytes);
    node->SetFlags(flags);
    for (int p = 0; p < (flags & 0x0F); ++p) {
      for (int m = 0; m < masters; ++m) {
        const std::optional<int32_t> dx = buffer.GetNumber();
        const std::optional<int32_t> dy = buffer.GetNumber();
        if (!dx || !dy) return fail();
        running[m] = SHORTPOINT(WrapAdd(running[m].x, *dx), WrapAdd(running[m].y, *dy));
        node->SetPoint(masters, running[m], m, p);
      }
    }
    // The node is counted in only once all its points have been read.
    lastNode = node;
    usedBytes += size;
    nodeCount = i + 1;
  }
  NormalizeFlags();
  return 1;
}

// Takes the smoothness group off nodes that have no cubic beside them, in one walk that looks back
// at the previous node. The first and last node of a path meet across the closing line, so
// finishPath settles them when the path ends.
void CONTOUR::NormalizeFlags() {
  NODE* move = nullptr;
  NODE* previous = nullptr;
  auto clearGroup = [](NODE* n) { n->SetFlags(n->Flags() & ~kNodeSmoothGroup); };
  auto finishPath = [&](NODE* last, bool moveIsLastNode) {
    // A last node lying on the move leaves no closing line between them, so both keep their
    // groups.
    if (move == nullptr || last == nullptr || LiesOnMove(last, move)) return;
    if (last->GetType() != kNodeCubic) clearGroup(last);
    if (!moveIsLastNode && move->Next(masters)->GetType() != kNodeCubic) clearGroup(move);
  };
  NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    int type = node->GetType();
    if (type == kNodeLine && previous != nullptr && previous->GetType() != kNodeCubic) {
      clearGroup(previous);
    }
    // A quadratic point directly before a cubic becomes a line end. The whole flag word is
    // replaced, so its other flags go too.
    if (type == kNodeCubic && previous != nullptr && previous->GetType() == kNodeQuadratic) {
      previous->SetFlags(kNodeLine);
    }
    if (type == kNodeMove) {
      if (i > 0) finishPath(previous, false);
      move = node;
    }
    previous = node;
    node = node->Next(masters);
  }
  // When the move is the outline's last node there is no node after it to look at, which the
  // second argument tells finishPath.
  if (previous != nullptr) finishPath(previous, previous == move);
}

// Packs flag bits 8 and 9 of 16 nodes into each number, the last one part filled: 20 nodes take
// two numbers, and node 17 sits in bits 2 and 3 of the second.
int CONTOUR::WritePairBits(ByteBuffer& buffer) const {
  uint32_t word = 0;
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    word |= static_cast<uint32_t>((node->Flags() >> 8) & 3) << (2 * (i % 16));
    if (i % 16 == 15 || i == nodeCount - 1) {
      buffer.PutNumber(static_cast<int32_t>(word));
      word = 0;
      if (buffer.IsOverrun()) break;
    }
    node = node->Next(masters);
  }
  return !buffer.IsOverrun();
}

// No count is stored, so the outline must already hold the nodes the bits were written for. Bits
// are added to the flags and none are cleared; if the numbers run out, the remaining nodes stay as
// they are.
int CONTOUR::ReadPairBits(ByteBuffer& buffer) {
  uint32_t word = 0;
  NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (i % 16 == 0) {
      const std::optional<int32_t> next = buffer.GetNumber();
      if (!next) break;
      word = static_cast<uint32_t>(*next);
    }
    uint16_t bits = static_cast<uint16_t>(((word >> (2 * (i % 16))) & 3) << 8);
    node->SetFlags(node->Flags() | bits);
    node = node->Next(masters);
  }
  return !buffer.IsOverrun();
}

// One bit per node, 32 to a number: node 33 is bit 1 of the second number.
int CONTOUR::WriteSelection(ByteBuffer& buffer) const {
  uint32_t word = 0;
  const NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (node->Flags() & kNodeSelected) word |= 1u << (i % 32);
    if (i % 32 == 31 || i == nodeCount - 1) {
      buffer.PutNumber(static_cast<int32_t>(word));
      word = 0;
      if (buffer.IsOverrun()) break;
    }
    node = node->Next(masters);
  }
  return !buffer.IsOverrun();
}

// The old selection is cleared first, so nodes past the end of short data end up unselected.
int CONTOUR::ReadSelection(ByteBuffer& buffer) {
  ClearSelection();
  uint32_t word = 0;
  NODE* node = GetNode(0);
  for (int32_t i = 0; i < nodeCount && node != nullptr; ++i) {
    if (i % 32 == 0) {
      const std::optional<int32_t> next = buffer.GetNumber();
      if (!next) break;
      word = static_cast<uint32_t>(*next);
    }
    if ((word >> (i % 32)) & 1) node->SetFlags(node->Flags() | kNodeSelected);
    node = node->Next(masters);
  }
  return !buffer.IsOverrun();
}

}  // namespace fontlib
