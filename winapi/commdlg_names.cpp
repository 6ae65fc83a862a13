/*
 * Works on filter text, typed names and paths as plain strings, keeping no state between calls.
 * ParseFilterList produces pattern lists in the form ListFolder takes, and ListFolder puts each
 * entry that is not a folder through MatchesPatterns. Only ListFolder, IsFolder and IsFile ask the
 * file system; the path functions edit text, so their results need not exist.
 */
#include "winapi/commdlg_names.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace winapi::commdlg {
namespace {

std::vector<std::string> SplitPatterns(const std::string& text) {
  std::vector<std::string> patterns;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    std::string pattern = text.substr(start, end - start);
    // For a piece of nothing but spaces the search gives npos, which erases it whole, so "*.a;
    // ;*.b" yields two patterns. Trailing spaces stay.
    pattern.erase(0, pattern.find_first_not_of(' '));
    if (!pattern.empty()) patterns.push_back(std::move(pattern));
    start = end + 1;
  }
  return patterns;
}

// Folds only A to Z; other bytes compare as unsigned, so UTF-8 names sort after ASCII ones whether
// or not char is signed.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto fx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
    const auto fy = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
    return fx < fy;
  });
}

}  // namespace

std::vector<FilterEntry> ParseFilterList(const std::string& list) {
  std::vector<FilterEntry> entries;
  std::size_t at = 0;
  while (at < list.size()) {
    const std::size_t descriptionEnd = std::min(list.find('\0', at), list.size());
    if (descriptionEnd == at) break;  // the empty text that ends the list
    FilterEntry entry;
    entry.description = list.substr(at, descriptionEnd - at);
    at = descriptionEnd + 1;
    // When the description ran to the end of the text, `at` is now one past the size. The check
    // below then skips substr, which would throw, and the entry keeps no patterns.
    const std::size_t patternEnd = std::min(list.find('\0', std::min(at, list.size())), list.size());
    if (at < list.size()) entry.patterns = SplitPatterns(list.substr(at, patternEnd - at));
    at = patternEnd + 1;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool MatchesPatterns(std::string_view name, const std::vector<std::string>& patterns) {
  const std::string text(name);
  for (const std::string& pattern : patterns) {
    // fnmatch would demand a dot for "*.*" and so refuse "readme"; these two patterns are
    // therefore answered first. An empty pattern list matches nothing.
    if (pattern == "*.*" || pattern == "*") return true;
    if (fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
  }
  return false;
}

// With no patterns only folders are listed, which is how the folder browser calls it. An
// unreadable folder still gets its ".." entry, so callers must check `readable`.
FolderListing ListFolder(const std::string& folder, const std::vector<std::string>& patterns) {
  FolderListing listing;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) {
    listing.readable = false;
  } else {
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name.empty() || name[0] == '.') continue;
      // IsFolder follows symbolic links, so a link to a folder is listed among the folders.
      if (IsFolder(JoinPath(folder, name))) {
        listing.folders.push_back(name);
      } else if (MatchesPatterns(name, patterns)) {
        listing.files.push_back(name);
      }
    }
  }
  std::sort(listing.folders.begin(), listing.folders.end(), LessIgnoringCase);
  std::sort(listing.files.begin(), listing.files.end(), LessIgnoringCase);
  // Added after sorting, since names starting with a space or "#" would sort ahead of it.
  if (folder != "/") listing.folders.insert(listing.folders.begin(), "..");
  return listing;
}

// The set of refused characters is given its length, 2, because a plain literal would end at its
// zero byte.
bool IsOneComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::vector<std::string> SplitNameList(std::string_view text) {
  std::vector<std::string> names;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return names;
  if (text[first] != '"') {
    const std::size_t last = text.find_last_not_of(' ');
    names.emplace_back(text.substr(first, last - first + 1));
    return names;
  }
  std::size_t at = first;
  while (at < text.size()) {
    const std::size_t open = text.find('"', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('"', open + 1);
    // A missing closing quote takes the rest of the text, so "a" "b still gives a and b.
    const std::size_t end = close == std::string_view::npos ? text.size() : close;
    if (end > open + 1) names.emplace_back(text.substr(open + 1, end - open - 1));
    at = end + 1;
  }
  return names;
}

std::string JoinNameList(const std::vector<std::string>& names) {
  // A single name stays unquoted; SplitNameList reads such text back as one name.
  if (names.size() == 1) return names[0];
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ' ';
    text += '"' + name + '"';
  }
  return text;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// Resolves by text alone: base "/a/b" with "../c" becomes "/a/b/../c", b is popped, and "/a/c"
// results. A ".." at the root is dropped.
std::string NormalizePath(const std::string& base, std::string_view path) {
  const std::string whole = !path.empty() && path[0] == '/' ? std::string(path) : JoinPath(base, path);
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= whole.size()) {
    const std::size_t end = std::min(whole.find('/', at), whole.size());
    const std::string part = whole.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += '/' + part;
  return result.empty() ? "/" : result;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The root's own slash is kept: "/a" gives "/", while "/a/b" gives "/a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t ExtensionOffset(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // Rejects dots in a folder part too: in "/a.b/c" the dot is at 2 but the name starts at 5.
  if (dot == std::string_view::npos || dot <= nameStart) return std::string_view::npos;
  return dot + 1;
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Anything that exists and isn't a directory counts, devices included; a failed stat makes both
// this and IsFolder false.
bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace winapi::commdlg
