// The document window base: the window tree, closing with descendants, the window list and
// its numbering in the Window menu.
#include "app/documents/document_window.h"

#include "app/documents/main_menu.h"
#include "documents_test_env.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"

#include <cstring>

namespace app::documents::testing {
namespace {

class DocumentWindowTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    MakeFrameAndMenu();
  }
  ObjRef Window(ClassId cls, const char* title) {
    const ObjRef w = NewDocumentWindow(cls, 1);
    SetWindowTitle(w, title);
    return w;
  }
  bool Listed(ObjRef w) { return MListIndex(DocumentWindowList(), w) >= 0; }
};

TEST_F(DocumentWindowTest, ClosingAWindowClosesItsDescendants) {
  const ObjRef font = Window(kClassFontWin, "Serif");
  const ObjRef outline1 = Window(kClassOutlineWin, "Serif A"), outline2 = Window(kClassOutlineWin, "Serif B");
  const ObjRef metrics = Window(kClassMetricsWin, "Serif metrics");
  for (ObjRef child : {outline1, outline2, metrics}) WinSetParent(child, font);
  const ObjRef nested = Window(kClassQKWindow, "nested");
  WinSetParent(nested, outline1);
  EXPECT_EQ(WinGetTopParent(nested, kClassFontWin), font);
  EXPECT_EQ(WinGetTopParent(nested, 0), font);
  EXPECT_EQ(WinGetTopParent(nested, kClassOutlineWin), outline1);
  EXPECT_EQ(WinGetTopParent(outline2, kClassBitmapWin), font) << "no such class on the way: the top";
  EXPECT_EQ(MListSize(DocumentWindowList()), 5);

  Send(outline2, kMsgMWinClose);
  EXPECT_FALSE(Listed(outline2));
  EXPECT_TRUE(Listed(outline1)) << "a sibling stays without the menu modifier key";

  Send(font, kMsgMWinClose);
  EXPECT_EQ(MListSize(DocumentWindowList()), 0);
  EXPECT_FALSE(Enabled(kItemClose)) << "the last window closed: no document commands";
}

intptr_t MenuKeyHeld(uint32_t, MessageArgs) { return 0x02; }

TEST_F(DocumentWindowTest, TheMenuKeyClosesSiblingsOfTheSameKind) {
  const ObjRef font = Window(kClassFontWin, "Serif");
  const ObjRef a = Window(kClassOutlineWin, "A"), b = Window(kClassOutlineWin, "B"), c = Window(kClassOutlineWin, "C");
  const ObjRef bitmap = Window(kClassBitmapWin, "A bitmap");
  for (ObjRef child : {a, b, c, bitmap}) WinSetParent(child, font);
  DefineMethod(kClassZeruApp, kMsgMAppGetModifiers, MenuKeyHeld);
  Send(b, kMsgMWinClose);
  DefineMethod(kClassZeruApp, kMsgMAppGetModifiers, nullptr);
  EXPECT_FALSE(Listed(a));
  EXPECT_FALSE(Listed(c));
  EXPECT_TRUE(Listed(bitmap));
  EXPECT_TRUE(Listed(font));
}

TEST_F(DocumentWindowTest, OnlyTheLastWindowOfAClassLeavesItsPlacement) {
  static uint8_t record[60];
  std::memset(record, 0, sizeof record);
  SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int n) -> void* { return n == 66 ? record : nullptr; },
                      []() -> int16_t { return 0; }});
  const ObjRef first = Window(kClassFontWin, "Serif"), second = Window(kClassFontWin, "Sans");
  RememberWindowPlacement(first, kPlacementFontWindow);
  EXPECT_EQ(record[12], 0) << "another font window is open";
  Send(second, kMsgMWinClose);
  RememberWindowPlacement(first, kPlacementFontWindow);
  int16_t valid = 0, width = 0;
  std::memcpy(&valid, record + 12, 2);
  std::memcpy(&width, record + 20, 2);
  EXPECT_EQ(valid, 1);
  EXPECT_GT(width, 0);
  EXPECT_EQ(record[18], 0) << "not maximised";
  EXPECT_EQ(record[24], 0) << "other slots untouched";
}

TEST_F(DocumentWindowTest, WindowsAreNumberedByTitleCapitalsFirst) {
  const ObjRef lower = Window(kClassFontWin, "serif"), upper = Window(kClassFontWin, "Serif");
  const ObjRef other = Window(kClassFontWin, "Sans");
  EXPECT_LT(CompareObjects(upper, lower), 0);
  EXPECT_GT(CompareObjects(lower, other), 0);
  const ObjRef twin = Window(kClassFontWin, "Sans");
  EXPECT_NE(CompareObjects(other, twin), 0) << "equal titles fall back to the objects";
  Send(menu, kMsgMMenuUpdate);
  EXPECT_EQ(WindowListPosition(menu, other) + WindowListPosition(menu, twin), 1);
  EXPECT_EQ(WindowListPosition(menu, upper), 2);
  EXPECT_EQ(WindowListPosition(menu, lower), 3);
}

}  // namespace
}  // namespace app::documents::testing
