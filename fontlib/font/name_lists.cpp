#include "fontlib/font/name_lists.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "fontlib/font/library_context.h"
#include "fontlib/font/name_table.h"
#include "fontlib/font/text_utilities.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

namespace {

constexpr char kGroupsHeader[] = "%%ZENTRAK GROUPS";
constexpr char kNeighborsHeader[] = "%%ZENTRAK NEIGHBORS";
constexpr char kAliasesHeader[] = "%%ZENTRAK ALIASES";
constexpr size_t kLongestLine = 2046;
constexpr size_t kLongestNeighbour = 254;
constexpr size_t kLongestNeighbourGlyph = 2047;

char* CopyOf(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) RaiseLibraryError(kLibraryErrorNoMemory);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

// The lines of a text after its header (false when the first line does not begin with it),
// up to the first line that is too long, comment lines left out.
bool BodyLines(std::string_view text, std::string_view header, std::vector<std::string_view>* lines) {
  lines->clear();
  bool first = true;
  std::string_view line;
  while (NextLine(&text, &line)) {
    if (line.size() > kLongestLine) break;
    if (first) {
      if (!line.starts_with(header)) return false;
      first = false;
      continue;
    }
    if (!line.empty() && line[0] == '%') continue;
    lines->push_back(line);
  }
  return !first;
}

std::vector<std::string_view> Tokens(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && separators.find(line[i]) != std::string_view::npos) ++i;
    size_t start = i;
    while (i < line.size() && separators.find(line[i]) == std::string_view::npos) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The file's bytes from the library's "data" folders; false when no folder has it or it
// cannot be read.
bool ReadDataFile(const char* fileName, std::vector<uint8_t>* file) {
  std::string path;
  return FindLibraryFile(&path, "data", fileName) && bytes::ReadWholeFile(path, file);
}

std::string_view TextOf(const std::vector<uint8_t>& file) {
  return {reinterpret_cast<const char*>(file.data()), file.size()};
}

int SaveDataFile(const char* fileName, const std::string& text) {
  std::string path = LibraryFolder(2) + "data/" + (fileName != nullptr ? fileName : "");
  return bytes::ReplaceFile(path, std::vector<uint8_t>(text.begin(), text.end())) ? 1 : 0;
}

}  // namespace

// ---- NAMELIST ----

int32_t NAMELIST::IndexOf(const char* name) const {
  for (int32_t i = 0; i < count && name != nullptr; ++i) {
    if (data[i] != nullptr && std::strcmp(data[i], name) == 0) return i;
  }
  return -1;
}

int32_t NAMELIST::IndexOfName(const char* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (data[i] != nullptr && std::strcmp(data[i], name) == 0) return i;
  }
  return -1;
}

void NAMELIST::AppendCopy(std::string_view name) {
  char* copy = CopyOf(name);
  Append(&copy, 1);
}

void NAMELIST::AppendNone() {
  char* none = nullptr;
  Append(&none, 1);
}

void NAMELIST::FreeNames() {
  for (int32_t i = 0; i < count; ++i) std::free(data[i]);
  Clear();
}

// ---- GROUPS ----

void GROUPS::Clear() {
  for (int32_t i = 0; i < groups.count; ++i) delete groups.data[i];
  groups.Clear();
}

int GROUPS::Read(std::string_view text) {
  Clear();
  std::vector<std::string_view> lines;
  if (!BodyLines(text, kGroupsHeader, &lines)) return 0;
  for (std::string_view line : lines) {
    std::vector<std::string_view> names = Tokens(line, " \t/");
    if (names.empty()) continue;
    auto* group = new NAMELIST();
    for (std::string_view n : names) group->AppendCopy(n);
    groups.Append(&group, 1);
  }
  return 1;
}

int GROUPS::Load(const char* fileName) {
  std::vector<uint8_t> file;
  if (!ReadDataFile(fileName, &file)) return 0;
  return Read(TextOf(file));
}

std::string GROUPS::Text() const {
  std::string text = std::string(kGroupsHeader) + "\r\n";
  for (int32_t i = 0; i < groups.count; ++i) {
    const NAMELIST* group = groups.data[i];
    std::string line;
    for (int32_t k = 0; k < group->count; ++k) {
      if (group->data[k] != nullptr) line += std::string(line.empty() ? "" : " ") + group->data[k];
    }
    if (!line.empty()) text += line + "\r\n";
  }
  return text;
}

int GROUPS::Save(const char* fileName) const { return SaveDataFile(fileName, Text()); }

int32_t GROUPS::Find(const char* name, int32_t* position) const {
  if (position != nullptr) *position = -1;
  for (int32_t i = 0; i < groups.count && name != nullptr; ++i) {
    int32_t at = groups.data[i]->IndexOfName(name);
    if (at < 0) continue;
    if (position != nullptr) *position = at;
    return i;
  }
  return -1;
}

// ---- NEIGHBORS ----

void NEIGHBORS::Clear() {
  glyphs.FreeNames();
  lefts.FreeNames();
  rights.FreeNames();
}

int NEIGHBORS::Read(std::string_view text) {
  Clear();
  std::vector<std::string_view> lines;
  if (!BodyLines(text, kNeighborsHeader, &lines)) return 0;
  auto neighbour = [](NAMELIST* list, std::string_view token) {
    if (token.empty() || token == "-") {
      list->AppendNone();
    } else {
      list->AppendCopy(token.substr(0, kLongestNeighbour));
    }
  };
  for (std::string_view line : lines) {
    std::vector<std::string_view> tokens = Tokens(line, " \t/");
    if (tokens.size() < 2) continue;
    neighbour(&lefts, tokens[0]);
    glyphs.AppendCopy(tokens[1].substr(0, kLongestNeighbourGlyph));
    neighbour(&rights, tokens.size() > 2 ? tokens[2] : std::string_view());
  }
  return 1;
}

int NEIGHBORS::Load(const char* fileName) {
  std::vector<uint8_t> file;
  if (!ReadDataFile(fileName, &file)) return 0;
  return Read(TextOf(file));
}

std::string NEIGHBORS::Text() const {
  std::string text = std::string(kNeighborsHeader) + "\r\n";
  for (int32_t i = 0; i < glyphs.count; ++i) {
    if (glyphs.data[i] == nullptr) continue;
    const char* left = i < lefts.count && lefts.data[i] != nullptr ? lefts.data[i] : "-";
    const char* right = i < rights.count && rights.data[i] != nullptr ? rights.data[i] : "-";
    text += std::string(left) + " " + glyphs.data[i] + " " + right + "\r\n";
  }
  return text;
}

int NEIGHBORS::Save(const char* fileName) const {
  SaveDataFile(fileName, Text());
  return 1;
}

// ---- ALIASES ----

void ALIASES::Clear() {
  for (int32_t i = 0; i < pairs.count; ++i) {
    std::free(pairs.data[i].name);
    std::free(pairs.data[i].alias);
  }
  pairs.Clear();
}

int ALIASES::Read(std::string_view text) {
  Clear();
  std::vector<std::string_view> lines;
  if (!BodyLines(text, kAliasesHeader, &lines)) return 0;
  for (std::string_view line : lines) {
    std::vector<std::string_view> tokens = Tokens(line, " \t");
    if (tokens.size() < 2) continue;
    ALIAS_PAIR pair{CopyOf(tokens[0]), CopyOf(tokens[1])};
    pairs.Append(&pair, 1);
  }
  return 1;
}

int ALIASES::Load(const char* fileName) {
  std::vector<uint8_t> file;
  if (!ReadDataFile(fileName, &file)) return 0;
  return Read(TextOf(file));
}

int32_t ALIASES::Find(const char* name, int32_t start) const {
  if (name == nullptr) return -1;
  for (int32_t i = start < 0 ? 0 : start; i < pairs.count; ++i) {
    if (std::strcmp(pairs.data[i].name, name) == 0) return i;
  }
  return -1;
}

void SetLibraryAliases(const ALIASES* aliases) { LibraryContext().aliases = aliases; }

const ALIASES* LibraryAliases() { return LibraryContext().aliases; }

}  // namespace fontlib
