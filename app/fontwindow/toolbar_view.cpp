#include "app/fontwindow/toolbar_view.h"

#include <algorithm>
#include <map>
#include <memory>

#include "app/fontwindow/label_modes.h"
#include "app/fontwindow/paint_surface.h"
#include "bytes/utf.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/responder.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/window.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;

constexpr int kTextHeight = 13;
constexpr int kFirstItemX = 14;
constexpr int kItemGap = 18;       // between items
constexpr int kLabelGap = 4;       // between an item's label and its value
constexpr int kArrowWidth = 7;     // the View By link's menu arrow
constexpr COLORREF kLabelColour = RGB(96, 96, 96);
constexpr COLORREF kValueColour = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(0, 84, 170);
constexpr COLORREF kTopColour = RGB(250, 250, 250);
constexpr COLORREF kBottomColour = RGB(226, 226, 226);
constexpr COLORREF kShadowColour = RGB(170, 170, 170);

struct ToolbarState {
  ToolbarContent content;
  std::vector<int> widths;  // the value slots of the items, in pixels
  PaintSurface surface;
  RECT view_by{0, 0, 0, 0};  // the View By link, in the strip's pixels (y down)
};

std::map<ObjRef, std::unique_ptr<ToolbarState>>& Views() {
  static std::map<ObjRef, std::unique_ptr<ToolbarState>> views;
  return views;
}

ToolbarState* StateOf(ObjRef view) {
  const auto found = Views().find(view);
  return found != Views().end() ? found->second.get() : nullptr;
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

int Blend(int a, int b, int i, int n) { return a + (b - a) * i / std::max(1, n); }

void Background(HDC dc, int width, int height) {
  for (int y = 0; y < height - 1; ++y) {
    const COLORREF c = RGB(Blend(GetRValue(kTopColour), GetRValue(kBottomColour), y, height),
                           Blend(GetGValue(kTopColour), GetGValue(kBottomColour), y, height),
                           Blend(GetBValue(kTopColour), GetBValue(kBottomColour), y, height));
    Fill(dc, RECT{0, y, width, y + 1}, c);
  }
  Fill(dc, RECT{0, height - 1, width, height}, kShadowColour);
}

HFONT NewStripFont() {
  return CreateFontW(-kTextHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
}

int Extent(HDC dc, const std::u16string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Draws a text from x on the strip's middle line, within `room` pixels when given (cut with an
// ellipsis); answers the x after it.
int Text(HDC dc, int x, int height, const std::string& text, COLORREF colour, int room = -1) {
  const std::u16string wide = bytes::Utf8ToUtf16(text);
  const int width = room >= 0 ? room : Extent(dc, wide);
  RECT r{x, 0, x + width + 1, height};
  SetTextColor(dc, colour);
  const UINT clip = room >= 0 ? DT_END_ELLIPSIS : DT_NOCLIP;
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | clip);
  return x + width;
}

// Text widths in the strip's font, measured on a screen-compatible context of their own.
class Measure {
 public:
  Measure() : dc_(CreateCompatibleDC(nullptr)), font_(NewStripFont()), old_(SelectObject(dc_, font_)) {}
  ~Measure() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  int operator()(const std::string& text) const { return Extent(dc_, bytes::Utf8ToUtf16(text)); }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// A run of capital W's, the unit of the items' widths.
int WidthOfWs(const Measure& measure, int32_t count) { return measure(std::string(size_t(std::max(0, count)), 'W')); }

struct ItemLimits {
  int normal = 0, widest = 0;
};
ItemLimits LimitsOf(const Measure& measure, int32_t mode) {
  const SelectionInfoModeInfo* info = FindSelectionInfoMode(mode);
  return info != nullptr ? ItemLimits{WidthOfWs(measure, info->normal_ws), WidthOfWs(measure, info->widest_ws)}
                         : ItemLimits{};
}

// The downward arrow of a link with a menu.
void Arrow(HDC dc, int x, int height, COLORREF colour) {
  const int top = height / 2 - 1;
  for (int i = 0; i < 4; ++i) Fill(dc, RECT{x + i, top + i, x + kArrowWidth - i, top + i + 1}, colour);
}

std::string ItemLabel(int32_t mode) {
  const SelectionInfoModeInfo* info = FindSelectionInfoMode(mode);
  if (info == nullptr) return {};
  const std::u16string label = LabelWithColon(bytes::Utf8ToUtf16(info->text), u":");
  std::string out;
  for (char16_t c : label) out.push_back(static_cast<char>(c));  // the menu texts are ASCII
  return out;
}

void Paint(ObjRef view) {
  ToolbarState* state = StateOf(view);
  if (state == nullptr || fw::ViewWindow(view) == kNullObject || !fw::ViewIsVisible(view)) return;
  const Rect bounds = fw::ViewBounds(view);
  const int width = (bounds.right - bounds.left) >> 16, height = (bounds.bottom - bounds.top) >> 16;
  if (width <= 0 || height <= 0) return;
  HDC dc = state->surface.Ensure(width, height);
  Background(dc, width, height);
  HFONT font = NewStripFont();
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);

  const ToolbarContent& content = state->content;
  int x = Text(dc, kFirstItemX, height, content.view_by, kLabelColour) + kLabelGap;
  const int link_left = x;
  x = Text(dc, x, height, std::string(LabelModeText(content.label_mode)), kLinkColour) + 3;
  Arrow(dc, x, height, kLinkColour);
  x += kArrowWidth;
  state->view_by = RECT{link_left, 0, x, height};
  x += kItemGap;
  if (content.texts.counter_shown) {
    Text(dc, x, height, content.texts.counter, kValueColour);
  } else {
    for (size_t i = 0; i < content.info_modes.size() && i < content.texts.items.size(); ++i) {
      x = Text(dc, x, height, ItemLabel(content.info_modes[i]), kLabelColour) + kLabelGap;
      const int room = i < state->widths.size() ? state->widths[i] : -1;
      x = Text(dc, x, height, content.texts.items[i], kValueColour, room) + kItemGap;
    }
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ShowInWindowCanvas(view, dc, bounds);
}

// Offers the label modes under the View By link; answers the mode chosen, or 0.
int32_t ChooseLabelMode(ObjRef view, const ToolbarState& state) {
  const ObjRef window = fw::ViewWindow(view);
  HWND hwnd = window != kNullObject ? reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle)) : nullptr;
  if (hwnd == nullptr) return 0;
  HMENU menu = CreatePopupMenu();
  for (int32_t mode = 1; mode <= kLastLabelMode; ++mode) {
    if (!IsLabelMode(mode)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::u16string text = bytes::Utf8ToUtf16(LabelModeText(mode));
    AppendMenuW(menu, mode == state.content.label_mode ? MF_CHECKED : MF_UNCHECKED, UINT_PTR(mode), text.c_str());
  }
  POINT at{state.view_by.left, state.view_by.bottom};
  const Rect r = fw::ViewRectToView(view, kNullObject, fw::ViewBounds(view));
  at.y += fw::ClientHeight(hwnd) - (r.bottom >> 16);
  ClientToScreen(hwnd, &at);
  const int32_t chosen = static_cast<int32_t>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  return chosen;
}

intptr_t DrawMethod(uint32_t self, MessageArgs) {
  Paint(self);
  return 0;
}

intptr_t MouseDownMethod(uint32_t self, MessageArgs args) {
  ToolbarState* state = StateOf(self);
  const auto* event = args.Ptr<fw::MouseEvent>(0);
  if (state == nullptr || event == nullptr) return 0;
  const Rect r = fw::ViewRectToView(self, kNullObject, fw::ViewBounds(self));
  const POINT p{(event->x - r.left) >> 16, (r.bottom - event->y) >> 16};
  if (!PtInRect(&state->view_by, p)) return 0;
  if (const int32_t mode = ChooseLabelMode(self, *state); mode > 0) {
    Send(fw::ViewWindow(self), kMsgSetLabelMode, mode);
  }
  return 0;
}

intptr_t FreeMethod(uint32_t self, MessageArgs args) {
  Views().erase(self);
  return LookupMethod(kClassZeruView, kMsgFree)(self, args);
}

}  // namespace

ObjRef NewToolbarView(const Rect& frame) {
  const ObjRef view = fw::NewView(kClassFWInfo, &frame);
  Views()[view] = std::make_unique<ToolbarState>();
  return view;
}

bool SetToolbarContent(ObjRef view, ToolbarContent content) {
  ToolbarState* state = StateOf(view);
  if (state == nullptr) return false;
  // Another list of items starts every slot at its normal width.
  if (content.info_modes != state->content.info_modes) state->widths.clear();
  state->content = std::move(content);
  const ToolbarContent& now = state->content;
  if (now.texts.counter_shown) return false;
  const Measure measure;
  bool all_fit = true;
  state->widths.resize(now.info_modes.size(), -1);
  for (size_t i = 0; i < now.info_modes.size(); ++i) {
    const ItemLimits limits = LimitsOf(measure, now.info_modes[i]);
    const int text = i < now.texts.items.size() ? measure(now.texts.items[i]) : 0;
    state->widths[i] = std::max({state->widths[i], limits.normal, std::min(text, limits.widest)});
    all_fit = all_fit && text <= limits.normal;
  }
  return !all_fit;
}

bool FitToolbarItems(ObjRef view) {
  ToolbarState* state = StateOf(view);
  if (state == nullptr) return false;
  const ToolbarContent& content = state->content;
  const Measure measure;
  bool changed = false;
  for (size_t i = 0; i < state->widths.size() && i < content.info_modes.size(); ++i) {
    const int normal = LimitsOf(measure, content.info_modes[i]).normal;
    const int text = i < content.texts.items.size() ? measure(content.texts.items[i]) : 0;
    if (state->widths[i] > normal && text <= normal) {
      state->widths[i] = normal;
      changed = true;
    }
  }
  return changed;
}

std::vector<int> ToolbarItemWidths(ObjRef view) {
  const ToolbarState* state = StateOf(view);
  return state != nullptr && !state->content.texts.counter_shown ? state->widths : std::vector<int>{};
}

int NormalItemWidth(int32_t mode) { return LimitsOf(Measure(), mode).normal; }

const ToolbarContent* ToolbarContentOf(ObjRef view) {
  const ToolbarState* state = StateOf(view);
  return state != nullptr ? &state->content : nullptr;
}

std::vector<std::string> ToolbarStrings(const ToolbarContent& content) {
  std::vector<std::string> out{content.view_by, std::string(LabelModeText(content.label_mode))};
  if (content.texts.counter_shown) {
    out.push_back(content.texts.counter);
    return out;
  }
  for (size_t i = 0; i < content.info_modes.size() && i < content.texts.items.size(); ++i) {
    out.push_back(ItemLabel(content.info_modes[i]));
    out.push_back(content.texts.items[i]);
  }
  return out;
}

void PaintToolbarView(ObjRef view) { Paint(view); }

HDC ToolbarBackgroundDC(ObjRef view) {
  const ToolbarState* state = StateOf(view);
  return state != nullptr ? state->surface.dc() : nullptr;
}

void InstallToolbarViewMethods() {
  DefineMethod(kClassFWInfo, kMsgMViewDraw, DrawMethod);
  DefineMethod(kClassFWInfo, kMsgMRespMouseDown, MouseDownMethod);
  DefineMethod(kClassFWInfo, kMsgFree, FreeMethod);
}

void ResetToolbarViews() { Views().clear(); }

}  // namespace fontwindow
