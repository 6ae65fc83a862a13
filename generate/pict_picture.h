// A one-bit picture in the PICT version 2 format (the published QuickDraw picture format):
// the picture size and frame, the version and extended header opcodes, the clip region, the
// pixels as one PackBitsRect opcode (a one-bit PixMap, white and black, copied with srcCopy),
// and the end opcode.
// Everything is big-endian and every opcode starts on an even byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace generate {

// Packs one row with the PackBits run-length scheme: a count byte n of 0 to 127 is followed
// by n + 1 literal bytes; a count byte of -1 to -127 by one byte repeated 1 - n times.
std::vector<uint8_t> PackBitsRow(std::span<const uint8_t> row);

// The picture of a width x height one-bit image whose rows, `rowBytes` each (even), lie top
// row first with the most significant bit as the leftmost pixel and a set bit inked. The
// frame is (0, 0) to (width, height) at 72 dots per inch.
std::vector<uint8_t> PictOfBitmap(int32_t width, int32_t height, int32_t rowBytes,
                                  std::span<const uint8_t> bits);

}  // namespace generate
