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
