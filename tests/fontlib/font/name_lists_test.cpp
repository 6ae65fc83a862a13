#include "fontlib/font/name_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fontlib/font/name_table.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

TEST(NameLists, GroupsLinesAndRoundTrip) {
  GROUPS groups;
  ASSERT_EQ(groups.Read("%%ZENTRAK GROUPS v1\r\n% a comment\r\na/b c\r\n   \t\nx\n"), 1);
  ASSERT_EQ(groups.groups.count, 2);
  EXPECT_EQ(groups.groups.data[0]->count, 3);
  int32_t position = 0;
  EXPECT_EQ(groups.Find("c", &position), 0);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(groups.Find("nope", &position), -1);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(groups.Text(), "%%ZENTRAK GROUPS\r\na b c\r\nx\r\n");
  EXPECT_EQ(groups.Read("%%ZENTRAK NEIGHBORS\r\na b\r\n"), 0);
  EXPECT_EQ(groups.groups.count, 0);
}

TEST(NameLists, NeighboursLinesAndRoundTrip) {
  NEIGHBORS n;
  ASSERT_EQ(n.Read("%%ZENTRAK NEIGHBORS\nA\n- A V\n- B -\nx/y\n"), 1);
  ASSERT_EQ(n.glyphs.count, 3);
  EXPECT_EQ(n.lefts.data[0], nullptr);
  EXPECT_STREQ(n.rights.data[0], "V");
  EXPECT_EQ(n.rights.data[1], nullptr);
  EXPECT_STREQ(n.lefts.data[2], "x");
  EXPECT_EQ(n.rights.data[2], nullptr);  // a missing third token
  std::string text = n.Text();
  EXPECT_EQ(text, "%%ZENTRAK NEIGHBORS\r\n- A V\r\n- B -\r\nx y -\r\n");
  NEIGHBORS back;
  ASSERT_EQ(back.Read(text), 1);
  EXPECT_EQ(back.Text(), text);
}

TEST(NameLists, AliasesInListOrder) {
  ALIASES aliases;
  ASSERT_EQ(aliases.Read("%%ZENTRAK ALIASES\nAogonek A+ogonek\nlonely\nAogonek A+cedilla extra\n"), 1);
  ASSERT_EQ(aliases.pairs.count, 2);
  EXPECT_EQ(aliases.Find("Aogonek", 0), 0);
  EXPECT_EQ(aliases.Find("Aogonek", 1), 1);
  EXPECT_STREQ(aliases.pairs.data[1].alias, "A+cedilla");
  EXPECT_EQ(aliases.Find("Aogonek", 2), -1);
  EXPECT_EQ(aliases.Find(nullptr, 0), -1);
}

TEST(NameLists, LongLineEndsTheReading) {
  GROUPS groups;
  std::string text = "%%ZENTRAK GROUPS\na b\n" + std::string(2047, 'x') + "\nc d\n";
  ASSERT_EQ(groups.Read(text), 1);
  EXPECT_EQ(groups.groups.count, 1);
}

TEST(NameLists, LoadAndSaveThroughTheDataFolder) {
  quill::testing::ScratchDir dir;
  std::filesystem::create_directory(dir.Path("data"));
  SetLibraryFolder(2, dir.path() + "/");
  GROUPS groups;
  ASSERT_EQ(groups.Read("%%ZENTRAK GROUPS\na b\n"), 1);
  EXPECT_EQ(groups.Save("groups.txt"), 1);
  GROUPS loaded;
  EXPECT_EQ(loaded.Load("groups.txt"), 1);
  EXPECT_EQ(loaded.groups.count, 1);
  EXPECT_EQ(loaded.Load("missing.txt"), 0);
  EXPECT_EQ(loaded.groups.count, 1);  // a missing file leaves the list as it was
}

}  // namespace
}  // namespace fontlib
