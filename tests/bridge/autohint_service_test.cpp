// The library's autohinter serving document characters: the direction vectors of an outline
// (edges sorted by direction, short pieces dropped, collinear diagonals joined) and the stems
// found for a character's own contours, in the document's units.
#include "bridge/autohint_service.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/char_vectors.h"
#include "fontlib/glyph/kit_process.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/receiver_driver.h"

namespace bridge {
namespace {

using Contour = std::vector<std::array<int32_t, 2>>;

class AutohintServiceTest : public testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    InstallCharVectorMethods();
  }
};

// Glyph 0 of a font of 1000 units per em with the contours given (closed), and a component
// of glyph 0 in glyph 1 when asked.
ObjRef ReceiveGlyph(testing::ReceiverDriver& d, const std::vector<Contour>& contours,
                    bool component = false) {
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginGlyph("g", nullptr, 0, 500, 0, 0, false);
  for (const Contour& contour : contours) {
    d.receiver.MoveTo(contour[0][0], contour[0][1], false);
    for (size_t i = 1; i < contour.size(); ++i) d.receiver.LineTo(contour[i][0], contour[i][1]);
  }
  d.receiver.EndOutline();
  d.receiver.EndGlyph();
  if (component) {
    d.receiver.BeginGlyph("h", nullptr, 0, 500, 0, 0, false);
    d.receiver.AddComponent(0, 0, 0, 1.0, 1.0);
    d.receiver.EndOutline();
    d.receiver.EndGlyph();
  }
  return d.Char(component ? 1 : 0);
}

std::array<int32_t, kVectorDirections> CountsByDirection(ObjRef character) {
  const ObjRef vectors = GetCharVectors(character);
  std::array<int32_t, kVectorDirections> counts{};
  for (int32_t type = 0; type < kVectorDirections; ++type)
    counts[type] = ArrayGetCount(GetVectorOfType(vectors, type));
  SendFree(vectors);
  return counts;
}

TEST_F(AutohintServiceTest, VectorsSortEdgesByDirection) {
  const Contour bar = {{100, 0}, {200, 0}, {200, 700}, {100, 700}};
  const Contour speck = {{300, 0}, {305, 0}, {305, 5}, {300, 5}};  // below em / 100 on every side
  struct Case {
    const char* what;
    std::vector<Contour> contours;
    std::array<int32_t, kVectorDirections> counts;
  };
  const Case cases[] = {
      {"a rectangle: one edge each way", {bar}, {1, 1, 1, 1, 0, 0, 0, 0}},
      {"short pieces are dropped", {bar, speck}, {1, 1, 1, 1, 0, 0, 0, 0}},
      // Two triangles whose slanted sides lie on one line: a gap shorter than the two sides
      // together joins them, a longer one does not.
      {"near diagonals join",
       {{{0, 0}, {100, 100}, {100, 0}}, {{150, 150}, {250, 250}, {250, 150}}},
       {2, 0, 0, 2, 0, 0, 1, 0}},
      {"far diagonals stay two",
       {{{0, 0}, {100, 100}, {100, 0}}, {{600, 600}, {700, 700}, {700, 600}}},
       {2, 0, 0, 2, 0, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    testing::ReceiverDriver d;
    const ObjRef character = ReceiveGlyph(d, c.contours);
    EXPECT_EQ(CountsByDirection(character), c.counts) << c.what;
  }
  EXPECT_EQ(LiveSinceStart(), 0);
}

// An "O" of four curves meeting at its extremes with level tangents: each smooth extreme
// gives its tangent through the point, vertical at the sides and horizontal at top and bottom.
TEST_F(AutohintServiceTest, AnOGivesTheTangentsOfItsExtremes) {
  testing::ReceiverDriver d;
  d.receiver.ReserveGlyphs(1);
  d.receiver.BeginGlyph("O", nullptr, 0, 600, 0, 0, false);
  d.receiver.MoveTo(300, 0, false);
  d.receiver.CurveTo(440, 0, 550, 160, 550, 350);
  d.receiver.CurveTo(550, 540, 440, 700, 300, 700);
  d.receiver.CurveTo(160, 700, 50, 540, 50, 350);
  d.receiver.CurveTo(50, 160, 160, 0, 300, 0);
  d.receiver.EndOutline();
  d.receiver.EndGlyph();
  const ObjRef vectors = GetCharVectors(d.Char(0));
  std::array<int32_t, kVectorDirections> counts{};
  for (int32_t type = 0; type < kVectorDirections; ++type) counts[type] = ArrayGetCount(GetVectorOfType(vectors, type));
  EXPECT_EQ(counts, (std::array<int32_t, kVectorDirections>{1, 1, 1, 1, 0, 0, 0, 0}));
  HintVector up, left;
  GetNdxVector(GetVectorOfType(vectors, 0), 0, &up);
  GetNdxVector(GetVectorOfType(vectors, 2), 0, &left);
  EXPECT_EQ(up.v[0], up.v[2]) << "a vertical tangent at the right extreme";
  EXPECT_LT(up.v[1], up.v[3]);
  EXPECT_EQ(left.v[1], left.v[3]) << "a horizontal tangent at the top";
  EXPECT_GT(left.v[0], left.v[2]);
  SendFree(vectors);

  // The named entry: a diagonal joins its neighbour in line, anything else is appended.
  const ObjRef more = ObjectNew(kClassCharVect);
  CharVectAddVector(more, HintVector{{0, 0, 100 << 16, 100 << 16}}, 4);
  CharVectAddVector(more, HintVector{{150 << 16, 150 << 16, 250 << 16, 250 << 16}}, 4);
  CharVectAddVector(more, HintVector{{0, 0, 0, 100 << 16}}, 9);
  EXPECT_EQ(ArrayGetCount(GetVectorOfType(more, 4)), 1);
  HintVector joined;
  GetNdxVector(GetVectorOfType(more, 4), 0, &joined);
  EXPECT_EQ(joined.v[2], 250 << 16);
  SendFree(more);
}

TEST_F(AutohintServiceTest, StemsOfTheOwnContoursInDocumentUnits) {
  const Contour bar = {{100, 0}, {200, 0}, {200, 700}, {100, 700}};
  testing::ReceiverDriver d;
  const ObjRef character = ReceiveGlyph(d, {bar});
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  const ObjRef set = ObjectNew(kClassCharHint);
  ASSERT_TRUE(AutohintCharacter(character, set));
  const ObjRef vertical = GetHintOfType(set, 0, 1);
  ASSERT_NE(vertical, kNullObject);
  ASSERT_EQ(ArrayGetCount(vertical), 1);
  Hint stem;
  GetNdxHint(vertical, 0, &stem);
  EXPECT_EQ(stem.flags & 0xFF, 2);
  EXPECT_EQ(std::make_pair(FixedToDouble(stem.v[0]), FixedToDouble(stem.v[1])),
            std::make_pair(12.5, 25.0));
  SendFree(set);

  // A glyph made of a component alone has no contours of its own to hint; nothing to hint
  // into gives false as well.
  testing::ReceiverDriver e;
  const ObjRef composite = ReceiveGlyph(e, {bar}, true);
  const ObjRef empty = ObjectNew(kClassCharHint);
  EXPECT_FALSE(AutohintCharacter(composite, empty));
  EXPECT_EQ(
      GetHintOfType(empty, 0, 1) == kNullObject ? 0 : ArrayGetCount(GetHintOfType(empty, 0, 1)), 0);
  EXPECT_FALSE(AutohintCharacter(composite, kNullObject));
  EXPECT_FALSE(AutohintCharacter(kNullObject, empty));
  SendFree(empty);
}

TEST_F(AutohintServiceTest, TheDescriptionHoldsTheOwnContoursAndTheZones) {
  testing::ReceiverDriver d;
  d.receiver.SetIntValue(1, 1000);
  d.receiver.SetIntValue(13, 700);
  d.receiver.SetIntValue(13, 716);
  d.receiver.SetIntValue(14, -12);
  d.receiver.SetIntValue(14, 0);
  d.receiver.ReserveGlyphs(2);
  d.receiver.BeginGlyph("g", nullptr, 0, 500, 0, 0, false);
  d.receiver.MoveTo(100, 0, false);
  d.receiver.LineTo(200, 0);
  d.receiver.CurveTo(220, 100, 220, 200, 200, 300);
  d.receiver.EndOutline();
  d.receiver.EndGlyph();
  d.receiver.BeginGlyph("h", nullptr, 0, 500, 0, 0, false);
  d.receiver.AddComponent(0, 0, 0, 1.0, 1.0);
  d.receiver.MoveTo(0, 0, false);
  d.receiver.LineTo(10, 10);
  d.receiver.EndOutline();
  d.receiver.EndGlyph();
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  const GlyphDescription g = DescribeCharacter(d.Char(0));
  EXPECT_EQ(g.unitsPerEm, 1000);
  std::vector<std::array<int32_t, 3>> points;
  for (const GlyphDescription::Point& p : g.points) points.push_back({p.x, p.y, p.kind});
  // The document holds the contour reversed (its outer contours run clockwise).
  const std::vector<std::array<int32_t, 3>> expected = {
      {100, 0, 4}, {200, 300, 1}, {220, 200, 3}, {220, 100, 3}, {200, 0, 3}};
  using Points = std::vector<std::array<int32_t, 3>>;
  EXPECT_EQ(Points(points.begin(),
                   points.begin() + static_cast<long>(std::min<size_t>(5, points.size()))),
            expected);
  EXPECT_EQ(g.blueValues.size() + g.otherBlues.size(), 4u);
  EXPECT_TRUE(g.furtherFirst.empty() && g.furtherSecond.empty());
  // The composite's component is not part of its description; its own contour is.
  const GlyphDescription h = DescribeCharacter(d.Char(1));
  ASSERT_GE(h.points.size(), 2u);
  EXPECT_EQ(h.points[0].x, 0);
  EXPECT_EQ(h.points[1].x, 10);
  EXPECT_LE(h.points.size(), 3u);
}

TEST_F(AutohintServiceTest, TheAutohinterKeepsTwelveFurtherValuesAndTheZonePairs) {
  GlyphDescription d;
  d.unitsPerEm = 2048;
  for (int i = 0; i < 14; ++i) d.furtherFirst.push_back(i);
  d.furtherSecond = {1, 2, 3};
  d.blueValues = {-12, 0, 700, 716};
  d.otherBlues = {-200, -190};
  const CQlmAutohint a(1, &d);
  EXPECT_EQ(a.unitsPerEm, 2048);
  EXPECT_EQ(a.furtherFirst.size(), 12u);
  EXPECT_EQ(a.furtherSecond.size(), 3u);
  ASSERT_EQ(a.blueZones.size(), 2u);
  EXPECT_EQ(a.blueZones[1].bottom, 700);
  EXPECT_EQ(a.blueZones[1].top, 716);
  ASSERT_EQ(a.otherZones.size(), 1u);
  EXPECT_EQ(a.otherZones[0].bottom, -200);
  const CQlmAutohint none(1, nullptr);
  EXPECT_TRUE(none.blueZones.empty());
  // An empty description gives no stems.
  std::unique_ptr<fontlib::GLYPH> empty = GlyphOfDescription(GlyphDescription{});
  EXPECT_EQ(a.HintGlyph(empty.get()), 0);
}

TEST_F(AutohintServiceTest, StandardStemsAreTheFontsMostFrequentWidths) {
  testing::ReceiverDriver d;
  d.receiver.ReserveGlyphs(20);
  for (int i = 0; i < 20; ++i) {
    d.receiver.BeginGlyph(("g" + std::to_string(i)).c_str(), nullptr, 0, 500, 0, 0, false);
    d.receiver.MoveTo(0, 0, false);
    d.receiver.LineTo(100, 0);
    d.receiver.LineTo(100, 100);
    d.receiver.EndOutline();
    d.receiver.AddHorizontalStem(0, 80);
    d.receiver.AddHorizontalStem(300, i < 5 ? 84 + i : 120);
    d.receiver.AddVerticalStem(50, 90);
    d.receiver.EndGlyph();
  }
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  int32_t h[6], v[6];
  DocFontStandardStems(font, h, v);
  EXPECT_EQ(std::vector<int32_t>(h, h + 6), (std::vector<int32_t>{80, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));

  testing::ReceiverDriver e;
  e.receiver.ReserveGlyphs(0);
  std::fill(h, h + 6, 7);
  std::fill(v, v + 6, 7);
  DocFontStandardStems(e.Font(), h, v);
  EXPECT_EQ(std::vector<int32_t>(h, h + 6), std::vector<int32_t>(6, 0));
  EXPECT_EQ(std::vector<int32_t>(v, v + 6), std::vector<int32_t>(6, 0));
}

TEST_F(AutohintServiceTest, TheReceiverSetsTheLibrarysHintDefaults) {
  const ObjRef set = ObjectNew(kClassCharHint);
  { ZT2QlmAutohintTransfer receiver(set); }
  EXPECT_EQ(GetCharHintDefaults(set), 0x2210F);
  SendFree(set);
}

// Through the development kit a bar keeps stems of both directions, each in the document's
// units: the vertical stem of its sides and the horizontal stem of its height.
TEST_F(AutohintServiceTest, KitStemsOfBothDirections) {
  if (std::system("/usr/bin/python3 -c 'import psautohint._psautohint' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-psautohint is not installed";
  const Contour bar = {{100, 0}, {200, 0}, {200, 80}, {100, 80}};
  testing::ReceiverDriver d;
  const ObjRef character = ReceiveGlyph(d, {bar});
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  const ObjRef set = ObjectNew(kClassCharHint);
  ASSERT_TRUE(AutohintCharacter(character, set));
  for (int32_t type : {0, 1}) {
    const ObjRef list = GetHintOfType(set, type, 1);
    ASSERT_NE(list, kNullObject) << type;
    ASSERT_EQ(ArrayGetCount(list), 1) << type;
    Hint stem;
    GetNdxHint(list, 0, &stem);
    EXPECT_EQ(stem.flags & 0xFF, type == 0 ? 2 : 4);
    EXPECT_EQ(std::make_pair(FixedToDouble(stem.v[0]), FixedToDouble(stem.v[1])),
              type == 0 ? std::make_pair(12.5, 25.0) : std::make_pair(0.0, 10.0))
        << type;
  }
  SendFree(set);
}

// Hinting character after character with the same zones keeps the kit's program: one start
// for the whole run, and one question per character for both directions (the kit's answer
// holds the stems of both); a character asked about again after another is asked again.
TEST_F(AutohintServiceTest, CharactersOfOneFontShareTheKitsProgram) {
  if (std::system("/usr/bin/python3 -c 'import psautohint._psautohint' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-psautohint is not installed";
  const std::string python = fontlib::KitPython(), program = fontlib::KitProgramPath();
  std::ifstream in(program);
  ASSERT_TRUE(in.good()) << program;
  std::stringstream text;
  text << in.rdbuf();
  std::string script = text.str();
  const std::string question = "hinted = kit.autohint(";
  const size_t at = script.find(question);
  ASSERT_NE(at, std::string::npos);
  const std::string log = ::testing::TempDir() + "kit_events.log";
  const std::string counting = ::testing::TempDir() + "kit_counting_events.py";
  const auto logged = [&](const char* event) {
    return "open(\"" + log + "\", 'a').write('" + event + "\\n')";
  };
  script.insert(at, logged("glyph") + "\n            ");
  std::remove(log.c_str());
  std::ofstream(counting) << logged("start") << "\n" << script;
  fontlib::SetKitProgram(python, counting);

  testing::ReceiverDriver d;
  d.receiver.ReserveGlyphs(2);
  const Contour bars[2] = {{{100, 0}, {200, 0}, {200, 80}, {100, 80}},
                           {{50, 0}, {110, 0}, {110, 90}, {50, 90}}};
  for (const Contour& bar : bars) {
    d.receiver.BeginGlyph(&bar == bars ? "g" : "h", nullptr, 0, 500, 0, 0, false);
    d.receiver.MoveTo(bar[0][0], bar[0][1], false);
    for (size_t i = 1; i < bar.size(); ++i) d.receiver.LineTo(bar[i][0], bar[i][1]);
    d.receiver.EndOutline();
    d.receiver.EndGlyph();
  }
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  for (int32_t glyph : {0, 0, 1, 0}) {
    const ObjRef set = ObjectNew(kClassCharHint);
    EXPECT_TRUE(AutohintCharacter(d.Char(glyph), set)) << glyph;
    for (int32_t type : {0, 1}) EXPECT_EQ(ArrayGetCount(GetHintOfType(set, type, 1)), 1) << glyph << " " << type;
    SendFree(set);
  }
  fontlib::SetKitProgram(python, program);
  std::ifstream events(log);
  std::vector<std::string> seen;
  for (std::string line; std::getline(events, line);) seen.push_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "glyph", "glyph", "glyph"}));
  std::remove(log.c_str());
  std::remove(counting.c_str());
}

}  // namespace
}  // namespace bridge
