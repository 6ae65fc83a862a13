// The pieces of the Compact Font Format that the OpenType table library and the font
// library's CFF reader share: the bounded INDEX decoder, the nibble form of a real number,
// and the 391 standard strings with the Standard Encoding's SIDs.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes/reader.h"

namespace sfnt {

inline constexpr std::int32_t kCffStandardStringCount = 391;

// An INDEX: count, offset size, count + 1 offsets (stored minus 1) and where the data starts.
struct CffIndexOffsets {
  std::uint16_t count = 0;
  std::uint8_t offSize = 1;
  std::uint32_t dataStart = 0;
  std::vector<std::uint32_t> offsets;  // empty when count is 0
};

// Reads an INDEX at the reader's position (positions are those of the reader, which holds the
// whole table) and leaves the reader after its data. False for an offset size outside 1 to
// 4, offsets that do not start at 1 or go backwards, or data outside the reader. An empty
// INDEX is its two count bytes.
bool ReadCffIndex(bytes::Reader& r, CffIndexOffsets* out);

// An integer operand after its lead byte (already read): 32-246 one byte, 247-254 two, 28 a
// 16-bit and 29 a 32-bit big-endian value following. False for another lead, or when the
// bytes end first (the reader then has failed). Inline: charstring interpreters decode every
// operand through it.
inline bool ReadCffInteger(bytes::Reader& r, std::uint8_t lead, std::int32_t* value) {
  if (lead >= 32 && lead <= 246) {
    *value = lead - 139;
    return true;
  }
  if (lead >= 247 && lead <= 254) {
    const std::int32_t next = r.U8();
    if (!r.ok()) return false;
    *value = lead <= 250 ? (lead - 247) * 256 + next + 108 : -(lead - 251) * 256 - next - 108;
    return true;
  }
  if (lead == 28) {
    const std::int16_t v = r.I16();
    if (!r.ok()) return false;
    *value = v;
    return true;
  }
  if (lead == 29) {
    const std::int32_t v = r.I32();
    if (!r.ok()) return false;
    *value = v;
    return true;
  }
  return false;
}

// An integer operand of a Type 1 charstring after its lead byte (32 to 255, already read):
// 32-254 as above, and 255 leads a 32-bit big-endian value, the bytes of lead 29 (the same
// bytes carry a 16.16 number in a Type 2 charstring and an integer in a DICT as read here).
// False when the bytes end first (the reader then has failed). Lead 255 is tried after the
// others, as ReadCffInteger refuses it without reading: the frequent one-byte numbers take no
// extra test.
inline bool ReadType1Integer(bytes::Reader& r, std::uint8_t lead, std::int32_t* value) {
  return ReadCffInteger(r, lead, value) || (lead == 255 && ReadCffInteger(r, 29, value));
}

// A real in nibbles after its 30 byte, high nibble first: 0-9 digits, A ".", B "E", C "E-",
// E "-", F the end. False when the bytes end first or no end comes within 64 characters;
// the reader then tells which (a failed reader: the bytes ended).
bool ReadCffReal(bytes::Reader& r, double* value);

// The standard string of a SID below 391; "" otherwise.
const char* CffStandardString(std::int32_t sid);
// The SID of the glyph name at a Standard Encoding code (0 when the code has none).
std::int32_t CffStandardEncodingSID(std::int32_t code);

}  // namespace sfnt
