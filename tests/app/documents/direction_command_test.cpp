// Character commands of the document view on a real glyph, each run through the glyph's edit
// command: Correct path direction orders and turns the contours (turned round with the menu key
// held); Align to grid rounds the points.
#include <gtest/gtest.h>

#include <cmath>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "app/undo/commands.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "app/undo/dict_commands.h"
#include "documents_test_env.h"
#include "model/document/doc_manager.h"
#include "model/edit/edit_copy.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/path_bounds.h"
#include "tests/model/edit/edit_test_support.h"

namespace app::documents::testing {
namespace {

namespace ef = edit_fixture;

constexpr int kPrefGrid = 3;
uint16_t g_modifiers = 0;
intptr_t Modifiers(uint32_t, MessageArgs) { return g_modifiers; }

class GlyphCommandTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    app::undo::SetCharCloneForEdit(&CharCloneForEdit);
    saved_modifiers = LookupMethod(kClassZeruApp, kMsgMAppGetModifiers);
    DefineMethod(kClassZeruApp, kMsgMAppGetModifiers, Modifiers);
    SetApplicationObject(app);
    // A grid of 30 internal units.
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefGrid ? ef::U(30) : 0; },
                        [](int) -> void* { return nullptr; }, []() -> int16_t { return 0; }});
    manager = Retain(NewQlmDocMan(kClassQlmDocMan, kNullObject));
    glyph.Build();
    CharRunPathOpResult(glyph.character);  // whole triples, as a glyph read from a font has
    glyphs = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    MListInsLast(glyphs, glyph.character);
    PostAppFact(Fact::kCharSelection, glyphs);
    view = ObjectNew(kClassQKView);
    DVSetDocMan(view, manager);
  }
  void TearDown() override {
    PostAppFact(Fact::kCharSelection, kNullObject);
    DVSetDocMan(view, kNullObject);
    ObjectFree(view);
    ReleaseAndClear(&glyphs);
    glyph.Free();
    ReleaseAndClear(&manager);
    SetApplicationObject(kNullObject);
    DefineMethod(kClassZeruApp, kMsgMAppGetModifiers, saved_modifiers);
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    DocumentsTest::TearDown();
  }
  ObjRef Member(int32_t i) { return MListAt(CompPathList(ef::Outline(glyph.character)), i); }
  Fixed Left(int32_t i) {
    Rect box;
    PathGetBBox(Member(i), box);
    return box.left;
  }
  ef::Glyph glyph;
  Method saved_modifiers = nullptr;
  ObjRef manager = kNullObject, glyphs = kNullObject, view = kNullObject;
};

// Two counterclockwise contours side by side and a component: the component keeps the front
// of the list, the contours turn clockwise, the one further right goes first and each starts
// at its rightmost point. The menu key turns everything round: counterclockwise contours, the
// list order reversed.
TEST_F(GlyphCommandTest, OrdersAndTurnsTheContoursOfEachSelectedGlyph) {
  ASSERT_EQ(Left(0), ef::U(100));
  g_modifiers = 0;
  Send(view, kMsgDoCorrectDirection);
  EXPECT_TRUE(IsKindOf(Member(0), kClassCharCompPath));
  EXPECT_EQ(Left(1), ef::U(400));
  EXPECT_EQ(Left(2), ef::U(100));
  EXPECT_EQ(PathIsClockwise(Member(1)), 1);
  EXPECT_EQ(PathIsClockwise(Member(2)), 1);
  EXPECT_EQ(ef::OnCurve(glyph.character, 4), (FixedPoint{ef::U(300), ef::U(100)}));
  g_modifiers = 0x0002;
  Send(view, kMsgDoCorrectDirection);
  EXPECT_EQ(Left(0), ef::U(100));
  EXPECT_EQ(PathIsClockwise(Member(0)), 0);
  EXPECT_EQ(PathIsClockwise(Member(1)), 0);
  EXPECT_TRUE(IsKindOf(Member(2), kClassCharCompPath));
}

// The command reads the outline through the edit command's tag messages; a direct read of the
// command object found no path there and the command changed nothing.
TEST_F(GlyphCommandTest, AlignToGridRoundsTheGlyphThroughItsEditCommand) {
  g_modifiers = 0;
  // The grid in font units (the em scale of the test's font units applies).
  const double step = FixedToDouble(InternalToFontUnits(ef::U(30)));
  auto on_grid = [&](double x, double y) {
    return FixedPoint{ef::U(std::round(x / step) * step), ef::U(std::round(y / step) * step)};
  };
  const FixedPoint corner = ef::OnCurve(glyph.character, 0);
  ASSERT_EQ(corner, (FixedPoint{ef::U(100), ef::U(100)}));
  ASSERT_NE(on_grid(100, 100), corner);
  Send(view, kMsgDoAlignToGrid);
  EXPECT_EQ(ef::OnCurve(glyph.character, 0), on_grid(100, 100));
  EXPECT_EQ(ef::OnCurve(glyph.character, 2), on_grid(300, 300));
  EXPECT_EQ(ef::OnCurve(glyph.character, 4), on_grid(400, 100));
}

}  // namespace
}  // namespace app::documents::testing
