#include "fontlib/formats/font_file_kind.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace fontlib {
namespace {

struct FileKindRow {
  const char* name;
  int32_t kind;
};

constexpr FileKindRow kKinds[] = {
#define FILE_KIND(name, kind) {name, kind},
#include "fontlib/formats/font_file_kinds.def"
#undef FILE_KIND
};

int32_t KindOfExtension(const char* extension) {
  for (const FileKindRow& row : kKinds)
    if (row.kind >= 1 && row.kind <= 10 && strcasecmp(row.name, extension) == 0) return row.kind;
  return -1;
}

// Reads the type and creator of a MacBinary header; a file that does not open counts as
// four zero bytes. False when a read fails.
bool ReadMacFileType(const char* path, char type[5]) {
  std::memset(type, 0, 5);
  FILE* file = std::fopen(path, "rb");
  if (!file) return true;
  char creator[4];
  bool ok = std::fseek(file, 65, SEEK_SET) == 0 && std::fread(type, 1, 4, file) == 4 &&
            std::fread(creator, 1, 4, file) == 4;
  std::fclose(file);
  type[4] = 0;
  return ok;
}

}  // namespace

int32_t DetectFontFileKind(const char* path) {
  if (!path) return -1;
  if (const char* dot = std::strrchr(path, '.')) {
    int32_t kind = KindOfExtension(dot + 1);
    if (kind > 0) return kind;
  }
  char type[5];
  if (!ReadMacFileType(path, type)) return -1;
  for (const FileKindRow& row : kKinds)
    if (row.kind > 11 && strcasecmp(row.name, type) == 0) return row.kind;
  return -1;
}

}  // namespace fontlib
