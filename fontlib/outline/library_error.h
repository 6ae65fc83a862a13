// The font library's one exception: a failure with the library's 32-bit code (10001 no
// memory, 10002 a block too large for its pool, 10004 a point run at its limit, 10005 a
// list at its limit). Operations that the library documents as raising throw it; callers
// that catch it read the code.
#pragma once

#include <cstdint>

namespace fontlib {

inline constexpr int32_t kLibraryErrorNoMemory = 10001;

struct LibraryError {
  int32_t code;
};

[[noreturn]] inline void RaiseLibraryError(int32_t code) { throw LibraryError{code}; }

}  // namespace fontlib
