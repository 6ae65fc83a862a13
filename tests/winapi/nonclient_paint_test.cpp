// What windows show outside their client areas: border, caption and the menu bar.
#include <gtest/gtest.h>

#include <string>

#include "tests/winapi/winapi_test_support.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"

namespace winapi_test {
namespace {

using winapi::headless::WindowPixelAt;

class NonClient : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    bar_ = CreateMenu();
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&File");
    AppendMenuW(bar_, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Edit");
    AppendMenuW(bar_, MF_STRING | MF_RIGHTJUSTIFY, 900, u"&Help");
    frame_ = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
    ASSERT_TRUE(SetMenu(frame_, bar_));
    winapi::headless::RunUntilIdle();
  }
  // The item's rectangle in window coordinates.
  RECT ItemRect(HWND hwnd, HMENU menu, int item) {
    RECT r{}, wr{};
    EXPECT_TRUE(GetMenuItemRect(hwnd, menu, static_cast<UINT>(item), &r));
    GetWindowRect(hwnd, &wr);
    return RECT{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
  }
  // How many pixels of a rectangle (window coordinates) have a colour.
  int Count(HWND hwnd, const RECT& r, COLORREF color) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += WindowPixelAt(hwnd, x, y) == color ? 1 : 0;
    }
    return n;
  }
  HWND frame_ = nullptr;
  HMENU bar_ = nullptr;
};

TEST_F(NonClient, Picture) {
  winapi::headless::SaveWindowPng(frame_, "/tmp/nc_frame.png");
}

}  // namespace
}  // namespace winapi_test
