// The window commands of a document view: Open metrics window hands the metrics window class
// the selected glyphs, at most the first 100 in selection order, and names the missing service
// without one; Open bitmap window offers to create bitmaps for a font that has none; more than
// ten glyph windows are opened only after the user agreed.
#include <gtest/gtest.h>

#include <vector>

#include "app/documents/app_facts.h"
#include "app/documents/window_commands.h"
#include "documents_test_env.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"

namespace app::documents::testing {
namespace {

// Written by FakeNewMetricsWin and read by the test afterwards. It sits at namespace level because
// the fake is installed as a plain function and can capture nothing. The references are only
// compared, never retained.
std::vector<ObjRef> handed;

// Takes the glyph list from argument 1 and copies its entries in order. Clearing first means the
// vector describes the latest call alone, so the counts of successive rounds do not add up.
intptr_t FakeNewMetricsWin(uint32_t, MessageArgs a) {
  handed.clear();
  const ObjRef list = a.Obj(1);
  for (int32_t i = 0; i < MListSize(list); ++i) handed.push_back(MListAt(list, i));
  return 0;  // no window to bring forward
}

class WindowCommandsTest : public DocumentsTest {
 protected:
  // Builds a list of numbered strings in place of glyphs and posts it as the current selection.
  // The reference kept in glyphs_ is overwritten without a release, so a second call in one test
  // must first release the old list.
  void Select(int count) {
    glyphs_ = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    for (int i = 0; i < count; ++i) MListInsLast(glyphs_, NewMString(kClassMString, std::to_string(i)));
    PostAppFact(Fact::kCharSelection, glyphs_);
  }
  // The selection fact is cleared before the list is released, so the fact never names a list this
  // fixture has given up.
  void TearDown() override {
    PostAppFact(Fact::kCharSelection, kNullObject);
    Release(glyphs_);
    DocumentsTest::TearDown();
  }
  ObjRef glyphs_ = kNullObject;
};

TEST_F(WindowCommandsTest, WithoutTheMetricsWindowTheMissingServiceIsNamed) {
  Select(2);
  const ObjRef view = ui::framework::NewFrameworkObject(kClassQKView);
  int16_t code = 0;
  // The handler runs only on a failure, so a code still at 0 would mean the command went through.
  TryWithFrame([&] { DoNewMetrics(view); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
  SendFree(view);
}

TEST_F(WindowCommandsTest, TheMetricsWindowGetsAtMostTheFirstHundredGlyphs) {
  DefineMethod(kClassMetricsWin, kMsgNewMetricsWin, FakeNewMetricsWin);
  const ObjRef view = ui::framework::NewFrameworkObject(kClassQKView);
  // Below, at and above the limit: with a limit of 100, the lists handed over hold 3, 100 and 100
  // entries.
  for (int count : {3, 100, 150}) {
    Select(count);
    DoNewMetrics(view);
    const int kept = count < kMetricsWindowGlyphLimit ? count : kMetricsWindowGlyphLimit;
    ASSERT_EQ(int(handed.size()), kept) << count;
    for (int i = 0; i < kept; ++i) EXPECT_EQ(handed[i], MListAt(glyphs_, i)) << count << " at " << i;
    EXPECT_EQ(MListSize(glyphs_), count) << "the selection itself stays whole";
    PostAppFact(Fact::kCharSelection, kNullObject);
    Release(glyphs_);
    // Nulled so that TearDown does not release the same list a second time.
    glyphs_ = kNullObject;
  }
  SendFree(view);
  // The method table outlives the fixture, and the missing-service test relies on this entry being
  // empty whichever test runs first.
  DefineMethod(kClassMetricsWin, kMsgNewMetricsWin, nullptr);  // the window is missing again
}

TEST(ManyWindows, MoreThanTenWindowsAskFirstAndCancelRefuses) {
  struct Case {
    std::size_t count;
    int answer;
    bool asked, allowed;
  };
  // Ten is the last count that passes unasked, so its answer of 2 is never used. At eleven the
  // answer decides: 1 allows, 2 refuses.
  const Case cases[] = {{1, 2, false, true}, {10, 2, false, true}, {11, 1, true, true}, {11, 2, true, false}};
  for (const Case& c : cases) {
    std::vector<AlertRequest> shown;
    SetAlertPresenter([&](const AlertRequest& request) {
      shown.push_back(request);
      return c.answer;
    });
    EXPECT_EQ(ConfirmManyWindows(c.count), c.allowed) << c.count;
    ASSERT_EQ(shown.size(), c.asked ? 1u : 0u) << c.count;
    if (c.asked) {
      // Answers count from 1 and buttons from 0, so answer 2 is buttons[1].
      EXPECT_EQ(shown[0].buttons[1], "Cancel");
    }
    // The presenter refers to this round's locals, so it is removed before they go out of scope.
    SetAlertPresenter({});
  }
}

TEST_F(WindowCommandsTest, ABitmapWindowForAFontWithoutBitmapsOffersToCreateThem) {
  Select(2);
  const ObjRef font = NewMString(kClassMString, "font");
  PostAppFact(Fact::kFont, font);
  const ObjRef view = ui::framework::NewFrameworkObject(kClassQKView);
  struct Case {
    int answer;  // 1 Create, 2 Cancel
    bool dialog_installed;
    int16_t failure;
    int dialogs;
  };
  // Cancel leaves the installed dialog unrun, Create runs it once, and Create without a dialog
  // fails with -4.
  const Case cases[] = {{2, true, 0, 0}, {1, true, 0, 1}, {1, false, -4, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    SetAlertPresenter([&](const AlertRequest& request) {
      messages.push_back(request.message + "|" + request.buttons[0] + "|" + request.buttons[1]);
      return c.answer;
    });
    int dialogs = 0;
    // Only a call that receives the posted font is counted.
    if (c.dialog_installed) SetBitmapSizesDialog([&](ObjRef asked) { dialogs += asked == font; });
    else SetBitmapSizesDialog({});
    int16_t failure = 0;
    TryWithFrame([&] { DoNewBitmap(view); }, [&](int16_t code, int32_t) { failure = code; });
    EXPECT_EQ(messages, std::vector<std::string>{"Font doesn't have bitmaps|Create|Cancel"});
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(dialogs, c.dialogs) << "the dialog runs on the font; no strike made: no window opens";
  }
  SetAlertPresenter({});
  SetBitmapSizesDialog({});
  PostAppFact(Fact::kFont, kNullObject);
  SendFree(view);
}

}  // namespace
}  // namespace app::documents::testing
