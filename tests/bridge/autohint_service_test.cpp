// The library's autohinter serving document characters: the direction vectors of an outline
// (edges sorted by direction, short pieces dropped, collinear diagonals joined) and the stems
// found for a character's own contours, in the document's units.
#include "bridge/autohint_service.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "bridge/autohint_input.h"
#include "bridge/char_vectors.h"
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

// The kit's answer for a bar keeps both directions: the vertical stem of its sides and the
// horizontal stem of its height, each in the document's units; the point list holds a
// curve's three points.
TEST_F(AutohintServiceTest, KitStemsOfBothDirectionsAndThePointList) {
  if (std::system("/usr/bin/python3 -c 'import psautohint._psautohint' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3-psautohint is not installed";
  const Contour bar = {{100, 0}, {200, 0}, {200, 80}, {100, 80}};
  testing::ReceiverDriver d;
  const ObjRef character = ReceiveGlyph(d, {bar});
  const ObjRef font = d.Font();
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  CharacterAutohintState state;
  BuildAutohintInput(&state, character);
  ASSERT_NE(state.input, nullptr);
  EXPECT_EQ(state.input->points.size(), 4u);
  EXPECT_EQ(state.input->upm, 1000);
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
  AutohintInput curve;
  curve.points = {{0, 0, kAutohintMovePoint},     {100, 0, kAutohintLinePoint},
                  {100, 100, kAutohintLinePoint}, {60, 140, kAutohintCurvePoint},
                  {40, 140, kAutohintCurvePoint}, {0, 100, kAutohintCurvePoint}};
  EXPECT_GE(AutohintPointList(&curve, nullptr), 0);
  EXPECT_EQ(AutohintPointList(nullptr, nullptr), -1);
  const AutohintInput empty;
  EXPECT_EQ(AutohintPointList(&empty, nullptr), 0);
}

}  // namespace
}  // namespace bridge
