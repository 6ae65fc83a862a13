// Invalidation and the paint cycle, device contexts on window pixels, and PNG pictures.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "winapi/gdi.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

class Paint : public WinapiTest {
 protected:
  // Paints the whole client area of `hwnd` with `color` on every WM_PAINT.
  void PaintWith(HWND hwnd, COLORREF color) {
    rec().handlers[{hwnd, WM_PAINT}] = [color](HWND h, UINT, WPARAM, LPARAM) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT client;
      GetClientRect(h, &client);
      HBRUSH brush = CreateSolidBrush(color);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(h, &ps);
      return LRESULT{0};
    };
  }
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST_F(Paint, ParentPaintsBeforeChildAndPixelsReachThePng) {
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 30, 20, main);
  PaintWith(main, kRed);
  PaintWith(child, kBlue);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_PAINT}), (std::vector<std::string>{"main:WM_PAINT", "child:WM_PAINT"}));
  EXPECT_EQ(winapi::headless::PixelAt(main, 5, 5), kRed);
  EXPECT_EQ(winapi::headless::PixelAt(main, 15, 15), kBlue);
  EXPECT_EQ(winapi::headless::PixelAt(child, 0, 0), kBlue);
  EXPECT_EQ(winapi::headless::PixelAt(main, 100, 0), CLR_INVALID);

  char dir[] = "/tmp/winapi_png_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/main.png";
  ASSERT_TRUE(winapi::headless::SavePng(main, path));
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png), 100);
  EXPECT_EQ(cairo_image_surface_get_height(png), 80);
  auto pixel = [&](int x, int y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(png) +
                                                             y * cairo_image_surface_get_stride(png));
    return row[x] & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(pixel(15, 15), 0x0000FFu);
  EXPECT_EQ(pixel(39, 29), 0x0000FFu);
  EXPECT_EQ(pixel(40, 30), 0xFF0000u);
  cairo_surface_destroy(png);
  const std::string childPath = std::string(dir) + "/child.png";
  ASSERT_TRUE(winapi::headless::SavePng(child, childPath));
  png = cairo_image_surface_create_from_png(childPath.c_str());
  EXPECT_EQ(cairo_image_surface_get_width(png), 30);
  EXPECT_EQ(pixel(0, 0), 0x0000FFu);
  cairo_surface_destroy(png);
  std::remove(path.c_str());
  std::remove(childPath.c_str());
  rmdir(dir);
}

TEST_F(Paint, InvalidRectangleEraseThenPaintClippedToIt) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60);
  PaintWith(w, kRed);
  winapi::headless::RunUntilIdle();
  RECT seen{};
  rec().handlers[{w, WM_PAINT}] = [&seen](HWND h, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    seen = ps.rcPaint;
    RECT all{0, 0, 60, 60};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc, &all, green);  // clipped to the invalid part
    DeleteObject(green);
    EndPaint(h, &ps);
    return LRESULT{0};
  };
  rec().Clear();
  RECT r{10, 10, 20, 20};
  InvalidateRect(w, &r, TRUE);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_PAINT, WM_ERASEBKGND}), (std::vector<std::string>{"w:WM_PAINT", "w:WM_ERASEBKGND"}));
  EXPECT_EQ(seen.left, r.left);
  EXPECT_EQ(seen.top, r.top);
  EXPECT_EQ(seen.right, r.right);
  EXPECT_EQ(seen.bottom, r.bottom);
  EXPECT_EQ(winapi::headless::PixelAt(w, 10, 10), kGreen);
  EXPECT_EQ(winapi::headless::PixelAt(w, 19, 19), kGreen);
  EXPECT_EQ(winapi::headless::PixelAt(w, 20, 20), kRed);
  EXPECT_EQ(winapi::headless::PixelAt(w, 9, 15), kRed);
  // Nothing invalid: no paint.
  rec().Clear();
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Count("w", WM_PAINT), 0);
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndValidateCancels) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
  winapi::headless::RunUntilIdle();
  rec().Clear();
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  EXPECT_EQ(rec().Count("w", WM_PAINT), 1);
  EXPECT_EQ(rec().Count("w", WM_ERASEBKGND), 0);
  InvalidateRect(w, nullptr, TRUE);
  ValidateRect(w, nullptr);
  UpdateWindow(w);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Count("w", WM_PAINT), 1);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(rec().Count("w", WM_PAINT), 2);
  EXPECT_EQ(rec().Count("w", WM_ERASEBKGND), 1);
}

// A window filter takes the paint of the window or of one of its descendants, parents first
// and siblings in their order, and never one of a window outside it, however early that sits
// among the windows.
TEST_F(Paint, AWindowFilterTakesOnlyThePaintsUnderIt) {
  HWND before = Make("before", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
  HWND job = Make("job", WS_POPUP | WS_VISIBLE, 50, 0, 60, 60);
  HWND first = Make("first", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, job);
  HWND inner = Make("inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, first);
  HWND second = Make("second", WS_CHILD | WS_VISIBLE, 30, 30, 20, 20, job);
  HWND hidden = Make("hidden", WS_POPUP, 0, 50, 20, 20);
  winapi::headless::RunUntilIdle();
  const auto paint_under = [](HWND filter) {
    MSG msg{};
    return PeekMessageW(&msg, filter, WM_PAINT, WM_PAINT, PM_NOREMOVE) ? msg.hwnd : nullptr;
  };
  struct Case {
    std::vector<HWND> waiting;
    HWND filter;
    HWND painted;
  };
  const Case cases[] = {
      {{}, job, nullptr},
      {{before}, job, nullptr},
      {{before, second}, job, second},
      {{second, inner}, job, inner},
      {{second, inner, job}, job, job},
      {{before, inner}, first, inner},
      {{before, second}, first, nullptr},
      {{hidden}, hidden, nullptr},
  };
  for (const Case& c : cases) {
    for (HWND w : c.waiting) InvalidateRect(w, nullptr, FALSE);
    EXPECT_EQ(paint_under(c.filter), c.painted) << c.waiting.size();
    for (HWND w : {before, job, first, inner, second, hidden}) ValidateRect(w, nullptr);
  }
}
// RDW_ERASENOW erases at once exactly the windows that wait for their background, however
// deep they sit, and only those the flags reach; a tree where none waits hears nothing.
TEST_F(Paint, EraseNowReachesExactlyTheWindowsThatWait) {
  struct Case {
    const char* invalidated;  // the window made to wait ("" none)
    UINT flags;
    std::vector<std::string> erased;
  };
  const Case cases[] = {
      {"", RDW_ERASENOW | RDW_ALLCHILDREN, {}},
      {"leaf", RDW_ERASENOW | RDW_ALLCHILDREN, {"leaf:WM_ERASEBKGND"}},
      {"leaf", RDW_ERASENOW | RDW_NOCHILDREN, {}},
      {"middle", RDW_ERASENOW | RDW_ALLCHILDREN, {"middle:WM_ERASEBKGND"}},
      {"main", RDW_ERASENOW | RDW_NOCHILDREN, {"main:WM_ERASEBKGND"}},
  };
  for (const Case& c : cases) {
    HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80);
    HWND middle = Make("middle", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, main);
    HWND leaf = Make("leaf", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, middle);
    Make("side", WS_CHILD | WS_VISIBLE, 60, 60, 10, 10, main);
    winapi::headless::RunUntilIdle();
    const std::string which = c.invalidated;
    if (!which.empty()) {
      // Only that window: its parent's area stays valid.
      HWND target = which == "leaf" ? leaf : which == "middle" ? middle : main;
      RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN);
    }
    rec().Clear();
    RedrawWindow(main, nullptr, nullptr, c.flags);
    EXPECT_EQ(rec().Sequence({WM_ERASEBKGND}), c.erased) << which << " " << c.flags;
    DestroyWindow(main);
  }
}

// Painting and erasing at once reach only windows on the screen: under a hidden window
// nothing hears a paint message, however much waits, until it is shown; the desktop, never
// shown itself, still reaches its shown top-level windows.
TEST_F(Paint, PaintingAtOnceSkipsWhatIsOffTheScreenAndTheDesktopReachesItsWindows) {
  HWND main = Make("main", WS_POPUP, 0, 0, 80, 80);
  HWND middle = Make("middle", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 50, 50, main);
  Make("leaf", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, middle);
  winapi::headless::RunUntilIdle();
  const auto heard = [&] {
    return rec().Count("main", WM_PAINT) + rec().Count("middle", WM_PAINT) + rec().Count("leaf", WM_PAINT) +
           rec().Count("middle", WM_NCPAINT) + rec().Count("main", WM_ERASEBKGND) +
           rec().Count("middle", WM_ERASEBKGND) + rec().Count("leaf", WM_ERASEBKGND);
  };
  const UINT waitAll = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
  rec().Clear();
  RedrawWindow(main, nullptr, nullptr, waitAll | RDW_ERASENOW);
  RedrawWindow(middle, nullptr, nullptr, waitAll | RDW_UPDATENOW);
  UpdateWindow(main);
  UpdateWindow(middle);
  EXPECT_EQ(heard(), 0);

  ShowWindow(main, SW_SHOWNOACTIVATE);
  rec().Clear();
  RedrawWindow(main, nullptr, nullptr, waitAll | RDW_UPDATENOW);
  EXPECT_EQ(rec().Count("leaf", WM_PAINT), 1);
  EXPECT_EQ(rec().Count("middle", WM_NCPAINT), 1);

  ShowWindow(middle, SW_HIDE);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  rec().Clear();
  UpdateWindow(GetDesktopWindow());
  EXPECT_EQ(rec().Count("main", WM_PAINT), 1);
  EXPECT_EQ(rec().Count("middle", WM_PAINT) + rec().Count("leaf", WM_PAINT), 0);
  DestroyWindow(main);
}

// A placement call erases at once what it uncovered; one that moved, sized, showed, hid,
// reframed and restacked nothing leaves what already waits for its paint, and still sends its
// position messages.
TEST_F(Paint, PlacementErasesAtOnceOnlyWhenSomethingChanged) {
  struct Case {
    const char* what;
    std::function<void(HWND leaf, HWND side)> act;
    bool erasedAtOnce;
  };
  const Case cases[] = {
      {"nothing asked",
       [](HWND leaf, HWND) { SetWindowPos(leaf, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER); }, false},
      {"the same place and size", [](HWND leaf, HWND) { SetWindowPos(leaf, nullptr, 5, 5, 20, 20, SWP_NOZORDER); },
       false},
      {"raised while on top already",
       [](HWND leaf, HWND) { SetWindowPos(leaf, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, false},
      {"shown while visible", [](HWND leaf, HWND) { ShowWindow(leaf, SW_SHOW); }, false},
      {"moved", [](HWND leaf, HWND) { SetWindowPos(leaf, nullptr, 6, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, true},
      {"sized", [](HWND leaf, HWND) { SetWindowPos(leaf, nullptr, 0, 0, 21, 20, SWP_NOMOVE | SWP_NOZORDER); }, true},
      {"frame changed",
       [](HWND leaf, HWND) {
         SetWindowPos(leaf, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
       },
       true},
      {"restacked below its sibling",
       [](HWND leaf, HWND side) { SetWindowPos(leaf, side, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, true},
  };
  for (const Case& c : cases) {
    HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 80, 80);
    HWND leaf = Make("leaf", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, main);
    HWND side = Make("side", WS_CHILD | WS_VISIBLE, 40, 40, 20, 20, main);
    PaintWith(leaf, kBlue);
    winapi::headless::RunUntilIdle();
    ASSERT_EQ(GetWindow(main, GW_CHILD), leaf) << c.what;
    InvalidateRect(leaf, nullptr, TRUE);
    rec().Clear();
    c.act(leaf, side);
    // What the leaf heard (a move or size erases what it uncovered in the parent too).
    std::vector<std::string> atOnce = rec().Sequence({WM_WINDOWPOSCHANGING, WM_ERASEBKGND, WM_WINDOWPOSCHANGED});
    std::erase_if(atOnce, [](const std::string& seen) { return seen.rfind("leaf:", 0) != 0; });
    const std::vector<std::string> expected =
        c.erasedAtOnce ? std::vector<std::string>{"leaf:WM_WINDOWPOSCHANGING", "leaf:WM_ERASEBKGND", "leaf:WM_WINDOWPOSCHANGED"}
                       : std::vector<std::string>{"leaf:WM_WINDOWPOSCHANGING", "leaf:WM_WINDOWPOSCHANGED"};
    EXPECT_EQ(atOnce, expected) << c.what;
    // The erase left waiting comes with the paint, and the pixels end the same.
    rec().Clear();
    winapi::headless::RunUntilIdle();
    EXPECT_EQ(rec().Count("leaf", WM_ERASEBKGND), c.erasedAtOnce ? 0 : 1) << c.what;
    EXPECT_EQ(rec().Count("leaf", WM_PAINT), 1) << c.what;
    EXPECT_EQ(winapi::headless::WindowPixelAt(leaf, 0, 0), kBlue) << c.what;
    DestroyWindow(main);
  }
}

TEST_F(Paint, ClipChildrenKeepsTheParentOffItsChildren) {
  HWND main = Make("main", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 50, 50);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, main);
  PaintWith(child, kBlue);
  PaintWith(main, kRed);
  winapi::headless::RunUntilIdle();
  // Invalidating the parent alone repaints it around the child, never over it.
  rec().Clear();
  InvalidateRect(main, nullptr, TRUE);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Count("child", WM_PAINT), 0);
  EXPECT_EQ(winapi::headless::PixelAt(main, 15, 15), kBlue);
  EXPECT_EQ(winapi::headless::PixelAt(main, 5, 5), kRed);
  // Moving the child exposes its old place in the parent.
  MoveWindow(child, 30, 30, 10, 10, TRUE);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(winapi::headless::PixelAt(main, 15, 15), kRed);
  EXPECT_EQ(winapi::headless::PixelAt(main, 35, 35), kBlue);
}

TEST_F(Paint, BackgroundIsTheClassBrushAndMemoryBlitsCopy) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40);
  HDC screen = GetDC(w);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT all{0, 0, 40, 40};
  FillRect(screen, &all, black);
  ReleaseDC(w, screen);
  EXPECT_EQ(winapi::headless::PixelAt(w, 1, 1), RGB(0, 0, 0));
  // Erasing uses the class background (the window colour, white).
  InvalidateRect(w, nullptr, TRUE);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(winapi::headless::PixelAt(w, 1, 1), kWhite);

  // A canvas bitmap drawn off screen and copied in, as a double-buffered window does.
  HDC dc = GetDC(w);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT part{0, 0, 20, 40};
  FillRect(memory, &part, blue);
  EXPECT_EQ(GetPixel(memory, 5, 5), kBlue);
  BitBlt(dc, 5, 0, 10, 40, memory, 0, 0, SRCCOPY);
  EXPECT_EQ(winapi::headless::PixelAt(w, 5, 0), kBlue);
  EXPECT_EQ(winapi::headless::PixelAt(w, 14, 39), kBlue);
  EXPECT_EQ(winapi::headless::PixelAt(w, 15, 0), kWhite);
  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  SelectObject(memory, old);
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteObject(blue);
  DeleteDC(memory);
  EXPECT_EQ(WindowFromDC(dc), w);
  ReleaseDC(w, dc);
}

// A top-level window's pixels are white wherever nothing drew, at whatever size the window
// has when they are first read; what was drawn stays where it was across a resize.
TEST_F(Paint, PixelsAreWhiteUntilDrawnAndKeepTheirDrawingAcrossResizes) {
  HWND never = Make("never", WS_POPUP, 0, 0, 30, 20);
  SetWindowPos(never, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(never, nullptr, 0, 0, 70, 45, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(winapi::headless::WindowPixelAt(never, 0, 0), kWhite);
  EXPECT_EQ(winapi::headless::WindowPixelAt(never, 69, 44), kWhite) << "the pixels have the window's last size";
  EXPECT_EQ(winapi::headless::WindowPixelAt(never, 70, 44), CLR_INVALID);

  HWND drawn = Make("drawn", WS_POPUP, 0, 0, 30, 20);
  HDC dc = GetDC(drawn);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT all{0, 0, 30, 20};
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(drawn, dc);
  SetWindowPos(drawn, nullptr, 0, 0, 40, 25, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(winapi::headless::WindowPixelAt(drawn, 29, 19), kRed);
  EXPECT_EQ(winapi::headless::WindowPixelAt(drawn, 35, 22), kWhite);
}

}  // namespace
}  // namespace winapi_test
