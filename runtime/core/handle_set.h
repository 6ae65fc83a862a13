// A set of handle numbers, for walks that visit each object once: a flag per handle number,
// with the numbers entered kept so that clearing touches only them. Handle numbers are dense
// and reused, so the flags stay as many as the table's handles, with no allocation per entry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/core/object.h"

class HandleSet {
 public:
  // True when `obj` was not in the set and is now.
  bool Insert(ObjRef obj) {
    if (obj >= in_.size()) in_.resize(std::max<size_t>(size_t{obj} + 1, in_.size() * 2), 0);
    if (in_[obj] != 0) return false;
    in_[obj] = 1;
    entered_.push_back(obj);
    return true;
  }
  void Clear() {
    for (ObjRef obj : entered_) in_[obj] = 0;
    entered_.clear();
  }

 private:
  std::vector<uint8_t> in_;
  std::vector<ObjRef> entered_;
};
