// The header control: columns inserted, read (texts cut whole characters at a time), changed
// and deleted; their rectangles side by side; custom drawing asked before and after painting.
#include <string>
#include <vector>

#include "control_fixture.h"
#include "control_test_support.h"
#include "winapi/controls/date_time_picker.h"
#include "winapi/controls/header.h"

namespace winapi_test {
namespace {

// Drives a header control with window messages alone and checks what it answers. Each test gets a
// new control, 200 by 20 with id 50, from the set-up, and fills it through Insert. The column test
// then reads rectangles, texts and widths back by index, so its expectations depend on the order
// of the inserts before them. The drawing test answers the control's WM_NOTIFY itself and records
// the stages that each forced repaint reports.
class HeaderTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    header = MakeControl(WC_HEADERW, u"", 0, 0, 0, 200, 20, dialog, 50);
    ASSERT_NE(header, nullptr);
  }
  LRESULT Insert(WPARAM at, int width, const char* text) {
    HDITEMA item{};
    item.mask = HDI_WIDTH | HDI_TEXT;
    item.cxy = width;
    item.pszText = const_cast<LPSTR>(text);
    return SendMessageW(header, HDM_INSERTITEMA, at, reinterpret_cast<LPARAM>(&item));
  }
  HWND header = nullptr;
};

TEST_F(HeaderTest, ColumnsAreInsertedReadChangedAndDeleted) {
  EXPECT_EQ(Insert(0, 50, "Name"), 0);
  // The literal is split before the last letter because a hex escape takes every hex digit after
  // it, and e is one.
  EXPECT_EQ(Insert(9, 30, "Gr\xC3\xB6\xC3\x9F" "e"), 1) << "past the end: appended";
  EXPECT_EQ(Insert(1, 80, "Code"), 1);
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
  // Code, inserted at 1, moved the 30 wide column to index 2, so the left edges are the running
  // sums 0, 50 and 50 + 80 = 130.
  const struct {
    int index;
    RECT rect;
  } rects[] = {{0, {0, 0, 50, 20}}, {1, {50, 0, 130, 20}}, {2, {130, 0, 160, 20}}};
  for (const auto& r : rects) {
    RECT got{};
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMRECT, r.index, reinterpret_cast<LPARAM>(&got)));
    EXPECT_TRUE(got.left == r.rect.left && got.right == r.rect.right && got.bottom == r.rect.bottom) << r.index;
  }
  // The text is 7 bytes and the room includes the terminator. Room 4 leaves 3 bytes, the third
  // being half of a two-byte character, so only Gr remains; room 5 fits that character whole.
  const struct {
    int room;
    const char* text;
  } reads[] = {{32, "Gr\xC3\xB6\xC3\x9F" "e"}, {4, "Gr"}, {5, "Gr\xC3\xB6"}, {1, ""}};
  for (const auto& r : reads) {
    char text[32] = "unchanged";
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = r.room;
    ASSERT_TRUE(SendMessageW(header, HDM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, r.text) << r.room << " bytes of room";
    EXPECT_EQ(item.cxy, 30);
  }
  HDITEMA narrower{};
  narrower.mask = HDI_WIDTH;
  narrower.cxy = -10;
  ASSERT_TRUE(SendMessageW(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&narrower)));
  RECT first{};
  SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first));
  EXPECT_EQ(first.left, 0) << "a negative width is no width";
  EXPECT_FALSE(SendMessageW(header, HDM_SETITEMA, 3, reinterpret_cast<LPARAM>(&narrower)));
  EXPECT_FALSE(SendMessageW(header, HDM_DELETEITEM, 3, 0));
  EXPECT_FALSE(SendMessageW(header, HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&first)));
  EXPECT_TRUE(SendMessageW(header, HDM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(HeaderTest, CustomDrawingIsAskedBeforeAndAfterWhenThePartyWantsIt) {
  Insert(0, 60, "Left");
  std::vector<DWORD> stages;
  LRESULT answer = CDRF_DODEFAULT;
  rec().anyWindow[WM_NOTIFY] = [&](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
    // Every WM_NOTIFY starts with an NMHDR, so hdr can be read before the code shows that the rest
    // is an NMCUSTOMDRAW.
    const auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(lp);
    if (cd->hdr.code != NM_CUSTOMDRAW || cd->hdr.idFrom != 50) return 0;
    stages.push_back(cd->dwDrawStage);
    EXPECT_NE(cd->hdc, nullptr);
    return answer;
  };
  // The stage after painting comes only when asked for, even if the default painting is skipped.
  const struct {
    LRESULT answer;
    std::vector<DWORD> stages;
  } cases[] = {{CDRF_DODEFAULT, {CDDS_PREPAINT}},
               {CDRF_NOTIFYPOSTPAINT, {CDDS_PREPAINT, CDDS_POSTPAINT}},
               {CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT, {CDDS_PREPAINT, CDDS_POSTPAINT}}};
  for (const auto& c : cases) {
    answer = c.answer;
    stages.clear();
    InvalidateRect(header, nullptr, TRUE);
    // Paints at once, so the stages are complete before they are compared.
    UpdateWindow(header);
    EXPECT_EQ(stages, c.stages) << c.answer;
  }
}

}  // namespace
}  // namespace winapi_test
