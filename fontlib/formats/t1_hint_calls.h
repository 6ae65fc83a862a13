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
  // first. The program is read where it lies while the calls are made.
  HintGroupCalls(std::span<const HINTSTEP> program, std::span<const int32_t> subrs)
      : program_(program), subrs_(subrs) {
    next_ = NextGroupFrom(0);
  }
  // Calls the groups keyed by `key` that come next (two groups may switch at one place);
  // true when one did. Asked at every node: most nodes start no group, and are answered here
  // without a call.
  bool Call(int32_t key, CHARSTRING_BUFFER& cs) { return StartsAt(key) && CallGroups(key, cs); }
  // Whether the next group starts at `key`.
  bool StartsAt(int32_t key) const { return next_ < program_.size() && program_[next_].value == key; }

 private:
  bool CallGroups(int32_t key, CHARSTRING_BUFFER& cs);
  // The place of the first group step at or after `from` (the program's size when none).
  size_t NextGroupFrom(size_t from) const {
    while (from < program_.size() && program_[from].code != kStepGroup) ++from;
    return from;
  }

  std::span<const HINTSTEP> program_;
  std::span<const int32_t> subrs_;
  size_t next_ = 0;    // the next group's step in the program
  size_t called_ = 0;  // the groups called so far
};

}  // namespace fontlib
