#include "epar/safe_save.h"

#include <unistd.h>

#include "bytes/safe_replace.h"

namespace epar {

SafeSave::SafeSave(std::string target) {
  if (target.empty()) return;
  replacement_ = std::make_unique<bytes::FileReplacement>(std::move(target));
  if (!replacement_->ok()) return;
  // The stream gets its own descriptor of the temporary file: closing the stream flushes
  // and releases it, and the replacement keeps its own for the final flush to disk.
  const int fd = dup(replacement_->fd());
  if (fd < 0) return;
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) {
    close(fd);
    return;
  }
  stream_ = IOFStream::newFileStream(file);
}

SafeSave::~SafeSave() {
  if (stream_) stream_->close();
}

bool SafeSave::commit() {
  if (!stream_ || !replacement_) return false;
  if (!stream_->close()) return false;
  return replacement_->Commit();
}

}  // namespace epar
