#include "bytes/whole_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace bytes {

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t limit) {
  out->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // When the file's size is known, the first read asks for all of it and one byte more (to see
  // the end at once), straight into the vector: one block, no copies. Reading still goes on to
  // the end, so a file that changed size meanwhile is read as it is, within the limit.
  std::size_t chunk = std::size_t{1} << 16;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size < limit) chunk = std::max(chunk, static_cast<std::size_t>(size) + 1);
  for (;;) {
    const std::size_t have = out->size();
    const std::uint64_t room = limit - have;
    // One byte past the limit is asked for, so a file longer than the limit is seen as such.
    const std::size_t want = room < chunk ? static_cast<std::size_t>(room) + 1 : chunk;
    out->resize(have + want);
    in.read(reinterpret_cast<char*>(out->data() + have), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    out->resize(have + got);
    if (out->size() > limit) {
      out->clear();
      return false;
    }
    if (got < want) break;
  }
  if (in.bad()) out->clear();
  return !in.bad();
}

}  // namespace bytes
