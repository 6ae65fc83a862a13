// FNV-1a over every triple of a path, in order, so that a speed change can be shown to leave
// every fitted point as it was.
#pragma once

#include <cstdint>
#include <cstring>

#include "model/paths/path_messages.h"
#include "model/paths/path_types.h"

namespace bench {

inline constexpr uint64_t kPathHashStart = 0xcbf29ce484222325ull;

inline uint64_t HashTriples(uint64_t hash, ObjRef path) {
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) {
    PathTriple t;
    PathGetTriple(path, i, t);
    unsigned char bytes[sizeof t];
    std::memcpy(bytes, &t, sizeof t);
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
  }
  return hash;
}

}  // namespace bench
