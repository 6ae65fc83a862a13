#include "app/outline/outline_window.h"

#include <cstdlib>
#include <map>
#include <string>

#include "app/outline/outline_window_layout.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"
#include "ui/framework/canvas/offscreen_canvas.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/document_window_proc.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace {

constexpr COLORREF kButtonFace = RGB(236, 233, 216);
constexpr COLORREF kButtonShadow = RGB(172, 168, 153);
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr int kIconCharOffset = 103;

struct OutlineWindows {
  std::map<HWND, OutlineWindow*> open;
  ui::framework::CascadeState cascade;  // the outline windows' cascade
};
OutlineWindows& Windows() {
  static OutlineWindows windows;
  return windows;
}

std::u16string Utf16(std::string_view s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

void Fill(HDC dc, const Rect& r, COLORREF colour) {
  const RECT area{r.left, r.top, r.right, r.bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// Draws text in a 13-pixel font of the face, centred in the rectangle or from its left.
void Text(HDC dc, const Rect& r, std::u16string_view text, const char16_t* face, bool centred) {
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT area{r.left, r.top, r.right, r.bottom};
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area,
            (centred ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  SelectObject(dc, old);
  DeleteObject(font);
}

// The Unicode value of a glyph: its tag, else the one its "uniXXXX" name gives, else -1.
int32_t GlyphUnicode(ObjRef character, const std::string& name) {
  if (TagKnown(character, kTagUnicode)) return TagLong(character, kTagUnicode);
  if (name.size() == 7 && name.compare(0, 3, "uni") == 0) {
    char* end = nullptr;
    const long value = std::strtol(name.c_str() + 3, &end, 16);
    if (end == name.c_str() + 7) return static_cast<int32_t>(value);
  }
  return -1;
}

// The application fact "KeyViewType" with the name of the kind of key view.
void PostKeyViewType(std::string_view type) {
  if (const auto& post = CurrentNotificationServices().post_key_view_type) post(type);
}

}  // namespace

int OutlineWindow::OpenCount() { return static_cast<int>(Windows().open.size()); }

OutlineWindow* OutlineWindow::FromHandle(HWND hwnd) {
  const auto it = Windows().open.find(hwnd);
  return it == Windows().open.end() ? nullptr : it->second;
}

void OutlineWindow::SetParentTitle(std::string_view parent) {
  parent_title_ = parent;
  const ObjRef character = view_->Character();
  const ObjRef font = TagObject(character, kTagFont);
  const int32_t number = TagLong(character, kTagCharNum);
  const std::string name = font != kNullObject ? CharNameOrCode(font, number, true) : std::string();
  title_ = OutlineWindowTitle(parent, name, GlyphUnicode(character, name));
  if (hwnd_ != nullptr) SetWindowTextW(hwnd_, Utf16(title_).c_str());
}

POINT OutlineWindow::ViewOrigin() const { return {0, kFeedbackBarHeight}; }

void OutlineWindow::Resized(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  const int h_bar = GetSystemMetrics(SM_CYHSCROLL), v_bar = GetSystemMetrics(SM_CXVSCROLL);
  const OutlineWindowFrames frames = LayOutOutlineWindow(width_, height_, h_bar, v_bar);
  const int view_width = std::max(frames.vertical_bar.left - frames.scroll.left, 1);
  const int view_height = std::max(frames.horizontal_bar.top - frames.scroll.top, 1);
  view_->SetViewSize(view_width, view_height);
  const BufferParams p = view_->ScreenParams();
  screen_ = ui::framework::NewOSCanvasFromParms(p.origin.x, p.origin.y, p.scale.x, p.scale.y, p.bounds);
  view_->AttachScreen(screen_);
  view_->Zoom(view_->Scale(), view_->Centre());
}

void OutlineWindow::PaintBar(HDC dc) {
  FeedbackBar::Painter painter;
  painter.erase = [dc](const Rect& r) { Fill(dc, r, kButtonFace); };
  painter.gray_line = [dc](const Rect& r) { Fill(dc, r, kGray); };
  painter.icon = [dc](const Rect& r, int icon) {
    // The icon bitmaps are not among the resources: the icon font's character stands in.
    const char16_t text[1] = {static_cast<char16_t>(static_cast<uint8_t>(icon - kIconCharOffset))};
    Text(dc, r, std::u16string_view(text, 1), u"IconFont", false);
  };
  painter.text = [dc](const Rect& r, const std::string& text) { Text(dc, r, Utf16(text), u"Arial", true); };
  bar_.SetPainter(painter);
  bar_.Paint(true);
  Fill(dc, {0, 1, width_, 2}, kButtonShadow);
}

void OutlineWindow::Paint(HDC dc) {
  view_->SetStateBits(kViewRedraw);
  view_->UpdateScreen();
  Fill(dc, {0, 0, width_, height_}, kButtonFace);
  const POINT at = ViewOrigin();
  if (auto* screen = dynamic_cast<ui::framework::Canvas*>(screen_.get())) {
    const Rect visible = view_->VisibleRect();
    const POINT top_left = screen->UserToDevice(visible.left, visible.bottom);
    BitBlt(dc, at.x, at.y, view_->ViewWidth(), view_->ViewHeight(), screen->Dc(), top_left.x, top_left.y, SRCCOPY);
  }
  PaintBar(dc);
}

OutlineWindow* OpenOutlineWindowIn(HWND client, ObjRef document, int32_t glyph, std::string_view parent_title) {
  const ObjRef font = document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
  if (font == kNullObject || client == nullptr) Failure(kErrNotEnoughMemory, 0);
  const ObjRef character = FontGetChar(font, glyph, nullptr, true);
  auto window = std::unique_ptr<OutlineWindow>(new OutlineWindow());
  window->character_ = Retain(character);
  ViewMenuChecks checks;
  window->view_ = std::make_unique<OutlineView>(character, &window->bar_, checks);

  RECT main{};
  GetClientRect(client, &main);
  const ClientSize size = ProposedOutlineClient(main.right - main.left, main.bottom - main.top);
  RECT outer{0, 0, size.width, size.height};
  AdjustWindowRect(&outer, kOutlineWindowStyle, FALSE);
  MDICREATESTRUCTW create{u"MDOCUMENT", u"", nullptr, 0, GetSystemMetrics(SM_CYCAPTION),
                          outer.right - outer.left, outer.bottom - outer.top, kOutlineWindowStyle, 0};
  HWND hwnd = reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  if (hwnd == nullptr) {
    Release(window->character_);
    Failure(kErrNotEnoughMemory, 0);
  }
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(kOutlineWindowStyle));
  window->hwnd_ = hwnd;
  ui::framework::ArrangeMDIChild(hwnd, ui::framework::WindowKind::kOutline, OutlineWindow::OpenCount(),
                                 Windows().cascade);
  OutlineWindow* w = window.release();
  Windows().open[hwnd] = w;
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OutlineWinProc));
  RECT inside{};
  GetClientRect(hwnd, &inside);
  w->Resized(inside.right - inside.left, inside.bottom - inside.top);
  w->view_->Setup();
  w->view_->Notifications().SetDocMan(QlmDocDM(document));
  w->SetParentTitle(parent_title);
  w->bar_.ShowNothing();
  // The opener orders the new window to the front.
  ShowWindow(hwnd, SW_SHOW);
  SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  return w;
}

OutlineWindow* OpenOutlineWindow(ObjRef document, int32_t glyph, std::string_view parent_title) {
  std::string parent(parent_title);
  if (parent.empty() && document != kNullObject) {
    // Without the font window's title the font's name stands for it.
    const ObjRef font = TagObject(document, kTagFont);
    const ObjRef name = font != kNullObject ? TagObject(font, kTagName) : kNullObject;
    if (name != kNullObject && IsKindOf(name, kClassMString)) parent = MStrView(name);
  }
  return OpenOutlineWindowIn(ui::framework::MDIClientWindowHandle(), document, glyph, parent);
}

void CloseAllOutlineWindows() {
  while (!Windows().open.empty()) DestroyWindow(Windows().open.begin()->first);
}

LRESULT CALLBACK OutlineWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  OutlineWindow* w = OutlineWindow::FromHandle(hwnd);
  if (w == nullptr) return ui::framework::MDIChildProc(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  bool handled = true;
  const bool ok = TryWithFrame(
      [&] {
        switch (message) {
          case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(hwnd, &paint);
            w->Paint(dc);
            EndPaint(hwnd, &paint);
            break;
          }
          case WM_ERASEBKGND:
            result = 1;
            break;
          case WM_SIZE:
            result = ui::framework::MDIChildProc(hwnd, message, wParam, lParam);
            if (LOWORD(lParam) != 0 || HIWORD(lParam) != 0) {
              w->Resized(LOWORD(lParam), HIWORD(lParam));
              if (GetPref(kPrefFitAfterResize) != 0) w->View().FitInWindow(true);
            }
            break;
          case WM_GETMINMAXINFO: {
            RECT minimum{0, 0, kOutlineMinClientWidth, kOutlineMinClientHeight};
            AdjustWindowRect(&minimum, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), FALSE);
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize = POINT{minimum.right - minimum.left, minimum.bottom - minimum.top};
            const ClientSize maximum =
                OutlineMaximumSize(info->ptMaxTrackSize.x, info->ptMaxTrackSize.y, GetSystemMetrics(SM_CXFULLSCREEN),
                                   GetSystemMetrics(SM_CYFULLSCREEN));
            info->ptMaxTrackSize = POINT{maximum.width, maximum.height};
            break;
          }
          case WM_MOUSEWHEEL:
            if (LOWORD(wParam) == MK_CONTROL) {
              POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
              ScreenToClient(hwnd, &p);
              const POINT at = w->ViewOrigin();
              const BufferParams view = w->View().ScreenParams();
              const FixedPoint mouse{view.origin.x + FixedDivide((p.x - at.x) << 16, view.scale.x),
                                     view.origin.y - FixedDivide((p.y - at.y) << 16, view.scale.y)};
              w->View().WheelZoom(static_cast<int16_t>(HIWORD(wParam)) / 120, mouse);
              InvalidateRect(hwnd, nullptr, FALSE);
            } else {
              handled = false;
            }
            break;
          case WM_KEYDOWN:
            if (wParam >= VK_LEFT && wParam <= VK_DOWN) {
              InvalidateRect(hwnd, nullptr, FALSE);
              UpdateWindow(hwnd);
            } else {
              handled = false;
            }
            break;
          case WM_SHOWWINDOW:
            w->Bar().ShowNothing();
            handled = false;
            break;
          case WM_CLOSE:
            PostKeyViewType("NoView");
            SendMessageW(GetParent(hwnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
            break;
          case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_RESTORE || (wParam & 0xFFF0) == SC_MAXIMIZE) PostKeyViewType("OutlineView");
            handled = false;
            break;
          case WM_DESTROY:
            Windows().open.erase(hwnd);
            Release(w->character_);
            delete w;
            w = nullptr;
            handled = false;
            break;
          default:
            handled = false;
        }
      },
      [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  if (ok && handled) return result;
  if (!ok && message == WM_PAINT) return 0;
  return ui::framework::MDIChildProc(hwnd, message, wParam, lParam);
}
