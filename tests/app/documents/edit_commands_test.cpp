// The edit commands: the paste distribution through the character command loop, cut with
// nothing selected, and the provenance note.
#include "app/documents/edit_commands.h"

#include <map>
#include <string>
#include <vector>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "documents_test_env.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/edit/selection_queries.h"
#include "model/paths/comp_path.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/work/progress_window.h"

namespace app::documents::testing {
namespace {

// Links the two halves of a paste: NewCharCommand records the glyph a command was made for, and
// PasteInto, which is given only the command and the item, looks the glyph up here.
std::map<ObjRef, ObjRef> g_commandGlyph;          // stand-in command -> glyph
std::vector<std::pair<ObjRef, ObjRef>> g_pasted;  // (glyph, item)
int g_performed = 0;
std::vector<std::string> g_progress;  // the progress window's text at each paste, "closed" when none

// Makes a bare command object and remembers its glyph, argument 0. Nothing here frees the command;
// a test that causes commands to be made frees them through the map's keys.
intptr_t NewCharCommand(uint32_t, MessageArgs args) {
  const ObjRef command = ObjectNew(kClassEDictCommand);
  g_commandGlyph[command] = args.Obj(0);
  return command;
}
intptr_t Perform(uint32_t, MessageArgs) { return ++g_performed, 0; }
// Argument 0 is the pasted item and argument 1 the command. The progress text has to be read here,
// during the paste, because the window is closed again by the time the paste command returns.
intptr_t PasteInto(uint32_t, MessageArgs args) {
  g_pasted.emplace_back(g_commandGlyph[args.Obj(1)], args.Obj(0));
  std::string text = "closed";
  if (ui::framework::ProgressIsOpen()) ui::framework::ProgressGetText(text, 260);
  g_progress.push_back(text);
  return 0;
}

class EditCommandsTest : public DocumentsTest {
 protected:
  // The recording globals outlive a test, so they are emptied before each one. The methods are
  // defined after the base SetUp, which registers the classes they are attached to.
  void SetUp() override {
    DocumentsTest::SetUp();
    g_commandGlyph.clear();
    g_pasted.clear();
    g_progress.clear();
    g_performed = 0;
    DefineMethod(kClassEDictCommand, kMsgNewECharCmd, NewCharCommand);
    DefineMethod(kClassEDictCommand, kMsgPerformIt, Perform);
    DefineMethod(kClassQKView, kMsgPasteChar, PasteInto);
    view = ObjectNew(kClassQKView);
  }
  // The two command methods are removed, while the view's methods are installed anew over
  // PasteInto. The selection fact is cleared before the lists are freed, so that it never refers
  // to a freed list.
  void TearDown() override {
    DefineMethod(kClassEDictCommand, kMsgNewECharCmd, nullptr);
    DefineMethod(kClassEDictCommand, kMsgPerformIt, nullptr);
    InstallDocumentViewMethods();
    PostAppFact(Fact::kCharSelection, kNullObject);
    for (ObjRef list : lists) MListFreeWithElements(list);
    ObjectFree(view);
    DocumentsTest::TearDown();
  }
  // Gives a list of n empty dictionaries. They need no contents, since the tests compare them by
  // identity or just count them. The list is retained and noted in lists, which TearDown uses to
  // free it together with its elements.
  ObjRef Glyphs(int n) {
    const ObjRef list = NewMList(kClassMList, kClassTagDict);
    for (int i = 0; i < n; ++i) MListInsLast(list, NewDict(kClassTagDict, 0));
    lists.push_back(Retain(list));
    return list;
  }
  ObjRef view = kNullObject;
  std::vector<ObjRef> lists;
};

TEST_F(EditCommandsTest, PastingThreeItemsIntoFiveGlyphsRepeatsThemInOrder) {
  const ObjRef items = Glyphs(3), targets = Glyphs(5);
  PostAppFact(Fact::kCharSelection, targets);
  // The first function receives what is exported to the clipboard, the second supplies what is
  // pasted from it. The second captures this test's locals by reference, so it must not be called
  // after the test ends.
  SetClipboardService({[](int32_t, ObjRef) {},
                       [&](int32_t first, int32_t second, ObjRef* out, ObjRef) {
                         EXPECT_EQ(first, 8);
                         EXPECT_EQ(second, 4);
                         *out = items;
                         return 1;
                       }});
  Send(view, kMsgDoPaste);
  ASSERT_EQ(g_pasted.size(), 5u);
  // Glyph i takes item i modulo 3: glyph 2 takes item 2, glyph 3 starts again at item 0 and glyph
  // 4 takes item 1.
  const int expected[] = {0, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_pasted[size_t(i)].first, MListAt(targets, i));
    EXPECT_EQ(g_pasted[size_t(i)].second, MListAt(items, expected[i])) << "glyph " << i;
  }
  EXPECT_EQ(g_performed, 5) << "one command per glyph";
  // The progress window names the command while the glyphs are done, and closes after.
  EXPECT_EQ(g_progress, std::vector<std::string>(5, "Pasting..."));
  EXPECT_FALSE(ui::framework::ProgressIsOpen());
  // The commands came from NewCharCommand and are still alive, as Perform only counts.
  for (auto& [command, glyph] : g_commandGlyph) ObjectFree(command);
}

TEST_F(EditCommandsTest, CutWithNothingSelectedDoesNothing) {
  int exports = 0;
  SetClipboardService({[&](int32_t, ObjRef) { ++exports; }, {}});
  // The selection is a list without elements, not a null fact, so the cut has to look at the
  // list's size. Neither an export nor a command may follow.
  PostAppFact(Fact::kCharSelection, Glyphs(0));
  Send(view, kMsgDoCut);
  EXPECT_EQ(exports, 0);
  EXPECT_EQ(g_performed, 0);
}

TEST_F(EditCommandsTest, TheProvenanceNoteIsAddedOnce) {
  const ObjRef font = NewDict(kClassTagDict, 0);
  TagDictPutString(font, kTagName, 0, "Serif-Bold");
  TagDictPutString(font, kTagNotice, 0, "Free");
  // Each part is written as a space, a percent sign, its label and its value, taken from the
  // font's name and notice tags.
  EXPECT_EQ(ProvenanceNote(font), " %Font: Serif-Bold %Notice: Free");
  const ObjRef copy = NewDict(kClassTagDict, 0), second = NewDict(kClassTagDict, 0);
  // The copy starts without a trail, so this also covers creating the array for its first entry.
  AddProvenanceNote(copy, font);
  ASSERT_TRUE(TagKnown(copy, kTagNoticeTrail));
  EXPECT_EQ(ArrayGetCount(TagObject(copy, kTagNoticeTrail)), 1);
  // A font whose trail already holds the note gives it once.
  FontMergeNoticeTrail(font, kNullObject, ProvenanceNote(font).c_str());
  // The font now offers the same note twice, once in its own trail and once built from its name
  // and notice, yet the second copy must end up with a single entry.
  AddProvenanceNote(second, font);
  EXPECT_EQ(ArrayGetCount(TagObject(second, kTagNoticeTrail)), 1);
  EXPECT_EQ(MStrView(OidArrayGet(TagObject(second, kTagNoticeTrail), 0)), " %Font: Serif-Bold %Notice: Free");
  for (ObjRef d : {font, copy, second}) SendFree(d);
  EXPECT_EQ(ProvenanceNote(kNullObject), "");
}

// Copy component puts on the internal clipboard, for each selected glyph, a glyph as wide as
// it whose path is one selected component drawing it.
TEST_F(EditCommandsTest, CopyComponentCopiesOneSelectedComponentPerGlyph) {
  // The document owns the font whose glyphs are selected, so it is retained for the whole test and
  // released last.
  const ObjRef document = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
  const ObjRef font = TagObject(document, kTagFont);
  const ObjRef selection = NewMList(kClassMList, kClassOutlineCharacter);
  for (int32_t code : {65, 66}) {
    bool created = false;
    const ObjRef glyph = FontGetChar(font, code, &created, true);
    // Widths are 16.16 fixed-point numbers, so 65536 is one unit: code 65 gets 565.0, stored as
    // 37027840, and code 66 gets 566.0. Different widths would reveal items that were mixed up.
    PutReal(glyph, kTagWidth, 0, (500 + code) * 65536);
    MListInsLast(selection, glyph);
  }
  PostAppFact(Fact::kCharSelection, selection);
  ObjRef copied = kNullObject;
  int32_t flags = 0;
  // The items are retained because they are examined after the command has returned; the matching
  // release is at the end of the test.
  SetClipboardService({[&](int32_t f, ObjRef items) {
                         flags = f;
                         copied = Retain(items);
                       },
                       {}});
  Send(view, kMsgDoGetPart);
  ASSERT_NE(copied, kNullObject);
  EXPECT_EQ(flags, 1) << "the internal clipboard only";
  ASSERT_EQ(MListSize(copied), 2);
  const auto expect_component_of = [&](ObjRef item, int32_t code) {
    EXPECT_TRUE(IsKindOf(item, kClassOutlineCharacter));
    // The copied item has no code of its own. The source glyph's code appears only in the
    // component inside its path.
    EXPECT_EQ(TagLong(item, kTagCharNum), -1);
    EXPECT_EQ(TagReal(item, kTagWidth), (500 + code) * 65536);
    const ObjRef list = CompPathList(TagObject(item, kTagPath));
    ASSERT_EQ(MListSize(list), 1);
    const ObjRef component = MListAt(list, 0);
    ASSERT_TRUE(IsKindOf(component, kClassCharCompPath));
    // The component refers to its source by number and font, so the font must be the very object
    // the selection came from, not an equal one.
    EXPECT_EQ(CharCompNumber(component), code);
    EXPECT_EQ(CharCompFont(component), font);
    EXPECT_TRUE(GetUserPathFlags(component) & kUserPathSelected);
  };
  expect_component_of(MListAt(copied, 0), 65);
  expect_component_of(MListAt(copied, 1), 66);

  Release(copied);
  // The fact is cleared before the document is released, since the selected glyphs come from that
  // document's font.
  PostAppFact(Fact::kCharSelection, kNullObject);
  Release(document);
}

}  // namespace
}  // namespace app::documents::testing
