// Fills, lines, text and blits at the main window's size (1466 × 790), on the headless back end.
// "FullRepaint" is one frame as a canvas window draws it: a back buffer filled, a grid, cells
// with outlines, labels, an XOR selection frame, then the buffer copied to the window.
#include <benchmark/benchmark.h>

#include <string>

#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace {

constexpr int kWidth = 1466, kHeight = 790;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct Window {
  HWND hwnd = nullptr;
  HDC screen = nullptr;
  HDC back = nullptr;
  HBITMAP bitmap = nullptr;
  Window() {
    winapi::headless::UseHeadless();
    winapi::headless::SetScreenSize(1920, 1080);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"BenchCanvas";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, u"BenchCanvas", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                           nullptr, nullptr);
    screen = GetDC(hwnd);
    back = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    SelectObject(back, bitmap);
  }
  ~Window() {
    DeleteDC(back);
    DeleteObject(bitmap);
    ReleaseDC(hwnd, screen);
    DestroyWindow(hwnd);
  }
};

void FillWindow(benchmark::State& state) {
  Window w;
  HBRUSH brush = CreateSolidBrush(RGB(240, 240, 240));
  const RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) FillRect(w.back, &all, brush);
  DeleteObject(brush);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(FillWindow)->Unit(benchmark::kMillisecond);

void BlitWindow(benchmark::State& state) {
  Window w;
  for (auto _ : state) BitBlt(w.screen, 0, 0, kWidth, kHeight, w.back, 0, 0, SRCCOPY);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BlitWindow)->Unit(benchmark::kMillisecond);

void XorWindow(benchmark::State& state) {
  Window w;
  for (auto _ : state) PatBlt(w.back, 0, 0, kWidth, kHeight, DSTINVERT);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(XorWindow)->Unit(benchmark::kMillisecond);

void FullRepaint(benchmark::State& state) {
  Window w;
  HDC dc = w.back;
  HBRUSH paper = CreateSolidBrush(RGB(255, 255, 255));
  HBRUSH cell = CreateSolidBrush(RGB(230, 236, 250));
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
  HPEN outline = CreatePen(PS_SOLID, 1, RGB(40, 40, 40));
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0, u"Arial");
  const RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(dc, &all, paper);
    SelectObject(dc, grid);
    for (int x = 0; x < kWidth; x += 40) {
      MoveToEx(dc, x, 0, nullptr);
      LineTo(dc, x, kHeight);
    }
    for (int y = 0; y < kHeight; y += 40) {
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, kWidth, y);
    }
    SelectObject(dc, outline);
    SelectObject(dc, cell);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (int y = 0; y + 40 <= kHeight; y += 80) {
      for (int x = 0; x + 40 <= kWidth; x += 80) {
        Rectangle(dc, x + 4, y + 4, x + 37, y + 37);
        TextOutW(dc, x + 8, y + 12, u"Ag", 2);
      }
    }
    SetROP2(dc, R2_XORPEN);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 100, 100, 700, 500);
    SetROP2(dc, R2_COPYPEN);
    BitBlt(w.screen, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
  }
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(paper), static_cast<HGDIOBJ>(cell), static_cast<HGDIOBJ>(grid),
                    static_cast<HGDIOBJ>(outline), static_cast<HGDIOBJ>(font)}) {
    DeleteObject(o);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
