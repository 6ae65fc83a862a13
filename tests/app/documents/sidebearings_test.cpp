// Equalize sidebearings and Set basepoint on a real glyph: the outline (or only what is
// selected) moves through the edit command, and a point selection gives the basepoint.
#include <gtest/gtest.h>

#include "app/documents/metrics_commands.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "documents_test_env.h"
#include "model/document/doc_manager.h"
#include "tests/model/edit/edit_test_support.h"

namespace app::documents::testing {
namespace {

namespace ef = edit_fixture;

class SidebearingsTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    app::undo::InstallCommandMethods();
    app::undo::InstallDictCommandMethods();
    SetApplicationObject(app);
    manager = NewQlmDocMan(kClassQlmDocMan, kNullObject);
    Rebuild();
  }
  void TearDown() override {
    Forget();
    SendFree(manager);
    SetApplicationObject(kNullObject);
    app::undo::ResetDictCommandState();
    app::undo::ResetCommandState();
    DocumentsTest::TearDown();
  }
  void Rebuild() {
    Forget();
    glyph.Build();
    glyphs = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    MListInsLast(glyphs, glyph.character);
  }
  void Forget() {
    if (glyphs == kNullObject) return;
    ReleaseAndClear(&glyphs);
    glyph.Free();
  }
  ef::Glyph glyph;
  ObjRef manager = kNullObject, glyphs = kNullObject;
};

TEST_F(SidebearingsTest, TheOutlineOrTheSelectionMovesToEqualSidebearings) {
  // The outline spans 100..800 (the component reaches 800) in an advance of 800: it moves
  // by -50. With only the first square selected (100..300), that square moves by 200.
  struct Case {
    bool whole_view;
    std::initializer_list<int32_t> selected;
    double first_x, curve_x;
  };
  for (const Case& c : {Case{true, {0}, 50, 350}, Case{false, {}, 50, 350}, Case{false, {0, 1, 2, 3}, 300, 400}}) {
    SCOPED_TRACE(c.whole_view);
    Rebuild();
    ef::Select(glyph.character, c.selected);
    EXPECT_EQ(EqualizeSidebearings(manager, glyphs, false, c.whole_view), 1);
    EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(c.first_x));
    EXPECT_EQ(ef::OnCurve(glyph.character, 4).x, ef::U(c.curve_x));
  }
  // With the menu key only the width moves: left 100 + right 800.
  Rebuild();
  EXPECT_EQ(EqualizeSidebearings(manager, glyphs, true, true), 1);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), ef::U(900));
}

TEST_F(SidebearingsTest, SelectedPointsGiveTheBasepoint) {
  FixedPoint centre{};
  EXPECT_FALSE(SelectedPointsCentre(glyphs, &centre));
  ef::Select(glyph.character, {0, 6});  // (100, 100) and (600, 300)
  ASSERT_TRUE(SelectedPointsCentre(glyphs, &centre));
  EXPECT_EQ(centre.x, ef::U(350));
  EXPECT_EQ(centre.y, ef::U(200));
}

}  // namespace
}  // namespace app::documents::testing
