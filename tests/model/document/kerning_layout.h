// Everything a kerning table holds, for comparing two tables to the letter.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/collections/dict.h"
#include "runtime/collections/hash_dict.h"
#include "runtime/collections/sort_engine.h"
#include "runtime/core/atom.h"

// Bucket by bucket: the bucket, the inner dictionary's count, capacity, growth, order and
// cursor, and its elements in place; after the table's own count, capacity and orders.
inline std::vector<int64_t> TableLayout(ObjRef table) {
  std::vector<int64_t> out{DictGetCount(table), ArrayGetCapacity(table), SortableMode(table), HashDictInnerMode(table)};
  for (int32_t i = 0; i < DictGetCount(table); ++i) {
    uint32_t bucket = 0, inner = 0;
    DictElement(table, i, &bucket, &inner);
    out.insert(out.end(), {bucket, DictGetCount(inner), ArrayGetCapacity(inner), DictGrowthMask(inner),
                           SortableMode(inner), DictCursor(inner)});
    for (int32_t j = 0; j < DictGetCount(inner); ++j) {
      uint32_t key = 0, value = 0;
      DictElement(inner, j, &key, &value);
      out.insert(out.end(), {key, value});
    }
  }
  return out;
}
