#include "bytes/whole_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace bytes {

bool ReadFileHead(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t count) {
  out->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // When the file's size is known and below the count, the first read asks for all of it and
  // one byte more (to see the end at once), straight into the vector: one block, no copies.
  // Reading still goes on to the end, so a file that changed size meanwhile is read as it is,
  // within the count.
  std::size_t chunk = std::size_t{1} << 16;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size < count) chunk = std::max(chunk, static_cast<std::size_t>(size) + 1);
  for (std::uint64_t room = count; room > 0; room = count - out->size()) {
    const std::size_t have = out->size();
    const std::size_t want = room < chunk ? static_cast<std::size_t>(room) : chunk;
    out->resize(have + want);
    in.read(reinterpret_cast<char*>(out->data() + have), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    out->resize(have + got);
    if (got < want) break;
  }
  if (in.bad()) out->clear();
  return !in.bad();
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t limit) {
  // One byte past the limit is asked for, so a file longer than the limit is seen as such.
  const std::uint64_t most = limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
  if (!ReadFileHead(path, out, most)) return false;
  if (out->size() <= limit) return true;
  out->clear();
  return false;
}

}  // namespace bytes
