// Length-prefixed strings: one length byte (0-255) followed by that many characters, no
// terminator; conversions to and from zero-ended strings.
#pragma once

#include <cstdint>

// n = min(length of source, max, 255); destination receives n and the n characters
// (room for max + 1 bytes). Returns n.
uint8_t CToPString(const char* source, uint8_t* destination, int32_t max);
// Turns a length-prefixed string into a zero-ended one in the same buffer; nothing for null.
void PStrToCStrInPlace(uint8_t* string);
// Copies min(n, max) characters and a zero (room for max + 1 bytes).
void PStrToCStr(const uint8_t* source, char* destination, int32_t max);
void PStrCopy(uint8_t* destination, const uint8_t* source);
// 0 when the length bytes and a's characters agree; else the first differing bytes'
// difference as signed 8-bit values, length bytes first.
int32_t PStrCompare(const uint8_t* a, const uint8_t* b);
