// The names of a font file's side files: the font's folder and base name joined with the side
// file's extension, beside the font or in its "pfm" subfolder.
#pragma once

#include <string>

namespace fontlib {

struct SIDE_FILE_NAMES {
  std::string folder;  // with its final "/"; empty for none
  std::string base;    // the font file's name without its extension

  explicit SIDE_FILE_NAMES(const std::string& fontPath) {
    const size_t slash = fontPath.rfind('/');
    folder = slash == std::string::npos ? std::string() : fontPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? fontPath : fontPath.substr(slash + 1);
    const size_t dot = name.rfind('.');
    base = dot == std::string::npos ? name : name.substr(0, dot);
  }
  std::string Beside(const char* extension) const { return folder + base + extension; }
  std::string InSubfolder(const char* extension) const { return folder + "pfm/" + base + extension; }
};

}  // namespace fontlib
