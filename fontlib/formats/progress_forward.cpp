#include "fontlib/formats/progress_forward.h"

namespace fontlib {
namespace {

thread_local const T1Progress* live = nullptr;

}  // namespace

ProgressForward::ProgressForward(const T1Progress& progress) : outer_(live), empty_(!progress) { live = &progress; }

ProgressForward::~ProgressForward() { live = outer_; }

int ProgressForward::Forward(int32_t what, intptr_t value) {
  return live != nullptr && *live ? (*live)(what, value) : 0;
}

}  // namespace fontlib
