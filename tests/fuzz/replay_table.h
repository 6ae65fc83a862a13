// The fuzz targets a replay executable holds: each target's entry point, by the target's name.
// Each replay executable generates its own table (quill_fuzz_replays in cmake/Quill.cmake).
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzEntry {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzEntry kFuzzEntries[];
extern const size_t kFuzzEntryCount;
