// One packed node of a contour's buffer: a little-endian u16 flags word, then for each
// point p and, within it, each master m an (i16 x, i16 y) pair at byte 2 + (p*M + m)*4.
// The master count M is the owning contour's; a node has no object of its own and is
// always addressed by its position in a buffer.
#pragma once

#include <cstdint>
#include <cstring>

#include "fontlib/outline/mm_weights.h"
#include "fontlib/outline/points.h"

namespace fontlib {

// Node types (the low byte of the flags; its low nibble is the number of points).
constexpr uint16_t kNodeMove = 0x11;
constexpr uint16_t kNodeLine = 0x01;
constexpr uint16_t kNodeCubic = 0x23;
constexpr uint16_t kNodeQuadratic = 0x41;
constexpr uint16_t kNodeOther = 0x51;

// Flag bits above the type.
constexpr uint16_t kNodePairBitA = 0x0100;
constexpr uint16_t kNodePairBitB = 0x0200;
constexpr uint16_t kNodeSelected = 0x0400;
constexpr uint16_t kNodeKept = 0x0800;
constexpr uint16_t kNodeSmooth = 0x1000;
constexpr uint16_t kNodeAxisSmooth = 0x3000;
constexpr uint16_t kNodeSmoothGroup = 0x7000;
constexpr uint16_t kNodeMark = 0x8000;

constexpr int kMaxMasters = 16;
constexpr int kMaxNodePoints = 3;
constexpr int kMaxNodeBytes = 2 + kMaxNodePoints * kMaxMasters * 4;  // 194

struct NODE {
  uint16_t Flags() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
  void SetFlags(uint16_t f) {
    bytes[0] = static_cast<uint8_t>(f);
    bytes[1] = static_cast<uint8_t>(f >> 8);
  }
  int GetType() const { return Flags() & 0xFF; }
  int PointCount() const { return Flags() & 0x0F; }
  static int SizeFor(uint16_t flags, int masters) { return (flags & 0x0F) * masters * 4 + 2; }
  int Size(int masters) const { return SizeFor(Flags(), masters); }
  NODE* Next(int masters) { return reinterpret_cast<NODE*>(Bytes() + Size(masters)); }
  const NODE* Next(int masters) const {
    return reinterpret_cast<const NODE*>(Bytes() + Size(masters));
  }
  static int PointOffset(int masters, int master, int point) {
    return 2 + (point * masters + master) * 4;
  }
  SHORTPOINT Point(int masters, int master, int point) const {
    const uint8_t* p = Bytes() + PointOffset(masters, master, point);
    return SHORTPOINT(static_cast<int16_t>(p[0] | (p[1] << 8)),
                      static_cast<int16_t>(p[2] | (p[3] << 8)));
  }
  void SetPoint(int masters, const SHORTPOINT& pair, int master, int point) {
    uint8_t* p = Bytes() + PointOffset(masters, master, point);
    uint16_t x = static_cast<uint16_t>(pair.x), y = static_cast<uint16_t>(pair.y);
    p[0] = static_cast<uint8_t>(x);
    p[1] = static_cast<uint8_t>(x >> 8);
    p[2] = static_cast<uint8_t>(y);
    p[3] = static_cast<uint8_t>(y >> 8);
  }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }

  // The selection bit itself (0x400), not 1.
  int IsSelected() const { return Flags() & 0x400; }
  void CopyTo(int masters, void* destination) const {
    std::memmove(destination, Bytes(), Size(masters));
  }
  // Whether the first n point pairs of both nodes are equal; 0 for no other node.
  int IsEqualPoints(int n, const NODE* other) const {
    if (other == nullptr) return 0;
    return std::memcmp(Bytes() + 2, other->Bytes() + 2, static_cast<size_t>(n) * 4) == 0;
  }
  // The node's points in master k, or blended over all masters for k = -1 with weights;
  // `masters` entries of out are cleared first. out holds at least as many entries as the
  // larger of the master count and the node's point count.
  void GetMasterPoints(int masters, int k, SHORTPOINT* out, const MM_WEIGHTS* weights) const {
    for (int i = 0; i < masters; ++i) out[i] = SHORTPOINT();
    for (int p = 0; p < PointCount(); ++p) {
      if (k >= 0 && k < masters) {
        out[p] = Point(masters, k, p);
      } else if (k == -1 && weights != nullptr) {
        SHORTPOINT row[16];
        for (int m = 0; m < masters && m < 16; ++m) row[m] = Point(masters, m, p);
        out[p] = weights->BlendShortPoint(row, masters);
      }
    }
  }
  // Adds the offset to every point of master k; returns the point count.
  int OffsetMaster(int masters, int k, const SHORTPOINT& offset) {
    for (int p = 0; p < PointCount(); ++p) SetPoint(masters, Point(masters, k, p).Sum(offset), k, p);
    return PointCount();
  }
  void SetAllMasters(int masters, const SHORTPOINT& pair, int p) {
    for (int k = 0; k < masters; ++k) SetPoint(masters, pair, k, p);
  }
  // Becomes the source node (of `masters` masters) with every master repeated: this node
  // has 2 * masters masters, master m + k equal to master k.
  void DoubleMasters(int masters, const NODE* source) {
    SetFlags(source->Flags());
    for (int p = 0; p < source->PointCount(); ++p) {
      for (int k = 0; k < masters; ++k) {
        SHORTPOINT pair = source->Point(masters, k, p);
        SetPoint(2 * masters, pair, k, p);
        SetPoint(2 * masters, pair, masters + k, p);
      }
    }
  }
  void CopyMasterToAll(int masters, int k) {
    for (int p = 0; p < PointCount(); ++p) SetAllMasters(masters, Point(masters, k, p), p);
  }

 private:
  uint8_t bytes[2];
};

// Room for the largest node (3 points x 16 masters); starts as a line node at (0, 0).
struct NODE_BUFFER {
  uint8_t bytes[kMaxNodeBytes];

  NODE_BUFFER() { Init(); }
  void Init() {
    std::memset(bytes, 0, sizeof bytes);
    Node()->SetFlags(kNodeLine);
  }
  // Clears every pair, stores the flags and copies the node's pairs from the source.
  void Set(int masters, uint16_t flags, const SHORTPOINT* pairs) {
    Init();
    SetFlags(flags);
    if (pairs == nullptr) return;
    int count = (flags & 0x0F) * masters;
    if (count > kMaxNodePoints * kMaxMasters) count = kMaxNodePoints * kMaxMasters;
    for (int i = 0; i < count; ++i) Node()->SetPoint(1, pairs[i], 0, i);
  }
  NODE* Node() { return reinterpret_cast<NODE*>(bytes); }
  const NODE* Node() const { return reinterpret_cast<const NODE*>(bytes); }
  void SetFlags(uint16_t f) { Node()->SetFlags(f); }
  void SetPoint(int masters, const SHORTPOINT& pair, int master, int point) {
    Node()->SetPoint(masters, pair, master, point);
  }
};

}  // namespace fontlib
