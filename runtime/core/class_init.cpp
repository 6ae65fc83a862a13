#include "runtime/core/class_init.h"

#include <array>

namespace {

struct ClassInitState {
  std::array<ClassInitializer, kClassCount> initializers{};
  bool done = false;
};

ClassInitState& State() {
  static ClassInitState state;
  return state;
}

}  // namespace

void SetClassInitializer(ClassId cls, ClassInitializer initializer) {
  if (IsValidClass(cls)) State().initializers[cls] = initializer;
}

int InitClasses() {
  ClassInitState& s = State();
  if (s.done) return 0;
  // Marked first: a failing initialiser must not run the earlier ones again on a retry.
  s.done = true;
  CompleteMethodTables();
  // Class 0's initialiser does nothing, so it is never called.
  int run = 0;
  for (int c = 1; c < kClassCount; ++c) {
    if (s.initializers[c] != nullptr) {
      s.initializers[c](ClassId(c));
      ++run;
    }
  }
  return run;
}

bool ClassesInitialised() { return State().done; }

void ResetClassInitialisation() { State() = ClassInitState{}; }
