#include "fontlib/formats/t1_hint_calls.h"

namespace fontlib {

bool HintGroupCalls::CallGroups(int32_t key, CHARSTRING_BUFFER& cs) {
  bool called = false;
  while (called_ < subrs_.size() && StartsAt(key)) {
    const int32_t n = subrs_[called_++];
    next_ = NextGroupFrom(next_ + 1);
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
