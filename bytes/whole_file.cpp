#include "bytes/whole_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace bytes {

bool ReadFileHead(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t count) {
  out->clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The first read asks for the whole head at once, straight into the vector: one block, no
  // copies. A regular file shorter than the head is asked for its size and one byte more, to
  // see the end at once without making room for bytes that are not there. Reading still goes
  // on to the end in steps, so a file that changed size meanwhile is read as it is, within
  // the count.
  constexpr std::uint64_t kStep = std::uint64_t{1} << 16;
  std::uint64_t want = std::min(count, kStep);
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) < count) {
    want = static_cast<std::uint64_t>(status.st_size) + 1;
  }
  while (want > 0) {
    const std::size_t have = out->size();
    out->resize(have + static_cast<std::size_t>(want));
    in.read(reinterpret_cast<char*>(out->data() + have), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    out->resize(have + got);
    if (got < want) break;
    want = std::min(count - out->size(), kStep);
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
