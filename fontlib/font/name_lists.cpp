/*
 * Parses, stores, searches and writes small line-based lists of glyph names. Load finds the file
 * in the library folders and hands its text to Read, which empties the list and lets one shared
 * line reader pass the tokens of a line to a function that stores them. Text turns the stored
 * names back into file form, and Save writes that to library folder 2. The names are malloc'd C
 * strings owned by the lists and released with free, while the group objects come from new and go
 * with delete.
 */
#include "fontlib/font/name_lists.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/reader.h"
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

// Uses malloc because the lists release their names with std::free. The view need not end in a
// zero, so one is added after its last byte.
char* CopyOf(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) RaiseLibraryError(kLibraryErrorNoMemory);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

// Runs of separators count as one, so "/A  /B" with separators " \t/" gives "A" and "B" and no
// empty token. The tokens are views into `line` and must be copied before its text goes away.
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

// Hands the tokens of each line of a text after its header to `take`, up to the first line
// that is too long; comment lines and lines without tokens are left out. False when the first
// line does not begin with the header.
template <class Take>
bool ReadBody(std::string_view text, std::string_view header, std::string_view separators, Take take) {
  bool first = true;
  std::string_view line;
  while (NextLine(&text, &line)) {
    // Tested before the header, so an overlong first line gives false. Further down it only ends
    // the loop: the lines taken so far stay and the result is true.
    if (line.size() > kLongestLine) break;
    if (first) {
      if (!line.starts_with(header)) return false;
      first = false;
      continue;
    }
    if (!line.empty() && line[0] == '%') continue;
    const std::vector<std::string_view> tokens = Tokens(line, separators);
    if (!tokens.empty()) take(tokens);
  }
  // Still set when the text had no line at all, so an empty text fails like a wrong header.
  return !first;
}

// Reads a list from its file in the library's "data" folders; 0 when no folder has the file
// or it cannot be read.
template <class List>
int LoadDataFile(List* list, const char* fileName) {
  std::string path;
  std::vector<uint8_t> file;
  // Returns before Read, so a missing or unreadable file leaves the list as it was; a file with a
  // wrong header empties it.
  if (!FindLibraryFile(&path, "data", fileName) || !bytes::ReadWholeFile(path, &file)) return 0;
  return list->Read(bytes::AsText(file));
}

int SaveDataFile(const char* fileName, const std::string& text) {
  // Saving goes to folder 2, while loading takes the first match from folder 1 on, so a file of
  // the same name in folder 1 is read in preference to the one saved here.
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
  // Null entries need no test, since free accepts null.
  for (int32_t i = 0; i < count; ++i) std::free(data[i]);
  Clear();
}

// ---- GROUPS ----

void GROUPS::Clear() {
  // Deleting a group frees its names through the NAMELIST destructor; groups.Clear() then drops
  // the pointers, which would otherwise dangle.
  for (int32_t i = 0; i < groups.count; ++i) delete groups.data[i];
  groups.Clear();
}

int GROUPS::Read(std::string_view text) {
  Clear();
  return ReadBody(text, kGroupsHeader, " \t/", [this](const std::vector<std::string_view>& names) {
    // ReadBody passes on only lines with at least one token, so a group made here is never empty.
    auto* group = new NAMELIST();
    for (std::string_view n : names) group->AppendCopy(n);
    groups.Append(&group, 1);
  }) ? 1 : 0;
}

int GROUPS::Load(const char* fileName) { return LoadDataFile(this, fileName); }

std::string GROUPS::Text() const {
  std::string text = std::string(kGroupsHeader) + "\r\n";
  for (int32_t i = 0; i < groups.count; ++i) {
    const NAMELIST* group = groups.data[i];
    std::string line;
    for (int32_t k = 0; k < group->count; ++k) {
      if (group->data[k] != nullptr) line += std::string(line.empty() ? "" : " ") + group->data[k];
    }
    // A group without names leaves no line, so the groups after it get lower numbers when the text
    // is read back.
    if (!line.empty()) text += line + "\r\n";
  }
  return text;
}

int GROUPS::Save(const char* fileName) const { return SaveDataFile(fileName, Text()); }

// The result is the number of the first group holding the name, and `position` receives its place
// within that group. Both are -1 when nothing matches; a name that is also in a later group is not
// reported there.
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
  // The three lists are parallel, entry i of each describing the same glyph, so they are emptied
  // together.
  glyphs.FreeNames();
  lefts.FreeNames();
  rights.FreeNames();
}

int NEIGHBORS::Read(std::string_view text) {
  Clear();
  auto neighbour = [](NAMELIST* list, std::string_view token) {
    if (token.empty() || token == "-") {
      list->AppendNone();
    } else {
      list->AppendCopy(token.substr(0, kLongestNeighbour));
    }
  };
  return ReadBody(text, kNeighborsHeader, " \t/", [&](const std::vector<std::string_view>& tokens) {
    // Skipped before anything is appended, which keeps the three lists equally long.
    if (tokens.size() < 2) return;
    // The file order is left, glyph, right: "- A B" stores no left neighbour, glyph A and right
    // neighbour B, and "A B" stores left A, glyph B and no right neighbour.
    neighbour(&lefts, tokens[0]);
    glyphs.AppendCopy(tokens[1].substr(0, kLongestNeighbourGlyph));
    neighbour(&rights, tokens.size() > 2 ? tokens[2] : std::string_view());
  }) ? 1 : 0;
}

int NEIGHBORS::Load(const char* fileName) { return LoadDataFile(this, fileName); }

std::string NEIGHBORS::Text() const {
  std::string text = std::string(kNeighborsHeader) + "\r\n";
  for (int32_t i = 0; i < glyphs.count; ++i) {
    if (glyphs.data[i] == nullptr) continue;
    // The lists are public and may differ in length, so an index past the end counts as no
    // neighbour. The "-" keeps the columns in place for Read, which turns it back into a null
    // entry.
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
  // Unlike in the other two lists, "/" is not a separator here and stays part of a name. Tokens
  // after the second are ignored.
  return ReadBody(text, kAliasesHeader, " \t", [this](const std::vector<std::string_view>& tokens) {
    if (tokens.size() < 2) return;
    ALIAS_PAIR pair{CopyOf(tokens[0]), CopyOf(tokens[1])};
    pairs.Append(&pair, 1);
  }) ? 1 : 0;
}

int ALIASES::Load(const char* fileName) { return LoadDataFile(this, fileName); }

// Repeated names are kept as separate pairs; a caller walks through them by passing the last
// result plus 1 as `start`. A negative `start` means the beginning.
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
