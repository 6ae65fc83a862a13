// Replays a fuzz target over every file of its seed corpus, so that the ordinary test run
// (under the sanitizers) catches regressions in the readers of outside bytes. The first
// argument names the target among those the executable holds; the others are corpus folders
// or single inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/replay_table.h"

namespace {

const FuzzEntry* FindTarget(const char* name) {
  for (size_t i = 0; i < kFuzzEntryCount; ++i)
    if (std::strcmp(kFuzzEntries[i].name, name) == 0) return &kFuzzEntries[i];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const FuzzEntry* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: %s TARGET CORPUS...; TARGET is one of:\n", argv[0]);
    for (size_t i = 0; i < kFuzzEntryCount; ++i)
      std::fprintf(stderr, "  %s\n", kFuzzEntries[i].name);
    return 2;
  }
  size_t replayed = 0;
  for (int i = 2; i < argc; ++i) {
    std::vector<fs::path> files;
    if (fs::is_directory(argv[i])) {
      for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.emplace_back(argv[i]);
    }
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
      }
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      target->run(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return replayed == 0 ? 1 : 0;
}
