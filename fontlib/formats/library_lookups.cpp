#include "fontlib/formats/library_lookups.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/reader.h"
#include "bytes/utf.h"
#include "bytes/whole_file.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/sfnt_full_name.h"

namespace fontlib {
namespace {

constexpr std::uint64_t kSniffedBytes = 64 * 1024;
constexpr std::string_view kFirstLine = "%!PS-Adobe";
constexpr std::string_view kFontTypeKey = "/FontType";
constexpr std::string_view kEncodingKey = "/Encoding";

// The next line of the text (without its end: LF, CR or CR LF); false at the end.
bool NextLine(bytes::Reader& in, std::string& line) {
  if (in.remaining() == 0) return false;
  line.clear();
  while (in.remaining() > 0) {
    const char c = static_cast<char>(in.U8());
    if (c == '\n') break;
    if (c == '\r') {
      if (in.remaining() > 0 && *in.Here() == '\n') in.U8();
      break;
    }
    line.push_back(c);
  }
  return true;
}

bool CopyOut(const std::optional<std::string>& text, char* buffer, size_t size) {
  if (!text || buffer == nullptr || size == 0) return false;
  std::string cut = *text;
  bytes::TruncateUtf8(cut, size - 1);
  std::memcpy(buffer, cut.c_str(), cut.size() + 1);
  return true;
}

bool ReadFontFileName(const char* path, uint16_t nameId, char* buffer, size_t size) {
  std::vector<uint8_t> file;
  if (path == nullptr || !bytes::ReadWholeFile(path, &file)) return false;
  return CopyOut(ReadSfntName(file, 0, nameId, size), buffer, size);
}

}  // namespace

bool IsType3PostScriptFile(const char* path) {
  std::vector<uint8_t> head;
  if (path == nullptr || !bytes::ReadFileHead(path, &head, kSniffedBytes)) return false;
  // The first line begins with the file's first bytes: a file that does not begin so (any
  // binary font) is refused before its lines are split.
  if (!bytes::AsText(head).starts_with(kFirstLine)) return false;
  bytes::Reader in(head);
  std::string line;
  NextLine(in, line);
  while (NextLine(in, line)) {
    const size_t type = line.find(kFontTypeKey);
    if (type != std::string::npos) return std::strtol(line.c_str() + type + kFontTypeKey.size(), nullptr, 10) == 3;
    if (line.find(kEncodingKey) != std::string::npos) return false;
  }
  return false;
}

bool ReadFontFileFullName(const char* path, char* buffer, size_t size) {
  return ReadFontFileName(path, kSfntFullNameId, buffer, size);
}

bool ReadFontFileCopyright(const char* path, char* buffer, size_t size) {
  return ReadFontFileName(path, kSfntCopyrightNameId, buffer, size);
}

bool GlyphNameOfUnicode(char* buffer, size_t size, int32_t unicode) {
  const NAMETABLE* table = LibraryNameTable();
  std::string name;
  if (table == nullptr || unicode < 0 || !table->GetName(&name, static_cast<uint32_t>(unicode))) return false;
  if (buffer == nullptr || name.size() >= size) return false;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return true;
}

int32_t UnicodeOfGlyphName(const char* name) {
  const NAMETABLE* table = LibraryNameTable();
  return table != nullptr && name != nullptr ? table->UnicodeOfName(name) : -1;
}

int32_t UnicodesOfGlyphName(const char* name, int32_t* values, int32_t capacity) {
  const NAMETABLE* table = LibraryNameTable();
  if (table == nullptr || name == nullptr || values == nullptr) return 0;
  std::vector<int32_t> found;
  table->UnicodesOfName(name, &found);
  int32_t copied = 0;
  for (int32_t value : found) {
    if (copied >= capacity) break;
    values[copied++] = value;
  }
  return copied;
}

int32_t ZTLibraryPresent() { return 1; }
int32_t ZTLibraryLinked() { return 1; }
void ZTLibraryStartUp() {}

}  // namespace fontlib
