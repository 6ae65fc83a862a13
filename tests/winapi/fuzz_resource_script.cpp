// Fuzz entry point: the resource-script compiler. The input is written as a script into a
// private folder and compiled; files it names are looked for in that (empty) folder. Every
// input must end with resources or a ScriptError.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "winapi/tools/resource_script.h"

namespace {

const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/resource-script-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string script = ScratchFolder() + "/fuzz.qres";
  std::FILE* file = std::fopen(script.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  std::vector<std::string> inputs;
  try {
    quill_rc::CompileScript(script, inputs);
  } catch (const quill_rc::ScriptError&) {
  }
  return 0;
}
