// Kerning pairs and kerning zones.
//
// A `Kerning` table is a hashed long-to-long dictionary whose key packs two character
// numbers (`PairKey`: left in the high half, right in the low half), and whose value is the
// kerning amount (16.16, never 0: putting 0 removes the pair). A `KernZone` is a character's
// horizontal profile: for each band of fixed height the leftmost and rightmost x of the
// outline; two profiles give the closest approach of two characters set side by side.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/collections/dict_commands.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

inline uint32_t KerningKey(int32_t left, int32_t right) { return PairKey(left, right); }
ObjRef NewKerning();
bool GetFirstPair(ObjRef table, int16_t* left, uint16_t* right);
bool GetLastPair(ObjRef table, int16_t* left, uint16_t* right);
bool GetNextPair(ObjRef table, int16_t* left, uint16_t* right);
bool GetPrevPair(ObjRef table, int16_t* left, uint16_t* right);
Fixed GetPair(ObjRef table, int32_t left, int32_t right);
void PutPair(ObjRef table, int32_t left, int32_t right, Fixed amount);
bool PairKnown(ObjRef table, int32_t left, int32_t right);
void PairRemove(ObjRef table, int32_t left, int32_t right);
using PairProc = void (*)(int16_t left, uint16_t right, Fixed amount, void* data, ObjRef table);

struct KerningEntry {
  uint32_t key;  // KerningKey(left, right)
  Fixed amount;
};
// Puts every entry as PutPair would, one after the other. Entries in pair order (left
// character signed, then right), each pair once and no amount 0, going into an empty plain
// table are appended to their buckets directly: the table comes out the same, without a
// search per pair.
void PutPairsInOrder(ObjRef table, std::span<const KerningEntry> entries);
// Pair order: left character signed, then right character.
inline bool PairOrderBefore(const KerningEntry& a, const KerningEntry& b) {
  return (a.key ^ 0x80000000u) < (b.key ^ 0x80000000u);
}
// PairOrderBefore as a function object, for sorts and checks that can then inline it.
struct InPairOrder {
  bool operator()(const KerningEntry& a, const KerningEntry& b) const { return PairOrderBefore(a, b); }
};
// Sorts entries into pair order, keeping entries of one pair in the order given (the order a
// stable sort by PairOrderBefore leaves).
void SortPairsInOrder(std::vector<KerningEntry>& entries);
// Puts every entry as PutPair would, one after the other in the order given: the last amount
// of a pair decides and an amount 0 leaves no pair. An empty table takes the pairs that remain
// in pair order in one go; a table that holds pairs already takes them one by one.
void PutPairsAsArrived(ObjRef table, std::vector<KerningEntry> entries);
// The pairs an empty table holds once PutPairsAsArrived has put `entries`, in pair order.
std::vector<KerningEntry> PairsLeftByArrival(std::vector<KerningEntry> entries);
void PairForAll(ObjRef table, PairProc procedure, void* data, bool on_copy);

// One band of a zone.
struct KernBand {
  int32_t flags = 0;  // bit 0: the band holds data
  Fixed left = 0;
  Fixed right = 0;
};

struct KernDistance {
  Fixed mean_gap = 0;
  int32_t band_of_minimum = 0;
  uint16_t flag = 0;  // 1 when the minimum was not found where both zones had data
};

// Band number of a coordinate: the truncated quotient, one less for negative coordinates.
int32_t FloorDiv(Fixed v, Fixed band_height);

ObjRef NewKernZone(ClassId cls, Fixed band_height, Fixed width);
int32_t KZFirstBand(ObjRef zone);
Fixed KZMin(ObjRef zone);
Fixed KZMax(ObjRef zone);
KernBand KZBand(ObjRef zone, int32_t index);  // element index, not band number
int32_t KZAddPoint(ObjRef zone, Fixed x, Fixed y, bool horizontal);
void KZAddLine(ObjRef zone, Fixed x1, Fixed y1, Fixed x2, Fixed y2, bool horizontal);
Fixed KZDistance(ObjRef a, ObjRef b, KernDistance* out);
int32_t KZGetZone(ObjRef zone, Fixed v, KernBand* out);
Fixed KZMeanBandWidth(ObjRef zone);
void KZSmoothEdges(ObjRef zone);
// A new zone of the character's outline (the caller owns it).
ObjRef CharMakeKernZone(ObjRef character);

void InstallKerningMethods();
