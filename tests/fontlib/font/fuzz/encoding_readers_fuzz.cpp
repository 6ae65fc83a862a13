// Feeds outside text to the font model's readers: the glyph-name table, the three readers
// of encoding files (header, body, catalogue) and the text utilities.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/encoding_catalog.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/text_utilities.h"

using namespace fontlib;

namespace {

// One private file, rewritten for every input and removed at exit.
struct ScratchFile {
  std::string path;
  ScratchFile() {
    char pattern[] = "/tmp/fontlib-fuzz-XXXXXX";
    int fd = ::mkstemp(pattern);
    if (fd < 0) std::abort();
    ::close(fd);
    path = pattern;
  }
  ~ScratchFile() { ::unlink(path.c_str()); }
};

const std::string& ScratchPath() {
  static ScratchFile file;
  return file.path;
}

void WriteScratch(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  WriteScratch(data, size);
  std::string text(reinterpret_cast<const char*>(data), size);

  NAMETABLE table;
  if (table.Load(ScratchPath())) {
    for (int32_t i = 0; i < table.Count() && i < 64; ++i) {
      const NAMEENTRY& e = table.Entry(i);
      std::vector<int32_t> codes;
      table.UnicodesOfName(e.name.c_str(), &codes);
      std::string name;
      table.GetName(&name, e.code);
      if (table.FindByName(e.name.c_str()) < 0) std::abort();
    }
  }

  ENCODING encoding;
  encoding.ReadFile(ScratchPath());
  ENCODINGFILE header;
  header.ReadHeader(ScratchPath());
  EncodingCatalog catalog;
  catalog.AddEncodingText(text);

  std::string c = text.substr(0, text.find('\0'));
  ExpandCharacterRanges(c.c_str());
  std::string converted;
  ConvertLineSeparators(c.c_str(), "\r\n", &converted);
  FilterPostScriptName(&c, 1);
  ParseUniName(c.c_str());
  UpperCaseName(c);
  return 0;
}
