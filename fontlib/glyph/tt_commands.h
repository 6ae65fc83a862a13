// The glyph's visual TrueType hinting commands in their coded form, as far as the glyph
// model reads and rewrites them: a command count, then per command its code byte and its
// point parameters in the number coding of ByteBuffer, then 0 and two trailing values.
// A parameter of -1 means "no point".
#pragma once

#include <cstdint>
#include <vector>

namespace fontlib {

struct TTH_COMMAND {
  uint8_t code = 0;
  std::vector<int32_t> points;

  // Each point p becomes map[p]; false (the command partly remapped) as soon as a point's
  // new index is negative, or the point lies outside the map.
  bool Remap(const int32_t* map, int32_t mapCount);
};

class TTH_BASIC_INTERPRETER {
 public:
  std::vector<TTH_COMMAND> commands;
  int32_t trailing[2] = {0, 0};

  // Reads a coded block; point parameters move up by pointOffset. A malformed block adds
  // the commands read before the fault and returns false.
  bool AddBlock(const uint8_t* block, int32_t length, int32_t pointOffset);
  // The coded form of all commands; empty when there are none.
  std::vector<uint8_t> WriteBlock() const;
};

}  // namespace fontlib
