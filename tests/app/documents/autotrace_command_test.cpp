// Auto trace from a glyph view: the dialog, then the selected glyph's background bitmap traced
// into its outline.
#include "app/documents/autotrace_command.h"

#include <gtest/gtest.h>

#include "glyph_command_fixture.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/characters.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::documents::testing {
namespace autotrace_command_test {

namespace fw = ui::framework;

class AutotraceCommandTest : public GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    document = Retain(ObjectNew(kClassTagDict));
    PutObject(glyph.font, kTagDocument, kTagBackReference, document);
    const ObjRef background = NewDict(kClassBackgroundFont, 0);
    const ObjRef back = NewChar(kClassBackgroundCharacter, TagLong(glyph.character, kTagCharNum), kNullObject);
    Send(background, kMsgLODictPut, TagLong(glyph.character, kTagCharNum), back);
    PutObject(document, kTagBackground, kTagHandOver, background);
    bitmaps::RegisterBitmapClasses();
    const bitmaps::GlyphRect bounds{ef::U(90), ef::U(490), ef::U(410), ef::U(810)};
    const ObjRef bitmap = bitmaps::NewBitmapObject(kClassBitmap, &bounds);
    const bitmaps::GlyphRect ink{ef::U(100), ef::U(500), ef::U(399), ef::U(799)};
    Send(bitmap, kMsgBMFillRect, &ink, 1);
    const ObjRef bits = NewMList(kClassMListExt, kClassBitmap);
    PutObject(back, kTagBits, kTagHandOver, bits);
    MListInsLast(bits, bitmap);
  }
  void TearDown() override {
    RemoveTag(glyph.font, kTagDocument);
    Release(document);
    GlyphCommandTest::TearDown();
  }
  int32_t Contours() { return MListSize(CompPathList(ef::Outline(glyph.character))); }
  ObjRef document = kNullObject;
};

void Press(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

TEST_F(AutotraceCommandTest, TraceAddsTheBackgroundAsAContour) {
  const int32_t before = Contours();
  quill_test::ModalScript script({[] { Press(5); }, [] { Press(1); }});
  Send(view, kMsgDoAutotrace);
  ASSERT_EQ(Contours(), before + 1);
}

std::vector<PathTriple> Triples(ObjRef character) {
  std::vector<PathTriple> out(static_cast<std::size_t>(PathCountTriples(ef::Outline(character))));
  for (std::size_t i = 0; i < out.size(); ++i) PathGetTriple(ef::Outline(character), int32_t(i), out[i]);
  return out;
}

// Each traced glyph is one step of its undo stack, also when the view's replace flag deletes
// the old contours first: undo gives back the outline as it was, redo the traced one.
TEST_F(AutotraceCommandTest, UndoRestoresTheOutlineAndRedoTracesAgain) {
  GlyphCommandPrefs::undo_depth = 10;
  const int32_t key = TagLong(glyph.character, kTagCharNum);
  const int32_t before = Contours();
  const std::vector<PathTriple> original = Triples(glyph.character);
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags ? "replacing" : "adding");
    SetViewUserFlags(view, flags);
    quill_test::ModalScript script({[] { Press(5); }, [] { Press(1); }});
    Send(view, kMsgDoAutotrace);
    // The component stays when the contours are replaced.
    const int32_t after = Contours();
    ASSERT_EQ(after, flags ? 2 : before + 1);
    const std::vector<PathTriple> traced = Triples(glyph.character);
    DMAttachCharBB(manager, key);
    DMCharBBsPush(manager, key);
    Send(view, kMsgDoUndo);
    EXPECT_EQ(Contours(), before);
    EXPECT_EQ(Triples(glyph.character), original);
    Send(view, kMsgDoRedo);
    EXPECT_EQ(Contours(), after);
    EXPECT_EQ(Triples(glyph.character), traced);
    Send(view, kMsgDoUndo);
    DMCharBBsPop(manager);
    DMDetachCharBB(manager, key);
  }
}

TEST_F(AutotraceCommandTest, CancelTracesNothing) {
  const int32_t before = Contours();
  quill_test::ModalScript script({[] { Press(2); }});
  Send(view, kMsgDoAutotrace);
  EXPECT_EQ(Contours(), before);
}

}  // namespace autotrace_command_test
}  // namespace app::documents::testing
