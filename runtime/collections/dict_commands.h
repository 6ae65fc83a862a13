// Helpers that record dictionary changes in undoable commands: they wrap values in value
// objects and hand them to the command's dictionary messages.
#pragma once

#include <cstdint>

#include "bytes/word_halves.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Records a put of a ZoviRect or ZoviPoint value under the tag (handed over: the command's
// dictionary owns it alone).
void TDCPutRect(ObjRef command, ObjRef dict, uint16_t tag, const Rect& rect);
void TDCPutPoint(ObjRef command, ObjRef dict, uint16_t tag, const FixedPoint& point);
// The key of a pair of 16-bit numbers in pair-keyed dictionaries (kerning tables and the
// commands that change them): left in the high half, right in the low half, both taken as
// unsigned 16 bits.
inline uint32_t PairKey(int32_t left, int32_t right) {
  return bytes::JoinHalves(static_cast<uint16_t>(left), static_cast<uint16_t>(right));
}
// The left number of a pair key, as a signed 16-bit number, and the right one, unsigned.
inline int16_t PairKeyLeft(uint32_t key) { return static_cast<int16_t>(bytes::HighHalf(key)); }
inline uint16_t PairKeyRight(uint32_t key) { return bytes::LowHalf(key); }

// The key of a pair is the shared integer object of its PairKey; the value is the integer
// object of `value`.
void MDCPutPair(ObjRef command, ObjRef dict, int16_t left, int16_t right, int32_t value);
void MDCPairChanged(ObjRef command, ObjRef dict, int16_t left, int16_t right);
