// Real fonts read by the library's readers, written as DKF and read back: the reread font
// carries the same glyphs, outlines, hints, kerning and names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/otf_reader.h"
#include "tests/fontlib/formats/dkf_test_helpers.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

std::vector<std::string> FontsIn(const std::string& folder, const std::string& extension, const std::string& prefix = "") {
  std::vector<std::string> out;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == extension && name.rfind(prefix, 0) == 0) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::unique_ptr<FONT> ReadWithLibrary(const std::string& path) {
  std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  if (path.ends_with(".t1")) return test::ReadType1(std::move(bytes)).font;
  auto font = std::make_unique<FONT>(1);
  if (OTF_READER().ReadFont(bytes, font.get(), nullptr, kLibraryImportFlags) != 0) return nullptr;
  return font;
}

TEST(DkfRealFonts, EveryPackagedFontRoundTrips) {
  std::vector<std::string> fonts = FontsIn("/usr/share/texmf/fonts/opentype/public/tex-gyre", ".otf");
  for (const std::string& f : FontsIn("/usr/share/fonts/type1/urw-base35", ".t1")) fonts.push_back(f);
  for (const std::string& f : FontsIn("/usr/share/fonts/truetype/dejavu", ".ttf", "DejaVuSans")) fonts.push_back(f);
  for (const std::string& f : FontsIn("/usr/share/fonts/truetype/liberation", ".ttf")) fonts.push_back(f);
  for (const std::string& f : FontsIn("/usr/share/fonts/truetype/liberation2", ".ttf")) fonts.push_back(f);
  if (fonts.size() < 10) GTEST_SKIP() << "fonts-texgyre, fonts-urw-base35, fonts-dejavu and fonts-liberation are needed";
  for (const std::string& path : fonts) {
    auto font = ReadWithLibrary(path);
    ASSERT_NE(font, nullptr) << path;
    // Style flags of 0 are read as regular.
    if (font->info.styleFlags == 0) font->info.styleFlags = 0x40;
    std::vector<uint8_t> file = test::DkfBytes(font.get());
    ASSERT_FALSE(file.empty()) << path;
    auto reread = test::ReadDkfBytes(file);
    ASSERT_NE(reread, nullptr) << path;
    EXPECT_EQ(test::FirstDifference(test::DkfPicture(*font), test::DkfPicture(*reread)), "") << path;
    EXPECT_EQ(test::FirstRecordDifference(test::DkfBytes(reread.get()), file), "") << path;
  }
}

}  // namespace
}  // namespace fontlib
