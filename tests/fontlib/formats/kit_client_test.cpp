// The client of the font development kit: its message forms, the PFB segments it reads, the
// include statements it resolves inside the feature file's folder, and the PathNames lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/otf_generation.h"
#include "tests/support/test_files.h"

namespace fontlib::test::kitclient {
namespace {

TEST(KitClient, MessagesTakeTheirLevelForms) {
  const struct {
    int32_t level;
    const char* log;
    const char* client;
  } cases[] = {{0, "[NOTE] t\n", "lib [NOTE] t\n"},
               {1, "[WARNING] t\n", "lib [WARNING] t\n"},
               {2, "[ERROR] t\n", "lib [ERROR] t\n"},
               {3, "[FATAL] t\n", "lib [FATAL] t\n"},
               {7, "t\n", "t\n"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FeatureCompilerMessage(c.level, "t"), c.log);
    EXPECT_EQ(ClientMessage("lib", c.level, "t"), c.client);
  }
  EXPECT_EQ(FeatureCompilerMessage(0, nullptr), "");
}

TEST(KitClient, KitOutputBecomesTheProblemsLog) {
  EXPECT_EQ(KitLogFromOutput("makeotfexe [WARNING] unhinted <a>\n\nsyntax error at \"}\" [f.fea 4]\n"
                             "makeotfexe [FATAL] <F> aborting because of errors\n"),
            "[WARNING] unhinted <a>\n[ERROR] syntax error at \"}\" [f.fea 4]\n"
            "[FATAL] <F> aborting because of errors\n");
}

std::vector<uint8_t> Pfb(std::initializer_list<std::pair<int, size_t>> segments) {
  std::vector<uint8_t> out;
  for (auto [type, n] : segments) {
    out.insert(out.end(), {0x80, static_cast<uint8_t>(type)});
    if (type == 3) break;
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(n >> (8 * k)));
    out.insert(out.end(), n, static_cast<uint8_t>('a' + type));
  }
  return out;
}

TEST(KitClient, PfbSegmentsAreReadInBufferPieces) {
  std::vector<size_t> pieces;
  auto data = ReadPfbSegments(Pfb({{1, 512}, {2, 513}, {3, 0}}), 512, &pieces);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size(), 1025u);
  EXPECT_EQ(pieces, (std::vector<size_t>{512, 512, 1}));
  std::vector<uint8_t> cut = Pfb({{1, 20}});
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(ReadPfbSegments(cut, 512));
  EXPECT_FALSE(ReadPfbSegments(std::vector<uint8_t>{0x80, 9, 0, 0, 0, 0}, 512));
}

TEST(KitClient, IncludesStayInsideTheirFolder) {
  EXPECT_EQ(IncludePath("C:/fonts/", "b.fea"), "C:/fonts//b.fea");
  for (const char* refused : {"/etc/passwd", "../x.fea", "a/../../x.fea", ""}) {
    EXPECT_FALSE(IncludePath("/f", refused)) << refused;
  }
  quill::testing::ScratchDir dir;
  std::filesystem::create_directories(dir.path() + "/sub");
  quill::testing::WriteFileBytes(dir.path() + "/sub/kern.fea", {'p', 'o', 's', ' ', 'A', ' ', 'V', ' ', '-', '5', ';'});
  std::string out, failure;
  ASSERT_TRUE(InlineIncludes("feature kern {\ninclude (sub/kern.fea);\n} kern;\n# include(x)\n", dir.path(), &out,
                             &failure))
      << failure;
  EXPECT_EQ(out, "feature kern {\npos A V -5;\n\n} kern;\n# include(x)\n");
  EXPECT_FALSE(InlineIncludes("include(../secret);", dir.path() + "/sub", &out, &failure));
  EXPECT_FALSE(InlineIncludes("include(/etc/passwd);", dir.path(), &out, &failure));
  EXPECT_FALSE(InlineIncludes("include(missing.fea);", dir.path(), &out, &failure));
  EXPECT_NE(failure.find("missing.fea"), std::string::npos);
  // A file including itself ends at the depth limit instead of looping.
  quill::testing::WriteFileBytes(dir.path() + "/self.fea", {'i', 'n', 'c', 'l', 'u', 'd', 'e', '(', 's', 'e', 'l', 'f',
                                                            '.', 'f', 'e', 'a', ')', ';'});
  EXPECT_FALSE(InlineIncludes("include(self.fea);", dir.path(), &out, &failure));
}

TEST(KitClient, PathNameLinesExpandTheEnvironment) {
  setenv("QUILL_TEST_FT", "/opt/ft", 1);
  EXPECT_EQ(ExpandPathNameLine("$QUILL_TEST_FT/data/features"), "/opt/ft/data/features");
  unsetenv("QUILL_TEST_FT");
  EXPECT_FALSE(ExpandPathNameLine("$QUILL_TEST_FT/data/features"));
  EXPECT_EQ(ExpandPathNameLine("/plain/features"), "/plain/features");
}

TEST(KitClient, ProblemsFileSitsBesideTheOutput) {
  EXPECT_EQ(ProblemsPath("/a/b/Sans.otf"), "/a/b/Sans.problems.txt");
  EXPECT_TRUE(KitSubroutinizes(true, 5999));
  EXPECT_FALSE(KitSubroutinizes(true, 6000));
  EXPECT_FALSE(KitSubroutinizes(false, 10));
}

}  // namespace
}  // namespace fontlib::test::kitclient
