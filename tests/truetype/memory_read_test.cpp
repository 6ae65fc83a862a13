// A font read from a block in memory parses the tables' bytes where they lie; read from a file
// on disk, the same bytes are copied in first. Both must give the same model: the same glyphs,
// glyph names and name records, and the same error when the file is cut short.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/truetype/test_support.h"
#include "truetype/name_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"
#include "truetype/ttf_file_handle.h"

namespace truetype {
namespace {

using testing::LoadFromBytes;
using testing::ReadFileBytes;
using testing::ScratchDir;
using testing::WriteFileBytes;

void ExpectSameGlyph(const TTGLYPH& a, const TTGLYPH& b, int32_t i) {
  ASSERT_EQ(a.GetKind(), b.GetKind()) << i;
  EXPECT_EQ(a.xMin, b.xMin) << i;
  EXPECT_EQ(a.yMax, b.yMax) << i;
  EXPECT_EQ(a.endPoints, b.endPoints) << i;
  ASSERT_EQ(a.GetPointCount(), b.GetPointCount()) << i;
  for (int32_t p = 0; p < a.GetPointCount(); ++p) {
    ASSERT_EQ(a.points[p].flags, b.points[p].flags) << i << " point " << p;
    ASSERT_EQ(a.points[p].x, b.points[p].x) << i << " point " << p;
    ASSERT_EQ(a.points[p].y, b.points[p].y) << i << " point " << p;
  }
  EXPECT_EQ(a.instructions, b.instructions) << i;
  ASSERT_EQ(a.GetComponentCount(), b.GetComponentCount()) << i;
  for (int32_t k = 0; k < a.GetComponentCount(); ++k) {
    EXPECT_EQ(a.GetComponent(k).glyphIndex, b.GetComponent(k).glyphIndex) << i;
    EXPECT_EQ(a.GetComponent(k).argument1, b.GetComponent(k).argument1) << i;
  }
  EXPECT_STREQ(a.GetName(), b.GetName()) << i;
}

TEST(MemoryRead, ReadingInPlaceGivesTheModelOfAFileReadFromDisk) {
  struct Case {
    const char* path;
    double keep;  // the share of the file kept; less than 1 cuts tables short
  };
  const Case kCases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 1.0},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 1.0},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 1.0},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0.5},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0.9},
  };
  ScratchDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.path) + " kept " + std::to_string(c.keep));
    std::vector<uint8_t> bytes = ReadFileBytes(c.path);
    ASSERT_FALSE(bytes.empty());
    bytes.resize(static_cast<size_t>(bytes.size() * c.keep));
    const std::string copy = dir.Path("font.ttf");
    WriteFileBytes(copy, bytes);

    auto inMemory = LoadFromBytes(bytes);
    TTF_FILE_PC disk(copy.c_str(), O_RDONLY);
    TTF fromDisk(0);
    fromDisk.LoadFrom(&disk);

    ASSERT_EQ(inMemory.font->GetError(), fromDisk.GetError());
    if (c.keep == 1.0) ASSERT_EQ(fromDisk.GetError(), kTTNoError);
    ASSERT_EQ(inMemory.font->GetGlyphCount(), fromDisk.GetGlyphCount());
    for (int32_t i = 0; i < fromDisk.GetGlyphCount(); ++i) {
      const TTGLYPH* a = inMemory.font->GetGlyph(i);
      const TTGLYPH* b = fromDisk.GetGlyph(i);
      ASSERT_EQ(a == nullptr, b == nullptr) << i;
      if (a != nullptr) ExpectSameGlyph(*a, *b, i);
    }
    const nameTABLE* a = inMemory.font->GetName();
    const nameTABLE* b = fromDisk.GetName();
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (a == nullptr) continue;
    ASSERT_EQ(a->GetRecordCount(), b->GetRecordCount());
    for (int32_t r = 0; r < a->GetRecordCount(); ++r) {
      const char16_t* x = a->GetRecord(static_cast<uint16_t>(r))->GetText();
      const char16_t* y = b->GetRecord(static_cast<uint16_t>(r))->GetText();
      EXPECT_EQ(std::u16string(x ? x : u""), std::u16string(y ? y : u"")) << "record " << r;
    }
  }
}

}  // namespace
}  // namespace truetype
