/*
 * Asks the processor once, on the first call, and answers later calls from a table in the enum's
 * order; other architectures get false.
 */
#include "runtime/numeric/processor_features.h"

#include <array>
#include <cstddef>

bool ProcessorHas(ProcessorFeature feature) {
#if defined(__x86_64__)
  static const std::array<bool, 2> has = [] {
    __builtin_cpu_init();
    return std::array<bool, 2>{__builtin_cpu_supports("sse4.1") != 0,
                               __builtin_cpu_supports("avx2") != 0};
  }();
  return has[static_cast<size_t>(feature)];
#else
  (void)feature;
  return false;
#endif
}
