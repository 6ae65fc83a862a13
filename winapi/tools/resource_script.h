// The resource script language (docs/resources.md) and its compilation into the binary forms
// that the loaders read. Used by the build-time resource compiler.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quill_rc {

struct ResourceId {
  bool numeric = false;
  std::uint16_t number = 0;
  std::string text;  // UTF-8
};

struct CompiledResource {
  ResourceId type;
  ResourceId name;
  std::vector<std::uint8_t> bytes;
  std::string where;  // file:line of the definition
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compiles one script. Files named in it are read relative to the script's folder; every
// file read is appended to `inputs`. Throws ScriptError with "file:line: message".
std::vector<CompiledResource> CompileScript(const std::filesystem::path& script, std::vector<std::string>& inputs);

// The numeric resource types the script's keywords stand for.
constexpr std::uint16_t kTypeCursor = 1;
constexpr std::uint16_t kTypeBitmap = 2;
constexpr std::uint16_t kTypeIcon = 3;
constexpr std::uint16_t kTypeMenu = 4;
constexpr std::uint16_t kTypeDialog = 5;
constexpr std::uint16_t kTypeAccelerator = 9;

}  // namespace quill_rc
