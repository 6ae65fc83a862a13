// The installed-font outline source on fonts made by fontTools: a component scaled by −1.0
// (2.14 0xC000) is mirrored, a name is cut to the caller's buffer, tables are read by length
// and position, and a collection is read at the member of the wanted name.
#include "ui/framework/services/truetype_source.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "bytes/tag.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace ui::framework {
namespace {

constexpr char kCraft[] = QUILL_SOURCE_DIR "/tests/ui/framework/truetype_source_craft.py";

// The points an outline passes through, in font units.
class PointSet : public OutlineSteps {
 public:
  void MoveTo(Fixed x, Fixed y) override { Add(x, y); }
  void LineTo(Fixed x, Fixed y) override { Add(x, y); }
  void CurveTo(Fixed, Fixed, Fixed, Fixed, Fixed x, Fixed y) override { Add(x, y); }
  void ClosePath() override {}
  std::set<std::pair<int, int>> points;

 private:
  void Add(Fixed x, Fixed y) { points.insert({int(x >> 16), int(y >> 16)}); }
};

TEST(TrueTypeSource, MirroredComponentsCutNamesAndTableReads) {
  quill::testing::ScratchDir scratch;
  const std::string font = scratch.Path("crafted.ttf");
  std::string output;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", kCraft, font}, &output), 0) << output;
  const TrueTypeReader reader(quill::testing::ReadFileBytes(font), 1000 * 65536);

  PointSet a, b;
  ASSERT_TRUE(reader.GlyphOutline('A', a));
  ASSERT_TRUE(reader.GlyphOutline('B', b));
  EXPECT_EQ(a.points, (std::set<std::pair<int, int>>{{100, 0}, {100, 700}, {400, 0}}));
  EXPECT_EQ(b.points, (std::set<std::pair<int, int>>{{500, 700}, {500, 0}, {200, 700}}));

  EXPECT_EQ(TTSourceNameString(reader, 3, 0x7FFF, 0x7FFF, 1, 1000), std::string(300, 'x'));
  EXPECT_EQ(TTSourceNameString(reader, 3, 0x7FFF, 0x7FFF, 1, 260), std::string(259, 'x'));
  EXPECT_EQ(TTSourceNameString(reader, 3, 0x7FFF, 0x7FFF, 99, 260), "");

  EXPECT_EQ(TTSourceTableLength(reader, bytes::Tag("head")), 54);
  EXPECT_EQ(TTSourceTableLength(reader, bytes::Tag("kern")), -1);
  std::vector<uint8_t> magic;
  ASSERT_TRUE(TTSourceReadTable(reader, bytes::Tag("head"), 12, 4, magic));
  EXPECT_EQ(magic, (std::vector<uint8_t>{0x5F, 0x0F, 0x3C, 0xF5}));
  std::vector<uint8_t> rest;
  ASSERT_TRUE(TTSourceReadTable(reader, bytes::Tag("head"), 50, 0, rest));
  EXPECT_EQ(rest.size(), 4u);
  EXPECT_FALSE(TTSourceReadTable(reader, bytes::Tag("head"), 52, 4, rest));
  EXPECT_FALSE(TTSourceReadTable(reader, bytes::Tag("kern"), 0, 0, rest));
}

// A collection is read at the member of the wanted full name; a name none of its members has
// is not found. Names come back as UTF-8 from Windows records (also through a wildcard
// platform) and from Macintosh ones alike.
TEST(TrueTypeSource, CollectionMembersByNameAndNamesByPlatform) {
  quill::testing::ScratchDir scratch;
  const std::string path = scratch.Path("crafted.ttc");
  std::string output;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", kCraft, "--collection", path}, &output), 0) << output;
  const std::vector<uint8_t> file = quill::testing::ReadFileBytes(path);
  for (const auto& [name, advance] : {std::pair{"Quill Alpha", 500}, std::pair{"Quill Beta", 700}}) {
    const TrueTypeReader reader(file, 1000 * 65536, name);
    EXPECT_EQ(reader.AdvanceWidth('A') >> 16, advance) << name;
    EXPECT_EQ(TTSourceNameString(reader, 3, 1, 0x409, 4, 260), name);
    EXPECT_EQ(TTSourceTableLength(reader, bytes::Tag("head")), 54) << name;
    PointSet a;
    EXPECT_TRUE(reader.GlyphOutline('A', a)) << name;
  }
  const TrueTypeReader reader(file, 1000 * 65536, "Quill Beta");
  EXPECT_EQ(TTSourceNameString(reader, 3, 0x7FFF, 0x7FFF, 9, 260), "D\xC3\xABsigner");
  EXPECT_EQ(TTSourceNameString(reader, 0x7FFF, 0x7FFF, 0x409, 9, 260), "D\xC3\xABsigner");
  EXPECT_EQ(TTSourceNameString(reader, 1, 0, 0, 9, 260), "D\xC3\xABsigner") << "from Mac Roman";

  for (const char* missing : {"Quill Gamma", ""}) {
    int16_t code = 0;
    TryWithFrame([&] { TrueTypeReader(file, 1000 * 65536, missing); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, kErrFileNotFound) << missing;
  }
}

}  // namespace
}  // namespace ui::framework
