/*
 * Paints a narrow child window of row labels, placed to match rows whose position the owner
 * supplies. Each paint asks the stored callback for the row places and the mode, so a change shows
 * once the window is repainted. The window procedure finds its object through a pointer in the
 * window's user data, which is set after creation and cleared before destruction. Label texts come
 * from the string catalogue.
 */
#include "app/metrics/metrics_info_view.h"

#include <algorithm>

#include "bytes/utf.h"
#include "ui/framework/startup_settings.h"
#include "ui/platform/services/string_catalog.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace app::metrics {
namespace {

// Each string is both the catalogue key and the text shown when the catalogue has none. The order
// is that of the table's rows.
constexpr const char* kRowKeys[kMetricsTableRows] = {"Glyph:", "Width:", "Left:", "Right:", "Kernings:"};
constexpr const char* kVerticalRowKeys[kMetricsTableRows] = {"Glyph:", "Height:", "Top:", "Bottom:", "Kernings:"};

const COLORREF kGround = RGB(0xD5, 0xD5, 0xD5);
// Black at an alpha of 0x2F over the ground.
const COLORREF kRule = RGB(0xAE, 0xAE, 0xAE);
constexpr int kTextLeft = 8;      // the labels start 8 pixels in
constexpr int kLabelPoints = 13;  // in the face of the text fields
constexpr char16_t kClassName[] = u"MetricsInfoView";

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

LRESULT CALLBACK InfoViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: return 1;  // the painting covers the whole view
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(hwnd, &paint);
      if (dc != nullptr) {
        RECT client{};
        GetClientRect(hwnd, &client);
        const auto* view = reinterpret_cast<const MetricsInfoView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Without an object, as during creation, the default state has a row height of 0 and only
        // the ground is painted.
        const MetricsInfoState state = view != nullptr ? view->State() : MetricsInfoState{};
        DrawMetricsRowLabels(dc, client.right, client.bottom, state.rows, state.vertical);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Registered with every view made: a class registered before is kept as it is.
void RegisterInfoViewClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = InfoViewProc;
  wc.lpszClassName = kClassName;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassExW(&wc);
}

}  // namespace

std::array<std::u16string, kMetricsTableRows> MetricsRowLabels(bool vertical) {
  std::array<std::u16string, kMetricsTableRows> labels;
  for (int32_t row = 0; row < kMetricsTableRows; ++row) {
    const char* key = (vertical ? kVerticalRowKeys : kRowKeys)[row];
    const std::string text = ui::platform::CatalogText("Localizable", key);
    labels[static_cast<size_t>(row)] = bytes::Utf8ToUtf16(text.empty() ? std::string(key) : text);
  }
  return labels;
}

void DrawMetricsRowLabels(HDC dc, int width, int height, const MetricsRowPlaces& rows, bool vertical) {
  const RECT all{0, 0, width, height};
  HBRUSH ground = CreateSolidBrush(kGround);
  FillRect(dc, &all, ground);
  DeleteObject(ground);
  if (rows.row_height <= 0) return;
  // A rule at the top of every row and under the last; the right edge along the rows.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, kRule);
  const int bottom = rows.first_top + kMetricsTableRows * rows.row_height;
  for (int32_t k = 0; k <= kMetricsTableRows; ++k) {
    const int y = rows.first_top + k * rows.row_height;
    // LineTo leaves out its end pixel. At width 60 the upper rules cover x 0 to 56 and the last
    // one 0 to 57, where it meets the edge line at 58.
    Line(dc, 0, y, width - (k == kMetricsTableRows ? 2 : 3), y);
  }
  Line(dc, width - 2, rows.first_top, width - 2, bottom + 1);
  SelectObject(dc, old_pen);

  const std::string& face = ui::framework::Startup().textFieldFace;
  const std::u16string wide_face = bytes::Utf8ToUtf16(face.empty() ? std::string("Arial") : face);
  // A negative height asks for the character height, without the internal leading.
  HFONT font = CreateFontW(-kLabelPoints, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                           wide_face.c_str());
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  const std::array<std::u16string, kMetricsTableRows> labels = MetricsRowLabels(vertical);
  for (int32_t row = 0; row < kMetricsTableRows; ++row) {
    // Centred in its band; a label wider than the band starts at the view's left edge.
    const int top = rows.first_top + row * rows.row_height;
    const std::u16string& label = labels[static_cast<size_t>(row)];
    const int length = static_cast<int>(label.size());
    SIZE size{};
    GetTextExtentPoint32W(dc, label.c_str(), length, &size);
    // At width 60 a label 29 wide starts at 8 + (49 - 29) / 2 = 18. One 70 wide would start at -2,
    // so it is held at 1.
    const int x = std::max(1, kTextLeft + (width - 3 - kTextLeft - static_cast<int>(size.cx)) / 2);
    const int y = top + 1 + (rows.row_height - 1 - static_cast<int>(size.cy)) / 2;
    TextOutW(dc, x, y, label.c_str(), length);
  }
  // The font must be out of the context before it is deleted.
  SelectObject(dc, old_font);
  DeleteObject(font);
}

MetricsInfoView::~MetricsInfoView() {
  // The parent may have destroyed its child window already, hence the IsWindow test. The pointer
  // is cleared first so that messages sent during DestroyWindow cannot reach the object being
  // destroyed.
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void MetricsInfoView::Create(HWND parent, std::function<MetricsInfoState()> state) {
  RegisterInfoViewClass();
  state_ = std::move(state);
  // The window starts one pixel high, so the owner has to size it through Handle().
  hwnd_ = CreateWindowExW(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, kMetricsInfoWidth, 1, parent, nullptr,
                          nullptr, nullptr);
  if (hwnd_ != nullptr) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

}  // namespace app::metrics
