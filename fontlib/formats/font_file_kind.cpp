#include "fontlib/formats/font_file_kind.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "truetype/file_utils.h"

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

}  // namespace

int32_t DetectFontFileKind(const char* path) {
  if (!path) return -1;
  if (const char* dot = std::strrchr(path, '.')) {
    int32_t kind = KindOfExtension(dot + 1);
    if (kind > 0) return kind;
  }
  // Otherwise the type in a MacBinary header names the kind, compared as text up to its first
  // zero byte. A file that does not open leaves the type cleared; one too short for the header
  // is no font.
  uint8_t type[4] = {}, creator[4] = {};
  if (truetype::ReadMacFileType(path, type, creator) != 0) return -1;
  char typeName[5] = {};
  std::memcpy(typeName, type, 4);
  for (const FileKindRow& row : kKinds)
    if (row.kind > 11 && strcasecmp(row.name, typeName) == 0) return row.kind;
  return -1;
}

}  // namespace fontlib
