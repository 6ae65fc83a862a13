// Font re-encoding: every character of a font moves to its number in another encoding by a
// code map (old number -> new number, an LLDict); characters the map does not cover follow
// the new encoding's last code in ascending order, and the new encoding vector gains a glyph
// name for every code it grows by.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// Scratch encoding slots used while a map is built or a count is taken.
inline constexpr int16_t kOwnEncodingSlot = 999;
inline constexpr int16_t kOriginalEncodingSlot = 996;
inline constexpr int16_t kNoEncodingSlot = 1000;

void ReencodeFont(ObjRef font, ObjRef code_map, int16_t target_slot);
// A new code map from the font's own encoding to encoding slot `number`.
ObjRef FontReencodeDict(ObjRef font, int16_t number);
void DocReencodeBackground(ObjRef document, ObjRef code_map);
int32_t FontCodeCountForEncoding(ObjRef font, int16_t number);

void InstallReencodingMethods();
