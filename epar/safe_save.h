// Writing a file without ever losing the old one, for writers that produce their content
// through a stream: the byte layer's file replacement (a temporary file beside the target,
// flushed, given the target's permissions and renamed over it) seen as an IOFStream.
#pragma once

#include <memory>
#include <string>

#include "epar/io_stream.h"

namespace bytes {
class FileReplacement;
}

namespace epar {

class SafeSave {
 public:
  explicit SafeSave(std::string target);
  ~SafeSave();  // removes the temporary file unless committed
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  // A read-write stream on the empty temporary file; null when it could not be made.
  IOFStream* stream() { return stream_.get(); }
  // Flushes and closes the stream, then replaces the target. False on any failure, in which
  // case the target is unchanged.
  bool commit();

 private:
  std::unique_ptr<bytes::FileReplacement> replacement_;
  SmartPtr<IOFStream> stream_;
};

}  // namespace epar
