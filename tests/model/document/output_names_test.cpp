// Names of generated files: kinds by platform, the 5-3-3 abbreviation, fitting, Macintosh
// and Windows names, and unique names in a folder that never leave it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "model/document/output_names.h"

namespace {

// Packs four characters into one 32-bit number with the first in the top byte, so "BINA" gives
// 0x42494E41. The parameter is an array of five, so only a four-character literal with its closing
// zero compiles. The uint8_t casts keep a negative char from spreading its sign into the higher
// bytes.
constexpr uint32_t Code(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint8_t(t[3]);
}

TEST(OutputNamesTest, AbbreviationAndFitting) {
  const std::pair<const char*, const char*> cases[] = {
      {"HelveticaBoldOblique", "HelveBolObl"}, {"ITC-GaramondBook", "GaramBoo"}, {"Sans Cond", "SansCon"},
      {"Minion-Regular.otf", "MinioReg"},      {"x", "x"},
  };
  // A capital starts a new word: the first word keeps five letters and each later one three, so
  // Helvetica, Bold, Oblique gives Helve + Bol + Obl. The "ITC-" prefix and the ".otf" ending take
  // no part in the result.
  for (const auto& [name, abbreviated] : cases) EXPECT_EQ(Abbreviate533(name), abbreviated) << name;
  EXPECT_EQ(FitFileName("HelveticaBoldOblique", ".otf", false), "HelveticaBoldOblique.otf");  // fits: kept
  const std::string long_name = "AVeryLongFamilyNameIndeedBoldItalic";
  // The 35 letters and ".otf" make 39 characters, over the limit of 31. Abbreviating counts the
  // lone "A" as the first word, leaving 1 + 7 * 3 = 22 letters.
  EXPECT_EQ(FitFileName(long_name, ".otf", false), "AVerLonFamNamIndBolIta.otf");
  // With the last argument true the name is cut instead of abbreviated: 27 + 4 = 31.
  EXPECT_EQ(FitFileName(long_name, ".otf", true), long_name.substr(0, 27) + ".otf");
}

TEST(OutputNamesTest, KindsByPlatform) {
  uint32_t type = 0, creator = 0;
  EXPECT_EQ(WindowsFileName("Sans", 0, &type, &creator), "Sans.pfb");
  EXPECT_EQ(type, Code("BINA"));
  EXPECT_EQ(creator, Code("mdos"));
  EXPECT_EQ(WindowsFileName("Sans", 2, &type, &creator), "Sans.pfm");
  EXPECT_EQ(WindowsFileName("Sans", 20, &type, &creator), "Sans.inf");
  EXPECT_EQ(FontNameForMode("Sans", kPlatformRunning, 26, &type, &creator), "Sans.otf");
  EXPECT_EQ(MacFileName("Sans", 99, &type, &creator), "");
  EXPECT_EQ(MacFileName("my font!", 0, &type, &creator), "Myfon");  // printer font: cleaned, 5-3-3
  EXPECT_EQ(type, Code("LWFN"));
  EXPECT_EQ(MacFileName("Sans", 5, &type, &creator), "Sans.eps");
  EXPECT_EQ(FontNameForMode("Sans", kPlatformUnix, 0, &type, &creator), "Sans.pfa");
  std::string extension;
  bool required = false;
  EXPECT_TRUE(FileKindExtension(kPlatformRunning, 3, &extension, &required));
  EXPECT_EQ(extension, ".ttf");
  EXPECT_TRUE(required);
  EXPECT_TRUE(FileNameMatchesKind(3, Code("BINA"), "sans.TTF"));
  // The type code matches here too, but this kind requires its extension, so the name decides.
  // Letter case in the extension is ignored, as the line above shows.
  EXPECT_FALSE(FileNameMatchesKind(3, Code("BINA"), "sans.otf"));
  EXPECT_TRUE(FileNameMatchesKind(5, Code("EPSF"), "picture"));  // extension not required
}

TEST(OutputNamesTest, UniqueNamesStayInTheFolder) {
  char pattern[] = "/tmp/quill-names-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and is
  // copied into folder only afterwards.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  auto touch = [&](const std::string& name) { fclose(fopen((folder + "/" + name).c_str(), "w")); };
  EXPECT_EQ(UniqueFileName("Sans.otf", folder), "Sans.otf");
  touch("Sans.otf");
  EXPECT_EQ(UniqueFileName("Sans.otf", folder), "Sans 2.otf");
  touch("Sans 2.otf");
  EXPECT_EQ(UniqueFileName("Sans.otf", folder), "Sans 3.otf");
  const std::string long_name = std::string(27, 'L') + ".otf";  // 31 characters
  touch(long_name);
  const std::string numbered = UniqueFileName(long_name, folder);
  EXPECT_EQ(numbered.size(), 31u);
  // Adding " 2" to a name already 31 long costs two letters of the stem: 25 + 2 + 4 = 31.
  EXPECT_EQ(numbered, std::string(25, 'L') + " 2.otf");
  // Slashes become underscores, so the result stays a single path component; ".." has no slash and
  // gets an underscore in front instead.
  EXPECT_EQ(UniqueFileName("../evil/x.otf", folder), ".._evil_x.otf");
  EXPECT_EQ(UniqueFileName("..", folder), "_..");
  // rmdir removes only an empty directory, so each file touched above has to go first.
  for (const std::string& n : {std::string("Sans.otf"), std::string("Sans 2.otf"), long_name}) {
    unlink((folder + "/" + n).c_str());
  }
  rmdir(folder.c_str());
}

}  // namespace
