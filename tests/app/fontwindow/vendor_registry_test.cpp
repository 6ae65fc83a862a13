// The vendor registry read from vendor.dat text: lookups in either letter case, the first
// line winning, comments, blank and malformed lines, ordering, limits, and the answers the
// font model's naming gets once the registry is installed.
#include "app/fontwindow/vendor_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "model/document/font_autoinfo.h"

namespace fontwindow {
namespace {

VendorInfo Loaded(const std::string& text) {
  VendorInfo info;
  info.Load({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  return info;
}

std::vector<std::pair<std::string, std::string>> Listed(const VendorInfo& info) {
  std::vector<std::pair<std::string, std::string>> out;
  info.ForEachVendor([&](const std::string& name, const std::string& code) {
    out.emplace_back(name, code);
    return true;
  });
  return out;
}

TEST(VendorRegistry, LinesGiveCodesAndNamesAsTheFormatSays) {
  const VendorInfo info = Loaded(
      "% a comment line ABCD Not This\r\n"
      "\n\n"
      "ABCD  Some Foundry\r"
      "EFGH\tSome Foundry\n"       // the name again: its first code stays
      "ABCD Other Name\n"          // the code again: its first name stays
      "ONLYCODE\n"                 // no blank: ignored
      "TRAIL   \n"                 // nothing after the blanks: ignored
      "zyxw beta  type \n"         // inner and trailing blanks belong to the name
      "QRST acme");                // a last line without a break
  struct Case {
    const char* asked;
    std::optional<std::string> code_of_name, name_of_code;
  };
  const Case cases[] = {
      {"Some Foundry", "ABCD", std::nullopt},
      {"SOME FOUNDRY", "ABCD", std::nullopt},
      {"some foundry", "ABCD", std::nullopt},
      {"ABCD", std::nullopt, "Some Foundry"},
      {"abcd", std::nullopt, "Some Foundry"},
      {"EFGH", std::nullopt, "Some Foundry"},
      {"Other Name", "ABCD", std::nullopt},
      {"beta  type ", "zyxw", std::nullopt},
      {"zyxw", std::nullopt, std::nullopt},  // codes are found only when written in upper case
      {"ONLYCODE", std::nullopt, std::nullopt},
      {"TRAIL", std::nullopt, std::nullopt},
      {"Not This", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(info.CodeOfName(c.asked), c.code_of_name) << c.asked;
    EXPECT_EQ(info.NameOfCode(c.asked), c.name_of_code) << c.asked;
  }
  // Ordered by upper-cased name; a name differing only in case appears once.
  EXPECT_EQ(Listed(info), (std::vector<std::pair<std::string, std::string>>{
                              {"acme", "QRST"}, {"beta  type ", "zyxw"}, {"Other Name", "ABCD"}, {"Some Foundry", "ABCD"}}));
}

TEST(VendorRegistry, UpperCasingFollowsUnicodeNotTheCLocale) {
  EXPECT_EQ(UpperCaseString("fonderie é"), "FONDERIE É");
  const VendorInfo info = Loaded("ABCD Ökotype\n");
  EXPECT_EQ(info.CodeOfName("ökotype"), "ABCD");
}

TEST(VendorRegistry, OverlongLinesAndFilesAreNotRead) {
  const std::string long_name(kVendorLineLimit, 'n');
  const VendorInfo info = Loaded("LONG " + long_name + "\nGOOD Short\n");
  EXPECT_EQ(info.NameOfCode("LONG"), std::nullopt);
  EXPECT_EQ(info.NameOfCode("GOOD"), "Short");

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vendor_registry_test";
  std::filesystem::create_directories(dir);
  const std::string big = (dir / "big.dat").string();
  {
    std::ofstream out(big, std::ios::binary);
    out << "BIGG Big\n" << std::string(kVendorFileLimit, '%');
  }
  VendorInfo from_big;
  EXPECT_FALSE(from_big.LoadFile(big));
  EXPECT_TRUE(from_big.Empty());
  VendorInfo from_missing;
  EXPECT_FALSE(from_missing.LoadFile((dir / "missing.dat").string()));
  std::filesystem::remove_all(dir);
}

// The registry the program uses comes from the data folders: without a vendor.dat there every
// lookup fails and the default code stays.
TEST(VendorRegistry, TheInstalledRegistryAnswersTheFontModel) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vendor_registry_home";
  std::filesystem::create_directories(dir / "quillamander");
  const char* old_dirs = std::getenv("XDG_DATA_DIRS");
  const char* old_home = std::getenv("XDG_DATA_HOME");
  const std::string saved_dirs = old_dirs ? old_dirs : "", saved_home = old_home ? old_home : "";
  setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  ResetVendorRegistry();
  EXPECT_EQ(VendorCodeOfName("Some Foundry"), std::nullopt);
  EXPECT_EQ(DefaultVendorCode(), "ZNTR");
  int visited = 0;
  EXPECT_TRUE(ForEachVendor([](const std::string&, const std::string&, void* n) { return ++*static_cast<int*>(n) > 0; },
                            &visited));
  EXPECT_EQ(visited, 0);

  std::ofstream(dir / "quillamander" / kVendorFileName) << "ABCD Some Foundry\nEFGH Another\n";
  ResetVendorRegistry();
  InstallVendorRegistry();
  EXPECT_EQ(VendorCodeOfName("some foundry"), "ABCD");
  visited = 0;
  EXPECT_TRUE(ForEachVendor([](const std::string&, const std::string&, void* n) { return ++*static_cast<int*>(n) < 1; },
                            &visited));
  EXPECT_EQ(visited, 1) << "the visit stops when the visitor says so";
  SetVendorRegistry(nullptr);
  ResetVendorRegistry();
  if (old_dirs) setenv("XDG_DATA_DIRS", saved_dirs.c_str(), 1); else unsetenv("XDG_DATA_DIRS");
  if (old_home) setenv("XDG_DATA_HOME", saved_home.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fontwindow
