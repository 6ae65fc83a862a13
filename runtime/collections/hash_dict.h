// Hashed dictionaries: an outer LODict maps a bucket number (by default the high 16 bits of
// the key) to an inner dictionary holding that bucket's entries. HashLLDict keeps long
// values (inner LLDict), HashLODict object values (inner LODict). SaveDict, the id table
// of an object-stream read, spreads ids over 256 buckets by their second byte.
//
// Layout after the Dict fields: inner growth mask (i32, not persisted), inner sort mode
// (i16, persisted).
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "runtime/collections/dict.h"

void HashDictSetInnerGrowth(ObjRef dict, int32_t mask);
int16_t HashDictInnerMode(ObjRef dict);
// The bucket of a key (sends the class's hash-key message).
int32_t HashDictBucket(ObjRef dict, uint32_t key, uint32_t value);
// Number of buckets.
int32_t HashDictBucketCount(ObjRef dict);
// Makes bucket `bucket`, which the dictionary must not hold yet, as a put of its first entry
// makes it, sized to `count` entries in one step, and returns its inner dictionary. The caller
// stores the entries (key, value; 8 bytes each) in the inner dictionary's order.
ObjRef HashDictMakeBucket(ObjRef dict, int32_t bucket, int32_t count);
// Makes buckets {bucket, count} in turn as HashDictMakeBucket makes each and returns their
// inner dictionaries in the same order. Buckets given in ascending order past the last one held
// under an ascending outer order take their places at the end, the outer dictionary sized once.
std::vector<ObjRef> HashDictMakeBuckets(ObjRef dict, std::span<const std::pair<int32_t, int32_t>> buckets);

void InstallHashDictMethods();
