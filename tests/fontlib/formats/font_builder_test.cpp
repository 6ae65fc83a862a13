#include "fontlib/formats/font_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/font_walk.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/fontlib/formats/sample_font.h"

namespace fontlib {
namespace {

std::vector<std::string> NodesOf(const CONTOUR* c) {
  std::vector<std::string> out;
  for (int32_t i = 0; c && i < c->nodeCount; ++i) {
    const NODE* n = c->GetNode(i);
    std::string line = std::to_string(n->GetType());
    for (int p = 0; p < n->PointCount(); ++p)
      line += " " + std::to_string(n->Point(1, 0, p).x) + "," + std::to_string(n->Point(1, 0, p).y);
    out.push_back(line);
  }
  return out;
}

// An outline as appending its nodes one by one leaves it: each node's type and points.
struct SentNode {
  uint16_t flags;
  std::vector<int32_t> xy;
};

void AppendOneByOne(CONTOUR* c, const std::vector<SentNode>& nodes) {
  for (const SentNode& n : nodes) {
    NODE* node = c->AppendNodeSpace(n.flags);
    std::memset(node->Bytes() + 2, 0, static_cast<size_t>(node->Size(1) - 2));
    for (size_t p = 0; p * 2 < n.xy.size(); ++p) {
      node->SetPoint(1, SHORTPOINT(static_cast<int16_t>(n.xy[2 * p]), static_cast<int16_t>(n.xy[2 * p + 1])), 0,
                     static_cast<int>(p));
    }
  }
}

void Send(zt2qlm_transfer_send& builder, const std::vector<SentNode>& nodes) {
  for (const SentNode& n : nodes) {
    const std::vector<int32_t>& v = n.xy;
    if (n.flags == kNodeCubic) {
      builder.CurveTo(v[2], v[3], v[4], v[5], v[0], v[1]);
    } else if (n.flags == kNodeLine) {
      builder.LineTo(v[0], v[1]);
    } else {
      builder.MoveTo(v[0], v[1], (n.flags & kNodeMark) != 0);
    }
  }
}

// The same nodes sent a contour at a time (each move starts one), in the order of the calls
// they stand for.
void SendContours(zt2qlm_transfer_send& builder, const std::vector<SentNode>& nodes) {
  std::vector<TransferStep> steps;
  std::vector<int32_t> xy;
  const auto send = [&] {
    if (!steps.empty())
      builder.AddContour(steps.data(), static_cast<int32_t>(steps.size()), xy.data());
    steps.clear();
    xy.clear();
  };
  for (const SentNode& n : nodes) {
    const std::vector<int32_t>& v = n.xy;
    if (n.flags == kNodeCubic) {
      steps.push_back(TransferStep::kCurve);
      xy.insert(xy.end(), {v[2], v[3], v[4], v[5], v[0], v[1]});
    } else if (n.flags == kNodeLine) {
      steps.push_back(TransferStep::kLine);
      xy.insert(xy.end(), {v[0], v[1]});
    } else {
      send();
      steps.push_back((n.flags & kNodeMark) != 0 ? TransferStep::kMarkedMove : TransferStep::kMove);
      xy.insert(xy.end(), {v[0], v[1]});
    }
  }
  send();
}

void ExpectSameBlock(const CONTOUR& got, const CONTOUR& want, const char* label) {
  ASSERT_EQ(got.nodeCount, want.nodeCount) << label;
  ASSERT_EQ(got.usedBytes, want.usedBytes) << label;
  EXPECT_EQ(got.allocatedBytes, want.allocatedBytes) << label;
  EXPECT_EQ(std::memcmp(got.nodes, want.nodes, want.usedBytes), 0) << label;
  EXPECT_EQ(got.lastNode != nullptr ? reinterpret_cast<const uint8_t*>(got.lastNode) - got.nodes : -1,
            want.lastNode != nullptr ? reinterpret_cast<const uint8_t*>(want.lastNode) - want.nodes : -1)
      << label;
}

TEST(FontBuilder, SentOutlinesLandInTheBlockAppendingLeaves) {
  // Two paths, long enough to grow the block several times, the first marked.
  std::vector<SentNode> outline = {{kNodeMove | kNodeMark, {0, 0}}};
  for (int32_t i = 1; i < 20; ++i) outline.push_back({kNodeLine, {i * 10, i % 3}});
  for (int32_t i = 0; i < 20; ++i) outline.push_back({kNodeCubic, {i, -i, i + 1, 5, i + 2, 7}});
  outline.push_back({kNodeMove, {500, 500}});
  outline.push_back({kNodeLine, {600, 500}});
  const std::vector<SentNode> background = {{kNodeMove, {1, 2}}, {kNodeCubic, {3, 4, 5, 6, 7, 8}}, {kNodeLine, {9, 9}}};

  // A glyph's own outline has its smooth points marked when it ends; a background has not.
  CONTOUR wantOutline(1), wantBackground(1), wantSecond(1);
  AppendOneByOne(&wantOutline, outline);
  wantOutline.ComputeSmoothFlags(0);
  AppendOneByOne(&wantBackground, background);
  AppendOneByOne(&wantSecond, background);
  wantSecond.ComputeSmoothFlags(0);

  // Sent a node at a time, or a contour at a time.
  for (const auto send : {Send, SendContours}) {
    SCOPED_TRACE(send == Send ? "a node at a time" : "a contour at a time");
    zt2qlm_transfer_send builder;
    builder.NewFont("T");
    builder.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
    send(builder, outline);
    builder.EndOutline();
    builder.BeginBackground();
    send(builder, background);
    builder.EndOutline();
    builder.EndGlyph();
    // The next glyph starts an outline of its own.
    builder.BeginGlyph("b", nullptr, 0, 500, 0, 0, false);
    send(builder, background);
    builder.EndGlyph();
    builder.EndFont();

    const FONT* font = builder.GetFont();
    ASSERT_EQ(font->GlyphCount(), 2);
    const GLYPH* a = font->GetGlyph(0);
    ExpectSameBlock(*a, wantOutline, "outline");
    ASSERT_NE(a->mask, nullptr);
    ExpectSameBlock(*a->mask, wantBackground, "background");
    ExpectSameBlock(*font->GetGlyph(1), wantSecond, "second glyph");
  }
}

// The program without the text of its creation date line, which gives the time to the second:
// two programs written either side of a second's turn differ there and nowhere else.
std::vector<uint8_t> WithoutCreationDate(std::vector<uint8_t> program) {
  static constexpr char kDate[] = "%%CreationDate:";
  const auto begin = std::search(program.begin(), program.end(), kDate, kDate + sizeof kDate - 1);
  if (begin == program.end()) return program;
  const auto end =
      std::find_if(begin, program.end(), [](uint8_t c) { return c == '\r' || c == '\n'; });
  program.erase(begin, end);
  return program;
}

// A builder told that its writer reads no smooth flags leaves them clear, and the Type 1
// program written from its font is the one written from a font that has them, flex and hint
// replacement included.
TEST(FontBuilder, FontsReceivedWithoutSmoothFlagsWriteTheSameType1Program) {
  const std::vector<SentNode> outline = {{kNodeMove, {0, 0}},        {kNodeCubic, {0, 50, 50, 100, 100, 100}},
                                         {kNodeCubic, {150, 100, 200, 50, 200, 0}}, {kNodeLine, {100, -10}},
                                         {kNodeMove, {300, 0}},      {kNodeLine, {400, 0}},
                                         {kNodeLine, {400, 100}}};
  std::vector<uint8_t> programs[2];
  for (const bool smooth : {true, false}) {
    zt2qlm_transfer_send builder;
    builder.smoothFlags = smooth;
    builder.NewFont("T");
    builder.BeginGlyph("a", nullptr, 0, 500, 0, 0, false);
    Send(builder, outline);
    builder.EndOutline();
    builder.AddHorizontalStem(0, 100);
    builder.AddHorizontalStem(50, 60);
    builder.AddVerticalStem(0, 200);
    builder.EndGlyph();
    builder.EndFont();
    FONT* font = builder.GetFont();
    CONTOUR plain(1);
    AppendOneByOne(&plain, outline);
    if (smooth) plain.ComputeSmoothFlags(0);
    ExpectSameBlock(*font->GetGlyph(0), plain, smooth ? "with smooth flags" : "without smooth flags");
    font->info.flex = 1;
    T1ESTREAM writer("/nonexistent/unused.pfb", 0);
    ASSERT_EQ(writer.Generate(font, kT1Flex, nullptr, nullptr, nullptr), 1);
    programs[smooth ? 0 : 1] = WithoutCreationDate(writer.Bytes());
  }
  EXPECT_EQ(programs[0], programs[1]);
}

TEST(FontBuilder, RebuildsTheWalkedFont) {
  auto source = testing::MakeSampleFont();
  // The quadratic glyph is sent as cubic curves; compare it against its cubic form.
  zt2qlm_transfer_send builder;
  WalkFont(4, 0, source.get(), &builder, 0, nullptr);
  FONT* rebuilt = builder.GetFont();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_STREQ(rebuilt->info.familyName, "Sample");
  EXPECT_STREQ(rebuilt->info.fullName, "Sample Bold Italic");
  EXPECT_STREQ(rebuilt->info.styleName, "Bold Italic");
  EXPECT_STREQ(rebuilt->info.fontName, "Sample-BoldItalic");
  EXPECT_STREQ(rebuilt->info.copyright, "(c) nobody");
  EXPECT_EQ(std::memcmp(rebuilt->info.vendorCode, "QLMR", 4), 0);
  EXPECT_EQ(rebuilt->info.unitsPerEm, 2048);
  EXPECT_EQ(rebuilt->info.italicAngle, -12.5);
  EXPECT_EQ(rebuilt->ttInfo.typoAscender, 1600);
  EXPECT_EQ(rebuilt->ttInfo.typoDescender, -400);
  EXPECT_EQ(rebuilt->ttInfo.winAscent, 1900);
  EXPECT_EQ(rebuilt->ttInfo.winDescent, 500);
  EXPECT_EQ(rebuilt->ttInfo.weightClass, 700);
  EXPECT_EQ(rebuilt->masters.records[0].xHeight, 1000);
  EXPECT_EQ(rebuilt->masters.records[0].capHeight, 1400);
  // The empty slot is not sent: three glyphs come back.
  ASSERT_EQ(rebuilt->GlyphCount(), 3);
  const int sourceIndex[] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    const GLYPH* want = source->GetGlyph(sourceIndex[i]);
    const GLYPH* got = rebuilt->GetGlyph(i);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->GetName(), want->GetName());
    EXPECT_EQ(got->advances[0].x, want->advances[0].x);
    EXPECT_EQ(got->GetUnicodeCount(), want->GetUnicodeCount());
    for (int32_t u = 0; u < want->GetUnicodeCount(); ++u) EXPECT_EQ(got->GetUnicode(u), want->GetUnicode(u));
    if (!want->HasQuadratic()) {
      EXPECT_EQ(NodesOf(got), NodesOf(want)) << want->GetName();
    }
  }
  // The quadratic arc of C comes back as one cubic curve ending at (800, 0).
  std::vector<std::string> c = NodesOf(rebuilt->GetGlyph(2));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0], "17 0,0");
  EXPECT_EQ(c[1].substr(0, 9), "35 800,0 ");
  const GLYPH* a = rebuilt->GetGlyph(0);
  ASSERT_NE(a->hints, nullptr);
  EXPECT_EQ(a->hints->horizontal->Get(0)->width, 120);
  EXPECT_EQ(a->hints->vertical->Get(0)->position, 300);
  const GLYPH* b = rebuilt->GetGlyph(1);
  ASSERT_NE(b->components, nullptr);
  ASSERT_EQ(b->components->count, 1);  // index and name forms stored once
  EXPECT_EQ(b->components->data[0].glyph, 0);
  EXPECT_EQ(b->components->data[0].offsets[0].x, 10);
  ASSERT_EQ(a->firstPairs.count, 1);
  EXPECT_EQ(a->firstPairs.data[0], 1);
  EXPECT_EQ(a->GetKerningValue(0, 0, nullptr), -50);
  EXPECT_STREQ(rebuilt->encoding->NameAt(65), "A");
}

TEST(FontBuilder, ValuesRoundUpAndListsStopAtTheirLimits) {
  zt2qlm_transfer_send builder;
  builder.NewFont("Test");
  builder.SetValue(2, 799.2);
  builder.SetValue(3, -199.7);
  for (int i = 0; i < 15; ++i) builder.SetIntValue(13, i * 10);
  builder.SetName(20, "AB");
  builder.SetValue(5, -11.25);
  builder.SetIntValue(24, (2 << 16) | 5);
  builder.EndFont();
  FONT* font = builder.GetFont();
  EXPECT_EQ(font->ttInfo.typoAscender, 800);
  EXPECT_EQ(font->ttInfo.typoDescender, -199);
  EXPECT_EQ(font->info.blueValuesCount, 14);
  EXPECT_EQ(font->masters.records[0].blueValues[13], 130);
  EXPECT_EQ(std::memcmp(font->info.vendorCode, "AB\0\0", 4), 0);
  EXPECT_EQ(font->info.italicAngle, -11.25);
  EXPECT_EQ(font->info.versionMajor, 2);
  EXPECT_EQ(font->info.versionMinor, 5);
}

TEST(FontBuilder, HorizontalHeaderFromTypographicOrWindowsMetrics) {
  struct Case {
    int32_t lineGap;
    int32_t fromWindows;
    int32_t ascender, descender;
  };
  const Case cases[] = {{0, 0, 800, -200}, {201, 0, 900, -301}, {201, 1, 950, -250}};
  for (const Case& c : cases) {
    zt2qlm_transfer_send builder;
    builder.hheaFromWindowsMetrics = c.fromWindows;
    builder.NewFont("T");
    builder.SetIntValue(2, 800);
    builder.SetIntValue(3, -200);
    builder.SetIntValue(4, c.lineGap);
    builder.SetIntValue(9, 950);
    builder.SetIntValue(10, -250);
    builder.EndFont();
    const TT_INFO& tt = builder.GetFont()->ttInfo;
    EXPECT_EQ(tt.ascender, c.ascender) << c.lineGap << " " << c.fromWindows;
    EXPECT_EQ(tt.descender, c.descender) << c.lineGap << " " << c.fromWindows;
    EXPECT_EQ(tt.lineGap, 0);
  }
}

TEST(FontBuilder, DuplicateBmpValuesAreDroppedAndReported) {
  zt2qlm_transfer_send builder;
  builder.NewFont("T");
  const uint32_t values[] = {0x41, 0x1F600, 0xFFFF};
  ::testing::internal::CaptureStdout();
  for (const char* name : {"A", "A.alt"}) {
    builder.BeginGlyph(name, values, 3, 500, 0, 0, false);
    builder.EndGlyph();
  }
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "ERROR: duplicated Unicode index 0041\n");
  FONT* font = builder.GetFont();
  EXPECT_EQ(font->GetGlyph(0)->GetUnicodeCount(), 2);
  ASSERT_EQ(font->GetGlyph(1)->GetUnicodeCount(), 1);
  EXPECT_EQ(font->GetGlyph(1)->GetUnicode(0), 0x1F600u);
}

TEST(FontBuilder, NameFormsResolveAtTheEnd) {
  zt2qlm_transfer_send builder;
  builder.NewFont("T");
  builder.BeginGlyph("Aacute", nullptr, 0, 500, 0, 0, false);
  builder.AddComponentByName("Aacute", 0, 0, 1, 1);  // itself: dropped
  builder.AddComponentByName("acute", 100, 600, 1, 1);  // sent later: resolved
  builder.EndGlyph();
  builder.BeginGlyph("acute", nullptr, 0, 300, 0, 0, false);
  builder.EndGlyph();
  builder.AddKerningPair(0, 1, -20);
  builder.AddKerningPairByName("Aacute", "acute", -99);  // the font has kerning: skipped
  builder.AddVerticalKerningPairByName("acute", "Aacute", 15);
  builder.AddVerticalKerningPairByName("acute", "missing", 15);
  builder.SetEncoding(300, "acute");
  builder.SetName(26, "Group");
  builder.SetName(31, "Mac Menu");
  builder.EndFont();
  FONT* font = builder.GetFont();
  const GLYPH* aacute = font->GetGlyph(0);
  ASSERT_NE(aacute->components, nullptr);
  ASSERT_EQ(aacute->components->count, 1);
  EXPECT_EQ(aacute->components->data[0].glyph, 1);
  EXPECT_EQ(aacute->components->data[0].offsets[0].y, 600);
  ASSERT_EQ(aacute->firstPairs.count, 1);
  EXPECT_EQ(aacute->GetKerningValue(0, 0, nullptr), -20);
  const GLYPH* acute = font->GetGlyph(1);
  ASSERT_EQ(acute->secondPairs.count, 1);
  EXPECT_EQ(acute->GetPairValue2(0, 0, nullptr), 15);
  EXPECT_EQ(font->encoding->Count(), 301);
  EXPECT_EQ(font->encoding->NameAt(299), nullptr);
  EXPECT_STREQ(font->encoding->NameAt(300), "acute");
  EXPECT_STREQ(font->info.msMenuName, "Group");
  EXPECT_STREQ(font->info.familyName, "Group");
  EXPECT_STREQ(font->info.appleName, "Mac Menu");
}

// A name carried by two glyphs names the first of them, for components and pairs alike.
TEST(FontBuilder, NameFormsTakeTheFirstGlyphOfAName) {
  zt2qlm_transfer_send builder;
  builder.NewFont("T");
  builder.BeginGlyph("A", nullptr, 0, 500, 0, 0, false);
  builder.AddComponentByName("dup", 0, 0, 1, 1);
  builder.EndGlyph();
  builder.BeginGlyph("dup", nullptr, 0, 300, 0, 0, false);
  builder.EndGlyph();
  builder.BeginGlyph("dup", nullptr, 0, 400, 0, 0, false);
  builder.EndGlyph();
  builder.AddKerningPairByName("dup", "A", -30);
  builder.EndFont();
  FONT* font = builder.GetFont();
  const GLYPH* a = font->GetGlyph(0);
  ASSERT_NE(a->components, nullptr);
  ASSERT_EQ(a->components->count, 1);
  EXPECT_EQ(a->components->data[0].glyph, 1);
  EXPECT_EQ(font->GetGlyph(1)->firstPairs.count, 1);
  EXPECT_EQ(font->GetGlyph(2)->firstPairs.count, 0);
}

// Pairs by name land in each glyph's list as setting them one by one would leave it: in the
// order sent, a pair sent again changing its value in place, whether a glyph's partners rise
// or not, and whether its pairs come in one group or several.
TEST(FontBuilder, PairsByNameKeepTheOrderAndTheLastValue) {
  struct Pair {
    const char* left;
    const char* right;
    int32_t value;
  };
  const Pair pairs[] = {{"A", "B", -10}, {"A", "D", -20}, {"A", "C", -30}, {"A", "C", -35}, {"B", "A", 5},
                        {"B", "missing", 1}, {"A", "B", 0}, {"A", "A", 7}, {"C", "D", 40000}};
  const char* const names[] = {"A", "B", "C", "D"};
  const auto build = [&](zt2qlm_transfer_send& builder, bool byName) {
    builder.NewFont("T");
    for (const char* name : names) {
      builder.BeginGlyph(name, nullptr, 0, 500, 0, 0, false);
      builder.EndGlyph();
    }
    const auto indexOf = [&](const char* name) {
      for (int32_t i = 0; i < 4; ++i)
        if (std::string(names[i]) == name) return i;
      return -1;
    };
    for (const Pair& p : pairs) {
      if (byName) builder.AddKerningPairByName(p.left, p.right, p.value);
      else if (indexOf(p.right) >= 0) builder.AddKerningPair(indexOf(p.left), indexOf(p.right), p.value);
    }
    builder.EndFont();
    return builder.GetFont();
  };
  zt2qlm_transfer_send byName, oneByOne;
  const FONT* got = build(byName, true);
  const FONT* want = build(oneByOne, false);
  for (int32_t g = 0; g < 4; ++g) {
    const GLYPH* a = got->GetGlyph(g);
    const GLYPH* b = want->GetGlyph(g);
    ASSERT_EQ(a->firstPairs.count, b->firstPairs.count) << g;
    for (int32_t i = 0; i < b->firstPairs.count; ++i) {
      EXPECT_EQ(a->firstPairs.data[i], b->firstPairs.data[i]) << g << " " << i;
      EXPECT_EQ(a->GetKerningValue(i, 0, nullptr), b->GetKerningValue(i, 0, nullptr)) << g << " " << i;
    }
  }
  const GLYPH* a = got->GetGlyph(0);
  ASSERT_EQ(a->firstPairs.count, 4);
  const int32_t partners[] = {1, 3, 2, 0}, values[] = {0, -20, -35, 7};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a->firstPairs.data[i], partners[i]) << i;
    EXPECT_EQ(a->GetKerningValue(i, 0, nullptr), values[i]) << i;
  }
  EXPECT_EQ(got->GetGlyph(2)->GetKerningValue(0, 0, nullptr), 32767);  // saturated
}

}  // namespace
}  // namespace fontlib
