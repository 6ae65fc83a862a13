// A writer's progress callback (a std::function) handed on to code that takes a plain
// function pointer: while a ProgressForward lives, Forward calls the callback it was made
// with (nested ones restore the outer one when they end).
#pragma once

#include <cstdint>

#include "fontlib/formats/t1_parser.h"

namespace fontlib {

class ProgressForward {
 public:
  explicit ProgressForward(const T1Progress& progress);
  ~ProgressForward();
  ProgressForward(const ProgressForward&) = delete;
  ProgressForward& operator=(const ProgressForward&) = delete;

  // Calls the live callback; 0 without one.
  static int Forward(int32_t what, intptr_t value);
  // Forward, or null when the callback is empty (so that callees see "no progress").
  int (*Callback() const)(int32_t, intptr_t) { return empty_ ? nullptr : Forward; }

 private:
  const T1Progress* outer_;
  bool empty_;
};

}  // namespace fontlib
