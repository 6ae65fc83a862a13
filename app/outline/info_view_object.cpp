/*
 * Connects a FeedbackBar to the framework's message system. Each TIShow message sent to the view
 * is unpacked from its arguments and passed to the bar whose address the view stores after its own
 * fields. Drawing takes another path: DrawInfoView gets a device context from the window's canvas,
 * and PaintFeedbackBar gives the bar a set of GDI drawing functions bound to that context.
 * InstallInfoViewMethods has to run before the first view is made, because it sets the instance
 * size that makes room for the address.
 */
#include "app/outline/info_view_object.h"

#include <cstring>
#include <string>

#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/views/view.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace {

constexpr int32_t kBarOffset = ui::framework::kViewSize;  // after the view's fields
// The framework's view size plus one pointer; the memcpy calls in NewInfoViewObject and
// InfoViewBar write and read exactly these extra bytes.
constexpr int32_t kInfoViewSize = kBarOffset + static_cast<int32_t>(sizeof(FeedbackBar*));

constexpr COLORREF kButtonFace = RGB(236, 233, 216);
constexpr COLORREF kButtonShadow = RGB(172, 168, 153);
constexpr COLORREF kGray = RGB(128, 128, 128);
// Subtracted from an icon number to get its character in the icon font: icon 168 becomes character
// 65.
constexpr int kIconCharOffset = 103;
constexpr int kFirstIconBitmap = 154;
constexpr COLORREF kIconTransparent = RGB(255, 0, 255);

// Each byte becomes the UTF-16 unit of the same value, which is right for Latin-1. The loop
// variable must be unsigned: through a signed char, 0xE9 would turn into 0xFFE9.
std::u16string Latin1(std::string_view s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

// FillRect leaves out the right and bottom edges, so a rectangle from y 1 to y 2 paints a single
// row.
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
  // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOCLIP lets a long text run past the
  // rectangle instead of being cut.
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &area,
            (centred ? DT_CENTER : DT_LEFT) | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
  // The earlier font goes back first, because a font must not be deleted while it is selected in a
  // device context.
  SelectObject(dc, old);
  DeleteObject(font);
}

// Draws bitmap 154 + icon at the rectangle's top-left corner, magenta left transparent;
// false when the bitmap is not among the resources.
bool DrawIconBitmap(HDC dc, const Rect& r, int icon) {
  HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(kFirstIconBitmap + icon));
  if (bitmap == nullptr) return false;
  BITMAP size{};
  GetObjectW(bitmap, sizeof size, &size);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  // Source and target sizes are equal, so the bitmap is copied unscaled and only the top-left
  // corner of the rectangle matters.
  const BOOL drawn = TransparentBlt(dc, r.left, r.top, size.bmWidth, size.bmHeight, source, 0, 0, size.bmWidth,
                                    size.bmHeight, kIconTransparent);
  // The bitmap has to leave the memory context before both are deleted.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
  // A failed copy also answers false, so the caller falls back to the icon font just as for a
  // missing bitmap.
  return drawn != FALSE;
}

// For the message handlers below, which need a view that holds a bar; DrawInfoView reads the
// pointer itself and checks it for null.
FeedbackBar& Bar(uint32_t self) { return *InfoViewBar(self); }

intptr_t ShowCenterAngle(uint32_t self, MessageArgs a) {
  Bar(self).ShowCenterAngle(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4));
  return 0;
}
intptr_t ShowCenterScale(uint32_t self, MessageArgs a) {
  Bar(self).ShowCenterScale(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Bool(6));
  return 0;
}
// Passes on only arguments 2 to 5; the first two of the message do not reach the bar.
intptr_t ShowDoubleAngle(uint32_t self, MessageArgs a) {
  Bar(self).ShowDoubleAngle(a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}
intptr_t ShowNothing(uint32_t self, MessageArgs) {
  Bar(self).ShowNothing();
  return 0;
}
intptr_t ShowPosition(uint32_t self, MessageArgs a) {
  Bar(self).ShowPosition(a.Int(0), a.Int(1));
  return 0;
}
intptr_t ShowPositionDist(uint32_t self, MessageArgs a) {
  Bar(self).ShowPositionDist(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
  return 0;
}
intptr_t ShowPositionDistAngle(uint32_t self, MessageArgs a) {
  Bar(self).ShowPositionDistAngle(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
  return 0;
}
intptr_t ShowPositionSize(uint32_t self, MessageArgs a) {
  Bar(self).ShowPositionSize(a.Int(0), a.Int(1), a.Int(2), a.Int(3));
  return 0;
}
intptr_t StoreSelInfo(uint32_t self, MessageArgs a) {
  Bar(self).StoreSelectionInfo(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
  return 0;
}
intptr_t ShowBar(uint32_t self, MessageArgs a) {
  Bar(self).Show(a.Bool(0));
  return 0;
}

// The message carries the fact's name first and the tool second; the view adds itself as the place
// the feedback is for.
intptr_t Receiver(uint32_t self, MessageArgs a) {
  InfoReceiver(self, a.Obj(0), a.Obj(1));
  return 0;
}

// The bar is painted straight onto the window's canvas at the view's place in the client area.
intptr_t DrawInfoView(uint32_t self, MessageArgs) {
  FeedbackBar* bar = InfoViewBar(self);
  const ObjRef window = ui::framework::ViewWindow(self);
  const ObjRef canvas = window != kNullObject ? static_cast<ObjRef>(Send(window, kMsgMWinGetCanvas)) : kNullObject;
  // Without a bar, a canvas or a canvas that can give a device context, the draw ends quietly.
  if (bar == nullptr || canvas == kNullObject || !RespondsTo(canvas, kMsg_MCanvasGetDC)) return 0;
  HDC dc = reinterpret_cast<HDC>(Send(canvas, kMsg_MCanvasGetDC));
  const Rect frame = ui::framework::ViewFrame(self);
  // The frame is in 16.16 fixed point, so the shift gives whole pixels: a width of 640 << 16
  // becomes 640.
  PaintFeedbackBar(*bar, dc, (frame.right - frame.left) >> 16);
  return 0;
}

}  // namespace

void InfoReceiver(ObjRef info_view, ObjRef fact_name, ObjRef tool) {
  if (tool == kNullObject) return;
  Send(tool, kMsgToolInfoFeedback, info_view, fact_name);
}

ObjRef NewInfoViewObject(FeedbackBar* bar) {
  const ObjRef view = ui::framework::NewView(kClassInfoView, nullptr);
  // Only the address is copied in, so the view does not own the bar. Copying bytes also asks no
  // particular alignment of the handle's data.
  std::memcpy(HandleData(view) + kBarOffset, &bar, sizeof bar);
  return view;
}

void PaintFeedbackBar(FeedbackBar& bar, HDC dc, int width) {
  // Built anew for each paint, because every function in it captures the device context of this
  // draw.
  FeedbackBar::Painter painter;
  painter.erase = [dc](const Rect& r) { Fill(dc, r, kButtonFace); };
  painter.gray_line = [dc](const Rect& r) { Fill(dc, r, kGray); };
  painter.icon = [dc](const Rect& r, int icon) {
    if (DrawIconBitmap(dc, r, icon)) return;
    // Without the bitmap the icon font's character stands in.
    const char16_t text[1] = {static_cast<char16_t>(static_cast<uint8_t>(icon - kIconCharOffset))};
    // The number is cut to one byte after the subtraction, so an icon below 103 wraps round: 100
    // gives character 253.
    Text(dc, r, std::u16string_view(text, 1), u"IconFont", false);
  };
  painter.text = [dc](const Rect& r, const std::string& text) { Text(dc, r, Latin1(text), u"Arial", true); };
  bar.SetPainter(painter);
  Fill(dc, {0, 0, width, kFeedbackBarHeight}, kButtonFace);
  bar.Paint(true);
  // Drawn last, so that nothing the bar paints covers this one-pixel line in row 1.
  Fill(dc, {0, 1, width, 2}, kButtonShadow);
}

FeedbackBar* InfoViewBar(ObjRef view) {
  FeedbackBar* bar = nullptr;
  std::memcpy(&bar, HandleData(view) + kBarOffset, sizeof bar);
  return bar;
}

void InstallInfoViewMethods() {
  ui::framework::SetFrameworkInstanceSize(kClassInfoView, kInfoViewSize);
  DefineMethod(kClassInfoView, kMsgMViewDraw, DrawInfoView);
  DefineMethod(kClassInfoView, kMsgTIShowCenterAngle, ShowCenterAngle);
  DefineMethod(kClassInfoView, kMsgTIShowCenterScale, ShowCenterScale);
  DefineMethod(kClassInfoView, kMsgTIShowDoubleAngle, ShowDoubleAngle);
  DefineMethod(kClassInfoView, kMsgTIShowNothing, ShowNothing);
  DefineMethod(kClassInfoView, kMsgTIShowPosition, ShowPosition);
  DefineMethod(kClassInfoView, kMsgTIShowPositionDist, ShowPositionDist);
  DefineMethod(kClassInfoView, kMsgTIShowPositionDistAngle, ShowPositionDistAngle);
  DefineMethod(kClassInfoView, kMsgTIShowPositionSize, ShowPositionSize);
  DefineMethod(kClassInfoView, kMsgInfoViewStoreSelInfo, StoreSelInfo);
  DefineMethod(kClassInfoView, kMsgInfoViewShow, ShowBar);
  DefineMethod(kClassInfoView, kMsgInfoReceiver, Receiver);
}
