#include "fontlib/formats/t1_hint_calls.h"

namespace fontlib {

bool HintGroupCalls::CallGroups(int32_t key, CHARSTRING_BUFFER& cs) {
  bool called = false;
  while (called_ < markers_.size() && called_ < subrs_.size() && markers_[called_] == key) {
    const int32_t n = subrs_[called_++];
    if (n >= 0) {
      cs.WriteNumber(n);
      cs.WriteNumber(4);
      cs.WriteOperator(kCsCallsubr);
    }
    called = true;
  }
  return called;
}

}  // namespace fontlib
