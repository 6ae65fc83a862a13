// The vendor registry: the four-letter OS/2 vendor codes and the vendor names they stand for,
// read once from the text file "vendor.dat" in the program's data folders (the program's own,
// then the user's; never the working folder). Each line holds a code, blanks and a name; lines
// starting with "%" are comments. The first line that mentions a name or a code wins. Names
// are found without regard to letter case; codes only as written in upper case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fontwindow {

// A vendor.dat larger than this is not read; a line longer than kVendorLineLimit is skipped.
inline constexpr std::size_t kVendorFileLimit = 1 << 20;
inline constexpr std::size_t kVendorLineLimit = 1024;
inline constexpr const char* kVendorFileName = "vendor.dat";
inline constexpr const char* kDefaultVendorCode = "ZNTR";

// Upper case by the Unicode case rules, on at most 1024 UTF-16 units of the text.
std::string UpperCaseString(std::string_view text);

class VendorInfo {
 public:
  // The process-wide registry, loaded from the data folders on first use.
  static VendorInfo& Instance();

  // Replaces the tables with the lines of `text`.
  void Load(std::span<const uint8_t> text);
  // Loads a file; false (tables empty) when it cannot be read or is over the size limit.
  bool LoadFile(const std::string& path);

  std::optional<std::string> NameOfCode(std::string_view code) const;
  std::optional<std::string> CodeOfName(std::string_view name) const;
  // Visits every vendor that has a code, ordered by upper-cased name, until `visit` answers
  // false.
  void ForEachVendor(const std::function<bool(const std::string& name, const std::string& code)>& visit) const;
  static std::string DefaultCode() { return kDefaultVendorCode; }
  bool Empty() const { return codes_by_name_.empty(); }

 private:
  std::map<std::string, std::string> names_by_upper_name_;
  std::map<std::string, std::string> codes_by_name_;
  std::map<std::string, std::string> names_by_code_;
};

// The free forms. ForEachVendor turns any failure during the visit into false.
std::optional<std::string> VendorNameOfCode(std::string_view code);
std::optional<std::string> VendorCodeOfName(std::string_view name);
using VendorVisitor = bool (*)(const std::string& name, const std::string& code, void* user);
bool ForEachVendor(VendorVisitor visit, void* user);
std::string DefaultVendorCode();

// Answers the font model's naming questions from the registry.
void InstallVendorRegistry();
// Forgets the loaded registry (tests): the next Instance loads again.
void ResetVendorRegistry();

}  // namespace fontwindow
