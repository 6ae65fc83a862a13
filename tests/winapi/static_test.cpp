// The STATIC class: click notifications, pictures and their sizes, parent colours, the
// rectangle and frame kinds, text alignment and owner drawing.
#include "control_test_support.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;
using Codes = std::vector<int>;

// Gives each test a visible parent window that receives the notifications, colour requests and
// draw requests of the controls under test.
class Static : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    parent_ = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  }
  // Destroying the parent also destroys the controls a test left in it, while the base fixture is
  // still set up.
  void TearDown() override {
    DestroyWindow(parent_);
    WinapiTest::TearDown();
  }
  // Runs the queue and then clears the record, so that tests count just the messages that come
  // after creation and first painting.
  HWND MakeStatic(const char16_t* text, DWORD style, int id, int x = 10, int y = 10, int w = 120, int h = 20) {
    HWND s = MakeControl(u"STATIC", text, style, x, y, w, h, parent_, id);
    hl::RunUntilIdle();
    rec().Clear();
    return s;
  }
  static SIZE SizeOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }
  // The leftmost and rightmost columns holding dark (text) pixels, or {-1, -1}.
  static std::pair<int, int> InkColumns(HWND hwnd, int width, int height) {
    int first = -1, last = -1;
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        if (GetGValue(hl::PixelAt(hwnd, x, y)) < 128) {
          // Columns are scanned from left to right: the first hit is kept, while the last one
          // moves along with each further column that holds ink.
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }
  HWND parent_ = nullptr;
};

TEST_F(Static, NotifyStyleReportsClicksOtherwiseTheMousePassesThrough) {
  HWND plain = MakeStatic(u"Plain", SS_LEFT, 1, 10, 10);
  HWND notify = MakeStatic(u"Notify", SS_LEFT | SS_NOTIFY, 2, 10, 40);
  // Without SS_NOTIFY the control is transparent to the mouse, so the parent gets the button
  // message itself and no command.
  hl::Click(plain, 5, 5);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("parent", WM_LBUTTONDOWN), 1);
  EXPECT_EQ(CommandCodes("parent", 1), Codes{});
  // The pause separates the earlier click from the next two. Those follow each other with no time
  // between, so they count as a click and a double click.
  hl::AdvanceClock(600);
  hl::Click(notify, 5, 5);
  hl::Click(notify, 5, 5);
  hl::RunUntilIdle();
  EnableWindow(notify, FALSE);
  EnableWindow(notify, TRUE);
  hl::RunUntilIdle();
  EXPECT_EQ(CommandCodes("parent", 2), (Codes{STN_CLICKED, STN_DBLCLK, STN_DISABLE, STN_ENABLE}));
  EXPECT_EQ(SendMessageW(notify, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Static, PictureKindsTakeMatchingPicturesAndTheirSize) {
  // Made larger than the pictures, so that a control taking on its picture's size shows.
  HWND icon = MakeStatic(u"", SS_ICON, 1, 10, 10, 100, 100);
  HWND bitmap = MakeStatic(u"", SS_BITMAP, 2, 120, 10, 100, 100);
  HWND centred = MakeStatic(u"", SS_BITMAP | SS_CENTERIMAGE, 3, 10, 120, 40, 40);
  auto picture = static_cast<HICON>(LoadImageW(nullptr, u"aMainIcon", IMAGE_ICON, 0, 0, 0));
  ASSERT_NE(picture, nullptr);
  HBITMAP bits = CreateBitmap(7, 5, 1, 32, nullptr);

  EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bits)), 0);  // wrong type
  // Setting a picture returns the previous one, which is 0 both for a refusal and for a first
  // picture. Asking for the picture tells the two apart.
  EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), 0);
  EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(picture), 0), 0);
  EXPECT_EQ(SendMessageW(icon, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(picture));
  EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(picture));
  EXPECT_EQ(SizeOf(icon).cx, 16);
  EXPECT_EQ(SizeOf(icon).cy, 16);

  EXPECT_EQ(SendMessageW(bitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bits)), 0);
  // The second call returns the bitmap set by the first, as the picture it replaces.
  EXPECT_EQ(SendMessageW(bitmap, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bits)),
            reinterpret_cast<LRESULT>(bits));
  EXPECT_EQ(SizeOf(bitmap).cx, 7);
  EXPECT_EQ(SizeOf(bitmap).cy, 5);

  SendMessageW(centred, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bits));
  EXPECT_EQ(SizeOf(centred).cx, 40);  // a centred picture leaves the control's size alone
  hl::RunUntilIdle();
  // Centred in 40 by 40, the 7 by 5 bitmap covers about columns 16 to 22 and rows 17 to 21. So
  // (20, 20) is inside the picture and (2, 2) shows the control's background.
  EXPECT_EQ(hl::PixelAt(centred, 20, 20), RGB(0, 0, 0));
  EXPECT_EQ(hl::PixelAt(centred, 2, 2), GetSysColor(COLOR_BTNFACE));
  // The controls that hold the bitmap go before the bitmap is deleted. The icon control refused it
  // and can stay until TearDown.
  DestroyWindow(bitmap);
  DestroyWindow(centred);
  DeleteObject(bits);
}

TEST_F(Static, IconStaticLoadsTheIconItsTextNames) {
  HWND icon = MakeStatic(u"aMainIcon", SS_ICON, 1, 10, 10, 64, 64);
  EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
  EXPECT_EQ(SizeOf(icon).cx, 16);
  // A text that names no icon leaves the control without a picture and with the size it was made
  // with.
  HWND missing = MakeStatic(u"NoSuchIcon", SS_ICON, 2, 100, 10, 64, 64);
  EXPECT_EQ(SendMessageW(missing, STM_GETICON, 0, 0), 0);
  EXPECT_EQ(SizeOf(missing).cx, 64);
}

TEST_F(Static, ParentColoursFillTheLabel) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Set before the control is made, because MakeStatic already lets it paint. The brush returned
  // here fills the label's background.
  rec().anyWindow[WM_CTLCOLORSTATIC] = [&](HWND, UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(red); };
  HWND s = MakeStatic(u"", SS_LEFT, 1);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(s, 60, 10), RGB(255, 0, 0));
  // The control goes first, as painting it again would use the brush.
  DestroyWindow(s);
  DeleteObject(red);
}

TEST_F(Static, RectanglesAndFramesPaintTheirColours) {
  struct Case {
    DWORD kind;
    int colour;
    bool filled;
  };
  const Case cases[] = {
      {SS_BLACKRECT, COLOR_WINDOWFRAME, true},  {SS_GRAYRECT, COLOR_BACKGROUND, true},
      {SS_WHITERECT, COLOR_WINDOW, true},       {SS_BLACKFRAME, COLOR_WINDOWFRAME, false},
      {SS_GRAYFRAME, COLOR_BACKGROUND, false},  {SS_WHITEFRAME, COLOR_WINDOW, false},
  };
  // Under the frames lies a green parent, so that an unpainted inside shows.
  rec().anyWindow[WM_ERASEBKGND] = [](HWND hwnd, UINT, WPARAM wParam, LPARAM) -> LRESULT {
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wParam), &r, green);
    DeleteObject(green);
    // A nonzero result says the background has been erased.
    return 1;
  };
  for (const Case& c : cases) {
    HWND s = MakeStatic(u"", c.kind, 1, 10, 10, 30, 30);
    // Has the parent erase itself again, so that green lies behind the new control before the
    // pixels are read.
    InvalidateRect(parent_, nullptr, TRUE);
    hl::RunUntilIdle();
    EXPECT_EQ(hl::PixelAt(s, 0, 0), GetSysColor(c.colour)) << "kind " << c.kind;
    // The middle of the 30 by 30 control: a rectangle has its own colour there, a frame leaves the
    // parent's green.
    EXPECT_EQ(hl::PixelAt(s, 15, 15), c.filled ? GetSysColor(c.colour) : RGB(0, 255, 0)) << "kind " << c.kind;
    DestroyWindow(s);
  }
}

TEST_F(Static, TextKindsAlignTheirText) {
  const int width = 200, height = 20;
  HWND left = MakeStatic(u"Label", SS_LEFT, 1, 0, 0, width, height);
  HWND centre = MakeStatic(u"Label", SS_CENTER, 2, 0, 30, width, height);
  HWND right = MakeStatic(u"Label", SS_RIGHT, 3, 0, 60, width, height);
  hl::RunUntilIdle();
  const auto l = InkColumns(left, width, height);
  const auto c = InkColumns(centre, width, height);
  const auto r = InkColumns(right, width, height);
  // InkColumns gives -1 when nothing dark was drawn, which would pass the upper bound below.
  ASSERT_GE(l.first, 0);
  EXPECT_LT(l.first, 3);
  EXPECT_GT(r.second, width - 4);
  // The same text must cover the same width wherever it is placed.
  EXPECT_EQ(l.second - l.first, r.second - r.first);
  // Compares the empty columns on the left with those on the right; two columns are allowed for
  // rounding.
  EXPECT_NEAR(c.first, width - 1 - c.second, 2);
}

TEST_F(Static, OwnerDrawnStaticGetsDrawItem) {
  std::vector<DRAWITEMSTRUCT> drawn;
  // The structure is copied because the pointer in lParam holds good only while the message is
  // being handled. The handler is in place before the control exists, so its first paint is
  // caught.
  rec().anyWindow[WM_DRAWITEM] = [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
    drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  };
  HWND s = MakeControl(u"STATIC", u"", SS_OWNERDRAW | WS_DISABLED, 10, 10, 40, 30, parent_, 9);
  hl::RunUntilIdle();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].CtlType, ODT_STATIC);
  EXPECT_EQ(drawn[0].CtlID, 9u);
  EXPECT_EQ(drawn[0].hwndItem, s);
  EXPECT_EQ(drawn[0].itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(drawn[0].itemState, ODS_DISABLED);
  // The item rectangle is in the control's own coordinates, so its bottom is the control's height.
  EXPECT_EQ(drawn[0].rcItem.bottom, 30);
}

}  // namespace
}  // namespace winapi_test
