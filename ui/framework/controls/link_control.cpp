/*
 * Implements a window class for a clickable text link with optional images, drop-down menu, tip,
 * check state and off-screen buffer. RegisterLinkControlClass must run before such a window is
 * made; WM_CREATE then allocates the control's data and keeps its pointer in the window's extra
 * bytes, and WM_DESTROY frees it. LinkControlProc fetches that pointer for each message and passes
 * the control's own message range to Message. Sizing goes through WM_WINDOWPOSCHANGING:
 * ReapplySize asks for the present size, and PositionChanging replaces it with the measured one.
 * Text measurements are shared by all controls through one store.
 */
#include "ui/framework/controls/link_control.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "ui/framework/controls/control_helpers.h"
#include "winapi/controls/tooltip.h"
#include "winapi/gdi.h"
#include "winapi/gdiplus.h"
#include "winapi/memory_stream.h"
#include "winapi/menu.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// The styles whose effect is worked out in PositionChanging. ReapplySize does nothing for a
// control that has none of them.
constexpr DWORD kResizingStyles = LCS_AUTOSIZE | LCS_TIPWHENCLIPPED | LCS_BUFFERED;
constexpr DWORD kLookStyles = LCS_TRANSPARENT | LCS_MENUARROW | LCS_ENDELLIPSIS | LCS_MIDELLIPSIS;
constexpr UINT kBaseTextFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;  // 0x824
// SWP_NOSIZE is left out on purpose, since the size is what gets re-applied. SWP_NOREDRAW means
// that the callers must invalidate the control themselves.
constexpr UINT kReapplyFlags = SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOMOVE;
constexpr std::size_t kMenuLineLimit = 255;
constexpr std::size_t kRememberedExtents = 256;
constexpr int kImageGap = 2;

bool g_registered = false;

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// Zero is also a valid answer to many of the messages, so the last error is what tells a caller
// that the request did not apply.
LRESULT WithoutData(LRESULT answer) {
  SetLastError(ERROR_INVALID_HANDLE);
  return answer;
}

void Redraw(HWND hwnd, LPARAM flags) {
  if (LOWORD(flags) != 0) InvalidateRect(hwnd, nullptr, TRUE);
}

// Both clamp to the range of a byte: 200 + 127 = 327 gives 255, and 100 - 127 = -27 gives 0.
BYTE Lighter(BYTE c) { return static_cast<BYTE>(std::min(c + 127, 255)); }
BYTE Darker(BYTE c) { return static_cast<BYTE>(std::max(c - 127, 0)); }

// Colour `index` (0 normal, 1 hot, 2 pressed) and its brush; the fourth follows the first.
void SetColour(LinkControlData& d, int index, COLORREF colour) {
  if (d.brushes[index] != nullptr) DeleteObject(d.brushes[index]);
  d.colours[index] = colour;
  d.brushes[index] = CreateSolidBrush(colour);
  // Slot 3 borrows the brush handle of slot 0, so it has to be replaced in the same step and must
  // not be deleted separately. Destroy relies on this and deletes slots 0 to 2 only.
  if (index == 0) {
    d.colours[3] = colour;
    d.brushes[3] = d.brushes[0];
  }
}

std::u16string WindowText(HWND hwnd) {
  const auto length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  // One extra character leaves room for the terminator that GetWindowTextW writes. The string is
  // then cut to the count really copied, which is 0 on failure.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

Gdiplus::Bitmap* FirstImage(const LinkControlData& d) {
  for (int i = 0; i < 3; ++i)
    if (d.images[i] != nullptr) return d.images[i];
  return nullptr;
}

// Text extents by font description and text, shared by every control. The toolbars of all
// windows measure the same few labels in fonts of the same few descriptions (each control
// makes its own font), and fonts of equal descriptions draw alike, so a text is measured once
// per description. Texts that change with the selection would pile up: the store starts
// again when it is full.
std::unordered_map<std::u16string, SIZE>& SharedExtents() {
  static std::unordered_map<std::u16string, SIZE> extents;
  return extents;
}

// The font's description, its bytes as they are with the face name cleared after its end, in
// a fixed number of characters, so that a key made of it and a text cannot be read two ways.
// "N" stands for no font (the device context's own); empty: the handle is no font.
std::u16string FontKey(HFONT font) {
  static_assert(sizeof(LOGFONTW) % sizeof(char16_t) == 0);
  if (font == nullptr) return u"N";
  LOGFONTW lf{};
  // GetObjectW answers the number of bytes it stored, so any other count means this is not a font.
  // The empty key that results makes TextExtent measure afresh each time.
  if (GetObjectW(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return {};
  std::size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  // Characters after the face name's terminator can differ between fonts that are otherwise equal,
  // and would give them different keys.
  std::fill(lf.lfFaceName + n, lf.lfFaceName + LF_FACESIZE, WCHAR(0));
  // The leading "F" keeps these keys apart from the "N" of no font. With a 92-byte LOGFONTW the
  // key is 1 + 46 = 47 characters long.
  std::u16string key(1 + sizeof lf / sizeof(char16_t), u'F');
  std::memcpy(key.data() + 1, &lf, sizeof lf);
  return key;
}

// The text's extent in the control's font.
SIZE TextExtent(HWND hwnd, const LinkControlData& d, std::u16string_view text) {
  std::u16string key;
  if (!d.fontKey.empty()) {
    key.reserve(d.fontKey.size() + text.size());
    key.append(d.fontKey).append(text);
    // A hit needs no device context at all. The key joins the font's description and the text, so
    // d.fontKey must change whenever d.font does; WM_SETFONT sets both.
    if (const auto found = SharedExtents().find(key); found != SharedExtents().end()) return found->second;
  }
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = d.font != nullptr ? SelectObject(dc, d.font) : nullptr;
  RECT r{0, 0, 0, 0};
  // The base format is used instead of d.textFormat, so an end ellipsis never shortens the
  // measured width. The length is passed because the view need not end in a terminator.
  DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, DT_CALCRECT | kBaseTextFormat);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  const SIZE size{r.right - r.left, r.bottom - r.top};
  if (!key.empty()) {
    // The store holds at most 256 extents; a further new text empties it first. Only speed is
    // lost, as the extents are measured again on demand.
    if (SharedExtents().size() >= kRememberedExtents) SharedExtents().clear();
    SharedExtents().emplace(std::move(key), size);
  }
  return size;
}

// The text's extent plus the image and the menu arrow. The gap between image and text is
// added when the text has at least `gapFrom` characters.
SIZE MeasureContent(HWND hwnd, const LinkControlData& d, std::u16string_view text, std::size_t gapFrom) {
  SIZE size = TextExtent(hwnd, d, text);
  if (Gdiplus::Bitmap* image = FirstImage(d)) {
    // A text 40 pixels wide beside an image 16 wide gives 40 + 16 + 2 = 58. The height is the
    // larger of the two, not their sum.
    size.cx += static_cast<LONG>(image->GetWidth()) + (text.size() >= gapFrom ? kImageGap : 0);
    size.cy = std::max<LONG>(size.cy, static_cast<LONG>(image->GetHeight()));
  }
  if (d.menu != nullptr && (StyleOf(hwnd) & LCS_MENUARROW)) {
    size.cx += kLinkMenuArrowWidth;
    // Paint draws the arrow 3 pixels high, so an otherwise empty control still has room for it.
    size.cy = std::max<LONG>(size.cy, 3);
  }
  return size;
}

// A null text stands for the control's own. A negative count takes the text up to its terminator;
// otherwise at most `count` characters are read, stopping early at the terminator. The answer
// packs the width into the low word, cut to a positive maximum width, and the height into the high
// word.
LRESULT Measure(HWND hwnd, const LinkControlData& d, WPARAM count, LPARAM textParam) {
  std::u16string text;
  if (textParam == 0) {
    text = WindowText(hwnd);
  } else {
    const auto* p = reinterpret_cast<const char16_t*>(textParam);
    const auto n = static_cast<int>(count);
    text = n < 0 ? std::u16string(p) : std::u16string(p, std::char_traits<char16_t>::length(p) < static_cast<std::size_t>(n)
                                                               ? std::char_traits<char16_t>::length(p)
                                                               : static_cast<std::size_t>(n));
  }
  SIZE size = MeasureContent(hwnd, d, text, 2);
  if (d.maxWidth > 0 && d.maxWidth < size.cx) size.cx = d.maxWidth;
  return MAKELONG(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy));
}

// Asks for the size the control already has. The point is the WM_WINDOWPOSCHANGING this sends, in
// which PositionChanging measures the content, corrects the size, updates the tip and makes the
// buffer. Call it after the text, font or menu has been stored, because it measures what is
// current.
void ReapplySize(HWND hwnd) {
  if (!(StyleOf(hwnd) & kResizingStyles)) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, kReapplyFlags);
}

// The parent's area under the control, and the control.
void InvalidateUnder(HWND hwnd) {
  if (HWND parent = GetParent(hwnd)) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The rectangle is mapped as two points, its upper-left and lower-right corners. The parent
    // has to repaint as well because a transparent control copies the pixels behind it.
    MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(parent, &r, TRUE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The window serves as both owner and id of the tool. Adding the tool and later changing its text
// must name the same pair, or the tooltip would not find it. TTF_SUBCLASS lets the tooltip watch
// the control's mouse messages by itself.
TOOLINFOW ToolOf(HWND hwnd, LPWSTR text) {
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = hwnd;
  info.uId = reinterpret_cast<UINT_PTR>(hwnd);
  info.lpszText = text;
  return info;
}

void SetTip(HWND hwnd, LinkControlData& d, std::u16string_view text) {
  // The text is stored first because the tool description points into d.tipText, not at the
  // caller's characters.
  d.tipText.assign(text);
  d.hasTip = true;
  TOOLINFOW info = ToolOf(hwnd, d.tipText.data());
  SendMessageW(d.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void RemoveTip(HWND hwnd, LinkControlData& d) {
  d.tipText.clear();
  d.hasTip = false;
  // Only the text goes; the tool stays registered, so a later SetTip needs no more than another
  // text update.
  TOOLINFOW info = ToolOf(hwnd, nullptr);
  SendMessageW(d.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void DropLinkBuffer(LinkControlData& d) {
  if (d.bufferDC == nullptr) return;
  // The first bitmap goes back into the device context before ours is deleted, since GDI does not
  // delete a bitmap that is still selected. The fields are nulled at the end, which makes a second
  // call harmless.
  SelectObject(d.bufferDC, d.replacedBitmap);
  DeleteObject(d.bufferBitmap);
  DeleteDC(d.bufferDC);
  d.bufferDC = nullptr;
  d.bufferBitmap = nullptr;
  d.replacedBitmap = nullptr;
}

void MakeBuffer(HWND hwnd, LinkControlData& d, int width, int height) {
  DropLinkBuffer(d);
  HDC dc = GetDC(hwnd);
  d.bufferDC = CreateCompatibleDC(dc);
  // The bitmap is made to match the window's device context. A fresh memory context holds a
  // monochrome bitmap, and one made to match that would lose the colours.
  d.bufferBitmap = CreateCompatibleBitmap(dc, width, height);
  d.replacedBitmap = SelectObject(d.bufferDC, d.bufferBitmap);
  ReleaseDC(hwnd, dc);
}

void DestroyOwnedMenu(LinkControlData& d) {
  // A menu that came as a handle is only forgotten, since its giver still owns it. Menus built
  // from a resource or a text are destroyed.
  if (d.menu != nullptr && d.menuOwned) DestroyMenu(d.menu);
  d.menu = nullptr;
  d.menuOwned = false;
}

// Lines end at CR, LF or CR LF; line n becomes item n, "%-%" a separator; an empty line ends.
HMENU MenuFromText(const char16_t* text) {
  HMENU menu = CreatePopupMenu();
  UINT number = 0;
  const char16_t* p = text;
  while (*p != u'\0') {
    const char16_t* end = p;
    while (*end != u'\0' && *end != u'\r' && *end != u'\n') ++end;
    // The line break is stepped over once per line, so a second break in a row shows up as an
    // empty line and ends the menu: "A\n\nB" yields only item A.
    if (end == p) break;
    ++number;
    std::u16string line(p, std::min<std::size_t>(static_cast<std::size_t>(end - p), kMenuLineLimit));
    // Separators use up a number too. "Open", "%-%", "Close" on three lines give Open the command
    // 1 and Close the command 3.
    if (line == u"%-%") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, number, line.c_str());
    }
    p = SkipLineBreak(end);
  }
  return menu;
}

LRESULT SetMenu(HWND hwnd, LinkControlData& d, WPARAM kind, LPARAM menu) {
  if (kind > kLinkMenuText) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // An unknown kind is handled as none, so the current menu is still removed and the answer is
    // 0, with the last error set.
    kind = kLinkMenuNone;
  }
  DestroyOwnedMenu(d);
  LRESULT result = 0;
  if (kind == kLinkMenuHandle) {
    d.menu = reinterpret_cast<HMENU>(menu);
    result = d.menu != nullptr;
  } else if (kind == kLinkMenuResource) {
    if (HMENU loaded = LoadMenuW(nullptr, reinterpret_cast<LPCWSTR>(menu))) {
      d.menu = GetSubMenu(loaded, 0);
      // DestroyMenu also destroys submenus. Taking the popup out of the loaded menu bar first
      // keeps it alive, and from then on the control owns it.
      if (d.menu != nullptr) RemoveMenu(loaded, 0, MF_BYPOSITION);
      DestroyMenu(loaded);
      d.menuOwned = d.menu != nullptr;
    }
    result = d.menuOwned;
  } else if (kind == kLinkMenuText) {
    const auto* text = reinterpret_cast<const char16_t*>(menu);
    if (text == nullptr || *text == u'\0') {
      SetLastError(ERROR_INVALID_PARAMETER);
    } else {
      d.menu = MenuFromText(text);
      d.menuOwned = true;
    }
    result = d.menuOwned;
  }
  // The menu arrow counts towards the content's width, so gaining or losing a menu can change the
  // size.
  if (StyleOf(hwnd) & kResizingStyles) {
    ReapplySize(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return result;
}

LRESULT GetTipText(const LinkControlData& d, WPARAM size, LPARAM buffer) {
  const auto length = static_cast<LRESULT>(d.tipText.size());
  const auto capacity = static_cast<INT_PTR>(size);
  // Without a usable buffer the answer is the tip's full length, so a caller can ask first and
  // allocate length + 1. With the tip "Hello" and a capacity of 4, "Hel" and a terminator are
  // written and the answer is 3.
  if (!d.hasTip || buffer == 0 || capacity < 1) return d.hasTip ? length : 0;
  auto* out = reinterpret_cast<char16_t*>(buffer);
  const auto copied = std::min<std::size_t>(d.tipText.size(), static_cast<std::size_t>(capacity - 1));
  std::copy_n(d.tipText.data(), copied, out);
  out[copied] = u'\0';
  return static_cast<LRESULT>(copied);
}

LRESULT SetTipText(HWND hwnd, LinkControlData& d, WPARAM lengthParam, LPARAM textParam) {
  const auto* text = reinterpret_cast<const char16_t*>(textParam);
  const auto given = static_cast<INT_PTR>(lengthParam);
  if (given == 0 || text == nullptr) {
    RemoveTip(hwnd, d);
    return 0;
  }
  const std::size_t available = std::char_traits<char16_t>::length(text);
  // The length counts the terminator. For "Hello", a negative length becomes 5 + 1 = 6 and five
  // characters are stored. A length of 1 sets an empty tip, which differs from 0, where the tip is
  // removed.
  const INT_PTR length = given < 0 ? static_cast<INT_PTR>(available) + 1 : given;
  // Never more than the text holds, whatever length the caller claims.
  SetTip(hwnd, d, std::u16string_view(text, std::min<std::size_t>(static_cast<std::size_t>(length - 1), available)));
  return length;
}

// Answers null when the resource is absent or empty or no memory could be had. SetImage then
// leaves the present image in place.
Gdiplus::Bitmap* DecodeImage(LPCWSTR type, LPCWSTR name) {
  HRSRC found = FindResourceW(nullptr, name, type);
  if (found == nullptr) return nullptr;
  const DWORD size = SizeofResource(nullptr, found);
  const void* bytes = LockResource(LoadResource(nullptr, found));
  if (bytes == nullptr || size == 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  Gdiplus::Bitmap* image = nullptr;
  if (CreateStreamOnHGlobal(block, FALSE, &stream) == S_OK) {
    image = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
  }
  GlobalFree(block);
  return image;
}

LRESULT SetImage(HWND hwnd, LinkControlData& d, int index, WPARAM type, LPARAM name) {
  Gdiplus::Bitmap* image = nullptr;
  if (type != 0 && name != 0) image = DecodeImage(reinterpret_cast<LPCWSTR>(type), reinterpret_cast<LPCWSTR>(name));
  // A null name clears the slot, whereas a name that could not be decoded changes nothing. The old
  // image is deleted only once its replacement is known.
  if (name == 0 || image != nullptr) {
    delete d.images[index];
    d.images[index] = image;
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, kReapplyFlags);
  return reinterpret_cast<LRESULT>(image);
}

LRESULT Create(HWND hwnd, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  // Answering -1 to WM_CREATE makes the creation of the window fail.
  if (create == nullptr) return -1;
  auto* d = new (std::nothrow) LinkControlData;
  if (d == nullptr) return -1;
  // Messages that arrived before this point found a null pointer and went to DefWindowProcW.
  SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(d));
  d->background = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  SetColour(*d, 0, RGB(0, 0, 255));
  SetColour(*d, 1, RGB(127, 127, 255));
  SetColour(*d, 2, RGB(0, 0, 128));
  d->cursor = LoadCursorW(nullptr, IDC_HAND);
  // The control starts without a font, and this key lets its extents be remembered from the first
  // measurement on.
  d->fontKey = FontKey(nullptr);
  d->textFormat = kBaseTextFormat | ((create->style & LCS_ENDELLIPSIS) ? DT_END_ELLIPSIS : 0);
  d->tooltip = CreateWindowExW(WS_EX_TOPMOST, u"tooltips_class32", nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                               create->hInstance, nullptr);
  if (d->tooltip != nullptr) {
    SetWindowPos(d->tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TOOLINFOW info = ToolOf(hwnd, nullptr);
    SendMessageW(d->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Setting a maximum width makes the tooltip honour line breaks in its text; one this large
    // keeps it from wrapping lines itself.
    SendMessageW(d->tooltip, TTM_SETMAXTIPWIDTH, 0, 0x7FFFFFFF);
  }
  return 0;
}

void Destroy(HWND hwnd, LinkControlData* d) {
  DestroyOwnedMenu(*d);
  // Three rounds are enough because the fourth brush is the first one again. The font and the
  // background device context are not freed here: the control only keeps the handles it was given.
  for (int i = 0; i < 3; ++i) {
    delete d->images[i];
    DeleteObject(d->brushes[i]);
  }
  DeleteObject(d->background);
  if (d->tooltip != nullptr && IsWindow(d->tooltip)) DestroyWindow(d->tooltip);
  DropLinkBuffer(*d);
  // The slot is cleared before the data goes, so messages that still arrive after WM_DESTROY take
  // the default path instead of reading freed memory.
  SetWindowLongPtrW(hwnd, 0, 0);
  delete d;
}

// The size a position change asking for `asked` leaves: an autosizing control takes the size
// of its content, and the width is cut to the maximum width. `content` is the content's size
// when the style measures it (autosizing or tips when clipped), else zero.
SIZE SizeAfterChange(DWORD style, const LinkControlData& d, SIZE asked, SIZE content) {
  SIZE size = asked;
  // The content's size comes first and the cap second. An autosizing control with content 120 by
  // 16 and a maximum width of 100 ends up 100 by 16.
  if (style & LCS_AUTOSIZE) size = content;
  if (d.maxWidth > 0 && size.cx > d.maxWidth) size.cx = d.maxWidth;
  return size;
}

SIZE MeasuredContent(HWND hwnd, const LinkControlData& d, DWORD style, std::u16string_view text) {
  if (!(style & (LCS_AUTOSIZE | LCS_TIPWHENCLIPPED))) return SIZE{0, 0};
  return MeasureContent(hwnd, d, text, 1);
}

// A position change: the size as SizeAfterChange, the tip follows whether the text is
// clipped, and a buffered control gets a buffer of the new size. The window layer marks an
// unchanged size with SWP_NOSIZE, so the size is worked out from the current one then, and
// the mark goes when it changes.
void PositionChanging(HWND hwnd, LinkControlData& d, WINDOWPOS* pos) {
  const DWORD style = StyleOf(hwnd);
  RECT current;
  GetWindowRect(hwnd, &current);
  const int width = current.right - current.left, height = current.bottom - current.top;
  if (pos->flags & SWP_NOSIZE) {
    pos->cx = width;
    pos->cy = height;
  }
  const SIZE content = MeasuredContent(hwnd, d, style, WindowText(hwnd));
  const SIZE size = SizeAfterChange(style, d, SIZE{pos->cx, pos->cy}, content);
  pos->cx = size.cx;
  pos->cy = size.cy;
  if (pos->cx != width || pos->cy != height) pos->flags &= ~SWP_NOSIZE;
  if (style & LCS_TIPWHENCLIPPED) {
    // The content is compared with the final width, after the cap: content 120 wide in a control
    // of 100 puts the whole text in the tip. With this style, a tip set through LCM_SETTIPTEXT
    // lasts only until the next position change.
    if (pos->cx < content.cx) {
      SetTip(hwnd, d, WindowText(hwnd));
    } else {
      RemoveTip(hwnd, d);
    }
  }
  // A buffer is kept while the size stays the same. A control without area asks for none, as there
  // would be nothing to draw.
  if ((style & LCS_BUFFERED) && pos->cx > 0 && pos->cy > 0 &&
      (pos->cx != width || pos->cy != height || d.bufferDC == nullptr))
    MakeBuffer(hwnd, d, pos->cx, pos->cy);
}

// Whether re-applying the size (ReapplySize) to a control showing `text` would leave it as it
// is: the size it would take is its size, the tip already follows the clipping of the text,
// and a buffered control has its buffer. Such a re-application only repeats the invalidation
// that a text change does anyway.
bool ReapplyKeepsAll(HWND hwnd, const LinkControlData& d, std::u16string_view text) {
  const DWORD style = StyleOf(hwnd);
  if (!(style & kResizingStyles)) return true;
  RECT current;
  GetWindowRect(hwnd, &current);
  const SIZE now{current.right - current.left, current.bottom - current.top};
  const SIZE content = MeasuredContent(hwnd, d, style, text);
  const SIZE size = SizeAfterChange(style, d, now, content);
  if (size.cx != now.cx || size.cy != now.cy) return false;
  if (style & LCS_TIPWHENCLIPPED) {
    const bool clipped = size.cx < content.cx;
    // This has to match what PositionChanging does to the tip: the full text when clipped, nothing
    // otherwise. A change to one of them needs the same change in the other.
    if (clipped ? !(d.hasTip && d.tipText == text) : (d.hasTip || !d.tipText.empty())) return false;
  }
  return !((style & LCS_BUFFERED) && size.cx > 0 && size.cy > 0 && d.bufferDC == nullptr);
}

void StyleChanged(HWND hwnd, LinkControlData& d, const STYLESTRUCT& styles) {
  const DWORD before = styles.styleOld, after = styles.styleNew;
  // Only styles newly turned on count. Turning LCS_AUTOSIZE off, for example, leaves the control
  // at its present size.
  const bool grew = (after & ~before & kResizingStyles) != 0;
  // Without the toggle style a leftover check would keep the control drawn as pressed, with no
  // click able to undo it.
  if (!(after & LCS_TOGGLE)) d.checked = 0;
  if ((before ^ after) & LCS_ENDELLIPSIS)
    d.textFormat = (after & LCS_ENDELLIPSIS) ? d.textFormat | DT_END_ELLIPSIS : d.textFormat & ~DT_END_ELLIPSIS;
  if (grew) ReapplySize(hwnd);
  if (!grew && !((before ^ after) & kLookStyles)) return;
  InvalidateUnder(hwnd);
}

void Paint(HWND hwnd, LinkControlData& d) {
  PAINTSTRUCT ps;
  HDC paintDC = BeginPaint(hwnd, &ps);
  const DWORD style = StyleOf(hwnd);
  // A disabled control is drawn in the pressed look whatever its state. A checked one looks
  // pressed too, except while hot, so that the pointer still has a visible effect.
  int s = IsWindowEnabled(hwnd) ? d.state : kLinkPressed;
  if ((s == kLinkNormal || s == kLinkPressedOutside) && d.checked) s = kLinkPressed;
  HDC dc = d.bufferDC != nullptr ? d.bufferDC : paintDC;
  RECT client;
  GetClientRect(hwnd, &client);
  RECT r = client;
  Gdiplus::Bitmap* image = d.images[s] != nullptr ? d.images[s] : FirstImage(d);

  // Transparency is a copy of what lies behind the control: from the device context set with
  // LCM_SETBKDC if there is one, else from the parent's. Only a context fetched here is released.
  if (style & LCS_TRANSPARENT) {
    HWND parent = GetParent(hwnd);
    RECT behind = client;
    MapWindowPoints(hwnd, parent, reinterpret_cast<POINT*>(&behind), 2);
    HDC source = d.backgroundDC != nullptr ? d.backgroundDC : GetDC(parent);
    BitBlt(dc, 0, 0, client.right, client.bottom, source, behind.left, behind.top, SRCCOPY);
    if (d.backgroundDC == nullptr) ReleaseDC(parent, source);
  } else {
    FillRect(dc, &r, d.background);
  }
  const std::u16string text = WindowText(hwnd);
  if (image != nullptr) {
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(image, static_cast<INT>(r.left), static_cast<INT>(r.top));
    // The text starts after the image, with the same gap that MeasuredContent counts for a text of
    // one character or more.
    r.left += static_cast<LONG>(image->GetWidth()) + (text.empty() ? 0 : kImageGap);
  }
  if (d.menu != nullptr && (style & LCS_MENUARROW)) {
    // In a control 20 pixels high y is (0 + 20 - 3) / 2 = 8, so the triangle spans rows 8 to 11 at
    // the right edge. The null pen leaves it without an outline.
    const LONG y = (r.top + r.bottom - 3) / 2;
    const POINT arrow[3] = {{r.right - 5, y}, {r.right, y}, {r.right - 3, y + 3}};
    HGDIOBJ oldBrush = SelectObject(dc, d.brushes[s]);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, arrow, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    r.right -= kLinkMenuArrowWidth;
  }
  SetTextColor(dc, d.colours[s]);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = d.font != nullptr ? SelectObject(dc, d.font) : nullptr;
  std::u16string shown = text;
  if (style & LCS_MIDELLIPSIS) {
    std::u16string fitted;
    if (FitTextWithEllipsis(dc, r.right, text, 0, fitted) > 0) shown = fitted;
  }
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &r, d.textFormat);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  if (GetFocus() == hwnd && (style & WS_TABSTOP)) DrawFocusRect(dc, &r);
  // With a buffer everything above was drawn off screen, and the window receives the finished
  // picture in one copy, which avoids flicker.
  if (d.bufferDC != nullptr) BitBlt(paintDC, 0, 0, client.right, client.bottom, d.bufferDC, 0, 0, SRCCOPY);
  EndPaint(hwnd, &ps);
}

// Both the pointer and the window rectangle are in screen coordinates. While the mouse is
// captured, moves arrive from outside the control as well, so the position has to be tested.
bool PointerInside(HWND hwnd) {
  POINT p;
  RECT r;
  GetCursorPos(&p);
  GetWindowRect(hwnd, &r);
  return PtInRect(&r, p) != FALSE;
}

// Moves the state between normal and hot, and between pressed and pressed outside while the button
// is held. The window is invalidated only when the state changes, not on each move.
void MouseMoved(HWND hwnd, LinkControlData& d) {
  const bool inside = PointerInside(hwnd);
  if (inside && (d.state == kLinkNormal || d.state == kLinkPressedOutside)) {
    d.savedCursor = SetCursor(d.cursor);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (d.state == kLinkNormal) {
      // A leave request is used up by the one WM_MOUSELEAVE it brings, so it is made anew each
      // time the pointer enters.
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 1};
      TrackMouseEvent(&track);
      d.state = kLinkHot;
    } else {
      d.state = kLinkPressed;
    }
  } else if (!inside && d.state == kLinkPressed) {
    SetCursor(d.savedCursor);
    InvalidateRect(hwnd, nullptr, FALSE);
    d.state = kLinkPressedOutside;
  }
}

LRESULT Message(HWND hwnd, LinkControlData& d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LCM_GETCOLOR: return d.colours[0];
    case LCM_SETCOLOR: {
      const auto c = static_cast<COLORREF>(wParam);
      SetColour(d, 0, c);
      // The high word of lParam asks for hot and pressed colours derived from the new one; the low
      // word asks for a redraw. RGB(0, 0, 255) gives RGB(127, 127, 255) and RGB(0, 0, 128), the
      // same three colours that Create sets.
      if (HIWORD(lParam) != 0) {
        SetColour(d, 1, RGB(Lighter(GetRValue(c)), Lighter(GetGValue(c)), Lighter(GetBValue(c))));
        SetColour(d, 2, RGB(Darker(GetRValue(c)), Darker(GetGValue(c)), Darker(GetBValue(c))));
      }
      Redraw(hwnd, lParam);
      return 1;
    }
    case LCM_GETHOTCOLOR: return d.colours[1];
    case LCM_GETPRESSEDCOLOR: return d.colours[2];
    case LCM_SETHOTCOLOR:
    case LCM_SETPRESSEDCOLOR:
      SetColour(d, message == LCM_SETHOTCOLOR ? 1 : 2, static_cast<COLORREF>(wParam));
      Redraw(hwnd, lParam);
      return 1;
    case LCM_GETBKCOLOR: {
      // The background colour is kept only in its brush, so it is read back from there.
      LOGBRUSH brush{};
      GetObjectW(d.background, sizeof brush, &brush);
      return brush.lbColor;
    }
    case LCM_SETBKCOLOR:
      DeleteObject(d.background);
      d.background = CreateSolidBrush(static_cast<COLORREF>(wParam));
      if (!(StyleOf(hwnd) & LCS_TRANSPARENT)) Redraw(hwnd, lParam);
      return 1;
    case LCM_SETMENU: return SetMenu(hwnd, d, wParam, lParam);
    case LCM_GETMENU: return reinterpret_cast<LRESULT>(d.menu);
    case LCM_GETTIPTEXT: return GetTipText(d, wParam, lParam);
    case LCM_SETTIPTEXT: return SetTipText(hwnd, d, wParam, lParam);
    case LCM_GETIMAGE:
    case LCM_GETHOTIMAGE:
    // The message number minus the first one is the image slot. This needs the three numbers to
    // follow each other in the order normal, hot, pressed, as do those for setting.
    case LCM_GETPRESSEDIMAGE: return reinterpret_cast<LRESULT>(d.images[message - LCM_GETIMAGE]);
    case LCM_SETIMAGE:
    case LCM_SETHOTIMAGE:
    case LCM_SETPRESSEDIMAGE: return SetImage(hwnd, d, static_cast<int>(message - LCM_SETIMAGE), wParam, lParam);
    case LCM_GETBKDC: return reinterpret_cast<LRESULT>(d.backgroundDC);
    case LCM_SETBKDC:
      d.backgroundDC = reinterpret_cast<HDC>(wParam);
      Redraw(hwnd, lParam);
      return 1;
    case LCM_GETCURSOR: return reinterpret_cast<LRESULT>(d.cursor);
    // Answers the cursor used until now, so that the caller can put it back later.
    case LCM_SETCURSOR: return reinterpret_cast<LRESULT>(std::exchange(d.cursor, reinterpret_cast<HCURSOR>(lParam)));
    case LCM_GETCHECK:
      if (!(StyleOf(hwnd) & LCS_TOGGLE)) return WithoutData(0);
      return d.checked;
    case LCM_SETCHECK:
      if (!(StyleOf(hwnd) & LCS_TOGGLE)) return WithoutData(0);
      d.checked = wParam != 0 ? 1 : 0;
      Redraw(hwnd, lParam);
      return 1;
    case LCM_GETMAXWIDTH: return d.maxWidth;
    case LCM_SETMAXWIDTH:
      d.maxWidth = static_cast<int>(wParam);
      Redraw(hwnd, lParam);
      return 1;
    case LCM_GETSIZEFOR: {
      if (lParam == 0) return 0;
      // Only an autosizing control would change with the text. Any other answers its present size,
      // with the width cut to the maximum.
      if (StyleOf(hwnd) & LCS_AUTOSIZE) return Measure(hwnd, d, wParam, lParam);
      RECT r;
      GetWindowRect(hwnd, &r);
      int width = r.right - r.left;
      if (d.maxWidth > 0) width = std::min(width, d.maxWidth);
      return MAKELONG(static_cast<WORD>(width), static_cast<WORD>(r.bottom - r.top));
    }
    case LCM_MEASURE: return Measure(hwnd, d, wParam, lParam);
    default: return 0;
  }
}

}  // namespace

LinkControlData* LinkControlDataOf(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  char16_t name[32] = {};
  GetClassNameW(hwnd, name, 32);
  // Windows of other classes use their extra bytes for their own purposes, so the class name is
  // checked before the slot is read as our pointer. The answer can still be null for a link
  // control, before WM_CREATE or after WM_DESTROY.
  if (std::u16string_view(name) != kLinkControlClassName) return nullptr;
  return reinterpret_cast<LinkControlData*>(GetWindowLongPtrW(hwnd, 0));
}

LRESULT CALLBACK LinkControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return Create(hwnd, lParam);
  LinkControlData* d = reinterpret_cast<LinkControlData*>(GetWindowLongPtrW(hwnd, 0));
  if (message >= LCM_GETCOLOR && message <= LCM_MEASURE) {
    // LCM_SETTIPTEXT answers 0 when it removes a tip, so missing data is reported as -1 there.
    if (d == nullptr) return WithoutData(message == LCM_SETTIPTEXT ? -1 : 0);
    return Message(hwnd, *d, message, wParam, lParam);
  }
  if (d == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_DESTROY:
      Destroy(hwnd, d);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      d->state = wParam ? kLinkNormal : kLinkPressed;
      InvalidateRect(hwnd, nullptr, TRUE);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETTEXT: {
      // The same text again re-applies the size only where that would change something.
      const auto* given = reinterpret_cast<const char16_t*>(lParam);
      const std::u16string_view text = given != nullptr ? std::u16string_view(given) : std::u16string_view();
      // The comparison must come before DefWindowProcW, which replaces the stored text. The
      // re-applied size, in turn, must come after it to measure the new text.
      const bool same = WindowText(hwnd) == text;
      const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      if (!same || !ReapplyKeepsAll(hwnd, *d, text)) ReapplySize(hwnd);
      InvalidateUnder(hwnd);
      return r;
    }
    case WM_SETFONT:
      // The default handling gets 0 for the redraw flag, as the redraw is done below. The font
      // itself is only referred to, so it has to outlive its use by the control.
      DefWindowProcW(hwnd, message, wParam, 0);
      d->font = reinterpret_cast<HFONT>(wParam);
      d->fontKey = FontKey(d->font);
      Redraw(hwnd, lParam);
      ReapplySize(hwnd);
      InvalidateUnder(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_PAINT:
      Paint(hwnd, *d);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // Runs first because it edits the WINDOWPOS in place; the default handling and the system
      // then work with the corrected size.
      PositionChanging(hwnd, *d, reinterpret_cast<WINDOWPOS*>(lParam));
      const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateUnder(hwnd);
      return r;
    }
    case WM_STYLECHANGED:
      if (static_cast<int>(wParam) == GWL_STYLE) StyleChanged(hwnd, *d, *reinterpret_cast<const STYLESTRUCT*>(lParam));
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE || wParam == VK_RETURN) ActivateLinkControl(hwnd);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_COMMAND:
      // A zero high word and a null lParam mark a choice from a menu. ActivateLinkControl names
      // this control as the menu's owner, so the choice arrives here and is passed to the parent
      // under the control's own handle.
      if (HIWORD(wParam) == 0 && lParam == 0 && d->menu != nullptr && (StyleOf(hwnd) & LCS_MENUNOTIFY)) {
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(LOWORD(wParam), LCN_MENUCOMMAND),
                     reinterpret_cast<LPARAM>(hwnd));
      }
      return 0;
    case WM_MOUSEMOVE:
      MouseMoved(hwnd, *d);
      return 0;
    case WM_MOUSELEAVE:
      // Only the hot state ends here. While the button is held, MouseMoved and WM_LBUTTONUP decide
      // what follows.
      if (d->state == kLinkHot) {
        SetCursor(d->savedCursor);
        InvalidateRect(hwnd, nullptr, FALSE);
        d->state = kLinkNormal;
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (d->state != kLinkHot) return 0;
      if (StyleOf(hwnd) & LCS_PRESSACTS) {
        ActivateLinkControl(hwnd);
      } else {
        // The capture makes sure that the release reaches this control even if the pointer has
        // left it by then.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        d->state = kLinkPressed;
      }
      return 0;
    case WM_LBUTTONUP:
      if (StyleOf(hwnd) & LCS_PRESSACTS) return 0;
      if (d->state == kLinkPressed) {
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // The capture and state are settled before the activation, which may run the parent's
        // handler or keep a menu open for a while. Releasing the button outside cancels the click
        // without activating anything.
        d->state = kLinkHot;
        ActivateLinkControl(hwnd);
      } else if (d->state == kLinkPressedOutside) {
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        d->state = kLinkNormal;
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

ATOM RegisterLinkControlClass() {
  if (g_registered) return 1;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  // GDI+ has to be running before any control of this class decodes or draws an image.
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = LinkControlProc;
  // Room for one pointer per window, the slot at offset 0 that holds the control's data.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.lpszClassName = kLinkControlClassName;
  const ATOM atom = RegisterClassW(&wc);
  g_registered = atom != 0;
  return atom;
}

BOOL UnregisterLinkControlClass() {
  g_registered = false;
  return UnregisterClassW(kLinkControlClassName, nullptr);
}

void ResetLinkControlClass() {
  // Forgets the registration without unregistering the class, so the next RegisterLinkControlClass
  // goes through the whole registration again. The remembered extents are dropped as well.
  g_registered = false;
  SharedExtents().clear();
}

}  // namespace ui::framework
