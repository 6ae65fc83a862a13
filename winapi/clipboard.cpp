#include "winapi/clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "winapi/backend/backend.h"
#include "winapi/detail/text.h"
#include "winapi/gdi.h"
#include "winapi/memory_stream.h"

namespace winapi::detail {
namespace {

constexpr UINT kFirstRegisteredFormat = 0xC000;

struct Entry {
  UINT format;
  HANDLE data;
};

struct Clipboard {
  std::mutex mutex;
  bool open = false;
  HWND openWindow = nullptr;
  DWORD openThread = 0;
  bool changed = false;  // the contents changed since the clipboard was opened
  HWND owner = nullptr;
  std::vector<Entry> entries;  // in the order they were set
  std::vector<std::u16string> registered;  // format 0xC000 + i; folded names in `folded`
  std::vector<std::u16string> folded;
  HWND viewer = nullptr;
  // The system clipboard's text as last given to it or taken from it: a different text there
  // means another program changed it.
  std::string outsideText;
  bool unannounced = false;  // an outside change was taken in but not yet told to the viewers
};

Clipboard& Board() {
  static Clipboard board;
  return board;
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }
UINT OtherText(UINT format) { return format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT; }

// Bitmaps are GDI objects; metafile handles are opaque here; the rest are memory blocks.
void FreeData(const Entry& e) {
  if (e.format == CF_BITMAP || e.format == CF_DSPBITMAP) DeleteObject(e.data);
  else if (e.format != CF_ENHMETAFILE) GlobalFree(e.data);
}

Entry* FindEntry(Clipboard& c, UINT format) {
  auto it = std::find_if(c.entries.begin(), c.entries.end(), [&](const Entry& e) { return e.format == format; });
  return it == c.entries.end() ? nullptr : &*it;
}

// Every format offered: those set, then the text format made from the other on request.
std::vector<UINT> OfferedFormats(Clipboard& c) {
  std::vector<UINT> formats;
  for (const Entry& e : c.entries) formats.push_back(e.format);
  for (UINT text : {CF_UNICODETEXT, CF_TEXT}) {
    if (FindEntry(c, text) != nullptr && FindEntry(c, OtherText(text)) == nullptr) formats.push_back(OtherText(text));
  }
  return formats;
}

void FreeAll(Clipboard& c) {
  for (const Entry& e : c.entries) FreeData(e);
  c.entries.clear();
}

HGLOBAL BlockOf(const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  if (size > 0) {
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
  }
  return block;
}

HGLOBAL Utf16Block(std::u16string text) {
  text.push_back(0);
  return BlockOf(text.data(), text.size() * sizeof(char16_t));
}

HGLOBAL Utf8Block(std::string text) {
  text.push_back(0);
  return BlockOf(text.data(), text.size());
}

// The terminated text in a block, read no further than the block's end.
std::u16string Utf16OfBlock(HGLOBAL block) {
  const std::size_t units = GlobalSize(block) / sizeof(char16_t);
  std::u16string text(units, u'\0');
  if (units > 0) {
    std::memcpy(text.data(), GlobalLock(block), units * sizeof(char16_t));
    GlobalUnlock(block);
  }
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

std::string Utf8OfBlock(HGLOBAL block) {
  const std::size_t size = GlobalSize(block);
  std::string text(size, '\0');
  if (size > 0) {
    std::memcpy(text.data(), GlobalLock(block), size);
    GlobalUnlock(block);
  }
  text.resize(std::min(text.find('\0'), text.size()));
  return text;
}

// The text the clipboard offers to other programs (UTF-8), empty when it holds none.
std::string TextForOutside(Clipboard& c) {
  if (const Entry* e = FindEntry(c, CF_UNICODETEXT)) return Utf16ToUtf8(Utf16OfBlock(e->data));
  if (const Entry* e = FindEntry(c, CF_TEXT)) return Utf16ToUtf8(Utf8ToUtf16(Utf8OfBlock(e->data)));
  return {};
}

// Takes in another program's text when the system clipboard changed behind us (not while the
// clipboard is open here). Returns whether it did.
bool TakeOutsideText(Clipboard& c) {
  if (c.open) return false;
  std::string text = backend::Current().ClipboardText();
  if (text == c.outsideText) return false;
  c.outsideText = text;
  TruncateUtf8(text, kOutsideTextLimit);
  FreeAll(c);
  c.owner = nullptr;
  std::u16string wide = Utf8ToUtf16(text);
  wide.resize(std::min(wide.find(u'\0'), wide.size()));
  if (!wide.empty()) {
    if (HGLOBAL block = Utf16Block(std::move(wide))) c.entries.push_back({CF_UNICODETEXT, block});
  }
  c.unannounced = true;
  return true;
}

void Announce(HWND viewer) {
  if (viewer != nullptr && IsWindow(viewer)) SendMessageW(viewer, WM_DRAWCLIPBOARD, 0, 0);
}

bool OpenedByCaller(const Clipboard& c) { return c.open && c.openThread == GetCurrentThreadId(); }

}  // namespace

void OutsideClipboardChanged() {
  auto& c = Board();
  HWND viewer = nullptr;
  {
    std::lock_guard lock(c.mutex);
    TakeOutsideText(c);
    if (!c.unannounced) return;
    c.unannounced = false;
    viewer = c.viewer;
  }
  Announce(viewer);
}

void ResetClipboard() {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  FreeAll(c);
  c.open = false;
  c.openWindow = c.owner = c.viewer = nullptr;
  c.openThread = 0;
  c.changed = c.unannounced = false;
  c.registered.clear();
  c.folded.clear();
  c.outsideText.clear();
}

}  // namespace winapi::detail

using namespace winapi::detail;

BOOL OpenClipboard(HWND owner) {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  if (owner != nullptr && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (c.open && (c.openWindow != owner || c.openThread != GetCurrentThreadId())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!c.open) TakeOutsideText(c);
  c.open = true;
  c.openWindow = owner;
  c.openThread = GetCurrentThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = Board();
  HWND viewer = nullptr;
  {
    std::lock_guard lock(c.mutex);
    if (!OpenedByCaller(c)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    c.open = false;
    c.openWindow = nullptr;
    if (!c.changed) return TRUE;
    c.changed = false;
    c.unannounced = false;
    c.outsideText = TextForOutside(c);
    winapi::backend::Current().SetClipboardText(c.outsideText);
    viewer = c.viewer;
  }
  Announce(viewer);
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& c = Board();
  HWND oldOwner = nullptr;
  {
    std::lock_guard lock(c.mutex);
    if (!OpenedByCaller(c)) {
      SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
      return FALSE;
    }
    oldOwner = c.owner;
    FreeAll(c);
    c.owner = c.openWindow;
    c.changed = true;
  }
  if (oldOwner != nullptr && IsWindow(oldOwner)) SendMessageW(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
  return TRUE;
}

HWND GetClipboardOwner() {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  return c.owner != nullptr && IsWindow(c.owner) ? c.owner : nullptr;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format == 0 || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Entry* old = FindEntry(c, format)) {
    if (old->data != data) FreeData(*old);
    old->data = data;
  } else {
    c.entries.push_back({format, data});
  }
  // A text set anew replaces one made earlier from the other text format.
  if (IsText(format)) {
    if (Entry* other = FindEntry(c, OtherText(format))) {
      FreeData(*other);
      c.entries.erase(c.entries.begin() + (other - c.entries.data()));
    }
  }
  c.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (const Entry* e = FindEntry(c, format)) return e->data;
  if (!IsText(format)) return nullptr;
  const Entry* source = FindEntry(c, OtherText(format));
  if (source == nullptr) return nullptr;
  // The other text format, made once and then kept with the contents.
  HGLOBAL made = format == CF_TEXT ? Utf8Block(Utf16ToUtf8(Utf16OfBlock(source->data)))
                                   : Utf16Block(Utf8ToUtf16(Utf8OfBlock(source->data)));
  if (made != nullptr) c.entries.push_back({format, made});
  return made;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  TakeOutsideText(c);
  const auto formats = OfferedFormats(c);
  return std::find(formats.begin(), formats.end(), format) != formats.end() ? TRUE : FALSE;
}

int CountClipboardFormats() {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  TakeOutsideText(c);
  return static_cast<int>(OfferedFormats(c).size());
}

UINT EnumClipboardFormats(UINT format) {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  if (!OpenedByCaller(c)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  const auto formats = OfferedFormats(c);
  if (format == 0) return formats.empty() ? 0 : formats.front();
  auto it = std::find(formats.begin(), formats.end(), format);
  return it == formats.end() || it + 1 == formats.end() ? 0 : *(it + 1);
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  const std::u16string_view text(name == nullptr ? u"" : name, Utf16Length(name));
  if (text.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  const std::u16string key = FoldName(text);
  auto it = std::find(c.folded.begin(), c.folded.end(), key);
  if (it != c.folded.end()) return kFirstRegisteredFormat + static_cast<UINT>(it - c.folded.begin());
  if (c.folded.size() >= 0x4000) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  c.folded.push_back(key);
  c.registered.emplace_back(text);
  return kFirstRegisteredFormat + static_cast<UINT>(c.folded.size() - 1);
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  if (name == nullptr) return RegisterClipboardFormatW(nullptr);
  const std::u16string wide = Utf8ToUtf16(name);
  return RegisterClipboardFormatW(wide.c_str());
}

namespace {

// The registered name of a format; false for standard and unknown formats.
bool RegisteredName(UINT format, std::u16string& name) {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= c.registered.size()) return false;
  name = c.registered[format - kFirstRegisteredFormat];
  return true;
}

}  // namespace

int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int count) {
  std::u16string name;
  if (!RegisteredName(format, name) || count <= 0) return 0;
  return static_cast<int>(CopyToBuffer(name, buffer, static_cast<std::size_t>(count)));
}

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int count) {
  std::u16string name;
  if (!RegisteredName(format, name) || count <= 0) return 0;
  return static_cast<int>(CopyToBuffer(Utf16ToUtf8(name), buffer, static_cast<std::size_t>(count)));
}

HWND SetClipboardViewer(HWND viewer) {
  auto& c = Board();
  HWND previous = nullptr;
  {
    std::lock_guard lock(c.mutex);
    if (viewer == nullptr || !IsWindow(viewer)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    previous = c.viewer != nullptr && IsWindow(c.viewer) ? c.viewer : nullptr;
    c.viewer = viewer;
  }
  Announce(viewer);
  return previous;
}

HWND GetClipboardViewer() {
  auto& c = Board();
  std::lock_guard lock(c.mutex);
  return c.viewer != nullptr && IsWindow(c.viewer) ? c.viewer : nullptr;
}

BOOL ChangeClipboardChain(HWND removed, HWND next) {
  auto& c = Board();
  HWND first = nullptr;
  {
    std::lock_guard lock(c.mutex);
    if (c.viewer == removed) {
      c.viewer = next;
      return TRUE;
    }
    first = c.viewer;
  }
  if (first != nullptr && IsWindow(first)) {
    SendMessageW(first, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(removed), reinterpret_cast<LPARAM>(next));
  }
  return TRUE;
}
