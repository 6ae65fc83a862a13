// The font files a font library benchmark reads: every file of a folder with one extension,
// held in memory, sorted by path.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

struct FontFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

inline std::vector<FontFile> LoadFontFiles(const char* folder, const char* extension) {
  std::vector<FontFile> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != extension) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out.push_back({entry.path().string(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  std::sort(out.begin(), out.end(), [](const FontFile& a, const FontFile& b) { return a.path < b.path; });
  return out;
}

}  // namespace bench
