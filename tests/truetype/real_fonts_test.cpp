// Real fonts from Debian packages, read and written back, judged by independent tools: the
// OpenType Sanitizer must accept what we write, fontTools must dump the modelled tables as it
// dumps the originals (apart from the modification date, the checksum adjustment, and the
// horizontal header's values that the writer recomputes from the glyphs: the extrema and the
// count of long metrics, which it always makes the glyph count), and FreeType must load the
// same outlines.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/truetype/freetype_outlines.h"
#include "tests/truetype/test_support.h"
#include "truetype/glyf_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

using testing::ExpectSameOutlines;
using testing::LoadFromBytes;
using testing::ReadFileBytes;
using testing::RunProgram;
using testing::SaveToBytes;
using testing::ScratchDir;
using testing::WriteFileBytes;

struct FontCase {
  const char* path;
  bool hasGlyf;
};

const FontCase kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true},
    {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", true},
    {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", false},
};

std::vector<std::string> TtxCommand() {
  std::string out;
  if (RunProgram({"ttx", "--version"}, &out) == 0) return {"ttx"};
  return {"/usr/bin/python3", "-m", "fontTools.ttx"};
}

// Dumps the tables with ttx and returns each table's text, without the lines that are
// expected to change.
std::map<std::string, std::string> TtxTables(const std::string& font, const std::string& xml) {
  std::vector<std::string> argv = TtxCommand();
  for (const char* t : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "post", "name"}) {
    argv.push_back("-t");
    argv.push_back(t);
  }
  argv.insert(argv.end(), {"-q", "-o", xml, font});
  std::string output;
  EXPECT_EQ(RunProgram(argv, &output), 0) << output;
  std::ifstream in(xml);
  std::map<std::string, std::string> tables;
  std::string line, current;
  while (std::getline(in, line)) {
    bool recomputed = false;
    for (const char* key : {"checkSumAdjustment", "<modified ", "numberOfHMetrics", "advanceWidthMax",
                            "minLeftSideBearing", "minRightSideBearing", "xMaxExtent"})
      recomputed = recomputed || line.find(key) != std::string::npos;
    if (recomputed) continue;
    const size_t open = line.find_first_not_of(' ');
    if (open != std::string::npos && line.compare(open, 1, "<") == 0 && open == 2 &&
        line.compare(open, 2, "</") != 0)
      current = line.substr(open + 1, line.find_first_of(" >", open) - open - 1);
    if (!current.empty()) tables[current] += line + "\n";
  }
  return tables;
}

void ExpectSanitized(const std::string& path, const ScratchDir& dir) {
  std::string output;
  EXPECT_EQ(RunProgram({"ots-sanitize", path, dir.Path("sanitized.ttf")}, &output), 0) << output;
}

std::string Name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

class RealFonts : public ::testing::TestWithParam<FontCase> {};

// Reading on demand keeps every glyph's bytes: the tables that are not rebuilt (all but the
// headers, name, post and the character map, whose mappings fontTools judges) come back byte
// for byte and ttx sees the same tables.
TEST_P(RealFonts, OnDemandRoundTripKeepsTheTables) {
  const FontCase& c = GetParam();
  ScratchDir dir;
  auto f = LoadFromBytes(ReadFileBytes(c.path), kLoadGlyphHeadersOnly);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const auto written = SaveToBytes(*f.font);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const std::string out = dir.Path(Name(c.path));
  WriteFileBytes(out, written);
  ExpectSanitized(out, dir);

  auto g = LoadFromBytes(written, kLoadGlyphHeadersOnly);
  ASSERT_EQ(g.font->GetError(), kTTNoError);
  ASSERT_EQ(g.font->GetChildCount(), f.font->GetChildCount());
  for (int32_t i = 0; i < f.font->GetChildCount(); ++i) {
    auto* before = dynamic_cast<TTF_TABLE*>(f.font->GetChild(i));
    const std::string tag = TagText(before->GetTag());
    if (tag == "head" || tag == "hhea" || tag == "hmtx" || tag == "name" || tag == "post" || tag == "cmap")
      continue;
    const uint8_t* was = f.bytes.data() + before->GetDirectoryOffset();
    TTF_TABLE* after = nullptr;
    for (int32_t k = 0; k < g.font->GetChildCount() && !after; ++k) {
      auto* t = dynamic_cast<TTF_TABLE*>(g.font->GetChild(k));
      if (t->GetTag() == before->GetTag()) after = t;
    }
    ASSERT_NE(after, nullptr) << tag;
    ASSERT_EQ(after->GetDirectoryLength(), before->GetDirectoryLength()) << tag;
    EXPECT_TRUE(std::equal(was, was + before->GetDirectoryLength(),
                           written.data() + after->GetDirectoryOffset()))
        << tag << " changed";
  }

  const auto original = TtxTables(c.path, dir.Path("a.ttx"));
  const auto ours = TtxTables(out, dir.Path("b.ttx"));
  for (const char* t : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "post", "name"}) {
    if (!c.hasGlyf && (std::string(t) == "glyf" || std::string(t) == "loca")) continue;
    ASSERT_TRUE(original.count(t)) << t;
    EXPECT_TRUE(original.at(t) == ours.at(t)) << t << " differs for " << c.path;
  }
}

// Read whole, the glyphs are rebuilt (flags repacked, boxes recomputed); FreeType must see the
// same outlines and advances.
TEST_P(RealFonts, ResidentRoundTripKeepsTheOutlines) {
  const FontCase& c = GetParam();
  ScratchDir dir;
  auto f = LoadFromBytes(ReadFileBytes(c.path), 0);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const auto written = SaveToBytes(*f.font);
  ASSERT_EQ(f.font->GetError(), kTTNoError);
  const std::string out = dir.Path(Name(c.path));
  WriteFileBytes(out, written);
  ExpectSanitized(out, dir);
  for (int32_t i = 0; i < f.font->GetGlyphCount(); ++i) {
    const TTGLYPH* now = f.font->GetGlyph(i);
    // A simple glyph's box is the box of its points.
    if (now->GetKind() == kGlyphSimple && now->GetPointCount() > 0) {
      int32_t lo = 32767;
      for (const TTPoint& p : now->points) lo = std::min<int32_t>(lo, p.x);
      ASSERT_EQ(now->xMin, lo) << i;
    }
  }
  // Recomputed boxes carry their bearings along: every glyph stays where it was.
  ExpectSameOutlines(c.path, out);
  // Read back, the glyphs are those we wrote.
  auto g = LoadFromBytes(written, 0);
  ASSERT_EQ(g.font->GetError(), kTTNoError);
  EXPECT_EQ(g.font->GetGlyphCount(), f.font->GetGlyphCount());
  if (c.hasGlyf) {
    for (int32_t i = 0; i < g.font->GetGlyphCount(); ++i) {
      const TTGLYPH* a = f.font->GetGlyph(i);
      const TTGLYPH* b = g.font->GetGlyph(i);
      ASSERT_EQ(a->GetPointCount(), b->GetPointCount()) << i;
      ASSERT_EQ(a->GetComponentCount(), b->GetComponentCount()) << i;
      ASSERT_EQ(a->xMin, b->xMin) << i;
      ASSERT_STREQ(a->GetName(), b->GetName()) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DebianFonts, RealFonts, ::testing::ValuesIn(kFonts),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                           std::string n = Name(info.param.path);
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace truetype
