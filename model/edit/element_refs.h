// Element references: what a pick found and what an edit moves. An element kind is the
// interned name of the character tag that holds the element (path, bits, guidelines,
// basePoint, width, vertOrigin, vertWidth, yZones, hints); 0 stands for the current
// selection, 1 for every element of every kind, -1 for nothing, and the sum of the names of
// path and bits for the outline and the bitmaps together.
//
// The packed element code: bits 0-15 the index (bit 15 a component or bitmap), bits 16-23
// the part, bits 24-31 flags, passed on as the constraint flags of a handle move.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

inline constexpr int32_t kElementNothing = -1;
inline constexpr int32_t kElementSelection = 0;
inline constexpr int32_t kElementAll = 1;

// Parts of a triple and of a component's or bitmap's box.
inline constexpr uint8_t kPartIncoming = 0;
inline constexpr uint8_t kPartOnCurve = 1;
inline constexpr uint8_t kPartOutgoing = 2;
inline constexpr uint8_t kPartWholeItem = 4;

// Flags of a reference (the top byte of its code).
inline constexpr uint8_t kElementMovesWhole = 0x04;
inline constexpr uint8_t kElementSegment = 0x10;

// Bits of a code.
inline constexpr uint32_t kCodeItemIndex = 0x8000;          // a component or bitmap
inline constexpr uint32_t kCodeSequenceOpen = 0x02000000;   // the caller already draws
inline constexpr uint32_t kCodeWholeOutline = 0x08000000;
inline constexpr uint32_t kCodeHintFlag = 0x20000000;       // top byte 0x20: a hint edge

struct ElementRef {
  int32_t kind = kElementNothing;
  uint16_t index = 0;
  uint8_t part = 0;
  uint8_t flags = 0;
};

// The kind naming a character tag.
int32_t ElementKind(uint16_t tag);
// The outline and the bitmaps together.
int32_t OutlineAndBitsKind();
// True when `kind` names `tag`.
bool KindIs(int32_t kind, uint16_t tag);

inline uint32_t ElementCodeOf(const ElementRef& r) {
  return r.index | (uint32_t{r.part} << 16) | (uint32_t{r.flags} << 24);
}
inline uint8_t CodePart(uint32_t code) { return static_cast<uint8_t>(code >> 16); }
inline uint8_t CodeFlags(uint32_t code) { return static_cast<uint8_t>(code >> 24); }
