#include "fontlib/formats/font_file_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fontlib/font/temp_folder.h"

namespace fontlib {
namespace {

TEST(FontFileKind, ExtensionsInTableOrderWithoutRegardToCase) {
  struct Case {
    const char* path;
    int32_t kind;
  };
  const Case cases[] = {
      {"Font.PFA", 3}, {"font.ps", 3},   {"font.BAK", 1}, {"a.b/font.dkf", 1}, {"x.pfb", 2},
      {"x.ttf", 4},    {"x.dkx", 5},     {"x.cid", 6},    {"x.otf", 7},        {"x.qzv", 8},
      {"x.tte", 9},    {"x.TTC", 10},    {"x.otc", 10},       {"x.ttf.otf", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectFontFileKind(c.path), c.kind) << c.path;
}

TEST(FontFileKind, MacFileTypeDecidesWhenTheExtensionDoesNot) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::vector<uint8_t> typeBytes;  // written at 65, followed by a 4-byte creator
    size_t length;  // of the whole file
    int32_t kind;
  };
  const Case cases[] = {
      {"font.t42", {'T', 'E', 'X', 'T'}, 128, -1},
      {"zero.t42", {0, 'A', 'B', 'C'}, 128, 12},
      {"suitcase", {'F', 'F', 'I', 'L'}, 128, 17},
      {"lower.bin", {'f', 'f', 'i', 'l'}, 128, 17},
      {"outline", {'L', 'W', 'F', 'N'}, 128, 15},
      {"fork.xyz", {'D', 'F', 'O', 'N'}, 128, 18},
      {"marker", {'L', 'a', 's', 't'}, 128, 20},
      {"tiny.t42", {}, 20, -1},
      {"nocreator", {'L', 'W', 'F', 'N'}, 70, -1},
      {"name.dfont", {'T', 'E', 'X', 'T'}, 128, -1},
  };
  for (const Case& c : cases) {
    std::string path = folder.Path() + "/" + c.name;
    std::vector<uint8_t> data(std::max<size_t>(c.length, 69), 0x20);
    for (size_t i = 0; i < c.typeBytes.size(); ++i) data[65 + i] = c.typeBytes[i];
    data.resize(c.length);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    EXPECT_EQ(DetectFontFileKind(path.c_str()), c.kind) << c.name;
  }
  // A file that does not exist counts as the type of four zero bytes.
  EXPECT_EQ(DetectFontFileKind((folder.Path() + "/missing").c_str()), 12);
  EXPECT_EQ(DetectFontFileKind(nullptr), -1);
  // A folder opens but its header cannot be read: no kind.
  EXPECT_EQ(DetectFontFileKind(folder.Path().c_str()), -1);
}

}  // namespace
}  // namespace fontlib
