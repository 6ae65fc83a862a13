// Internal: what the file dialogs do with names, apart from any window: the filter list of a
// record, which names a filter shows, a folder's listing, typed names checked as one path
// component, and paths joined and taken apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace winapi::commdlg {

struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;  // "*.qlm", "*.*"; split at ";"
};

// The pairs of a filter list: descriptions and patterns separated by zeros, read until an empty
// description or the end of the text (the record's list is copied up to its double zero).
std::vector<FilterEntry> ParseFilterList(const std::string& list);
// Whether a file name matches one of the patterns, letters in any case; "*.*" and "*" match
// every name.
bool MatchesPatterns(std::string_view name, const std::vector<std::string>& patterns);

struct FolderListing {
  std::vector<std::string> folders;  // sorted, ".." first unless the folder is the root
  std::vector<std::string> files;    // sorted; only those the patterns match
  bool readable = true;
};
// The entries of a folder; names beginning with "." are left out.
FolderListing ListFolder(const std::string& folder, const std::vector<std::string>& patterns);

// Whether the text can name an entry of a folder: not empty, not "." or "..", no "/" or zero
// byte, at most 255 bytes.
bool IsOneComponent(std::string_view name);
// The names of a multiple selection typed or made in the name box: "a" "b" gives a and b; a
// text without quotes is one name.
std::vector<std::string> SplitNameList(std::string_view text);
// The text the name box shows for a selection of several names.
std::string JoinNameList(const std::vector<std::string>& names);

// A folder's path joined with a name ("/" + "a" is "/a").
std::string JoinPath(const std::string& folder, std::string_view name);
// An absolute path with "." and ".." resolved and no trailing "/" (the root stays "/"); a
// relative path is taken from `base`.
std::string NormalizePath(const std::string& base, std::string_view path);
// The folder part and the name part of an absolute path.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// Where the extension of the last name of the path starts (after its last "."), or npos when
// the name has none (a leading "." starts no extension).
std::size_t ExtensionOffset(std::string_view path);

bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);  // exists and is no folder

}  // namespace winapi::commdlg
