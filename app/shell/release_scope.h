// A scope that releases the objects held by a set of local variables: each variable is
// registered (and cleared) before it is assigned, and `Release` — at the end of the body or
// in its failure handler — releases whatever the variables still hold and clears them. A
// variable whose object was handed elsewhere is cleared by its owner so that the release
// skips it. The destructor releases too, so a scope is safe on every way out.
#pragma once

#include <array>
#include <cstddef>

#include "runtime/core/failure.h"
#include "runtime/core/object.h"

namespace app::shell {

class ReleaseScope {
 public:
  static constexpr std::size_t kCapacity = 16;
  // The failure raised when a seventeenth variable is registered.
  static constexpr int16_t kErrScopeFull = -32766;

  ReleaseScope() = default;
  ~ReleaseScope() { Release(); }
  ReleaseScope(const ReleaseScope&) = delete;
  ReleaseScope& operator=(const ReleaseScope&) = delete;

  void AddVariable(ObjRef* variable) {
    if (count_ == kCapacity) return Failure(kErrScopeFull, 0);
    variables_[count_++] = variable;
    *variable = kNullObject;
  }

  void Release() {
    for (std::size_t i = 0; i < count_; ++i) ReleaseAndClear(variables_[i]);
  }

  std::size_t count() const { return count_; }

 private:
  std::array<ObjRef*, kCapacity> variables_{};
  std::size_t count_ = 0;
};

inline void ScopeAddVariable(ReleaseScope& scope, ObjRef* variable) { scope.AddVariable(variable); }
inline void ScopeRelease(ReleaseScope& scope) { scope.Release(); }

}  // namespace app::shell
