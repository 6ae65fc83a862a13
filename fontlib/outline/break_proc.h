// The callback through which the break operations report consecutive parameter intervals
// (from, to) of a segment. It refers to any callable for the duration of the call, so that
// callers keep their state in their own objects instead of in globals.
#pragma once

#include <memory>
#include <type_traits>

namespace fontlib {

class BREAKPROC {
 public:
  template <typename F,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, BREAKPROC>>>
  BREAKPROC(F&& f)  // NOLINT: implicit from any callable on purpose
      : object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call([](void* o, double from, double to) {
          (*static_cast<std::remove_reference_t<F>*>(o))(from, to);
        }) {}

  void operator()(double from, double to) const { call(object, from, to); }

 private:
  void* object;
  void (*call)(void*, double, double);
};

}  // namespace fontlib
