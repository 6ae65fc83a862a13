#include "bytes/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace bytes {
namespace {

// Reports a failure: `out` emptied, the cause in `*error` when asked for.
bool Fail(ReadError why, std::vector<std::uint8_t>* out, ReadError* error) {
  out->clear();
  if (error) *error = why;
  return false;
}

// An open descriptor, closed however the read ends (a failed allocation included).
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) {
    do {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
  }
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace

bool ReadFileHead(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t count,
                  ReadError* error) {
  out->clear();
  if (error) *error = {};
  const OpenFile file(path);
  const int fd = file.fd();
  if (fd < 0) return Fail({errno, false}, out, error);
  // Bytes go straight into the vector, in steps of 64 KiB, so room grows only with what a
  // file really holds. A regular file shorter than the count is asked for its size and one
  // byte more at once, to see its end in one read. Reading still goes on to the end in steps,
  // so a file that changed size meanwhile is read as it is, within the count.
  constexpr std::uint64_t kStep = std::uint64_t{1} << 16;
  std::uint64_t want = std::min(count, kStep);
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_size) < count) {
    want = static_cast<std::uint64_t>(status.st_size) + 1;
  }
  int cause = 0;
  while (want > 0) {
    const std::size_t have = out->size();
    out->resize(have + static_cast<std::size_t>(want));
    // One request may come back short (a pipe, a signal): the step is filled until the file
    // ends or a read fails.
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::read(fd, out->data() + have + got, static_cast<std::size_t>(want) - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) cause = errno;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    out->resize(have + got);
    if (cause != 0 || got < want) break;
    want = std::min(count - out->size(), kStep);
  }
  if (cause != 0) return Fail({cause, true}, out, error);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out, std::uint64_t limit,
                   ReadError* error) {
  // One byte past the limit is asked for, so a file longer than the limit is seen as such.
  const std::uint64_t most = limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
  if (!ReadFileHead(path, out, most, error)) return false;
  if (out->size() <= limit) return true;
  return Fail({EFBIG, true}, out, error);
}

}  // namespace bytes
