// One private folder (mode 0700) for the temporary files of a font generation, made under
// TMPDIR (or /tmp) and removed with everything in it; files in it are created new, never
// following or reusing one that is there.
#pragma once

#include <string>

namespace fontlib {

class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Creates a new file holding the text; false when it exists already or cannot be written.
bool WriteNewFile(const std::string& path, const std::string& text);

}  // namespace fontlib
