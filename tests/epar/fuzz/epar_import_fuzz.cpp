// Fuzz entry point: the licence-metadata importers, from memory (always a bare table) and
// from a file (a font with an EPAR table, else a bare table). A document that imports is
// let go with its holder. A file the quick look at its first bytes turns away must not
// import.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "epar/manager.h"
#include "epar/ustring.h"

namespace {

// One private file for the whole run, rewritten for each input.
const std::string& ScratchFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/epar-import-fuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace epar;
  if (size > (1u << 20)) return 0;
  EPARManager& manager = EPARManager::instance();
  SmartPtr<Document> document;
  manager.importFromMemory(data, static_cast<std::uint32_t>(size), document);
  document = nullptr;

  std::FILE* file = std::fopen(ScratchFile().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  SmartPtr<UString> path = UString::newUString(ScratchFile().c_str(), false);
  const bool imported = manager.importFromFile(path.get(), document) == kOk;
  if (imported && !manager.fileMayHoldMetadata(ScratchFile())) std::abort();
  document = nullptr;
  return 0;
}
