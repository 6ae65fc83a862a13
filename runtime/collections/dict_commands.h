// Helpers that record dictionary changes in undoable commands: they wrap values in value
// objects and hand them to the command's dictionary messages.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Records a put of a ZoviRect or ZoviPoint value under the tag (handed over: the command's
// dictionary owns it alone).
void TDCPutRect(ObjRef command, ObjRef dict, uint16_t tag, const Rect& rect);
void TDCPutPoint(ObjRef command, ObjRef dict, uint16_t tag, const FixedPoint& point);
// The key of a pair is the shared integer object of (left << 16) | right, right taken as
// unsigned 16 bits; the value is the integer object of `value`.
void MDCPutPair(ObjRef command, ObjRef dict, int16_t left, int16_t right, int32_t value);
void MDCPairChanged(ObjRef command, ObjRef dict, int16_t left, int16_t right);
