#include "bytes/safe_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bytes/fnv_hash.h"

namespace bytes {
namespace {

constexpr const char* kMarker = ".partial-";

// The longest name a folder entry may have, and the most digits a process id takes.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kPidDigits = 10;
// A temporary name is "." + stem + "." + pid + marker + six random characters.
constexpr std::size_t kLongestStem = kNameMax - 1 - 1 - kPidDigits - 9 - 6;

// The part of a temporary name that stands for the target: its name, or for a name too long
// to fit, its head and a hash of the whole name, so that two long names that differ only at
// their end keep apart. The same target always gives the same stem, whatever the process.
std::string TemporaryStem(const std::string& base) {
  if (base.size() <= kLongestStem) return base;
  char hash[10];
  std::snprintf(hash, sizeof hash, "~%08x", Fnv1a(base));
  std::size_t head = kLongestStem - (sizeof hash - 1);
  // The head ends at a character's first byte, so that the name stays valid UTF-8.
  while (head > 0 && (static_cast<unsigned char>(base[head]) & 0xC0) == 0x80) --head;
  return base.substr(0, head) + hash;
}

// The permissions a newly created file would get: 0666 less the process's umask, read without
// changing it.
mode_t NewFileMode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

// How many links a target may go through before it counts as a loop (as the system counts).
constexpr int kMaxLinkHops = 40;

// The file a path names once its last component's symbolic links are followed: replacing the
// link itself would turn it into a plain file and leave the file it points to unchanged. A
// link to nothing yet gives the path it points to (the save creates that file). Folders on
// the way need no resolving: the rename goes through them as any path does.
bool FollowLinks(std::string& path, int& error) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || std::size_t(n) >= link.size()) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    link.resize(std::size_t(n));
    if (link[0] == '/') {
      path = link;
    } else {
      const auto slash = path.find_last_of('/');
      path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
  }
  error = ELOOP;
  return false;
}

bool ProcessAlive(long pid) {
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
  if (int error = 0; !FollowLinks(target_, error)) {
    Fail(error);
    return;
  }
  const auto slash = target_.find_last_of('/');
  folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (base.empty()) {
    Fail(EISDIR);
    return;
  }
  prefix_ = "." + TemporaryStem(base) + ".";
  RemoveStaleTemporaries();
  temporary_ = folder_ + "/" + prefix_ + std::to_string(getpid()) + kMarker + "XXXXXX";
  fd_ = mkstemp(temporary_.data());
  if (fd_ < 0) {
    Fail(errno);
    temporary_.clear();
  }
}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
}

bool FileReplacement::Fail(int error) {
  if (error_ == 0) error_ = error ? error : EIO;
  return false;
}

// Temporary files of this target whose writing process has gone are left-overs of a save
// that was interrupted: they are removed. Those of a live process are another save's.
void FileReplacement::RemoveStaleTemporaries() const {
  DIR* dir = opendir(folder_.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix_, 0) != 0) continue;
    const auto marker = name.find(kMarker, prefix_.size());
    if (marker == std::string::npos || marker == prefix_.size()) continue;
    const std::string pidText = name.substr(prefix_.size(), marker - prefix_.size());
    if (pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    if (name.size() != marker + std::char_traits<char>::length(kMarker) + 6) continue;
    if (!ProcessAlive(std::strtol(pidText.c_str(), nullptr, 10))) {
      unlink((folder_ + "/" + name).c_str());
    }
  }
  closedir(dir);
}

bool FileReplacement::Write(const void* data, std::size_t n) {
  if (!ok() || fd_ < 0) return false;
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t written = write(fd_, p, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(written < 0 ? errno : ENOSPC);
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (!ok() || fd_ < 0 || committed_) return false;
  struct stat existing {};
  const mode_t mode =
      stat(target_.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode();
  if (fchmod(fd_, mode) != 0) Fail(errno);
  if (ok() && fsync(fd_) != 0) Fail(errno);
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) Fail(errno);
  if (!ok()) return false;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
  committed_ = true;
  // The rename is durable once the folder's entry is on disk; a folder that cannot be
  // flushed (some file systems refuse) does not undo a complete replacement.
  const int dirFd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

bool ReplaceFile(const std::string& target, std::span<const std::uint8_t> bytes, int* error) {
  FileReplacement replacement(target);
  const bool done = replacement.Write(bytes) && replacement.Commit();
  if (error) *error = replacement.error();
  return done;
}

}  // namespace bytes
