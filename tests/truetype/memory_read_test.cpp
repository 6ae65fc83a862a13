// How the glyph table's bytes become the model. A font read from a block in memory parses the
// tables' bytes where they lie; read from a file on disk, the same bytes are copied in first:
// both must give the same model (glyphs, glyph names, name records, and the same error when
// the file is cut short). And every point of every installed font, parsed where it lies, has
// the flags and coordinates a plain byte-at-a-time decode of the file gives.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bytes/reader.h"
#include "tests/truetype/test_support.h"
#include "truetype/glyf_table.h"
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
    if (c.keep == 1.0) {
      ASSERT_EQ(fromDisk.GetError(), kTTNoError);
    }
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

// A memory stream whose stated length runs past its block reads only the block: tables beyond
// it fail as they do in a stream whose length is the block, and nothing is read past its end.
TEST(MemoryRead, AStatedLengthPastTheBlockReadsOnlyTheBlock) {
  const std::vector<uint8_t> whole = ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  ASSERT_FALSE(whole.empty());
  for (const double keep : {0.5, 0.9, 0.99, 0.999}) {
    SCOPED_TRACE(keep);
    const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * keep));
    auto cut = LoadFromBytes(bytes);
    TTF_FILE_RAM overstated(bytes.data(), static_cast<int32_t>(bytes.size()));
    overstated.SetLength(static_cast<int32_t>(whole.size()));
    TTF font(0);
    font.LoadFrom(&overstated);
    EXPECT_NE(font.GetError(), kTTNoError);
    EXPECT_EQ(font.GetError(), cut.font->GetError());
    EXPECT_EQ(font.GetGlyphCount(), cut.font->GetGlyphCount());
  }
}

// A plain decode of one simple glyph entry, a byte at a time through the checked reader: the
// flag bytes as each point was read and the absolute coordinates. False when the entry is
// not a readable simple glyph.
bool PlainDecode(std::span<const uint8_t> entry, std::vector<TTPoint>* out) {
  bytes::Reader r(entry);
  const int16_t contours = r.I16();
  r.Skip(8);
  if (contours <= 0 || !r.CanRead(contours, 2)) return false;
  int32_t count = 0;
  for (int16_t c = 0; c < contours; ++c) count = r.U16() + 1;
  r.Skip(r.U16());
  out->assign(count, TTPoint{});
  int32_t pending = 0;
  uint32_t previous = 0;
  for (TTPoint& p : *out) {
    if (pending > 0) {
      p.flags = --pending == 0 ? (previous & ~uint32_t(kRepeat)) : previous;
      continue;
    }
    previous = r.U8();
    p.flags = previous;
    if (previous & kRepeat) pending = r.U8();
  }
  for (bool isX : {true, false}) {
    const uint32_t shortBit = isX ? kXShort : kYShort, sameBit = isX ? kXSame : kYSame;
    int32_t value = 0;
    for (TTPoint& p : *out) {
      if (p.flags & shortBit) {
        const int32_t d = r.U8();
        value += (p.flags & sameBit) ? d : -d;
      } else if (!(p.flags & sameBit)) {
        value += r.I16();
      }
      (isX ? p.x : p.y) = static_cast<int16_t>(value);
    }
  }
  return r.ok();
}

// Every simple glyph of every TrueType font installed: the model's points are those of the
// plain decode, flag byte for flag byte.
TEST(MemoryRead, GlyphPointsOfEveryInstalledFontMatchAPlainDecode) {
  std::vector<std::string> fonts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
    const std::string name = entry.path().string();
    if (entry.is_regular_file() && name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0)
      fonts.push_back(name);
  }
  std::sort(fonts.begin(), fonts.end());
  ASSERT_GE(fonts.size(), 10u);
  size_t glyphs = 0, points = 0;
  for (const std::string& path : fonts) {
    SCOPED_TRACE(path);
    auto f = LoadFromBytes(ReadFileBytes(path));
    const glyfTABLE* glyf = f.font->GetGlyf();
    if (f.font->GetError() != kTTNoError || glyf == nullptr) continue;
    const std::span<const uint8_t> table(f.bytes.data() + glyf->GetDirectoryOffset(), glyf->GetDirectoryLength());
    std::vector<TTPoint> plain;
    for (int32_t i = 0; i < f.font->GetGlyphCount(); ++i) {
      const TTGLYPH* g = f.font->GetGlyph(i);
      if (g == nullptr || g->GetKind() != kGlyphSimple || g->glyfLength == 0) continue;
      ASSERT_TRUE(PlainDecode(table.subspan(g->glyfOffset, g->glyfLength), &plain)) << i;
      ASSERT_EQ(g->points.size(), plain.size()) << i;
      for (size_t p = 0; p < plain.size(); ++p) {
        ASSERT_EQ(g->points[p].flags, plain[p].flags) << i << " point " << p;
        ASSERT_EQ(g->points[p].x, plain[p].x) << i << " point " << p;
        ASSERT_EQ(g->points[p].y, plain[p].y) << i << " point " << p;
      }
      ++glyphs, points += plain.size();
    }
  }
  std::printf("[fonts] %zu fonts, %zu simple glyphs, %zu points\n", fonts.size(), glyphs, points);
  EXPECT_GT(points, 100000u);
}

}  // namespace
}  // namespace truetype
