// Selection info: which dialog a selection calls for, the glyph's path swapped for a copy
// while the point dialog edits it and put back on Cancel and on a failure, the accepted path
// applied through the glyph's command, and the glyph dialog's rename and Unicode value kept
// unique in the font.
#include "app/documents/element_info.h"

#include <gtest/gtest.h>

#include "app/undo/psop_command.h"
#include "glyph_command_fixture.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"

namespace app::documents {
namespace {

namespace ef = edit_fixture;

// Each row is one selection with the dialog it must lead to. The last two rows differ only in the
// whole-glyph flag: a single hint on the hints layer gives the hint dialog, but with whole glyphs
// selected the glyph dialog comes first. No row selects a bitmap.
TEST(ElementDialogChoice, TheFirstMatchingDialogOfTheTableIsChosen) {
  struct Case {
    uint16_t points, components, bitmaps, zones;
    bool whole;
    int32_t layer;
    bool one_hint;
    ElementDialog chosen;
  };
  const Case cases[] = {
      {1, 0, 0, 0, false, kOutlineLayer, false, ElementDialog::kPoint},
      {2, 0, 0, 0, false, kOutlineLayer, false, ElementDialog::kGlyph},  // two points: the glyph
      {1, 1, 0, 0, false, kGuidesLayer, false, ElementDialog::kPoint},   // guides: one point is enough
      {1, 1, 0, 0, false, kOutlineLayer, false, ElementDialog::kGlyph},
      {1, 0, 0, 0, true, kOutlineLayer, false, ElementDialog::kGlyph},   // whole glyphs: always the glyph
      {0, 0, 0, 2, false, kHintsLayer, false, ElementDialog::kZones},
      {0, 1, 0, 0, false, kOutlineLayer, false, ElementDialog::kComposite},
      {0, 0, 0, 0, false, kHintsLayer, true, ElementDialog::kHint},
      {0, 0, 0, 0, true, kHintsLayer, true, ElementDialog::kGlyph},
  };
  for (const Case& c : cases) {
    CommandSelection record;
    record.whole_glyphs = c.whole;
    record.info.points_selected = c.points;
    record.info.components_selected = c.components;
    record.info.bitmaps_selected = c.bitmaps;
    record.info.zones_selected = c.zones;
    EXPECT_EQ(ChooseElementDialog(record, c.layer, c.one_hint), c.chosen)
        << c.points << " points, " << c.components << " components, layer " << c.layer;
  }
}

// The fixture's view is a bare document view: its redraws are counted instead of drawn.
int& Redraws() {
  // Returned by reference so that SetUp can set the count to zero and the tests can read it. The
  // count outlives a test, hence the reset.
  static int redraws = 0;
  return redraws;
}
intptr_t CountRedraw(uint32_t, MessageArgs) { return ++Redraws(), 0; }

class ElementInfoTest : public testing::GlyphCommandTest {
 protected:
  // The view's redraw method is looked up before it is replaced, because methods belong to the
  // class and not to this test's view; TearDown puts the saved one back.
  void SetUp() override {
    GlyphCommandTest::SetUp();
    app::undo::InstallPsOpCommandMethods();
    PostAppFact(Fact::kFont, glyph.font);
    saved_invalidate_ = LookupMethod(kClassQKView, kMsgMViewInvalidate);
    DefineMethod(kClassQKView, kMsgMViewInvalidate, CountRedraw);
    Redraws() = 0;
  }
  // The dialogs are cleared because a test's lambda may capture the fixture, which is destroyed
  // after the test.
  void TearDown() override {
    DefineMethod(kClassQKView, kMsgMViewInvalidate, saved_invalidate_);
    SetElementInfoDialogs({});
    PostAppFact(Fact::kFont, kNullObject);
    GlyphCommandTest::TearDown();
  }
  Method saved_invalidate_ = nullptr;
  // Reads the glyph's current path at each call, so the number follows the path when it is
  // swapped. Components in the path are counted along with contours.
  int32_t Contours() const { return MListSize(CompPathList(ef::Outline(glyph.character))); }
};

TEST_F(ElementInfoTest, ThePointDialogEditsACopyThatIsPutBackOnCancelAndFailure) {
  // One selected point is what makes DoElementInfo choose the point dialog, the only one this test
  // installs.
  ef::Select(glyph.character, {0});
  // Kept to compare identity later: Cancel and failure must bring back this very object, not a
  // path that merely looks the same.
  const ObjRef own = TagObject(glyph.character, kTagPath);
  const int32_t contours = Contours();
  // The dialog empties the path it is given, which is what the glyph shows meanwhile.
  static int outcome = 0;
  // The outcome steers the dialog: 0 returns false as Cancel does, 1 returns true as OK does, and
  // -1 raises a failure. The path is emptied in all three cases, so if the glyph's own path had
  // been edited, the contour count would fall to 0 even after Cancel.
  SetElementInfoDialogs({.point = [this](ObjRef path, ObjRef) {
    EXPECT_EQ(path, TagObject(glyph.character, kTagPath)) << "the views show the copy being edited";
    MListDelAll(CompPathList(path));
    // Failure doesn't return; control goes to the handler given to TryWithFrame, so DoElementInfo
    // must restore the path on that way out too.
    if (outcome < 0) Failure(-1, 0);
    return outcome == 1;
  }});
  outcome = 0;
  DoElementInfo(view);
  EXPECT_EQ(TagObject(glyph.character, kTagPath), own) << "Cancel: the glyph's own path is back";
  EXPECT_EQ(Contours(), contours);
  EXPECT_EQ(Redraws(), 1) << "and the view redrawn";

  outcome = -1;
  int16_t code = 0;
  TryWithFrame([&] { DoElementInfo(view); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -1);
  EXPECT_EQ(TagObject(glyph.character, kTagPath), own) << "a failure: the glyph's own path is back";
  EXPECT_EQ(Contours(), contours);

  // The same emptying is now accepted, so the glyph keeps a path with 0 members that is a
  // different object from its former one.
  outcome = 1;
  DoElementInfo(view);
  EXPECT_EQ(Contours(), 0) << "OK: the edited path, through the glyph's command";
  EXPECT_NE(TagObject(glyph.character, kTagPath), own);
}

// No dialog is installed here, so DoElementInfo ends in a failure. The name recorded with the
// pending service shows which dialog had been chosen, here the one for the glyph.
TEST_F(ElementInfoTest, WithoutItsDialogTheChosenOneIsNamed) {
  int16_t code = 0;
  TryWithFrame([&] { DoElementInfo(view); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService);
  EXPECT_NE(LastPendingService().service.find("GlyphInfoDialog"), std::string::npos);
}

// The values are exchanged: the character goes from A to B, and the part, which held B, gets A.
// Two glyphs with one value, or a part left without any, would fail the test.
TEST_F(ElementInfoTest, AUnicodeValueGivenToAGlyphLeavesTheGlyphThatHeldIt) {
  PutLong(glyph.character, kTagUnicode, 0, 'A');
  PutLong(glyph.part, kTagUnicode, 0, 'B');
  // The request arrives filled with the glyph's present values and is edited in place; returning
  // true accepts the changes.
  SetElementInfoDialogs({.glyph = [](GlyphInfoRequest& r) {
    EXPECT_TRUE(r.with_name);
    EXPECT_EQ(r.unicode, 'A');
    r.unicode = 'B';
    return true;
  }});
  DoElementInfo(view);
  EXPECT_EQ(TagLong(glyph.character, kTagUnicode), 'B');
  EXPECT_EQ(TagLong(glyph.part, kTagUnicode), 'A') << "the former holder takes A's former value";
}

// Gives the name the font has for a code as text. The result is a copy, so it doesn't depend on
// the local buffer.
std::string NameAt(ObjRef font, int32_t code) {
  char buffer[kNameBufferSize] = {};
  GetNameString(FontGlyphNameOfCode(font, code), buffer);
  return buffer;
}

TEST_F(ElementInfoTest, ANameAnotherCodeHoldsIsSwappedWithTheGlyphsOwn) {
  // The names are looked up by code, so the font needs an encoding. One is cloned only when the
  // font has none, and the assertions below stop the test if codes A and B don't start with their
  // own names.
  if (!TagKnown(glyph.font, kTagEncoding)) {
    PutObject(glyph.font, kTagEncoding, kTagHandOver, CloneEncodingVector(0));
  }
  ASSERT_EQ(NameAt(glyph.font, 'A'), "A");
  ASSERT_EQ(NameAt(glyph.font, 'B'), "B");
  SetElementInfoDialogs({.glyph = [](GlyphInfoRequest& r) {
    EXPECT_EQ(r.name, "A");
    r.name = "B";
    return true;
  }});
  // Only code A's glyph is edited, yet both codes are checked: B's former name must move to A, and
  // A's name must go to B so that neither name is held twice.
  DoElementInfo(view);
  EXPECT_EQ(NameAt(glyph.font, 'A'), "B");
  EXPECT_EQ(NameAt(glyph.font, 'B'), "A");
}

}  // namespace
}  // namespace app::documents
