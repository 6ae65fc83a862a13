/*
 * Low-level CFF decoding: two lookups into fixed tables, which answer an argument outside the
 * table with "" or 0, and two decoders that advance the caller's reader. A decoder that returns
 * false may already have consumed bytes and partly filled its output.
 */
#include "sfnt/cff_data.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bytes/reader.h"

namespace sfnt {

namespace {

constexpr const char* kStandardStrings[] = {
#include "sfnt/cff_standard_strings.inc"
};
static_assert(std::size(kStandardStrings) == kCffStandardStringCount);

constexpr std::uint16_t kStandardEncoding[256] = {
#include "sfnt/cff_standard_encoding.inc"
};

}  // namespace

const char* CffStandardString(std::int32_t sid) {
  return sid >= 0 && sid < kCffStandardStringCount ? kStandardStrings[sid] : "";
}

std::int32_t CffStandardEncodingSID(std::int32_t code) {
  return code >= 0 && code < 256 ? kStandardEncoding[code] : 0;
}

bool ReadCffIndex(bytes::Reader& r, CffIndexOffsets* out) {
  out->count = r.U16();
  out->offsets.clear();
  out->dataStart = 0;
  if (!r.ok()) return false;
  if (out->count == 0) return true;
  out->offSize = r.U8();
  if (!r.ok() || out->offSize < 1 || out->offSize > 4) return false;
  // Checked before the resize, so a count the reader has no bytes for never sizes the vector.
  if (!r.CanRead(std::uint64_t(out->count) + 1, out->offSize)) return false;
  out->offsets.resize(std::size_t(out->count) + 1);
  std::uint32_t previous = 1;
  for (std::size_t i = 0; i < out->offsets.size(); ++i) {
    std::uint32_t offset = r.UBig(out->offSize);
    // Equal neighbours are allowed and stand for an empty item: stored offsets 1, 4, 4, 9 become
    // 0, 3, 3, 8.
    if ((i == 0 && offset != 1) || offset < previous) return false;
    previous = offset;
    out->offsets[i] = offset - 1;
  }
  out->dataStart = std::uint32_t(r.pos());
  // The last offset, less 1, is the size of the data, here 8 bytes for a stored 9.
  return r.Skip(out->offsets.back());
}

bool ReadCffReal(bytes::Reader& r, double* value) {
  std::string text;
  for (;;) {
    std::uint8_t b = r.U8();
    if (!r.ok()) return false;
    // The bytes 1A 5F give "1.5" and then the end. Nibble D adds no character.
    for (int nibble : {b >> 4, b & 0xF}) {
      if (nibble <= 9) text.push_back(char('0' + nibble));
      else if (nibble == 0xA) text.push_back('.');
      else if (nibble == 0xB) text.push_back('E');
      else if (nibble == 0xC) text += "E-";
      else if (nibble == 0xE) text.push_back('-');
      else if (nibble == 0xF) {
        *value = std::strtod(text.c_str(), nullptr);
        // An exponent too large for a double makes strtod return infinity; such a number reads as
        // 0 and still counts as success.
        if (!std::isfinite(*value)) *value = 0;
        return true;
      }
    }
    if (text.size() > 64) return false;  // no real needs more digits than this
  }
}

}  // namespace sfnt
