// EPS artwork imported into a glyph as one undoable change, and glyphs exported as EPS read
// back: the same outlines within one font unit, and the same paths ghostscript draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "generate/eps_generator.h"
#include "generate/eps_read.h"
#include "model/document/doc_manager.h"
#include "model/document/styles.h"
#include "model/paths/path_bounds.h"
#include "postscript/eps/eps_executive.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/io/memory_streams.h"
#include "tests/generate/generate_fixture.h"
#include "tests/postscript/eps/eps_path_dump.h"

namespace generate {
namespace {

using testing::U;

std::shared_ptr<HeapStream> StreamOf(const std::string& text) {
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(text.size());
  memory->Write(n, text.data());
  memory->SetPosition(0);
  return memory;
}

// A file of the earlier illustration program: a square 100 units high at (20, 30) and a
// triangle inside it.
const char kArtwork[] =
    "%!PS-Adobe-2.0 EPSF-1.2\n%%Creator: Inkhaven\n%%EndProlog\n"
    "20 30 moveto 120 30 lineto 120 130 lineto 20 130 lineto closepath fill\n"
    "40 50 moveto 100 50 lineto 70 110 lineto closepath 0.5 setgray fill\n";

class EpsImportIntoGlyphTest : public testing::CommandStackTest {
 protected:
  void SetUp() override {
    CommandStackTest::SetUp();
    manager_ = Retain(NewQlmDocMan(kClassQlmDocMan, kNullObject));
    font_ = NewTestFont(1000);  // ascent 750
  }
  void TearDown() override {
    Release(manager_);
    CommandStackTest::TearDown();
  }
  int16_t Import(ObjRef glyph, bool replace, const std::string& text) {
    int16_t code = 0;
    const bool done = TryWithFrame([&] { EPSImportStream(glyph, manager_, replace, StreamOf(text), "art.eps"); },
                                   [&](int16_t c, int32_t) { code = c; });
    return done ? 0 : (code == 0 ? -1 : code);
  }
  static int32_t Contours(ObjRef glyph) {
    const ObjRef path = TagObjectIfKnown(glyph, kTagPath);
    return path != kNullObject ? MListSize(CompPathList(path)) : 0;
  }
  ObjRef manager_ = kNullObject;
  ObjRef font_ = kNullObject;
};

TEST_F(EpsImportIntoGlyphTest, AnEmptyGlyphTakesTheArtworkAWidthAndAPlainFillUndoably) {
  const ObjRef glyph = Glyph(font_, 'A', 600, 0, 0, 0, 0);
  const ObjRef style_before = TagObjectIfKnown(glyph, kTagStyle);
  ASSERT_EQ(Import(glyph, false, kArtwork), 0);
  EXPECT_EQ(Contours(glyph), 2);
  Rect box{};
  PathGetBBox(TagObject(glyph, kTagPath), box);
  // 100 units into the ascent of 750: scaled by 7.5, the lower-left corner on the origin.
  EXPECT_EQ(box, (Rect{0, 0, U(750), U(750)}));
  EXPECT_EQ(TagReal(glyph, kTagWidth), FixedMultiply(U(750), 68812));
  const ObjRef style = TagObjectIfKnown(glyph, kTagStyle);
  ASSERT_NE(style, kNullObject);
  EXPECT_NE(style, style_before);
  EXPECT_EQ(TagLong(style, kTagFlags), 0);
  EXPECT_EQ(TagReal(style, kTagFillGray), 0);

  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Contours(glyph), 0);
  EXPECT_EQ(TagReal(glyph, kTagWidth), U(600));
  EXPECT_EQ(TagObjectIfKnown(glyph, kTagStyle), style_before);
}

TEST_F(EpsImportIntoGlyphTest, AnOutlineIsAddedToOrReplacedAndAFailedImportChangesNothing) {
  const ObjRef glyph = Glyph(font_, 'B', 500, 0, 0, 300, 300);
  ASSERT_EQ(Import(glyph, false, kArtwork), 0);
  EXPECT_EQ(Contours(glyph), 3);
  EXPECT_EQ(TagReal(glyph, kTagWidth), U(500));  // width and style kept

  const ObjRef other = Glyph(font_, 'C', 500, 0, 0, 300, 300);
  ASSERT_EQ(Import(other, true, kArtwork), 0);
  EXPECT_EQ(Contours(other), 2);
  EXPECT_EQ(TagReal(other, kTagWidth), FixedMultiply(U(750), 68812));

  const ObjRef third = Glyph(font_, 'D', 400, 0, 0, 300, 300);
  const std::string points = "%%Creator: Inkhaven\n%%EndProlog\n10 10 moveto 10 10 lineto fill 50 50 moveto fill\n";
  EXPECT_EQ(Import(third, true, points), kErrEpsNoPath);
  EXPECT_EQ(Contours(third), 1);
  EXPECT_EQ(TagReal(third, kTagWidth), U(400));

  // Artwork beyond the point limit.
  std::string complex = "%%Creator: Inkhaven\n%%EndProlog\n0 0 moveto\n";
  for (int i = 1; i <= kEpsImportPointLimit + 10; ++i) complex += std::to_string(i) + " " + std::to_string(i % 3) + " lineto\n";
  complex += "fill 0 0 moveto 5 5 lineto fill\n";
  EXPECT_EQ(Import(third, true, complex), kErrEpsTooComplex);
  EXPECT_EQ(Contours(third), 1);
}

// Glyphs written as EPS and read back: ghostscript draws the same paths as the reader
// builds, and undoing the page's placement gives the glyph's outline within one font unit.
TEST_F(EpsImportIntoGlyphTest, ExportedGlyphsReadBackAsTheirOutlines) {
  const ObjRef glyph = Glyph(font_, 'O', 700, 0, 0, 0, 0);
  const ObjRef contour = ObjectNew(kClassCubicPath);
  PathMoveto(contour, U(350), U(0));
  PathCurveto(contour, U(543), U(0), U(700), U(157), U(700), U(350));
  PathCurveto(contour, U(700), U(543), U(543), U(700), U(350), U(700));
  PathLineto(contour, U(0), U(700));
  PathLineto(contour, U(0), U(350));
  PathCurveto(contour, U(0), U(157), U(157), U(0), U(350), U(0));
  PathClose(contour);
  MListInsLast(CompPathList(TagObject(glyph, kTagPath)), contour);
  Glyph(font_, 'I', 300, 100, 0, 200, 700);

  const std::string page = EPSPageBytes(font_, nullptr);
  // The round (only) as its own page, at the first pen.
  EPSExportOptions only_o;
  OwnedRef selection(Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew))));
  MListInsLast(selection, glyph);
  only_o.selection = selection;
  const std::string page_o = EPSPageBytes(font_, &only_o);
  OwnedRef executive(Retain(NewEPSExecutive()));
  ObjRef style = kNullObject;
  OwnedRef read(Retain(XReadEPSUnfitted(executive, StreamOf(page), &style, 0)));
  XecutiveTearDown(executive);
  Release(Retain(style));

  const std::vector<eps_testing::Subpath> ours = eps_testing::SubpathsOf(read);
  std::string why;
  const auto theirs = eps_testing::GhostscriptSubpaths(page, scratch_);
  EXPECT_TRUE(eps_testing::SameMultiset(ours, theirs, &why)) << why;

  // The glyph sits at the first pen (9, 672), scaled by 0.048: placed back, its outline.
  OwnedRef executive_o(Retain(NewEPSExecutive()));
  ObjRef style_o = kNullObject;
  OwnedRef read_o(Retain(XReadEPSUnfitted(executive_o, StreamOf(page_o), &style_o, 0)));
  XecutiveTearDown(executive_o);
  Release(Retain(style_o));
  const std::vector<eps_testing::Subpath> expected = eps_testing::SubpathsOf(TagObject(glyph, kTagPath));
  std::vector<eps_testing::Subpath> placed = eps_testing::SubpathsOf(read_o);
  ASSERT_EQ(placed.size(), 1u);
  eps_testing::Subpath o = placed[0];
  for (size_t i = 0; i < o.coordinates.size(); i += 2) {
    o.coordinates[i] = (o.coordinates[i] - 9) / 0.048;
    o.coordinates[i + 1] = (o.coordinates[i + 1] - 672) / 0.048;
  }
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(o.coordinates.size(), expected[0].coordinates.size());
  EXPECT_EQ(o.kinds, expected[0].kinds);
  for (size_t i = 0; i < o.coordinates.size(); ++i) {
    EXPECT_NEAR(o.coordinates[i], expected[0].coordinates[i], 1.0) << i;
  }
}

}  // namespace
}  // namespace generate
