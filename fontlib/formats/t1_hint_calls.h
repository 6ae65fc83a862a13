// The hint-replacement groups a Type 1 charstring calls while it draws: each group of the
// glyph's hint program is keyed by the node it starts at (negative for the closepath before
// it) and called once, in program order, where the outline reaches its key.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontlib/formats/t1_charstring_buffer.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

class HintGroupCalls {
 public:
  // An empty program: nothing is ever called. `subrs` holds the Subr of each group after the
  // first.
  HintGroupCalls(std::span<const HINTSTEP> program, const std::vector<int32_t>& subrs) : subrs_(subrs) {
    for (const HINTSTEP& step : program) {
      if (step.code == kStepGroup) markers_.push_back(int32_t{step.value});
    }
  }
  // Calls the groups keyed by `key` that come next (two groups may switch at one place);
  // true when one did. Asked at every node: most nodes start no group, and are answered here
  // without a call.
  bool Call(int32_t key, CHARSTRING_BUFFER& cs) { return StartsAt(key) && CallGroups(key, cs); }
  // Whether the next group starts at `key`.
  bool StartsAt(int32_t key) const { return called_ < markers_.size() && markers_[called_] == key; }

 private:
  bool CallGroups(int32_t key, CHARSTRING_BUFFER& cs);

  std::vector<int32_t> markers_;
  const std::vector<int32_t>& subrs_;
  size_t called_ = 0;
};

}  // namespace fontlib
