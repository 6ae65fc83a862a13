#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fontlib/glyph/library_options.h"
#include "tests/truetype/hinting_fixtures.h"

namespace fontlib {
namespace {

using testing::Add;
using testing::AddNodes;
using testing::Positions;
using testing::SetAdvance;
using testing::SetHints;
using Points = std::vector<std::pair<int32_t, int32_t>>;

TEST(HintingInterpreter, RoundingFunctionsWorkOnTheMagnitude) {
  struct Case {
    int32_t v, grid, down, up, half, twice;
  } cases[] = {{0, 0, 0, 0, 32, 0},          {31, 0, 0, 64, 32, 32},       {32, 64, 0, 64, 32, 32},
               {100, 128, 64, 128, 96, 96}, {-100, -128, -64, -128, -96, -96}, {-32, -64, 0, -64, -32, -32}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoundByParameter(c.v, 0), c.grid) << c.v;
    EXPECT_EQ(RoundByParameter(c.v, 7), c.grid) << c.v;  // any value above 4 rounds to the grid
    EXPECT_EQ(RoundByParameter(c.v, 1), c.down) << c.v;
    EXPECT_EQ(RoundByParameter(c.v, 2), c.up) << c.v;
    EXPECT_EQ(RoundByParameter(c.v, 3), c.half) << c.v;
    EXPECT_EQ(RoundByParameter(c.v, 4), c.twice) << c.v;
    EXPECT_EQ(RoundByParameter(c.v, -1), c.v) << c.v;
  }
  EXPECT_EQ(RoundHalfDown(1.5), 1);
  EXPECT_EQ(RoundHalfDown(2.5), 2);
  EXPECT_EQ(RoundHalfDown(2.51), 3);
  EXPECT_EQ(RoundHalfDown(-1.5), -2);
  EXPECT_EQ(RoundHalfDown(1e300), INT32_MAX);
  EXPECT_EQ(RoundByParameter(INT32_MIN, 2), INT32_MIN);  // held within range, no overflow
}

// One point at (0, 690) aligned to the top zone (700, 20) of a 1000-unit font.
struct ZoneCase {
  int32_t ppem;
  int16_t delta;  // zone delta of the top zone (zone number 1) at 12 ppem
  int32_t position, height, alignedY;
};

TEST(HintingInterpreter, ZonesScaleWithDeltasAndAlignPoints) {
  const ZoneCase cases[] = {
      {12, 0, 512, 0, 512},    // 8 pixels, no height: the point goes to the zone
      {12, 4, 576, 0, 576},    // half a pixel up rounds to 9 pixels
      {12, 3, 512, 0, 512},    // less than half a pixel stays at 8
      {13, 4, 576, 0, 576},    // 13 ppem: 582.4/64 rounds to 9 pixels; the delta is for 12 only
      {60, 0, 2688, 1, 2624},  // one pixel high: the point is only rounded (2650 -> 2624)
  };
  for (const ZoneCase& c : cases) {
    FONT font(0);
    SetHints(font, 1000, {{0, 15}}, {{700, 20}}, {}, {});
    if (c.delta != 0) font.ttInfo.SetTriple(1, 12, c.delta);
    GLYPH g;
    AddNodes(g, {{kNodeMove, 0, 690}, {kNodeLine, 100, 690}});
    TTH_INTERPRETER it;
    it.LoadFontHints(&font);
    it.LoadGlyph(&g);
    Add(it, kTthALIGNTOP, {0, 0});
    it.Run(c.ppem, 0);
    EXPECT_EQ(it.topZones.data[0].position, c.position) << c.ppem << " delta " << c.delta;
    EXPECT_EQ(it.topZones.data[0].width, c.height) << c.ppem;
    EXPECT_EQ(it.bottomZones.data[0].position, 0);
    EXPECT_EQ(it.points.data[0].y, c.alignedY) << c.ppem << " delta " << c.delta;
    EXPECT_EQ(it.points.data[0].touched, kTthTouchedY);
  }
}

TEST(HintingInterpreter, StemWidthsFollowThresholdsOrTheScaledWidth) {
  struct Case {
    int32_t ppem, plain, thresholded;
  } cases[] = {{12, 1, 1}, {19, 2, 1}, {20, 2, 2}, {35, 3, 3}, {45, 4, 4}, {50, 4, 5}, {100, 8, 8}, {1, 1, 1}};
  for (const Case& c : cases) {
    FONT font(0);
    SetHints(font, 1000, {}, {}, {{80, {0, 0, 0, 0}}, {80, {20, 30, 40, 50}}}, {{80, {20, 30, 40, 50}}});
    TTH_INTERPRETER it;
    it.LoadFontHints(&font);
    it.SetPpem(c.ppem);
    EXPECT_EQ(it.hStemsPx.data[0], c.plain) << c.ppem;
    EXPECT_EQ(it.hStemsPx.data[1], c.thresholded) << c.ppem;
    EXPECT_EQ(it.vStemsPx.data[0], c.thresholded) << c.ppem;
    EXPECT_EQ(it.hStemsFU.data[1], 80);
  }
}

// A 1024-unit font at 16 ppem: one font unit is one 1/64 pixel. Horizontal stems of 2, 4
// and 3 pixels.
void LinkFont(FONT& font) { SetHints(font, 1024, {}, {}, {{128, {}}, {256, {}}, {192, {}}}, {}); }

// That font and a glyph of the given nodes, loaded into an interpreter.
struct LinkRig {
  FONT font{0};
  GLYPH g;
  TTH_INTERPRETER it;
  explicit LinkRig(std::initializer_list<testing::NodeSpec> nodes) {
    LinkFont(font);
    AddNodes(g, nodes);
    it.LoadFontHints(&font);
    it.LoadGlyph(&g);
  }
};

TEST(HintingInterpreter, SingleLinksKeepAControlledDistance) {
  struct Case {
    int16_t from, to;
    int32_t stem, rounding, expected;
  } cases[] = {
      {0, 100, -1, -1, 100},  // measured distance kept
      {0, 100, -2, -1, 128},  // whole pixels
      {0, 100, 0, -1, 128},   // 2-pixel stem: |100 - 128| <= 68
      {0, 100, 1, -1, 128},   // 4-pixel stem too far: whole pixels
      {0, 40, 0, -1, 64},     // |40 - 128| > 68: whole pixels, at least one
      {0, 2, -2, -1, 64},
      {100, 0, -2, -1, -28},  // downwards: 100 - 128
      {0, 100, -1, 0, 128},   // then rounded to the grid
      {0, 100, 9, -1, 128},   // a stem the font does not have: whole pixels
  };
  for (const Case& c : cases) {
    LinkRig rig({{kNodeMove, 0, c.from}, {kNodeLine, 0, c.to}});
    TTH_INTERPRETER& it = rig.it;
    Add(it, kTthALIGNV, {0, -1});  // touches the reference without moving it
    Add(it, kTthSINGLELINKV, {0, 1, c.stem, c.rounding});
    it.Run(16, 0);
    EXPECT_EQ(it.points.data[1].y, c.expected) << c.from << "->" << c.to << " stem " << c.stem;
    EXPECT_EQ(it.points.data[0].y, c.from);
  }
}

TEST(HintingInterpreter, DoubleLinksMoveThePointRoundingMovedMore) {
  struct Case {
    int16_t a, b;
    int32_t first, second, stem;
    Points expected;  // the two outline points
  } cases[] = {
      // Both move 10 when rounded: the lower stays at 0, the other is placed 3 pixels above.
      {10, 138, 0, 1, 2, {{0, 0}, {0, 192}}},
      {10, 138, 1, 0, 2, {{0, 0}, {0, 192}}},
      // 20 -> 0 moves more than 140 -> 128: the upper stays, the lower goes 2 pixels down.
      {20, 140, 0, 1, -1, {{0, 0}, {0, 128}}},
      {0, 70, 0, 1, -1, {{0, 0}, {0, 64}}},  // any negative stem: whole pixels, at least one
  };
  for (const Case& c : cases) {
    LinkRig rig({{kNodeMove, 0, c.a}, {kNodeLine, 0, c.b}});
    TTH_INTERPRETER& it = rig.it;
    Add(it, kTthDOUBLELINKV, {c.first, c.second, c.stem});
    it.Run(16, 0);
    Points got = Positions(it);
    got.resize(2);
    EXPECT_EQ(got, c.expected) << c.a << " " << c.b << " listed " << c.first << "," << c.second;
  }
}

// Three points up one line; point 0 is touched where it is, so point 1 follows point 2.
TEST(HintingInterpreter, MiddleDeltasMoveBeforeTheUntouchedPassFinalDeltasAfter) {
  struct Case {
    int32_t code, first, last;
    int32_t y1, y2;
  } cases[] = {{kTthMIDDLEDELTAV, 16, 16, 68, 136},  // 100 of 200 -> half of 136
               {kTthFINALDELTAV, 16, 16, 100, 136},
               {kTthMIDDLEDELTAV, 17, 20, 100, 200},  // not at this size
               {kTthMIDDLEDELTAV, 10, 16, 68, 136}};
  for (const Case& c : cases) {
    LinkRig rig({{kNodeMove, 0, 0}, {kNodeLine, 0, 100}, {kNodeLine, 0, 200}});
    TTH_INTERPRETER& it = rig.it;
    Add(it, kTthALIGNV, {0, -1});
    Add(it, c.code, {2, -8, c.first, c.last});
    it.Run(16, 0);
    EXPECT_EQ(it.points.data[1].y, c.y1) << c.code << " " << c.first;
    EXPECT_EQ(it.points.data[2].y, c.y2) << c.code << " " << c.first;
  }
}

TEST(HintingInterpreter, InterpolationCommandsAndUntouchedContours) {
  LinkRig rig({{kNodeMove, 0, 0}, {kNodeLine, 0, 100}, {kNodeLine, 0, 300}, {kNodeLine, 0, 150},
               {kNodeMove, 40, 10}, {kNodeLine, 40, 90}});
  TTH_INTERPRETER& it = rig.it;
  Add(it, kTthINTERPOLATEV, {3, 0, 2, -1});  // the references have not moved: stays
  Add(it, kTthALIGNV, {0, -1});
  Add(it, kTthSINGLELINKV, {0, 2, -2, -1});  // 300 -> 320
  Add(it, kTthINTERPOLATEV, {1, 0, 2, -1});  // 100 of 300 -> 106.7 -> 107
  it.Run(16, 0);
  // Point 3 stayed but counts as touched, so the untouched pass leaves it at 150 (it would
  // follow 0 and 2 to 160). The second contour has no touched point and is left as it was.
  EXPECT_EQ(Positions(it), (Points{{0, 0}, {0, 107}, {0, 320}, {0, 150}, {40, 10}, {40, 90}, {0, -20}, {0, -20}}));
  EXPECT_EQ(it.points.data[1].touched, kTthTouchedY);
  EXPECT_EQ(it.points.data[3].touched, kTthTouchedY);

  it.ClearProgram();
  Add(it, kTthALIGNV, {0, -1});
  Add(it, kTthSINGLELINKV, {0, 2, -2, -1});
  Add(it, kTthINTERPOLATEV, {1, 0, 2, 0});  // rounded to the grid
  it.Run(16, 0);
  EXPECT_EQ(it.points.data[1].y, 128);
}

TEST(HintingInterpreter, CommandsNamingMissingPointsZonesOrStemsDoNothing) {
  LinkRig rig({{kNodeMove, 0, 10}, {kNodeLine, 0, 100}});
  TTH_INTERPRETER& it = rig.it;
  Add(it, kTthALIGNTOP, {0, 5});
  Add(it, kTthALIGNBOTTOM, {-1, 0});
  Add(it, kTthSINGLELINKV, {0, 99, 0, 0});
  Add(it, kTthDOUBLELINKH, {1, 1000000, -1});
  Add(it, kTthINTERPOLATEV, {1, 0, 7, 0});
  Add(it, kTthMIDDLEDELTAV, {INT32_MAX, 8, 0, 100});
  Add(it, kTthFINALDELTAV, {1, INT32_MAX, 0, 100});  // the shift is held within range
  it.Run(16, 0);
  EXPECT_EQ(it.points.data[0].y, 10);
  EXPECT_EQ(it.points.data[1].y, INT32_MAX);
}

TEST(HintingInterpreter, MovesPhantomPointAsksMoversAndHorizontalDeltas) {
  struct Case {
    int32_t code;
    std::vector<int32_t> parameters;
    int expected;
  } cases[] = {{kTthALIGNH, {2, 0}, 1},          {kTthMIDDLEDELTAV, {2, 8, 9, 20}, 0},
               {kTthMIDDLEDELTAH, {3, 8, 9, 20}, 1}, {kTthFINALDELTAH, {2, 8, 9, 20}, 1},
               {kTthSINGLELINKH, {0, 3, -1, -1}, 1}, {kTthSINGLELINKH, {3, 0, -1, -1}, 0},
               {kTthDOUBLELINKH, {0, 2, -1}, 1},     {kTthINTERPOLATEH, {3, 0, 1, -1}, 1},
               {kTthALIGNH, {1, 0}, 0}};
  for (const Case& c : cases) {
    GLYPH g;
    AddNodes(g, {{kNodeMove, 0, 0}, {kNodeLine, 100, 0}});
    TTH_INTERPRETER it;
    it.LoadGlyph(&g);
    TTH_COMMAND* command = it.CreateCommand(c.code);
    for (size_t j = 0; j < c.parameters.size(); ++j) command->parameters[j] = c.parameters[j];
    it.AppendCommand(command);
    EXPECT_EQ(it.MovesPhantomPoint(), c.expected) << c.code;
    EXPECT_EQ(it.HasVerticalCommand(), command->IsVertical());
  }
}

TEST(HintingInterpreter, LoadsOutlinePhantomsMarkedContoursAndNestedComponents) {
  FONT font(0);
  SetHints(font, 2048, {}, {}, {}, {});
  auto* simple = new GLYPH();
  AddNodes(*simple, {{kNodeMove, 10, 20}, {kNodeQuadratic, 30, 40}, {kNodeLine, 50, 20}, {static_cast<uint16_t>(kNodeMove | kNodeMark), 100, 100},
                     {kNodeLine, 110, 110}});
  SetAdvance(*simple, 600);
  auto* composite = new GLYPH();
  composite->components = new GlyphComponents();
  COMPONENT part;
  part.Init();
  part.glyph = 0;
  part.offsets[0] = SHORTPOINT(100, -5);
  composite->components->Append(&part, 1);
  part.glyph = 7;  // no such glyph: passed over
  composite->components->Append(&part, 1);
  SetAdvance(*composite, 800);
  font.glyphs->Append(&simple, 1);
  font.glyphs->Append(&composite, 1);

  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  it.LoadGlyph(simple);
  auto point = [](int32_t x, int32_t y, uint16_t kind) { return std::vector<int32_t>{x * 64, y * 64, kind}; };
  auto loaded = [&it] {
    std::vector<std::vector<int32_t>> out;
    for (int32_t i = 0; i < it.unhintedPoints.count; ++i) {
      const TTH_POINT& p = it.unhintedPoints.data[i];
      out.push_back({p.x, p.y, p.kind});
    }
    return out;
  };
  // The marked contour gives no points; the phantoms sit 2048 / 50 = 40 units down.
  EXPECT_EQ(loaded(), (std::vector<std::vector<int32_t>>{point(10, 20, 0x11), point(30, 40, 2), point(50, 20, 1),
                                                         point(0, -40, 0x11), point(600, -40, 0x11)}));
  CreateLibraryOptions()->protectMarkedPaths = 0;
  it.LoadGlyph(simple);
  EXPECT_EQ(it.unhintedPoints.count, 7);
  LibraryOptions()->protectMarkedPaths = 1;

  it.originX = 5;
  it.LoadGlyph(composite);
  EXPECT_EQ(loaded(), (std::vector<std::vector<int32_t>>{point(105, 15, 0x11), point(125, 35, 2), point(145, 15, 1),
                                                         point(-5, -40, 0x11), point(795, -40, 0x11)}));
  EXPECT_EQ(it.points.count, it.unhintedPoints.count);

  // A component that is itself a composite brings its components along.
  auto* nested = new GLYPH();
  nested->components = new GlyphComponents();
  part.glyph = 1;
  part.offsets[0] = SHORTPOINT(0, 10);
  nested->components->Append(&part, 1);
  SetAdvance(*nested, 900);
  font.glyphs->Append(&nested, 1);
  it.LoadGlyph(nested);
  EXPECT_EQ(loaded(), (std::vector<std::vector<int32_t>>{point(105, 25, 0x11), point(125, 45, 2), point(145, 25, 1),
                                                         point(-5, -40, 0x11), point(895, -40, 0x11)}));
}

TEST(HintingInterpreter, PrepareDropsStemsThatDoNotFitAndShortLinkRounding) {
  struct Case {
    int32_t code;
    int16_t to;
    int32_t stem, prepared;
  } cases[] = {
      {kTthSINGLELINKV, 100, 0, 0},   // 100 units against a 128-unit stem: fits
      {kTthSINGLELINKV, 40, 0, -1},   // 40 is nearer 0 than 128
      {kTthSINGLELINKV, 0, 0, -1},    // no distance at all
      {kTthDOUBLELINKV, 40, 0, -1},
      {kTthSINGLELINKV, 2, -2, -1},   // a link of 2/64 pixel is not rounded up to a pixel
      {kTthSINGLELINKV, 3, -2, -2},
      {kTthDOUBLELINKV, 2, -2, -2},   // the short-link rule is the single link's
      {kTthSINGLELINKH, 40, 0, 0},    // x links measure x: no distance, no vertical stems
  };
  for (const Case& c : cases) {
    LinkRig rig({{kNodeMove, 0, 0}, {kNodeLine, 0, c.to}});
    TTH_INTERPRETER& it = rig.it;
    it.SetPpem(16);
    TTH_COMMAND* command = Add(it, c.code, {0, 1, c.stem, -1});
    command->Prepare(it);
    EXPECT_EQ(command->parameters[2], c.prepared) << c.code << " to " << c.to << " stem " << c.stem;
  }
}

TEST(HintingInterpreter, ZonesFoundWithTwoUnitsToSpareAndBounds) {
  FONT font(0);
  SetHints(font, 1000, {{0, 15}}, {{700, 20}}, {}, {});
  GLYPH g;
  AddNodes(g, {{kNodeMove, -30, 10}, {kNodeLine, 250, 720}});
  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  it.LoadGlyph(&g);
  struct Case {
    int32_t y, zone;
  } cases[] = {{-17, 0}, {-18, -1}, {2, 0}, {3, -1}, {698, 1}, {722, 1}, {723, -1}};
  for (const Case& c : cases) EXPECT_EQ(it.FindZone(c.y), c.zone) << c.y;
  const TTH_BOUNDS box = TTH_INTERPRETER::BoundsWithoutPhantoms(it.unhintedPoints);
  EXPECT_EQ(box.x0, -30 * 64);
  EXPECT_EQ(box.y0, 10 * 64);  // the phantoms lie lower but do not count
  EXPECT_EQ(box.x1, 250 * 64);
  EXPECT_EQ(box.y1, 720 * 64);
}

TEST(HintingInterpreter, RingsCentreStemsOnWholePixels) {
  struct Case {
    int32_t a, b, width;
    int32_t lowAt, highAt, centre;
  } cases[] = {
      {100, 300, 200, 128, 320, 224},  // 3 pixels: the centre goes to the middle of its pixel
      {300, 100, 200, 320, 128, 224},  // the lower point takes the lower edge
      {100, 300, 130, 128, 256, 192},  // 2 pixels: the centre is rounded to the grid
      {100, 120, -10, 64, 128, 96},    // at least one pixel, whatever the sign
  };
  for (const Case& c : cases) {
    TTH_POINT p1, p2;
    p1.y = c.a;
    p2.y = c.b;
    TTH_RING ring;
    ring.CenterStemY(&p1, &p2, c.width);
    EXPECT_EQ(p1.y, c.lowAt) << c.a << " " << c.b << " " << c.width;
    EXPECT_EQ(p2.y, c.highAt);
    EXPECT_EQ(ring.centerY, c.centre);
  }
  TTH_RING ring;
  ring.width = 128;
  ring.SetCenterXFromEdge(3, 1);
  EXPECT_EQ(ring.centerX, 256);
  TTH_POINT p;
  ring.MovePointX(&p, -64);
  EXPECT_EQ(p.x, 192);
}

// ---- real glyphs: DejaVu Sans (2048 units) with programs built here ----

struct RealGlyph {
  std::vector<std::pair<int32_t, int32_t>> points;
  std::vector<bool> onCurve;
  std::vector<int32_t> contourEnds;
  int32_t advance = 0;
};

RealGlyph LoadRealGlyph(const char* path, char32_t character) {
  RealGlyph out;
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return out;
  FT_Face face;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) == 0) {
      const FT_Outline& o = face->glyph->outline;
      for (int i = 0; i < o.n_points; ++i) {
        out.points.emplace_back(static_cast<int32_t>(o.points[i].x), static_cast<int32_t>(o.points[i].y));
        out.onCurve.push_back((o.tags[i] & 1) != 0);
      }
      out.contourEnds.assign(o.contours, o.contours + o.n_contours);
      out.advance = static_cast<int32_t>(face->glyph->advance.x);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return out;
}

void BuildGlyph(const RealGlyph& real, GLYPH* g) {
  size_t contour = 0;
  for (size_t i = 0; i < real.points.size(); ++i) {
    const bool starts = i == 0 || static_cast<int32_t>(i) == real.contourEnds[contour - 1] + 1;
    if (starts) ++contour;
    const uint16_t type = starts ? kNodeMove : (real.onCurve[i] ? kNodeLine : kNodeQuadratic);
    AddNodes(*g, {{type, static_cast<int16_t>(real.points[i].first), static_cast<int16_t>(real.points[i].second)}});
  }
  SetAdvance(*g, static_cast<int16_t>(real.advance));
}

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// "l": one rectangle, x 193..377, y 0..1556, advance 569. Bottom zone (0, 30), top zone
// (1556, 30), a vertical stem of 184 (one pixel at these sizes).
TEST(HintingInterpreterOnDejaVu, LowercaseL) {
  RealGlyph real = LoadRealGlyph(kDejaVuSans, U'l');
  ASSERT_EQ(real.points, (Points{{193, 1556}, {377, 1556}, {377, 0}, {193, 0}}));
  ASSERT_EQ(real.advance, 569);
  FONT font(0);
  SetHints(font, 2048, {{0, 30}}, {{1556, 30}}, {}, {{184, {}}});
  GLYPH g;
  BuildGlyph(real, &g);
  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  it.LoadGlyph(&g);
  // Listed out of order; the sort puts the x commands first and the link from the left
  // edge before the link that measures from the right edge.
  Add(it, kTthALIGNTOP, {0, 0});
  Add(it, kTthSINGLELINKH, {2, 5, -2, -1});  // right edge to the advance width
  Add(it, kTthALIGNBOTTOM, {3, 0});
  Add(it, kTthSINGLELINKH, {3, 2, 0, -1});  // the stem
  Add(it, kTthALIGNH, {3, 0});
  struct Case {
    int32_t ppem;
    Points expected;
  } cases[] = {
      // 12 ppem (x 0.375): x 72 and 141, y 583; the left edge rounds to 64, the stem is one
      // pixel (69 is within 68 of 64), the advance link 213 - 141 = 72 becomes 64; the top zone
      // is 9 pixels (584 / 64 + 0.5); the untouched top points follow their edges.
      {12, {{64, 576}, {128, 576}, {128, 0}, {64, 0}, {0, -15}, {192, -15}}},
      // 16 ppem (x 0.5): x 96 and 188, y 778, advance 284 (284.5 rounds half down); 96 rounds to
      // 128, the stem 92 stays one pixel, the advance link 96 becomes 128; the zone 12 pixels.
      {16, {{128, 768}, {192, 768}, {192, 0}, {128, 0}, {0, -20}, {320, -20}}},
  };
  for (const Case& c : cases) {
    it.Run(c.ppem, 1);
    EXPECT_EQ(Positions(it), c.expected) << c.ppem;
  }
  EXPECT_EQ(testing::Codes(it),
            (std::vector<int32_t>{kTthALIGNH, kTthSINGLELINKH, kTthSINGLELINKH, kTthALIGNTOP, kTthALIGNBOTTOM}));
  EXPECT_EQ(it.Command(1)->parameters[0], 3);  // the stem before the advance link
  EXPECT_EQ(it.MovesPhantomPoint(), 1);
}

// "H": twelve points, stems x 201..403 and 1137..1339, crossbar y 711..881, height 1493.
TEST(HintingInterpreterOnDejaVu, UppercaseHAt12Ppem) {
  RealGlyph real = LoadRealGlyph(kDejaVuSans, U'H');
  ASSERT_EQ(real.points, (Points{{201, 1493}, {403, 1493}, {403, 881}, {1137, 881}, {1137, 1493}, {1339, 1493},
                                 {1339, 0}, {1137, 0}, {1137, 711}, {403, 711}, {403, 0}, {201, 0}}));
  FONT font(0);
  SetHints(font, 2048, {{0, 30}}, {{1493, 30}}, {{170, {}}}, {{202, {}}});
  GLYPH g;
  BuildGlyph(real, &g);
  TTH_INTERPRETER it;
  it.LoadFontHints(&font);
  it.LoadGlyph(&g);
  Add(it, kTthALIGNBOTTOM, {11, 0});
  Add(it, kTthALIGNTOP, {0, 0});
  Add(it, kTthDOUBLELINKH, {11, 10, 0});
  Add(it, kTthDOUBLELINKH, {7, 6, 0});
  Add(it, kTthDOUBLELINKV, {9, 2, 0});
  it.Run(12, 0);
  // Scaled (x 0.375): x 75, 151, 426, 502; y 560, 330, 267. Left stem: 75 -> 64 moves less
  // than 151 -> 128, so 11 stays and 10 is one pixel right (128). Right stem: 502 -> 512
  // moves less, 7 goes to 448. Crossbar: 330 -> 320 moves less, 9 goes to 256.
  // Untouched x: 0..5 lie between 11 (75 -> 64) and 6 (502 -> 512): 151 -> 143.74 -> 144,
  // 426 -> 432.26 -> 432; 8 and 9 between 7 and 10 take 448 and 128.
  // Untouched y: 1 follows 0 (576); 3 (330) lies on 2; 4 and 5 (560) lie above 2 and 9 and
  // move with 2 (-10); 6 and 7 (0) lie below and move with 9 (-11); 8 (267) lies on 9; 10
  // between 9 and 11 goes to 0.
  EXPECT_EQ(Positions(it), (Points{{64, 576}, {144, 576}, {144, 320}, {432, 320}, {432, 550}, {512, 550},
                                   {512, -11}, {448, -11}, {448, 256}, {128, 256}, {128, 0}, {64, 0},
                                   {0, -15}, {577, -15}}));
}

}  // namespace
}  // namespace fontlib
