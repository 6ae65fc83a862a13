// The state of the complete method tables as one number, for callers that keep an answer
// worked out from the tables (which method a class uses for a message) until a definition
// changes.
#pragma once

#include <atomic>
#include <cstdint>

namespace object_detail {
extern std::atomic<uint32_t> g_method_tables_generation;
}  // namespace object_detail

// 0 while the tables wait to be completed; a new number after each completion, the same
// number for as long as the completed tables stay as they are.
inline uint32_t MethodTablesGeneration() {
  return object_detail::g_method_tables_generation.load(std::memory_order_relaxed);
}

// A yes-or-no answer worked out from the method tables, kept with the generation it was worked
// out under and worked out again after any change of definitions.
class MethodTablesAnswer {
 public:
  // Whether the answer kept is true and was worked out under the tables as they are now: a
  // look without working anything out, for a caller that takes its short way only then.
  bool KeptTrue() const {
    const uint64_t kept = kept_.load(std::memory_order_relaxed);
    const uint32_t generation = MethodTablesGeneration();
    return generation != 0 && kept == (uint64_t{generation} << 1 | 1);
  }

  template <class Work>
  bool Get(Work&& work) {
    const uint64_t kept = kept_.load(std::memory_order_relaxed);
    const uint32_t generation = MethodTablesGeneration();
    if (generation != 0 && kept >> 1 == generation) return (kept & 1) != 0;
    const bool answer = work();
    // Working it out completes the tables when they were waiting.
    if (const uint64_t now = MethodTablesGeneration()) kept_.store(now << 1 | (answer ? 1 : 0), std::memory_order_relaxed);
    return answer;
  }

 private:
  std::atomic<uint64_t> kept_{0};
};
