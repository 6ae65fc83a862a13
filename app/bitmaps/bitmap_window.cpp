/*
 * Runs the bitmap editing windows: it makes each window, keeps its state, and turns messages into
 * changes of glyph, strike, scale or scroll origin. OpenBitmapWindowOn picks a strike, creates the
 * framework window and files one BitmapWindow both in the object's instance bytes and in a map by
 * handle; Build then adds the view, button and bars and puts BitmapWinProc in front. Framework
 * messages reach the state through FromObject, native ones through FromHandle. Changes to the view
 * pass through KeepInRange, which also sets the bars, and show on Redraw. Free takes the state
 * apart, and its destructor removes the map entry.
 */
#include "app/bitmaps/bitmap_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bitmap_magnification.h"
#include "app/bitmaps/bitmap_view_object.h"
#include "app/bitmaps/bitmap_window_layout.h"
#include "app/documents/document_view.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/undo/dict_commands.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/char_bitmap.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/number_text.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/document_window_proc.h"
#include "ui/framework/windows/mdi_child_placement.h"
#include "ui/framework/windows/mdi_client.h"
#include "ui/framework/windows/window.h"
#include "winapi/controls/button.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace fw = ui::framework;

namespace bitmaps {

LRESULT CALLBACK BitmapWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

// The state pointer lies directly behind the framework's own window fields.
// InstallBitmapWindowMethods must have enlarged the class's instance size before a window is made,
// or StoreState would write past the instance.
constexpr int32_t kStateOffset = fw::kWindowSize;
constexpr int32_t kBitmapWinSize = kStateOffset + static_cast<int32_t>(sizeof(BitmapWindow*));
constexpr int16_t kRecalcCommand = 1015;
constexpr int kRecalcButtonId = 1;
constexpr int kRecalcButtonLeft = kBitmapPreviewWidth + 430, kRecalcButtonWidth = 180, kRecalcButtonHeight = 23;
constexpr uint32_t kRenderWithHintSetup = 16;

// Shared by all bitmap windows. OpenBitmapWindowOn adds to the map and ~BitmapWindow erases, so
// code that walks it must not close windows while it holds an iterator.
struct BitmapWindows {
  std::map<HWND, BitmapWindow*> open;
  fw::CascadeState cascade;
  WNDPROC previous = nullptr;  // the MDI child procedure under every bitmap window
};
BitmapWindows& Windows() {
  static BitmapWindows windows;
  return windows;
}

// Copies only the pointer, not the state; the BitmapWindow stays owned by whoever deletes it,
// which is Free. The bytes are plain instance storage, hence the memcpy on both the write and the
// read.
void StoreState(ObjRef window, BitmapWindow* state) { std::memcpy(HandleData(window) + kStateOffset, &state, sizeof state); }

// Finds the method in the base window class directly. An override that sent the message to itself
// instead would land in itself again.
Method Inherited(MessageId message) { return LookupMethod(kClassQKWindow, message); }

ObjRef Fact(app::facts::Fact fact) { return app::facts::FactName(fact); }

// The application fact "KeyViewType" with the name of the kind of key view.
void PostKeyViewType(app::facts::Fact type) {
  if (app::facts::FactApplication() == kNullObject) return;
  app::facts::PostAppFact(Fact(app::facts::Fact::kKeyViewType), Fact(type));
}

ObjRef StrikeOf(ObjRef character) { return character != kNullObject ? TagObject(character, kTagFont) : kNullObject; }

// The new value is retained before the old one is released, so putting an object back into the
// field that already holds it cannot drop its last reference. StepPointSize depends on this when
// it passes outline_ to SetCharacters.
void Replace(ObjRef& field, ObjRef value) {
  if (value != kNullObject) Retain(value);
  Release(field);
  field = value;
}

}  // namespace

// The code has at least four hex digits, and -1 stands for no code. Parent "Demo", size 12, name
// "A" and code 65 give "Demo: 12 pt A[0041]"; with -1 the end is "A[**]".
std::string BitmapWindowTitle(std::string_view parent, int32_t point_size, std::string_view name, int32_t unicode) {
  char code[16] = "**";
  if (unicode != -1) std::snprintf(code, sizeof code, "%.4X", static_cast<unsigned>(unicode));
  return std::string(parent) + ": " + std::to_string(point_size) + " pt " + std::string(name) + "[" + code + "]";
}

// Erasing the handle makes FromHandle return null, so messages that still come to the dying window
// go straight to the previous procedure. The view is not released here, since Build gave up that
// reference to the content view.
BitmapWindow::~BitmapWindow() {
  if (hwnd_ != nullptr) Windows().open.erase(hwnd_);
  Release(temporary_bits_);
  Release(temporary_paste_);
  Release(outline_);
  Release(bitmap_);
}

int BitmapWindow::OpenCount() { return static_cast<int>(Windows().open.size()); }

// Besides finding the state, this is the test for whether a window is still alive: the closing
// functions compare its result with the pointer they had before.
BitmapWindow* BitmapWindow::FromHandle(HWND hwnd) {
  const auto it = Windows().open.find(hwnd);
  return it == Windows().open.end() ? nullptr : it->second;
}

// The class is checked first because other windows have no state pointer at that offset. The
// result is also null once Free has cleared the pointer, so callers must test it.
BitmapWindow* BitmapWindow::FromObject(ObjRef window) {
  if (window == kNullObject || !IsKindOf(window, kClassBitmapWin)) return nullptr;
  BitmapWindow* state = nullptr;
  std::memcpy(&state, HandleData(window) + kStateOffset, sizeof state);
  return state;
}

// Accepts the pixel, information or lock view. A null view never matches, even though these fields
// are themselves null in a window being torn down.
BitmapWindow* BitmapWindow::FromView(ObjRef view) {
  for (const auto& [hwnd, w] : Windows().open) {
    if (view != kNullObject && (w->view_ == view || w->info_ == view || w->lock_ == view)) return w;
  }
  return nullptr;
}

ObjRef BitmapWindow::Strike() const { return StrikeOf(bitmap_); }

int32_t BitmapWindow::PointSize() const {
  const ObjRef strike = Strike();
  return strike != kNullObject ? FixedRound(TagReal(strike, kTagEm)) : 0;
}

// Worked out anew from the client size and the system's bar sizes on each call, so width_ and
// height_ must be up to date before anything that depends on the area.
RECT BitmapWindow::PixelArea() const {
  return BitmapWindowFrames(width_, height_, GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL)).pixels;
}

RECT BitmapWindow::LockBox() const {
  return BitmapWindowFrames(width_, height_, GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL)).lock;
}

// The point has y growing upward from the client's bottom edge, so the area's lower edge lies at
// height_ - area.bottom. At scale 8 with origin x 10, a point 24 pixels right of the area's left
// edge gives 10 + 24 / 8 = 13.
FixedPoint BitmapWindow::WindowToGlyph(FixedPoint p) const {
  const RECT area = PixelArea();
  const Fixed dx = p.x - (area.left << 16);
  const Fixed dy = p.y - ((height_ - area.bottom) << 16);
  return {origin_.x + FixedDivide(dx, scale_), origin_.y + FixedDivide(dy, scale_)};
}

// Client y runs downward, so it is subtracted from the area's bottom. The distance from the origin
// is rounded to whole units before it is multiplied, which puts the result on a corner of a
// magnified pixel: at scale 8 with origin y -4, glyph y 6 lies 80 pixels above the bottom.
POINT BitmapWindow::GlyphToClient(Fixed x, Fixed y) const {
  const RECT area = PixelArea();
  const int s = FixedRound(scale_);
  return {area.left + FixedRound(x - origin_.x) * s, area.bottom - FixedRound(y - origin_.y) * s};
}

// The scale is snapped before the half extents are taken, as they must fit the level really used.
// An area 400 pixels wide at scale 8 shows 50 units, so centre x 30 puts the origin at 5. The
// origin is kept whole, and KeepInRange may still move it, so the centre is not guaranteed near
// the ends of the range.
void BitmapWindow::ZoomTo(Fixed scale, FixedPoint centre) {
  scale_ = SnapToMagnifyLevel(scale);
  const RECT area = PixelArea();
  const Fixed half_w = FixedDivide(((area.right - area.left) << 16) / 2, scale_);
  const Fixed half_h = FixedDivide(((area.bottom - area.top) << 16) / 2, scale_);
  origin_ = {FixedRoundFixed(centre.x - half_w), FixedRoundFixed(centre.y - half_h)};
  KeepInRange();
  if (view_ != kNullObject) ShowMagnificationItem(scale_);
}

// Must follow each change of scale, origin or client size: it clamps the origin for the part that
// is visible now and then brings the bars into line with it.
void BitmapWindow::KeepInRange() {
  const RECT area = PixelArea();
  const Fixed visible_w = FixedDivide((area.right - area.left) << 16, scale_);
  const Fixed visible_h = FixedDivide((area.bottom - area.top) << 16, scale_);
  origin_ = {KeepInScrollRange(origin_.x, visible_w, kBitmapViewLeft, kBitmapViewRight),
             KeepInScrollRange(origin_.y, visible_h, kBitmapViewBottom, kBitmapViewTop)};
  SyncScrollBars();
}

// The horizontal bar's position is the left column; the vertical bar's runs down from the top
// row of the range.
void BitmapWindow::SyncScrollBars() {
  // Sizes can change before Build has created the bars; its FitInWindow sets them later.
  if (h_bar_ == nullptr || v_bar_ == nullptr) return;
  const RECT area = PixelArea();
  const int visible_w = FixedRound(FixedDivide((area.right - area.left) << 16, scale_));
  const int visible_h = FixedRound(FixedDivide((area.bottom - area.top) << 16, scale_));
  // The page is at least 1, so the last position that Scroll derives from it cannot pass the end
  // of the range.
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, kBitmapViewLeft, kBitmapViewRight,
               static_cast<UINT>(std::max(visible_w, 1)), FixedRound(origin_.x), 0};
  SetScrollInfo(h_bar_, SB_CTL, &h, TRUE);
  // Glyph rows count upward but bar positions downward. With origin y 20 and 30 rows visible the
  // top row is 50, and the position is kBitmapViewTop - 50; it reaches 0 when the view is at the
  // very top.
  const int top = FixedRound(origin_.y) + visible_h;
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, kBitmapViewTop - kBitmapViewBottom,
               static_cast<UINT>(std::max(visible_h, 1)), kBitmapViewTop - top, 0};
  SetScrollInfo(v_bar_, SB_CTL, &v, TRUE);
}

// Reads the bar back, works out the new position for the scroll code and applies only the
// difference to the origin. The bar itself is not set here: ScrollBy ends in SyncScrollBars, which
// does that.
void BitmapWindow::Scroll(int bar, WORD code, int count) {
  HWND control = bar == SB_HORZ ? h_bar_ : v_bar_;
  if (control == nullptr) return;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(control, SB_CTL, &info);
  // A bar with a page stops at nMax - nPage + 1: a range of 0 to 100 with page 30 ends at 71. The
  // max with nMin keeps the bounds in order for std::clamp when the page is larger than the range.
  const int last = std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1);
  const int position =
      std::clamp(ScrolledPosition(info.nPos, static_cast<int>(info.nPage), info.nTrackPos, code, count), info.nMin, last);
  const int moved = position - info.nPos;
  if (moved == 0) return;
  // Moving the vertical bar down by 5 lowers the origin by 5 rows, hence the minus sign.
  ScrollBy(bar == SB_HORZ ? moved << 16 : 0, bar == SB_HORZ ? 0 : -(moved << 16));
  Redraw();
}

// Frames the inked pixels. A glyph without ink is framed by its strike's metrics instead: ascent
// 12 and descent 3 give a box 12 wide from -3 to 12, centred on (6, 4.5).
void BitmapWindow::FitInWindow() {
  const ObjRef bits = bitmap_ != kNullObject ? TagObjectIfKnown(bitmap_, kTagBits) : kNullObject;
  GlyphRect box = bits != kNullObject ? BitmapBBox(bits, true, false) : kEmptyBounds;
  const ObjRef strike = Strike();
  if (box.IsEmpty() && strike != kNullObject) {
    const Fixed ascent = FixedRoundFixed(TagReal(strike, kTagAscent));
    const Fixed descent = FixedRoundFixed(TagReal(strike, kTagDescent));
    box = {0, -descent, ascent, ascent};
  }
  // Last resort when the metrics are empty too, so that FitMagnification never gets an empty box.
  if (box.IsEmpty()) box = {0, 0, kWhole, kWhole};
  const RECT area = PixelArea();
  const Fixed scale = FitMagnification(box, (area.right - area.left) << 16, (area.bottom - area.top) << 16);
  ZoomTo(scale, {box.left + (box.right - box.left) / 2, box.bottom + (box.top - box.bottom) / 2});
}

// The steps are rounded so that the origin stays on whole glyph units, which GlyphToClient and the
// bar positions count in.
void BitmapWindow::ScrollBy(Fixed dx, Fixed dy) {
  origin_ = {origin_.x + FixedRoundFixed(dx), origin_.y + FixedRoundFixed(dy)};
  KeepInRange();
}

// The working bits and paste belong to the glyph being left, so they are dropped with it. Retitle
// comes last because it reads the new outline and strike. Nothing is drawn or fitted here; that is
// left to the caller.
void BitmapWindow::SetCharacters(ObjRef outline, ObjRef bitmap) {
  Replace(outline_, outline);
  Replace(bitmap_, bitmap);
  SetTemporary(kNullObject, kNullObject);
  Retitle();
}

// Moves to the neighbouring strike that `mode` asks for, keeping the outline and the character
// number. False means nothing was changed, so the caller need not draw.
bool BitmapWindow::StepPointSize(int32_t mode) {
  const ObjRef strike = Strike();
  const ObjRef font = outline_ != kNullObject ? TagObject(outline_, kTagFont) : kNullObject;
  const ObjRef document = font != kNullObject ? TagObject(font, kTagDocument) : kNullObject;
  if (strike == kNullObject || document == kNullObject) return false;
  const ObjRef next = QlmDocGetBMFont(document, kTagBitmapFonts, PointSize(), false, mode);
  if (next == kNullObject) return false;
  // A strike was found above, so bitmap_ is not null here. Its number must be read before
  // SetCharacters replaces it.
  const ObjRef character = FontGetChar(next, TagLong(bitmap_, kTagCharNum), nullptr, true);
  SetCharacters(outline_, character);
  if (app::facts::FactApplication() != kNullObject) {
    // PointSize() already gives the new size, because SetCharacters has put in the new strike's
    // character.
    app::facts::PostAppFactNumber(Fact(app::facts::Fact::kPointSize), PointSize());
    app::facts::PostAppFact(Fact(app::facts::Fact::kBMCharSelection), character);
  }
  // Another strike has other pixel dimensions, so the old scale and origin would no longer suit
  // the glyph.
  FitInWindow();
  return true;
}

// Steps through the strike's character numbers and wraps at both ends: with 256 characters, 255 +
// 1 goes to 0 and 0 - 1 goes to 255. The same number is fetched from strike and outline font, so
// the two stay a pair. Scale and origin are left alone, so the view holds still while browsing.
void BitmapWindow::StepCharacter(int32_t step) {
  const ObjRef strike = Strike();
  const ObjRef font = outline_ != kNullObject ? TagObject(outline_, kTagFont) : kNullObject;
  if (strike == kNullObject || font == kNullObject) return;
  const int32_t count = TagLong(strike, kTagMaxChars);
  int32_t n = TagLong(bitmap_, kTagCharNum) + step;
  if (n >= count) n = 0;
  if (n < 0) n = count - 1;
  const ObjRef bitmap = FontGetChar(strike, n, nullptr, true);
  const ObjRef outline = FontGetChar(font, n, nullptr, true);
  SetCharacters(outline, bitmap);
  if (app::facts::FactApplication() != kNullObject) {
    app::facts::PostCharSelection(outline);
    app::facts::PostAppFact(Fact(app::facts::Fact::kBMCharSelection), bitmap);
  }
  // The font window is asked to draw again as well, since the selected character has just changed.
  if (const ObjRef parent = app::documents::WinGetParent(object_)) Send(parent, kMsgWinInvalidate);
}

// Only the lock box is marked for painting; it is drawn with the next WM_PAINT.
void BitmapWindow::ToggleLock() {
  locked_ = !locked_;
  if (hwnd_ != nullptr) {
    const RECT box = LockBox();
    InvalidateRect(hwnd_, &box, FALSE);
  }
}

// Both are replaced together, so the bits of one drag are never paired with the paste of another.
// Two nulls bring back the character's own pixels.
void BitmapWindow::SetTemporary(ObjRef bits, ObjRef paste) {
  Replace(temporary_bits_, bits);
  Replace(temporary_paste_, paste);
}

// Keeps the text for the next paint and marks only the position field, so reporting the pointer
// does not mark the whole window.
void BitmapWindow::ShowPosition(Fixed x, Fixed y) {
  position_ = FixedToText3(x) + "," + FixedToText3(y);
  if (hwnd_ != nullptr) {
    const RECT field{kPositionFieldLeft, 0, kPositionFieldRight, kBitmapBandHeight};
    InvalidateRect(hwnd_, &field, FALSE);
  }
}

void BitmapWindow::Recalculate() {
  const ObjRef strike = Strike();
  if (strike == kNullObject || outline_ == kNullObject) return;
  // The glyph is rendered into a scratch character of the same strike; its bits and width
  // then replace the glyph's in one command that also drops a floating paste.
  const ObjRef scratch = NewTagDict(kClassTagDict);
  WithCleanupOnFailure(
      [&] {
        // RenderCharBitmap is handed only the scratch and the outline, so the strike and the
        // character number have to be in the scratch before the call.
        PutObject(scratch, kTagFont, 0, strike);
        PutLong(scratch, kTagCharNum, 0, TagLong(bitmap_, kTagCharNum));
        RenderCharBitmap(scratch, outline_, kRenderWithHintSetup);
        const ObjRef bits = TagObject(scratch, kTagBits);
        PerformDictCommand(manager_, kRecalcCommand, [&](ObjRef command) {
          RecordNewBits(command, bitmap_, bits);
          app::undo::TDCPutMReal(command, bitmap_, kTagWidth, 0, TagReal(scratch, kTagWidth));
          app::undo::TDCDictChanged(command, bitmap_, kTagWidth);
        });
      },
      [&] { SendFree(scratch); });
  // The bits come out of the scratch, so it is freed only after the command has recorded them. The
  // cleanup above does the same when a step fails.
  SendFree(scratch);
  Redraw();
}

// The text is copied and kept because Retitle needs it again at every change of character or size.
void BitmapWindow::SetParentTitle(std::string_view parent) {
  parent_title_ = std::string(parent);
  Retitle();
}

// Without an outline character the old title stays. A character with no known code passes -1,
// which the title shows as "**".
void BitmapWindow::Retitle() {
  if (outline_ == kNullObject) return;
  const ObjRef font = TagObject(outline_, kTagFont);
  const int32_t number = TagLong(outline_, kTagCharNum);
  const std::string name = font != kNullObject ? CharNameOrCode(font, number, true) : std::string();
  const int32_t unicode = TagKnown(outline_, kTagUnicode) ? TagLong(outline_, kTagUnicode) : -1;
  title_ = BitmapWindowTitle(parent_title_, PointSize(), name, unicode);
  if (object_ != kNullObject) app::documents::SetWindowTitle(object_, title_);
}

// The size is stored first, as the frames and KeepInRange are worked out from it, and held to at
// least 1. Parts that are null, because they are not made yet or already gone, are skipped.
// KeepInRange runs after the bars have moved, since a larger area may show past the end of the
// range from the old origin.
void BitmapWindow::Resized(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  if (view_ != kNullObject) fw::ViewSetFrame(view_, {0, 0, width_ << 16, height_ << 16});
  if (button_ != nullptr) {
    MoveWindow(button_, kRecalcButtonLeft, (kBitmapBandHeight - kRecalcButtonHeight) / 2, kRecalcButtonWidth,
               kRecalcButtonHeight, TRUE);
  }
  const BitmapWindowLayout frames =
      BitmapWindowFrames(width_, height_, GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
  for (const auto& [bar, r] : {std::pair{h_bar_, frames.horizontal_bar}, std::pair{v_bar_, frames.vertical_bar}}) {
    if (bar != nullptr) MoveWindow(bar, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  KeepInRange();
  if (hwnd_ != nullptr) InvalidateRect(hwnd_, nullptr, FALSE);
}

void BitmapWindow::Redraw() {
  if (hwnd_ == nullptr) return;
  // The framework draws the views it was told to onto the window's canvas, which the paint shows.
  if (view_ != kNullObject) fw::ViewInvalidate(view_, nullptr);
  InvalidateRect(hwnd_, nullptr, FALSE);
  // Paints at once. The invalidation alone would leave WM_PAINT waiting until the message queue is
  // otherwise empty, and scrolling or dragging would lag behind the mouse.
  UpdateWindow(hwnd_);
}

// Needs object_, hwnd_ and both characters set. The order matters: FitInWindow uses the client
// size, the characters and the bars, and the window procedure is replaced last, so native messages
// sent while the parts are being made do not reach BitmapWinProc.
void BitmapWindow::Build(ObjRef document, ObjRef font_window) {
  const ObjRef content = static_cast<ObjRef>(Send(object_, kMsgMWinGetContentView));
  Send(content, kMsgMViewSetAutosizeSubviews, 1);
  RECT inside{};
  GetClientRect(hwnd_, &inside);
  width_ = std::max<int>(inside.right, 1);
  height_ = std::max<int>(inside.bottom, 1);
  view_ = NewBitmapViewObject();
  info_ = NewBitmapInfoViewObject();
  lock_ = NewBitmapLockViewObject();
  fw::ViewSetFrame(view_, {0, 0, width_ << 16, height_ << 16});
  fw::SetViewAutosizing(view_, fw::kSizeWidth | fw::kSizeHeight);
  fw::ViewAddSubview(content, view_);
  Release(view_);  // the content view holds it now
  // For a child window the menu argument is its identifier; it comes back in the low word of
  // WM_COMMAND, where BitmapWinProc checks it.
  button_ = CreateWindowExW(0, u"button", u"Recalculate from Outline", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                            kRecalcButtonLeft, (kBitmapBandHeight - kRecalcButtonHeight) / 2, kRecalcButtonWidth,
                            kRecalcButtonHeight, hwnd_, reinterpret_cast<HMENU>(kRecalcButtonId), nullptr, nullptr);
  const BitmapWindowLayout frames =
      BitmapWindowFrames(width_, height_, GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
  // The bars get no identifier, because a scroll message carries the bar's handle and
  // BitmapWinProc tells them apart by that.
  const auto bar = [&](const RECT& r, DWORD style) {
    return CreateWindowExW(0, u"scrollbar", nullptr, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, hwnd_, nullptr, nullptr, nullptr);
  };
  h_bar_ = bar(frames.horizontal_bar, SBS_HORZ);
  v_bar_ = bar(frames.vertical_bar, SBS_VERT);
  if (font_window != kNullObject) app::documents::WinSetParent(object_, font_window);
  Send(object_, kMsgMWinSetFirstResponder, view_);
  // The manager has to be known before the view is tied to it and starts watching; Free undoes
  // these two steps in reverse order.
  manager_ = QlmDocDM(document);
  app::documents::DVSetDocMan(view_, manager_);
  BitmapViewWatchDocument(view_, manager_, true);
  FitInWindow();
  WNDPROC previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BitmapWinProc)));
  // If BitmapWinProc were already in place, storing it as the previous procedure would make it
  // pass messages to itself without end.
  if (previous != BitmapWinProc) Windows().previous = previous;
}

// The handlers behind the message table in InstallBitmapWindowMethods. Those that need the state
// must cope with null, as Free clears the pointer while the window object still exists.
struct BitmapWindowMethods {
  // The window joins the map only after its handle has been fetched, so the count is that of the
  // windows already open: with two open, the index is 2 and the first offset two cascade steps.
  // AdjustWindowRect turns the wanted client size into the outer size that creation takes.
  static intptr_t MakeWindow(uint32_t self, MessageArgs) {
    HWND client = fw::MDIClientWindowHandle();
    if (client == nullptr) Failure(kErrNotEnoughMemory, 0);
    const int index = BitmapWindow::OpenCount();
    RECT outer{0, 0, kBitmapClientWidth, kBitmapClientHeight};
    AdjustWindowRect(&outer, kBitmapWindowStyle, FALSE);
    const int at = kBitmapCascadeStep * index;
    HWND hwnd =
        fw::CreateDocumentChild(client, self, u"BITMAPWIN", at, at, outer.right - outer.left,
                                outer.bottom - outer.top, kBitmapWindowStyle);
    fw::SetWindowFlags(self, kBitmapWindowFlags);
    fw::ArrangeMDIChild(hwnd, fw::WindowKind::kBitmap, index, Windows().cascade);
    return 0;
  }

  // Either pointer may be null when the caller wants just one limit. Without a main frame the
  // rectangle stays zero and the screen's size decides the maximum.
  static intptr_t GetResizeLimits(uint32_t self, MessageArgs a) {
    HWND hwnd = reinterpret_cast<HWND>(Send(self, kMsg_MWinGetWindowHandle));
    if (auto* minimum = a.Ptr<FixedPoint>(0))
      *minimum = fw::OuterSizeOfClient(hwnd, kBitmapClientWidth, kBitmapMinClientHeight);
    if (auto* maximum = a.Ptr<FixedPoint>(1)) {
      RECT frame{};
      if (HWND main = fw::MainFrameWindowHandle()) GetWindowRect(main, &frame);
      const int width = std::max<int>(frame.right - frame.left, GetSystemMetrics(SM_CXFULLSCREEN));
      // 32767 is the largest whole part a signed 16.16 number can hold.
      const int height = std::min(std::max<int>(frame.bottom - frame.top, GetSystemMetrics(SM_CYFULLSCREEN)), 32767);
      *maximum = {width << 16, height << 16};
    }
    return 0;
  }

  // A proposed size shows a whole number of magnified pixels.
  static intptr_t CheckSize(uint32_t self, MessageArgs a) {
    BitmapWindow* w = BitmapWindow::FromObject(self);
    auto* size = a.Ptr<FixedPoint>(0);
    if (w == nullptr || size == nullptr) return 0;
    *size = SnapBitmapWindowSize(*size, w->Scale(), GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
    return 0;
  }

  // The inherited method goes first, so the framework has taken in the new size before the parts
  // are laid out. The client size is then read from the system and not from the arguments.
  static intptr_t HasResized(uint32_t self, MessageArgs a) {
    Inherited(kMsgMWinHasResized)(self, a);
    if (BitmapWindow* w = BitmapWindow::FromObject(self)) {
      RECT client{};
      GetClientRect(w->hwnd_, &client);
      w->Resized(client.right, client.bottom);
    }
    return 0;
  }

  // While key, the font's blackboard is on top of the application's, and the window's glyph
  // is the selection the tools and commands act on.
  static intptr_t BecomeKey(uint32_t self, MessageArgs a) {
    BitmapWindow* w = BitmapWindow::FromObject(self);
    const ObjRef app = app::facts::FactApplication();
    // The flag allows one push for each pop, so becoming key twice does not stack the blackboard
    // twice. The selection facts below are posted every time.
    if (w != nullptr && app != kNullObject && w->manager_ != kNullObject && !w->font_bb_pushed_) {
      app::facts::AAPushBB(app, DMAttachFontBB(w->manager_));
      w->font_bb_pushed_ = true;
    }
    if (w != nullptr && app != kNullObject) {
      app::facts::PostCharSelection(w->outline_);
      app::facts::PostAppFact(Fact(app::facts::Fact::kBMCharSelection), w->bitmap_);
    }
    return Inherited(kMsgMWinBecomeKey)(self, a);
  }

  // Called from both ResignKey and Close, whichever comes first; the flag makes the second call do
  // nothing. It is cleared even without an application, when there is nothing to pop from.
  static void PopFontBlackboard(BitmapWindow* w) {
    const ObjRef app = app::facts::FactApplication();
    if (w == nullptr || !w->font_bb_pushed_) return;
    if (app != kNullObject) app::facts::AAPopBB(app);
    w->font_bb_pushed_ = false;
  }

  // The font's blackboard stays on top until the inherited method has finished, then comes off.
  static intptr_t ResignKey(uint32_t self, MessageArgs a) {
    const intptr_t result = Inherited(kMsgMWinResignKey)(self, a);
    PopFontBlackboard(BitmapWindow::FromObject(self));
    return result;
  }

  // Everything that needs the window comes before the inherited Close, which may free it. Neither
  // `self` nor `w` may be used after that call.
  static intptr_t Close(uint32_t self, MessageArgs a) {
    BitmapWindow* w = BitmapWindow::FromObject(self);
    if (w != nullptr && w->view_ != kNullObject) BitmapViewResignKey(w->view_);
    PopFontBlackboard(w);
    app::documents::RememberWindowPlacement(self, app::documents::kPlacementBitmapWindow);
    return Inherited(kMsgMWinClose)(self, a);
  }

  // The object's pointer is cleared first, so framework messages during the teardown find no
  // state, while the handle map still leads to it until the delete. The information and lock views
  // were never added to the content view, so they are freed here by hand.
  static intptr_t Free(uint32_t self, MessageArgs a) {
    BitmapWindow* w = BitmapWindow::FromObject(self);
    StoreState(self, nullptr);
    if (w != nullptr) {
      if (w->view_ != kNullObject) {
        // A failure while giving up the key view is swallowed, so the rest of the teardown still
        // runs.
        TryWithFrame([&] { BitmapViewResignKey(w->view_); }, [](int16_t, int32_t) {});
        BitmapViewWatchDocument(w->view_, w->manager_, false);
        app::documents::DVSetDocMan(w->view_, kNullObject);
        BitmapViewForget(w->view_);
      }
      // Only forgotten, not freed: the content view holds it. Native messages during the inherited
      // Free then find no view to draw.
      w->view_ = kNullObject;
      if (w->info_ != kNullObject) SendFree(w->info_);
      if (w->lock_ != kNullObject) SendFree(w->lock_);
      w->info_ = w->lock_ = kNullObject;
    }
    // The state outlives the inherited Free because the window can still get native messages
    // during it. It is deleted on failure too; deleting null does nothing.
    WithCleanupOnFailure([&] { Inherited(kMsgFree)(self, a); }, [&] { delete w; });
    delete w;
    return 0;
  }

  // The text must be a zero-terminated string and not null, since its length is measured.
  static intptr_t ParentTitle(uint32_t self, MessageArgs a) {
    if (BitmapWindow* w = BitmapWindow::FromObject(self)) w->SetParentTitle(a.Ptr<const char>(0));
    return 0;
  }

  static intptr_t Invalidate(uint32_t self, MessageArgs) {
    if (BitmapWindow* w = BitmapWindow::FromObject(self)) InvalidateRect(w->hwnd_, nullptr, FALSE);
    return 0;
  }

  static intptr_t GetBMView(uint32_t self, MessageArgs) {
    BitmapWindow* w = BitmapWindow::FromObject(self);
    return w != nullptr ? static_cast<intptr_t>(w->view_) : 0;
  }

  static intptr_t PrevPointSize(uint32_t self, MessageArgs) {
    // Draws again only when there was a neighbouring strike to go to.
    if (BitmapWindow* w = BitmapWindow::FromObject(self); w != nullptr && w->StepPointSize(kBMFontBefore)) w->Redraw();
    return 0;
  }
  static intptr_t NextPointSize(uint32_t self, MessageArgs) {
    if (BitmapWindow* w = BitmapWindow::FromObject(self); w != nullptr && w->StepPointSize(kBMFontAfter)) w->Redraw();
    return 0;
  }
  static intptr_t PrevChar(uint32_t self, MessageArgs) {
    // The comma keeps both calls under the `if`, so neither runs without a state.
    if (BitmapWindow* w = BitmapWindow::FromObject(self)) w->StepCharacter(-1), w->Redraw();
    return 0;
  }
  static intptr_t NextChar(uint32_t self, MessageArgs) {
    if (BitmapWindow* w = BitmapWindow::FromObject(self)) w->StepCharacter(1), w->Redraw();
    return 0;
  }

  static intptr_t NewWin(uint32_t, MessageArgs a) { return static_cast<intptr_t>(OpenBitmapWindow(a.Obj(0), a.Int(1))); }

  // Answers the edge key messages with no effect, in place of whatever the class would inherit for
  // them.
  static intptr_t Nothing(uint32_t, MessageArgs) { return 0; }
};

// Gives null, with no window made, when the document has no outline font or no strike at all.
BitmapWindow* OpenBitmapWindowOn(ObjRef document, int32_t code, ObjRef font_window) {
  const ObjRef font = document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
  if (font == kNullObject) return nullptr;
  // The strike of the application's point size, else the first one (which sets the size).
  const bool has_app = app::facts::FactApplication() != kNullObject;
  const ObjRef size_fact = has_app ? app::facts::PeekAppFact(Fact(app::facts::Fact::kPointSize)) : kNullObject;
  ObjRef strike = size_fact != kNullObject
                      ? QlmDocGetBMFont(document, kTagBitmapFonts, app::facts::GetIntegerValue(size_fact), false, kBMFontExact)
                      : kNullObject;
  if (strike == kNullObject) strike = QlmDocGetBMFont(document, kTagBitmapFonts, 0, false, kBMFontFirst);
  if (strike == kNullObject) return nullptr;
  // Only a missing size is filled in. If the application's size is 13 and the strikes are 10 and
  // 12, the window opens on the first strike and the fact stays 13. A failure to post it does not
  // stop the window from opening.
  if (has_app && size_fact == kNullObject) {
    TryWithFrame([&] { app::facts::PostAppFactNumber(Fact(app::facts::Fact::kPointSize), FixedRound(TagReal(strike, kTagEm))); },
                 [](int16_t, int32_t) {});
  }
  const ObjRef window = app::documents::NewDocumentWindow(kClassBitmapWin, 0);
  auto* w = new BitmapWindow();
  w->object_ = window;
  w->hwnd_ = reinterpret_cast<HWND>(Send(window, kMsg_MWinGetWindowHandle));
  // From here on the state can be found by object and by handle. Both must be in place before
  // Build, whose calls send messages to the window.
  StoreState(window, w);
  Windows().open[w->hwnd_] = w;
  WithCleanupOnFailure(
      [&] {
        // The window holds its own references to both characters, which its destructor releases.
        w->outline_ = Retain(FontGetChar(font, code, nullptr, true));
        w->bitmap_ = Retain(FontGetChar(strike, code, nullptr, true));
        w->Build(document, font_window);
        std::string parent = font_window != kNullObject ? app::documents::WindowTitle(font_window) : std::string();
        w->SetParentTitle(parent);
        Send(window, kMsgMWinOrderFront);
        // The MDI client is the child's parent, and it is the client that must be told which child
        // to activate.
        SendMessageW(GetParent(w->hwnd_), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w->hwnd_), 0);
      },
      [&] { Send(window, kMsgMWinClose); });
  InvalidateRect(w->hwnd_, nullptr, FALSE);
  return w;
}

ObjRef OpenBitmapWindow(ObjRef font_window, int32_t code) {
  const ObjRef document = font_window != kNullObject ? app::documents::DocumentOfWindow(font_window) : kNullObject;
  const BitmapWindow* w = OpenBitmapWindowOn(document, code, font_window);
  return w != nullptr ? w->Object() : kNullObject;
}

// A size of 0 closes the document's windows of every size. They are gathered first because each
// close can erase its map entry, which would break the loop over the map.
void CloseBitmapWindows(ObjRef document, int32_t size) {
  std::vector<BitmapWindow*> closing;
  for (const auto& [hwnd, w] : Windows().open) {
    const ObjRef font = w->OutlineCharacter() != kNullObject ? TagObject(w->OutlineCharacter(), kTagFont) : kNullObject;
    const bool of_document = font != kNullObject && TagObject(font, kTagDocument) == document;
    if (of_document && (size == 0 || w->PointSize() == size)) closing.push_back(w);
  }
  for (BitmapWindow* w : closing) {
    // Copied out beforehand, as closing may delete `w`.
    const HWND hwnd = w->Handle();
    const ObjRef window = w->Object();
    TryWithFrame([&] { Send(window, kMsgMWinClose); }, [](int16_t, int32_t) {});
    // Closing can fail or leave the object alive. If the handle still leads to the same state, the
    // window is freed outright; when it is gone, `w` is merely compared and not followed.
    if (BitmapWindow::FromHandle(hwnd) == w) Send(window, kMsgFree);
  }
}

void CloseAllBitmapWindows() {
  while (!Windows().open.empty()) {
    // The entry is copied, so handle and pointer stay usable after the close erases it. The loop
    // ends because each pass closes or frees the first window, which takes it out of the map.
    const auto [hwnd, w] = *Windows().open.begin();
    const ObjRef window = w->Object();
    TryWithFrame([&] { Send(window, kMsgMWinClose); }, [](int16_t, int32_t) {});
    if (BitmapWindow::FromHandle(hwnd) == w) Send(window, kMsgFree);
  }
}

// Must run before the first bitmap window is made, so that its instance has room for the state
// pointer and its messages reach these methods. The views' methods are installed along with them.
void InstallBitmapWindowMethods() {
  fw::SetFrameworkInstanceSize(kClassBitmapWin, kBitmapWinSize);
  struct Row {
    MessageId message;
    Method method;
  };
  static const Row kMethods[] = {
      {kMsg_MWinMakeWindow, BitmapWindowMethods::MakeWindow},
      {kMsgMWinGetResizeLimits, BitmapWindowMethods::GetResizeLimits},
      {kMsgMWinCheckSize, BitmapWindowMethods::CheckSize},
      {kMsgMWinHasResized, BitmapWindowMethods::HasResized},
      {kMsgMWinClose, BitmapWindowMethods::Close},
      {kMsgMWinBecomeKey, BitmapWindowMethods::BecomeKey},
      {kMsgMWinResignKey, BitmapWindowMethods::ResignKey},
      {kMsgFree, BitmapWindowMethods::Free},
      {kMsgWinParentTitle, BitmapWindowMethods::ParentTitle},
      {kMsgWinInvalidate, BitmapWindowMethods::Invalidate},
      {kMsgBMWinGetBMView, BitmapWindowMethods::GetBMView},
      {kMsgDoPrevPointSize, BitmapWindowMethods::PrevPointSize},
      {kMsgDoNextPointSize, BitmapWindowMethods::NextPointSize},
      {kMsgDoPrevChar, BitmapWindowMethods::PrevChar},
      {kMsgDoNextChar, BitmapWindowMethods::NextChar},
      {kMsgNewBitmapWin, BitmapWindowMethods::NewWin},
      {kMsgEdgeBecomeKey, BitmapWindowMethods::Nothing},
      {kMsgEdgeResignKey, BitmapWindowMethods::Nothing},
  };
  for (const Row& row : kMethods) DefineMethod(kClassBitmapWin, row.message, row.method);
  InstallBitmapViewObjectMethods();
}

// Looks up the state, handles what concerns the window and passes on the rest. A message also goes
// on to the previous procedure when its handler failed, after the failure has been reported.
LRESULT CALLBACK BitmapWinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  BitmapWindow* w = BitmapWindow::FromHandle(hwnd);
  // The framework's MDI child procedure stands in as long as Build has not stored the one it
  // replaced.
  const WNDPROC previous = Windows().previous != nullptr ? Windows().previous : fw::MDIChildProc;
  const auto pass = [&] { return CallWindowProcW(previous, hwnd, message, wParam, lParam); };
  if (w == nullptr) return pass();
  LRESULT result = 0;
  bool handled = true;
  const bool ok = TryWithFrame(
      [&] {
        switch (message) {
          case WM_ERASEBKGND: result = 0; break;  // the view paints the whole client area
          case WM_PAINT:
            // The views are drawn first, then the message goes on so that the previous procedure
            // does the actual paint. Were it kept here, the window would stay marked and WM_PAINT
            // would come again and again.
            Send(w->Object(), kMsgMWinDisplay, 0, int16_t(0));
            handled = false;
            break;
          case WM_CLOSE:
            PostKeyViewType(app::facts::Fact::kNoView);
            handled = false;
            break;
          case WM_SYSCOMMAND:
            // The system uses the low four bits of the command for itself, so they are masked off
            // before comparing.
            if ((wParam & 0xFFF0) == SC_RESTORE || (wParam & 0xFFF0) == SC_MAXIMIZE) PostKeyViewType(app::facts::Fact::kBitmapView);
            handled = false;
            break;
          case WM_COMMAND:
            if (LOWORD(wParam) == kRecalcButtonId && HIWORD(wParam) == BN_CLICKED) {
              w->Recalculate();
            } else {
              handled = false;
            }
            break;
          case WM_HSCROLL:
          case WM_VSCROLL: {
            // From a bar (lParam) or from the wheel and the page keys (no bar: vertical steps).
            const HWND from = reinterpret_cast<HWND>(lParam);
            const int bar = from == w->HorizontalBar() || (from == nullptr && message == WM_HSCROLL) ? SB_HORZ : SB_VERT;
            const WORD code = LOWORD(wParam);
            // Without a bar the high word is a repeat count for the two line codes: SB_LINEDOWN
            // with 3 moves three lines, and 0 counts as 1. From a real bar the high word can be a
            // thumb position, so the count is then 1.
            const int count = from == nullptr && code <= SB_LINEDOWN ? std::max<int>(HIWORD(wParam), 1) : 1;
            w->Scroll(bar, code, count);
            break;
          }
          case WM_MOUSEWHEEL:
            // Equality means Ctrl alone; with a mouse button or Shift held as well, the message is
            // passed on.
            if (LOWORD(wParam) == MK_CONTROL) {
              // The position is in screen coordinates, which are negative on a monitor left of or
              // above the main one, so each half is read as signed. The wheel delta is signed too:
              // 240 gives 2 levels, -120 gives -1.
              POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
              ScreenToClient(hwnd, &p);
              BitmapViewWheelZoom(*w, static_cast<int16_t>(HIWORD(wParam)) / 120, p);
            } else {
              handled = false;
            }
            break;
          default: handled = false;
        }
      },
      [](int16_t code, int32_t extra) { ReportFailure(code, extra); });
  if (ok && handled) return result;
  return pass();
}

}  // namespace bitmaps
