// Writing a file without ever losing the old one: the new content goes to a temporary file
// in the same folder, which replaces the target by rename only once it is complete.
#pragma once

#include <string>

#include "epar/io_stream.h"

namespace epar {

class SafeSave {
 public:
  explicit SafeSave(std::string target);
  ~SafeSave();  // removes the temporary file unless committed
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;

  // A read-write stream on the empty temporary file; null when it could not be made.
  IOFStream* stream() { return stream_.get(); }
  // Flushes and closes the temporary file, gives it the target's permissions (or the usual
  // ones for a new file) and renames it over the target. False on any failure, in which
  // case the target is unchanged.
  bool commit();

 private:
  std::string target_;
  std::string temporary_;
  SmartPtr<IOFStream> stream_;
  bool committed_ = false;
};

}  // namespace epar
