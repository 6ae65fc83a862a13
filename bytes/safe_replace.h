// The one safe file replacement: new content goes to a temporary file in the target's
// folder, is flushed to disk, takes the target's permissions and only then is renamed over
// the target, after which the folder itself is flushed. Any failure is reported and leaves the
// old file exactly as it was. Temporary files are named after the target and the writing
// process, so a later save of the same target removes those an interrupted save left behind;
// the name of a target too long to leave room for the rest is shortened and a hash of it added,
// so that every name the folder can hold can be saved.
// A target that is a symbolic link is followed: the file it points to is replaced (beside
// it, in its own folder) and the link stays a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bytes {

class FileReplacement {
 public:
  // Makes the temporary file beside `target`; check ok().
  explicit FileReplacement(std::string target);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool ok() const { return error_ == 0; }
  // The errno of the first failure (0 while all went well).
  int error() const { return error_; }
  // The file being replaced: the target given, its symbolic links followed.
  const std::string& target() const { return target_; }
  // Where the content is being written, for writers that must open it themselves.
  const std::string& temporaryPath() const { return temporary_; }
  // The open temporary file (read-write), or -1.
  int fd() const { return fd_; }

  // Appends bytes at the file's current position; false (and sticky) when not all were written.
  bool Write(const void* data, std::size_t n);
  bool Write(std::span<const std::uint8_t> data) { return Write(data.data(), data.size()); }
  // Flushes, closes, sets the mode, renames over the target and flushes the folder.
  bool Commit();

 private:
  bool Fail(int error);
  void RemoveStaleTemporaries() const;

  std::string target_;
  std::string folder_;
  std::string prefix_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

// Replaces `target` by `bytes` in one step; false with the errno in *error on failure.
bool ReplaceFile(const std::string& target, std::span<const std::uint8_t> bytes,
                 int* error = nullptr);

}  // namespace bytes
