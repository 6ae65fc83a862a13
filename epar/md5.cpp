/*
 * Computes MD5 over data fed in pieces and gives the first half of the digest as hexadecimal text.
 * update gathers bytes in a 64-byte buffer and passes each full block to transform, which folds it
 * into the four state words. final sends its padding through update too, so the last block takes
 * the same path. The bit count doubles as the fill level of the buffer.
 */
#include "epar/md5.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bytes/hex_text.h"
#include "epar/ustring.h"

namespace epar {

namespace {

// Per-step left rotations, four per round.
constexpr std::uint32_t kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The additive constants: the integer part of |sin(i + 1)| · 2^32.
const std::array<std::uint32_t, 64>& sineTable() {
  static const std::array<std::uint32_t, 64> table = [] {
    std::array<std::uint32_t, 64> t{};
    for (int i = 0; i < 64; ++i)
      t[i] = static_cast<std::uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
    return t;
  }();
  return table;
}

// n must lie between 1 and 31, because a shift by 32 bits is undefined; kShifts holds 4 to 23.
std::uint32_t rotateLeft(std::uint32_t x, std::uint32_t n) { return (x << n) | (x >> (32 - n)); }

std::uint32_t littleEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

CMD5Checksum::CMD5Checksum()
    : buffer_{}, bitCount_{0, 0}, state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, digest_{} {}

void CMD5Checksum::transform(const std::uint8_t block[64]) {
  const auto& k = sineTable();
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = littleEndian(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    std::uint32_t f;
    // Message word used by the step; each round visits all 16 in its own order. Step 16 takes word
    // (5 * 16 + 1) % 16 = 1, step 32 word 5 and step 48 word 0.
    int g;
    switch (round) {
      case 0: f = (b & c) | (~b & d), g = i; break;
      case 1: f = (d & b) | (~d & c), g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d, g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d), g = (7 * i) % 16; break;
    }
    const std::uint32_t next = b + rotateLeft(a + f + k[i] + x[g], kShifts[round][i % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void CMD5Checksum::update(const std::uint8_t* bytes, std::size_t n) {
  if (!bytes || n == 0) return;
  // Read before the count is raised below. With 3 bytes held, a call with 100 takes 61 to fill the
  // block, runs transform and keeps 39.
  std::size_t used = (bitCount_[0] >> 3) & 0x3F;
  const std::uint64_t bits = (std::uint64_t{bitCount_[1]} << 32 | bitCount_[0]) + std::uint64_t{n} * 8;
  bitCount_[0] = static_cast<std::uint32_t>(bits);
  bitCount_[1] = static_cast<std::uint32_t>(bits >> 32);
  while (n > 0) {
    const std::size_t take = n < 64 - used ? n : 64 - used;
    std::memcpy(buffer_ + used, bytes, take);
    used += take;
    bytes += take;
    n -= take;
    if (used == 64) {
      transform(buffer_);
      used = 0;
    }
  }
}

char16_t* CMD5Checksum::final() {
  // The length is saved first, because update counts the padding bytes as well.
  std::uint8_t length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = static_cast<std::uint8_t>(bitCount_[0] >> (8 * i));
    length[4 + i] = static_cast<std::uint8_t>(bitCount_[1] >> (8 * i));
  }
  const std::size_t used = (bitCount_[0] >> 3) & 0x3F;
  // Brings the fill level to 56 so that the 8 length bytes end a block: 3 bytes held need 53 of
  // padding, while 56 held need a whole 64.
  const std::size_t padding = used < 56 ? 56 - used : 120 - used;
  std::uint8_t pad[64] = {0x80};
  update(pad, padding);
  update(length, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest_[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (8 * j));

  // Appended with a limit of 16 code units: only the first half of the digest fits.
  auto* text = static_cast<char16_t*>(std::calloc(17, sizeof(char16_t)));
  if (!text) return nullptr;
  for (std::uint8_t byte : digest_) {
    char16_t hex[3] = {0, 0, 0};
    toHex(byte, hex);
    appendText(text, hex, 16);
  }
  return text;
}

void CMD5Checksum::toHex(std::uint8_t byte, char16_t out[2]) {
  out[0] = static_cast<char16_t>(bytes::HexDigit(byte >> 4, bytes::HexCase::kLower));
  out[1] = static_cast<char16_t>(bytes::HexDigit(byte, bytes::HexCase::kLower));
}

char16_t* CMD5Checksum::digestText(const std::uint8_t* bytes, std::size_t n) {
  CMD5Checksum md5;
  md5.update(bytes, n);
  return md5.final();
}

}  // namespace epar
