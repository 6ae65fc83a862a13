#include "truetype/file_utils.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"

namespace truetype {
namespace {

constexpr size_t kMacTypeOffset = 65;

// The first entry matching a pattern, or "" when none does.
std::string FirstMatch(const char* pattern) {
  glob_t g{};
  std::string first;
  if (::glob(pattern, GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0) first = g.gl_pathv[0];
  ::globfree(&g);
  return first;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int32_t FromErrno(int error) {
  if (error == ENOENT) return kRenameSourceMissing;
  if (error == EACCES || error == EPERM || error == EROFS) return kRenameAccessDenied;
  return kRenameFailed;
}

}  // namespace

int32_t RenameFile(const char* source, const char* target) {
  if (!source || !target) return kRenameFailed;
  if (::rename(source, target) == 0) return kRenameDone;
  const int error = errno;
  if (error != EXDEV) return FromErrno(error);
  // Another file system: the bytes are copied beside the target and renamed over it.
  std::vector<uint8_t> bytes;
  bytes::ReadError readError;
  if (!bytes::ReadWholeFile(source, &bytes, std::numeric_limits<std::uint64_t>::max(), &readError)) {
    return FromErrno(readError.cause);
  }
  int replaceError = 0;
  if (!bytes::ReplaceFile(target, bytes, &replaceError)) return FromErrno(replaceError);
  return kRenameDone;
}

int32_t GetTempFolder(int32_t size, char* buffer) {
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? env : "/tmp";
  if (folder.back() != '/') folder += '/';
  if (!buffer || size <= 0 || folder.size() >= static_cast<size_t>(size)) return -1;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return 0;
}

int32_t FileExists(const char* path) {
  if (!path || !*path) return 0;
  const std::string first = FirstMatch(path);
  return !first.empty() && !IsFolder(first) ? 1 : 0;
}

int32_t DirectoryExists(const char* path) {
  if (!path || !*path) return 0;
  std::string probe = path;
  if (probe.size() > 1 && probe.back() == '/') probe.pop_back();
  return IsFolder(FirstMatch(probe.c_str())) ? 1 : 0;
}

int32_t ReadMacFileType(const char* path, uint8_t type[4], uint8_t creator[4]) {
  if (!path) return 0;
  std::vector<uint8_t> head;
  bytes::ReadError error;
  if (!bytes::ReadFileHead(path, &head, kMacTypeOffset + 8, &error)) {
    // A file that opens but cannot be read (a folder, a failing device) has no header, like a
    // short one; only a file that cannot be opened answers 0.
    return error.opened ? -1 : 0;
  }
  bytes::Reader in(head);
  uint8_t t[4], c[4];
  if (!in.Skip(kMacTypeOffset) || !in.Bytes(t, 4) || !in.Bytes(c, 4)) return -1;
  std::memcpy(type, t, 4);
  std::memcpy(creator, c, 4);
  return 0;
}

}  // namespace truetype
