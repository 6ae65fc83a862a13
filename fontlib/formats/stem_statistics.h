// A receiver of the font transfer interface that only listens to stems: it counts how often
// each stem width occurs per direction and picks a short list of standard widths, the most
// frequent ones that stand clearly apart from those already picked.
#pragma once

#include <cstdint>
#include <vector>

#include "fontlib/formats/font_transfer.h"

namespace fontlib {

class zt2qlm_transfer_stems : public zt2qlm_transfer {
 public:
  static constexpr int32_t kCapacity = 1024;

  zt2qlm_transfer_stems(int32_t horizontalLimit, int32_t verticalLimit);

  // Counts one stem of that width (the position is not used). Width 0 is ignored, and the
  // horizontal ghost widths -20 and -21; widths count by their absolute value; beyond 1024
  // distinct widths a new one is counted in the total only.
  void AddHorizontalStem(int32_t position, int32_t width) override;
  void AddVerticalStem(int32_t position, int32_t width) override;

  // Writes the picked widths (at most the direction's limit each) and their counts; answers
  // the number picked in all. A direction with 16 stems or fewer in all picks none.
  int32_t PickStandardStems(int32_t* horizontal, int32_t* horizontalCount, int32_t* vertical, int32_t* verticalCount);

 private:
  struct Entry {
    int32_t count;
    int32_t width;
  };
  struct Direction {
    std::vector<Entry> entries;
    int32_t limit = 0;
    int32_t total = 0;
  };
  static void Count(Direction& d, int32_t width);
  static int32_t Pick(Direction& d, int32_t* out);

  Direction horizontal_, vertical_;
};

}  // namespace fontlib
