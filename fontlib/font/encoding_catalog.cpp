#include "fontlib/font/encoding_catalog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "bytes/reader.h"
#include "bytes/utf.h"
#include "bytes/whole_file.h"
#include "fontlib/font/code_pages.h"
#include "fontlib/font/text_utilities.h"
#include "fontlib/glyph/unicode_classes.h"

namespace fontlib {

namespace {

constexpr size_t kTokenRoom = 259;

bool EndsWithEnc(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot, std::string::npos, ".enc") == 0;
}

// The values after a keyword: blanks and tabs skipped, then up to a tab or the line end.
std::string KeywordValue(std::string_view text, size_t* i) {
  while (*i < text.size() && (text[*i] == ' ' || text[*i] == '\t')) ++*i;
  size_t start = *i;
  while (*i < text.size() && text[*i] != '\t' && text[*i] != '\r' && text[*i] != '\n') ++*i;
  return std::string(text.substr(start, *i - start).substr(0, kTokenRoom));
}


// One file's content as the catalogue sees it.
struct ParsedEncoding {
  int32_t number = 0;
  std::string group = "UndefinedGroup";
  std::string name;
  int32_t macScript = -1;
  int32_t windowsCharset = -1;
  std::vector<std::string> names;
  int32_t counter = -1;

  void StoreNext(const std::string& glyph) {
    if (counter >= EncodingCatalog::kLargestCode) return;
    ++counter;
    Put(counter, glyph);
  }
  // A code of 0 (or no digits) means the next code; a code beyond the largest is refused.
  // Names are kept in file order: a code not above the counter takes the next code rather
  // than overwriting the name already stored at its own index.
  void StoreAt(const std::string& glyph, const std::string& codeText) {
    int32_t code = SaturatingAtoi(codeText);
    if (code == 0 || (code > 0 && code <= counter)) {
      StoreNext(glyph);
      return;
    }
    if (code < 0 || code > EncodingCatalog::kLargestCode) return;
    Put(code, glyph);
    counter = code;
  }
  void Put(int32_t code, const std::string& glyph) {
    if (names.size() <= static_cast<size_t>(code)) names.resize(static_cast<size_t>(code) + 1);
    names[static_cast<size_t>(code)] = glyph;
  }
  // Reads a keyword's value from text at *i; false for a keyword that takes none (the rest
  // of the line is then dropped).
  bool Keyword(const std::string& keyword, std::string_view text, size_t* i) {
    if (keyword == "ZENTRAK ENCODING") {
      size_t lineEnd = text.find_first_of("\r\n", *i);
      size_t semicolon = text.find(';', *i);
      if (semicolon == std::string_view::npos || (lineEnd != std::string_view::npos && semicolon > lineEnd)) return false;
      number = SaturatingAtoi(std::string(text.substr(*i, semicolon - *i)));
      *i = semicolon + 1;
      name = KeywordValue(text, i);
    } else if (keyword == "GROUP") {
      group = KeywordValue(text, i);
    } else if (keyword == "Macintosh Script") {
      macScript = SaturatingAtoi(KeywordValue(text, i));
    } else if (keyword == "Windows Charset") {
      windowsCharset = SaturatingAtoi(KeywordValue(text, i));
    } else {
      return false;
    }
    return true;
  }
};

ParsedEncoding Parse(std::string_view text) {
  enum { kBetween, kComment, kKeyword, kName, kCode } state = kBetween;
  ParsedEncoding out;
  std::string token, name;
  auto add = [&token](char c) {
    if (token.size() < kTokenRoom) token += c;
  };
  for (size_t i = 0; i <= text.size(); ++i) {
    char c = i < text.size() ? text[i] : '\n';  // the end acts like a line end
    bool blank = c == ' ' || c == '\t';
    bool lineEnd = c == '\r' || c == '\n';
    switch (state) {
      case kBetween:
        if (c == '%') {
          state = kComment;
        } else if (!blank && !lineEnd) {
          token.assign(1, c);
          state = kName;
        }
        break;
      case kComment:
        if (lineEnd) {
          state = kBetween;
        } else if (c == '%' || c == '!') {
          token.clear();
          state = kKeyword;
        }
        break;
      case kKeyword:
        if (lineEnd) {
          token.clear();
          state = kBetween;
        } else if (c == ':') {
          size_t at = i + 1;
          std::string keyword = token;
          token.clear();
          if (out.Keyword(keyword, text, &at)) {
            i = at - 1;
            state = kBetween;
          }
        } else {
          add(c);
        }
        break;
      case kName:
        if (c == '%' || lineEnd) {
          out.StoreNext(token);
          state = c == '%' ? kComment : kBetween;
        } else if (blank) {
          name = token;
          token.clear();
          state = kCode;
        } else {
          add(c);
        }
        break;
      case kCode:
        if (c == '%' || blank || lineEnd) {
          out.StoreAt(name, token);
          token.clear();
          state = c == '%' ? kComment : kBetween;
        } else {
          add(c);
        }
        break;
    }
  }
  if (out.names.size() < 256) out.names.resize(256);
  return out;
}

bool IsFolder(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0 && S_ISDIR(st->st_mode); }

}  // namespace

void EncodingCatalog::ScanEncodingFolder(const std::string& folder) {
  std::vector<std::pair<uint64_t, uint64_t>> visited;
  Scan(folder, 0, &visited);
}

void EncodingCatalog::Scan(const std::string& folder, int32_t depth,
                           std::vector<std::pair<uint64_t, uint64_t>>* visited) {
  struct stat st {};
  if (depth > kMaxScanDepth || !IsFolder(folder, &st)) return;
  std::pair<uint64_t, uint64_t> id(st.st_dev, st.st_ino);
  if (std::find(visited->begin(), visited->end(), id) != visited->end()) return;  // a link cycle
  visited->push_back(id);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> entries;
  while (struct dirent* e = ::readdir(dir)) entries.emplace_back(e->d_name);
  ::closedir(dir);
  std::sort(entries.begin(), entries.end());
  for (const std::string& name : entries) {
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0) continue;
    if (S_ISDIR(entry.st_mode)) {
      if (name[0] != '.') Scan(path, depth + 1, visited);
    } else if (S_ISREG(entry.st_mode) && EndsWithEnc(name)) {
      // Regular files only: opening a FIFO or a device named "*.enc" would block or read
      // without end.
      files[name] = path;
    }
  }
}

void EncodingCatalog::AddEncodingText(std::string_view text) {
  ParsedEncoding e = Parse(text);
  if (e.number == 1) return;
  std::string upper = UpperCaseName(e.name);
  groups[e.group][upper] = e.names;
  numbers[e.name] = e.number;
  macScripts[e.name] = e.macScript;
  windowsCharsets[e.name] = e.windowsCharset;
  displayNames[upper] = e.name;
}

void EncodingCatalog::ReadFoundFiles() {
  for (const auto& [fileName, path] : files) {
    std::vector<uint8_t> file;
    if (!bytes::ReadWholeFile(path, &file) || file.empty()) continue;
    AddEncodingText(bytes::AsText(file));
  }
}

std::vector<std::string> StandardEncodingFolders() {
  std::vector<std::string> common;
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string list = dataDirs != nullptr && *dataDirs != 0 ? dataDirs : "/usr/local/share:/usr/share";
  std::stringstream split(list);
  std::string dir;
  while (std::getline(split, dir, ':')) {
    if (!dir.empty()) common.push_back(dir);
  }
  std::vector<std::string> folders;
  for (const std::string& d : common) {
    folders.push_back(d + "/Zentrak/Encoding");
    folders.push_back(d + "/Zentrak/Quillamander 5/Encoding");
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != 0) {
    const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
    std::string docs = documents != nullptr && *documents != 0 ? documents : std::string(home) + "/Documents";
    folders.push_back(docs + "/Zentrak/Shared/Encoding");
    folders.push_back(docs + "/Zentrak/Quillamander 5/Encoding");
  }
  return folders;
}

int ReadEncodingFile(EncodingCatalog* catalog, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) catalog->ScanEncodingFolder(folder);
  catalog->ReadFoundFiles();
  return 1;
}

int NarrowToWide(const char* text, std::u16string* out) {
  out->clear();
  if (text == nullptr) return 0;
  std::string_view s(text);
  if (bytes::IsValidUtf8(s)) {
    *out = bytes::Utf8ToUtf16(s);
    return 1;
  }
  const CODEPAGE_MAP* ansi = GetCodePageMap(0);
  for (unsigned char c : s) out->push_back(static_cast<char16_t>(ansi->unicode[c]));
  return 1;
}

int WideToNarrow(const char16_t* text, std::string* out) {
  out->clear();
  if (text == nullptr) return 0;
  *out = bytes::Utf16ToUtf8(text);
  return 1;
}

std::string UpperCaseName(const std::string& text) {
  std::u16string wide;
  NarrowToWide(text.c_str(), &wide);
  std::string out;
  size_t i = 0;
  while (i < wide.size()) {
    char32_t c = bytes::DecodeUtf16(wide, i);
    char32_t upper = c < 0x10000 ? ToUppercase16(static_cast<uint16_t>(c)) : c;
    bytes::AppendUtf8(out, upper);
  }
  bytes::TruncateUtf8(out, 1023);
  return out;
}

void ListEncodings(EncodingCatalog* catalog, const std::function<void(const ListedEncoding&)>& sink,
                   const std::function<void(const std::string&)>& groupSink) {
  auto listGroup = [&](const std::map<std::string, std::vector<std::string>>& group) {
    for (const auto& [upper, names] : group) {
      auto display = catalog->displayNames.find(upper);
      std::string name = display != catalog->displayNames.end() ? display->second : upper;
      auto value = [&](const std::map<std::string, int32_t>& m, int32_t none) {
        auto it = m.find(name);
        return it != m.end() ? it->second : none;
      };
      sink(ListedEncoding{name, value(catalog->numbers, 0), value(catalog->macScripts, -1),
                          value(catalog->windowsCharsets, -1), &names});
    }
  };
  for (const char* first : {"OpenType", "Type 1 Basic"}) {
    auto it = catalog->groups.find(first);
    if (it == catalog->groups.end()) continue;
    if (groupSink) groupSink(it->first);
    listGroup(it->second);
    catalog->groups.erase(it);
  }
  for (const auto& [groupName, group] : catalog->groups) {
    if (groupSink) groupSink(groupName);
    listGroup(group);
  }
}

}  // namespace fontlib
