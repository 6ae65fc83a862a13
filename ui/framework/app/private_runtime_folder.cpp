/*
 * Chooses the per-user runtime folder, makes it on request and checks its owner and mode.
 */
#include "ui/framework/app/private_runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace ui::framework {

std::string PrivateRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return runtime;
  return "/tmp/quillamander-" + std::to_string(::getuid());
}

bool EnsurePrivateRuntimeFolder() {
  const std::string path = PrivateRuntimeFolder();
  // A folder that already exists is no error here, since the check below decides.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return RuntimeFolderIsPrivate();
}

bool RuntimeFolderIsPrivate() {
  const std::string path = PrivateRuntimeFolder();
  struct stat info;
  // lstat does not follow links, so a link to a directory fails the directory test.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // Any group or other bit refuses the folder: 0750 & 0077 leaves 0050.
  return info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

}  // namespace ui::framework
