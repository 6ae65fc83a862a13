// Names of generated files: the extension and Macintosh codes of each file kind by target
// platform, names fitted to 31 characters (shortened by the 5-3-3 rule where allowed), and
// names made unique within the target folder. Names come from fonts, so they are reduced to
// one safe path component before they are joined to a folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t kPlatformCross = 0;
inline constexpr int32_t kPlatformMac = 1;
inline constexpr int32_t kPlatformUnix = 2;
inline constexpr int32_t kPlatformWindows = 3;
inline constexpr int32_t kPlatformRunning = 6;
inline constexpr size_t kMaxFileName = 31;

struct FileKind {
  std::string extension;  // "." and the code, or empty
  bool required = false;
  uint32_t creator = 0;
  std::vector<uint32_t> types;
};

bool FindFileKind(int32_t platform, int32_t kind, FileKind* out);
bool FileKindExtension(int32_t platform, int32_t kind, std::string* extension, bool* required);
bool FileNameMatchesKind(int32_t kind, uint32_t type, std::string_view file_name);
std::string Abbreviate533(std::string_view name);
// Fits name + extension into 31 characters; abbreviated first unless `keep_whole`.
std::string FitFileName(std::string_view name, std::string_view extension, bool keep_whole);
std::string MacFileName(std::string_view name, int32_t kind, uint32_t* type, uint32_t* creator);
std::string WindowsFileName(std::string_view name, int32_t kind, uint32_t* type, uint32_t* creator);
std::string FontNameForMode(std::string_view name, int32_t platform, int32_t kind, uint32_t* type, uint32_t* creator);
// The name as one path component: separators, "." and ".." alone, and control characters
// cannot lead out of the folder it is joined to.
std::string SafeFileComponent(std::string_view name);
// The name, numbered "Base 2.ext", "Base 3.ext"... while the folder holds a file of that
// name; failure 4 when no free number is found.
std::string UniqueFileName(std::string_view name, const std::string& folder);
