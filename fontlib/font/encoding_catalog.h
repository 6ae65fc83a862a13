// The catalogue of encoding files installed in the standard encoding folders, as the host
// lists them: encodings by group with their glyph-name lists, numbers, Macintosh scripts,
// Windows character sets and display names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fontlib {

class EncodingCatalog {
 public:
  // group -> upper-cased encoding name -> glyph names by code (at least 256)
  std::map<std::string, std::map<std::string, std::vector<std::string>>> groups;
  std::map<std::string, std::string> files;  // file name -> full path
  std::map<std::string, int32_t> numbers;
  std::map<std::string, int32_t> macScripts;
  std::map<std::string, int32_t> windowsCharsets;
  std::map<std::string, std::string> displayNames;  // upper-cased name -> name

  // Adds the ".enc" files of the folder and its subfolders to `files` (depth first; folders
  // whose names begin with "." are skipped, as are folders already visited and anything
  // deeper than kMaxScanDepth).
  void ScanEncodingFolder(const std::string& folder);
  // Parses one file's text and registers it (files with number 1 are not registered).
  void AddEncodingText(std::string_view text);
  // Reads every file found so far.
  void ReadFoundFiles();

  static constexpr int32_t kMaxScanDepth = 16;
  static constexpr int32_t kLargestCode = 65535;

 private:
  void Scan(const std::string& folder, int32_t depth, std::vector<std::pair<uint64_t, uint64_t>>* visited);
};

// The standard encoding folders: under the shared data folders and the user's documents
// folder, the "Zentrak/Encoding", "Zentrak/Shared/Encoding" and "Zentrak/Quillamander 5/
// Encoding" subfolders, in the order they are searched.
std::vector<std::string> StandardEncodingFolders();
// Scans the folders and reads every encoding file found into the catalogue; 1.
int ReadEncodingFile(EncodingCatalog* catalog, const std::vector<std::string>& folders);
// The upper-case form of a UTF-8 (or, when not valid UTF-8, Windows-1252) text, as UTF-8,
// at most 1,023 bytes.
std::string UpperCaseName(const std::string& text);

// 8-bit text to UTF-16 (UTF-8, else Windows-1252) and back to UTF-8.
int NarrowToWide(const char* text, std::u16string* out);
int WideToNarrow(const char16_t* text, std::string* out);

// One listed encoding.
struct ListedEncoding {
  std::string displayName;
  int32_t number;
  int32_t macScript;
  int32_t windowsCharset;
  const std::vector<std::string>* names;
};
// Lists "OpenType", then "Type 1 Basic" (both removed from the catalogue once listed), then
// every other group in name order. groupSink, when given, hears each group's name before its
// encodings.
void ListEncodings(EncodingCatalog* catalog, const std::function<void(const ListedEncoding&)>& sink,
                   const std::function<void(const std::string&)>& groupSink = nullptr);

}  // namespace fontlib
