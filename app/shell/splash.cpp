#include "app/shell/splash.h"

#include <cstdio>

#include "app/shell/palettes.h"
#include "ui/framework/app/application.h"
#include "winapi/resources.h"

namespace app::shell {
namespace {

constexpr const char16_t* kSplashClass = u"QLM_AboutBoxClass";
constexpr int kSplashBitmap = 1001;
constexpr RECT kTextRect{330, 135, 580, 280};
constexpr int kVersion[] = {5, 2, 3};
constexpr int kBuild = 4868;
constexpr char16_t kBoldToggle = 1;
// The extra mouse buttons' press, which the window layer does not name.
constexpr UINT kExtraButtonDown = 0x020B;

struct Splash {
  HWND window = nullptr;
  HWND owner = nullptr;
  HDC image = nullptr;           // the rendered picture
  HBITMAP bitmap = nullptr;      // selected into `image`
  HGDIOBJ old_bitmap = nullptr;  // what `image` held before
  bool modal = false;
  bool waiting = false;
};

Splash& State() {
  static Splash splash;
  return splash;
}

std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

LRESULT CALLBACK SplashWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(hwnd, &paint);
      const RECT& r = paint.rcPaint;
      if (State().image != nullptr) {
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, State().image, r.left, r.top, SRCCOPY);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case kExtraButtonDown:
      State().waiting = false;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Draws one run of text at (x, y), clipped to the line and to the rectangle.
int DrawRun(HDC dc, const std::u16string& text, std::size_t from, std::size_t to, int x, int y, int line,
            const RECT& rect) {
  if (to <= from) return 0;
  const auto* run = reinterpret_cast<LPCWSTR>(text.data() + from);
  const int length = static_cast<int>(to - from);
  SIZE size{};
  GetTextExtentPoint32W(dc, run, length, &size);
  RECT box{x, y, x + size.cx, std::min<LONG>(y + line, rect.bottom)};
  DrawTextW(dc, run, length, &box, DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT | DT_TOP);
  return size.cx;
}

}  // namespace

std::u16string SplashText() {
  char version[32];
  std::snprintf(version, sizeof version, "%i.%i.%i", kVersion[0], kVersion[1], kVersion[2]);
  const std::u16string bold(1, kBoldToggle);
  return u"Version " + bold + Utf16(version) + u" Win" + bold + u"\nBuild " + bold + Utf16(std::to_string(kBuild)) +
         bold + u"\n\n\nA font editor for Type 1, TrueType and OpenType fonts.\nMade by the " + bold +
         u"Quillamander" + bold + u" developers.";
}

void DrawSplashText(HDC dc, const std::u16string& text, const RECT& rect, HFONT font) {
  if (dc == nullptr || text.empty() || text[0] == 0 || font == nullptr) return;
  LOGFONTW description{};
  GetObjectW(font, sizeof description, &description);
  description.lfWeight = FW_BOLD;
  HFONT bold = CreateFontIndirectW(&description);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int line = metrics.tmHeight + metrics.tmExternalLeading;
  HGDIOBJ previous = SelectObject(dc, font);
  bool is_bold = false;
  int x = rect.left, y = rect.top;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size() && y < rect.bottom; ++i) {
    const char16_t c = text[i];
    if (c == kBoldToggle) {
      x += DrawRun(dc, text, start, i, x, y, line, rect);
      is_bold = !is_bold;
      SelectObject(dc, is_bold && bold != nullptr ? bold : font);
      start = i + 1;
    } else if (c == u'\n') {
      DrawRun(dc, text, start, i, x, y, line, rect);
      x = rect.left;
      y += line;
      start = i + 1;
    } else {
      SIZE size{};
      GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data() + start), static_cast<int>(i + 1 - start), &size);
      if (x + size.cx > rect.right) {
        DrawRun(dc, text, start, i + 1, x, y, line, rect);
        x = rect.left;
        y += line;
        start = i + 1;
      }
    }
  }
  if (y < rect.bottom) DrawRun(dc, text, start, text.size(), x, y, line, rect);
  SelectObject(dc, previous);
  if (bold != nullptr) DeleteObject(bold);
}

void ShowSplashWindow(bool modal) {
  Splash& s = State();
  if (s.window != nullptr) return;
  s.modal = modal;
  HWND frame = ui::framework::MainFrameWindowHandle();
  s.owner = frame != nullptr ? frame : GetDesktopWindow();
  WNDCLASSW cls{};
  cls.lpfnWndProc = SplashWindowProc;
  cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  cls.lpszClassName = reinterpret_cast<LPCWSTR>(kSplashClass);
  if (!RegisterClassW(&cls)) return;
  HBITMAP picture = LoadBitmapW(nullptr, MAKEINTRESOURCEW(kSplashBitmap));
  BITMAP size{};
  if (picture == nullptr || GetObjectW(picture, sizeof size, &size) == 0 || size.bmWidth < 1 || size.bmHeight < 1) {
    if (picture != nullptr) DeleteObject(picture);
    UnregisterClassW(reinterpret_cast<LPCWSTR>(kSplashClass), nullptr);
    return;
  }
  RECT around{};
  GetWindowRect(s.owner, &around);
  s.window = CreateWindowExW(WS_EX_TOOLWINDOW, reinterpret_cast<LPCWSTR>(kSplashClass), u"", WS_POPUP | WS_CLIPCHILDREN,
                             (around.left + around.right - size.bmWidth) / 2,
                             (around.top + around.bottom - size.bmHeight) / 2, size.bmWidth, size.bmHeight, s.owner,
                             nullptr, nullptr, nullptr);
  if (s.window == nullptr) {
    DeleteObject(picture);
    UnregisterClassW(reinterpret_cast<LPCWSTR>(kSplashClass), nullptr);
    return;
  }
  HDC window_dc = GetDC(s.window);
  s.image = CreateCompatibleDC(window_dc);
  s.bitmap = s.image != nullptr ? CreateCompatibleBitmap(window_dc, size.bmWidth, size.bmHeight) : nullptr;
  s.old_bitmap = s.bitmap != nullptr ? SelectObject(s.image, s.bitmap) : nullptr;
  ReleaseDC(s.window, window_dc);
  if (s.old_bitmap == nullptr) {
    DeleteObject(picture);
    CloseSplashWindow(false);
    return;
  }
  HDC source = CreateCompatibleDC(s.image);
  HGDIOBJ source_old = SelectObject(source, picture);
  BitBlt(s.image, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, source_old);
  DeleteDC(source);
  DeleteObject(picture);

  const int height = -(9 * GetDeviceCaps(s.image, LOGPIXELSY) / 72);
  HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                           u"Verdana");
  DrawSplashText(s.image, SplashText(), kTextRect, font);
  if (font != nullptr) DeleteObject(font);

  if (modal) {
    s.waiting = true;
    SetPalettesShown(false);
    EnableWindow(s.owner, FALSE);
  }
  ShowWindow(s.window, SW_SHOW);
  UpdateWindow(s.window);
}

void CloseSplashWindow(bool modal) {
  Splash& s = State();
  if (s.window == nullptr) return;
  while (s.waiting) {
    MSG msg{};
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  s.waiting = false;
  if (modal) {
    SetPalettesShown(true);
    EnableWindow(s.owner, TRUE);
  }
  DestroyWindow(s.window);
  if (s.image != nullptr) {
    if (s.old_bitmap != nullptr) SelectObject(s.image, s.old_bitmap);
    DeleteDC(s.image);
  }
  if (s.bitmap != nullptr) DeleteObject(s.bitmap);
  UnregisterClassW(reinterpret_cast<LPCWSTR>(kSplashClass), nullptr);
  s = Splash{};
}

bool SplashWindowShown() { return State().window != nullptr; }

}  // namespace app::shell
