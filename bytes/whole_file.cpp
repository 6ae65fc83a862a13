#include "bytes/whole_file.h"

#include <fstream>

namespace bytes {

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t limit) {
  out->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    if (out->size() + got > limit) {
      out->clear();
      return false;
    }
    out->insert(out->end(), buffer, buffer + got);
  }
  if (in.bad()) out->clear();
  return !in.bad();
}

}  // namespace bytes
