// A tag dictionary's entries as plain numbers, for comparing two dictionaries entry by entry.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/collections/arrays.h"
#include "runtime/collections/tag_dict.h"

// Tags, flags and numbers of every entry in order (objects only by their presence).
inline std::vector<std::vector<uint32_t>> TagEntriesOf(ObjRef dict) {
  std::vector<std::vector<uint32_t>> out;
  for (int32_t i = 0; i < ArrayGetCount(dict); ++i) {
    const TagEntry e = TagDictEntryAt(dict, i);
    out.push_back({e.tag, e.flags, (e.flags & kTagTypeMask) == kTagObject ? 0u : e.value});
  }
  return out;
}
