/*
 * Turns font names into file names in two independent stages. FontNameForMode picks a platform's
 * route, which looks up the kind in a table and fits name plus extension into kMaxFileName.
 * UniqueFileName then replaces characters that would act as path separators and tries numbered
 * variants until the folder has no entry of that name. The table lookup also supplies the type and
 * creator codes and lets a file be matched back to its kind.
 */
#include "model/document/output_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sys/stat.h>

#include "runtime/core/failure.h"
#include "runtime/io/database.h"

namespace {

struct KindRow {
  int32_t platform;
  int32_t kind;
  const char* extension;
  bool required;
  const char* creator;
  std::array<const char*, 4> types;
};

constexpr KindRow kKinds[] = {
#define FILE_KIND(platform, kind, extension, required, creator, ...) \
  {platform, kind, extension, required, creator, __VA_ARGS__},
#include "model/document/file_kinds.def"
#undef FILE_KIND
};

// Packs four characters with the first in the highest byte, so "ABCD" gives 0x41424344. A text
// that is not empty must have four readable bytes; null and empty give 0.
uint32_t Code(const char* text) {
  if (text == nullptr || text[0] == 0) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(text[i]);
  return v;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Printer font names keep letters, digits and "-" only, starting with a capital.
std::string CleanPrinterName(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up are kept whatever isalnum says, so multi-byte characters stay in one
    // piece.
    if (std::isalnum(u) || c == '-' || u >= 0x80) out += c;
  }
  // A name with nothing left still needs a first character, both for the capital below and as a
  // base before the extension.
  if (out.empty()) return "F";
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string FitForKind(std::string_view name, int32_t platform, int32_t kind, bool keep_whole, uint32_t* type,
                       uint32_t* creator) {
  FileKind k;
  const bool found = FindFileKind(platform, kind, &k);
  // The codes are written before the result is tested, so an unknown kind sets both to 0 and
  // returns an empty name.
  if (type != nullptr) *type = k.types.empty() ? 0 : k.types.front();
  if (creator != nullptr) *creator = k.creator;
  if (!found) return "";
  return FitFileName(name, k.extension, keep_whole);
}

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
  // name.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

bool FindFileKind(int32_t platform, int32_t kind, FileKind* out) {
  *out = FileKind{};
  for (const KindRow& row : kKinds) {
    if (row.platform != platform || row.kind != kind) continue;
    out->extension = row.extension;
    out->required = row.required;
    out->creator = Code(row.creator);
    for (const char* t : row.types) {
      if (t != nullptr) out->types.push_back(Code(t));
    }
    return true;
  }
  return false;
}

bool FileKindExtension(int32_t platform, int32_t kind, std::string* extension, bool* required) {
  FileKind k;
  const bool found = FindFileKind(platform == kPlatformRunning ? kPlatformWindows : platform, kind, &k);
  *extension = k.extension;
  *required = k.required;
  return found;
}

bool FileNameMatchesKind(int32_t kind, uint32_t type, std::string_view file_name) {
  for (int32_t platform = 0; platform <= 4; ++platform) {
    FileKind k;
    if (!FindFileKind(platform, kind, &k)) continue;
    if (std::find(k.types.begin(), k.types.end(), type) == k.types.end()) continue;
    // Letter case is ignored and the extension may stand anywhere in the name; where it is not
    // required, the type alone decides.
    if (!k.required || Upper(file_name).find(Upper(k.extension)) != std::string::npos) return true;
  }
  return false;
}

// Keeps five characters of the first part and three of each part begun by a capital, the capital
// included, stopping at a dot. "ITC-Garamond-BoldItalic" loses its prefix, then gives "Garam",
// "Bol" and "Ita": "GaramBolIta".
std::string Abbreviate533(std::string_view name) {
  if (name.substr(0, 4) == "ITC-") name.remove_prefix(4);
  std::string out;
  if (name.empty()) return out;
  out += name[0];
  int room = 4;  // the first part keeps five characters
  for (size_t i = 1; i < name.size() && name[i] != '.'; ++i) {
    const char c = name[i];
    if (c == ' ' || c == '-') continue;
    if (c >= 'A' && c <= 'Z') room = 3;
    if (room > 0) {
      out += c;
      --room;
    }
  }
  return out;
}

std::string FitFileName(std::string_view name, std::string_view extension, bool keep_whole) {
  // The sizes are unsigned, so the comparison prevents a wrap when the extension alone fills the
  // limit. A four-character extension leaves 27 for the name.
  const size_t room = kMaxFileName > extension.size() ? kMaxFileName - extension.size() : 0;
  std::string fitted(name);
  if (fitted.size() > room) {
    if (!keep_whole) fitted = Abbreviate533(fitted);
    fitted.resize(std::min(fitted.size(), room));
  }
  return fitted + std::string(extension);
}

std::string MacFileName(std::string_view name, int32_t kind, uint32_t* type, uint32_t* creator) {
  if (kind == 0 || kind == 21) {
    // These kinds are abbreviated even when short, so keep_whole is true here: a name still too
    // long is cut, not abbreviated again.
    return FitForKind(Abbreviate533(CleanPrinterName(name)), kPlatformMac, kind, true, type, creator);
  }
  return FitForKind(name, kPlatformMac, kind, false, type, creator);
}

std::string WindowsFileName(std::string_view name, int32_t kind, uint32_t* type, uint32_t* creator) {
  return FitForKind(name, kPlatformWindows, kind, false, type, creator);
}

std::string FontNameForMode(std::string_view name, int32_t platform, int32_t kind, uint32_t* type, uint32_t* creator) {
  if (platform == kPlatformRunning) platform = kPlatformWindows;
  if (platform == kPlatformMac) return MacFileName(name, kind, type, creator);
  if (platform == kPlatformWindows) return WindowsFileName(name, kind, type, creator);
  return FitForKind(name, platform, kind, true, type, creator);
}

std::string SafeFileComponent(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') {
      out += '_';
    } else {
      out += c;
    }
  }
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

std::string UniqueFileName(std::string_view name, const std::string& folder) {
  std::string out = SafeFileComponent(name);
  // Splitting at the last dot puts the number before the extension: "A.b.pfm" becomes "A.b 2.pfm".
  const size_t dot = out.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : out.substr(dot);
  std::string base = dot == std::string::npos ? out : out.substr(0, dot);
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (int counter = 2; Exists(prefix + out); ++counter) {
    if (counter > 99999) {
      Failure(kErrDatabaseFormat, 0);
      return out;
    }
    out = base + " " + std::to_string(counter) + extension;
    if (out.size() >= kMaxFileName) {
      const std::string suffix = " " + std::to_string(counter) + extension;
      const size_t keep = kMaxFileName > suffix.size() ? kMaxFileName - suffix.size() : 0;
      // Cuts the original base, never the number. A 27-character base with ".pfm" keeps 25
      // characters before " 2.pfm", 31 in all; from 10 on it keeps 24.
      out = base.substr(0, std::min(base.size(), keep)) + suffix;
    }
  }
  return out;
}
