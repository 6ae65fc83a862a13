/*
 * Carries dropped files to a window as a memory block and lets the receiver read them back.
 * DropFiles picks the accepting window, packs the point and names with MakeDrop and posts the
 * block, which the receiver then owns. The query functions go through ReadDrop, which decodes a
 * block on its first use and keeps the result in a cache shared under DropCacheMutex. DragFinish
 * must come last, since it removes the cached copy and frees the block.
 */
#include "winapi/shell_drop.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"
#include "winapi/memory_stream.h"

using namespace winapi::detail;

namespace {

constexpr std::size_t kHeaderBytes = 20;  // DROPFILES: offset, point, two flags
constexpr UINT kCountQuery = 0xFFFFFFFF;

// A drop block as read back: its point and names, read within the block's bounds. A block
// whose header does not fit is no drop (ok false); names end at the block's end.
struct DropContents {
  bool ok = false;
  POINT point{};
  bool nonClient = false;
  std::vector<std::u16string> names;
};

// Copies the block out and parses the copy, so the block is locked only for the memcpy. A size
// below the header, including 0, returns before anything is locked.
DropContents DecodeDrop(HDROP drop) {
  DropContents out;
  HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
  const std::size_t size = GlobalSize(block);
  if (size < kHeaderBytes) return out;
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), GlobalLock(block), size);
  GlobalUnlock(block);
  bytes::Reader r(bytes.data(), bytes.size());
  const std::uint32_t first = r.U32LE();
  // Braces evaluate their parts from left to right, so x is read before y; ordinary call arguments
  // would not promise that order.
  out.point = {r.I32LE(), r.I32LE()};
  out.nonClient = r.U32LE() != 0;
  const bool wide = r.U32LE() != 0;
  // An offset outside the block leaves `ok` false and the names empty, though the point is already
  // filled in.
  if (!r.Seek(first)) return out;
  out.ok = true;
  while (r.remaining() > 0) {
    std::u16string name;
    if (wide) {
      for (char16_t unit; r.remaining() >= 2 && (unit = r.U16LE()) != 0;) name.push_back(unit);
    } else {
      std::string narrow;
      for (char byte; r.remaining() >= 1 && (byte = static_cast<char>(r.U8())) != 0;) narrow.push_back(byte);
      name = Utf8ToUtf16(narrow);
    }
    // The empty name ends the list. This also stops the loop when one odd byte is left in a wide
    // block: no unit can be read from it, so `remaining` would stay at 1 forever.
    if (name.empty()) break;
    out.names.push_back(std::move(name));
  }
  return out;
}

// A drop is decoded once: a receiver asks for every name in turn, and decoding the whole block
// for each would make reading n names cost n² work. The decoded copy is kept while the block
// it came from lives with the same size; DragFinish drops it, and entries of blocks freed some
// other way go when the next block is decoded.
struct CachedDrop {
  std::weak_ptr<Object> block;
  std::size_t size = 0;
  std::shared_ptr<const DropContents> contents;
};

std::mutex& DropCacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<HDROP, CachedDrop>& DropCache() {
  static std::map<HDROP, CachedDrop> cache;
  return cache;
}

// Answers from the cache only when the handle still means the same live object with the same size,
// since a freed handle's value may return for another block. A block must not be rewritten in
// place after its first reading, because the old names would still be answered.
std::shared_ptr<const DropContents> ReadDrop(HDROP drop) {
  const std::shared_ptr<Object> block = FindObject<Object>(drop, Kind::Memory);
  const std::size_t size = GlobalSize(reinterpret_cast<HGLOBAL>(drop));
  std::lock_guard lock(DropCacheMutex());
  auto& cache = DropCache();
  if (auto it = cache.find(drop); it != cache.end()) {
    if (block && it->second.block.lock() == block && it->second.size == size) return it->second.contents;
    cache.erase(it);
  }
  auto contents = std::make_shared<const DropContents>(DecodeDrop(drop));
  // Without a memory object there is nothing to tie the entry's life to, so the result is returned
  // but not kept.
  if (!block) return contents;
  std::erase_if(cache, [](const auto& entry) { return entry.second.block.expired(); });
  cache[drop] = CachedDrop{block, size, contents};
  return contents;
}

void ForgetDrop(HDROP drop) {
  std::lock_guard lock(DropCacheMutex());
  DropCache().erase(drop);
}

// Writes the header, the names in UTF-16 and a closing empty name. The single name "a" takes 20 +
// 2 + 2 + 2 = 26 bytes. The caller owns the block; null means that the allocation failed.
HDROP MakeDrop(POINT point, bool nonClient, const std::vector<std::u16string>& names) {
  bytes::Writer w;
  w.U32LE(kHeaderBytes);
  w.I32LE(point.x);
  w.I32LE(point.y);
  w.U32LE(nonClient ? 1 : 0);
  w.U32LE(1);
  for (const auto& name : names) {
    for (char16_t unit : name) w.U16LE(unit);
    w.U16LE(0);
  }
  w.U16LE(0);
  const auto& bytes = w.bytes();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return nullptr;
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return reinterpret_cast<HDROP>(block);
}

// The window itself or its nearest ancestor that accepts files.
HWND AcceptingWindow(HWND hwnd) {
  // A top-level window is tested itself and then ends the walk, so its own `parent` is not
  // considered.
  for (auto w = FindWindowObject(hwnd); w; w = FindWindowObject(w->parent)) {
    if (w->exStyle & WS_EX_ACCEPTFILES) return w->handle;
    if (IsTopLevel(*w)) break;
  }
  return nullptr;
}

// One body for both character widths; the narrow form counts UTF-8 bytes, so "é" has length 1 in
// the wide call and 2 in the narrow one. Holding `contents` keeps the names alive even if another
// thread finishes the drop meanwhile.
template <class Char>
UINT QueryFile(HDROP drop, UINT index, Char* buffer, UINT count) {
  const auto contents = ReadDrop(drop);
  // Must precede the range test, which would answer 0 for this index.
  if (index == kCountQuery) return static_cast<UINT>(contents->names.size());
  if (index >= contents->names.size()) return 0;
  const std::u16string& name = contents->names[index];
  if constexpr (sizeof(Char) == 1) {
    const std::string narrow = Utf16ToUtf8(name);
    return static_cast<UINT>(buffer == nullptr ? narrow.size() : CopyToBuffer(narrow, buffer, count));
  } else {
    return static_cast<UINT>(buffer == nullptr ? name.size() : CopyToBuffer(name, buffer, count));
  }
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  auto w = OwnWindow(hwnd);
  if (!w) return;
  if (accept) w->exStyle |= WS_EX_ACCEPTFILES;
  else w->exStyle &= ~WS_EX_ACCEPTFILES;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT count) {
  return QueryFile(drop, index, buffer, count);
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT count) {
  return QueryFile(drop, index, buffer, count);
}

// The point is written whatever the answer, so a receiver can still use the position of a drop
// outside the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point) {
  const auto contents = ReadDrop(drop);
  if (point != nullptr) *point = contents->point;
  return contents->ok && !contents->nonClient ? TRUE : FALSE;
}

void DragFinish(HDROP drop) {
  // Forgetting comes before freeing: once the block is free, its handle value may belong to a new
  // block, whose entry would then be erased.
  ForgetDrop(drop);
  GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}

namespace winapi::input {

HWND DropFiles(POINT screen, const std::vector<std::string>& paths, HWND fallback) {
  HWND under = WindowAtPoint(screen);
  if (fallback != nullptr && (under == nullptr || (under != fallback && !IsDescendant(fallback, under)))) {
    under = fallback;
  }
  HWND target = AcceptingWindow(under);
  auto w = FindWindowObject(target);
  if (!w) return nullptr;
  std::vector<std::u16string> names;
  for (const auto& path : paths) {
    std::u16string name = Utf8ToUtf16(path);
    // A zero unit would end the name early in the block, so the name is cut there. When there is
    // none, find gives npos and min keeps the whole length.
    name.resize(std::min(name.find(u'\0'), name.size()));
    if (!name.empty()) names.push_back(std::move(name));
  }
  if (names.empty()) return nullptr;
  const POINT origin = ClientOriginOnScreen(*w);
  // With the client origin at (100, 100), a drop at screen (150, 120) becomes (50, 20). The client
  // rectangle below is tested against this local point.
  const POINT local{screen.x - origin.x, screen.y - origin.y};
  const RECT client = ClientRectOf(*w);
  HDROP drop = MakeDrop(local, !PtInRect(&client, local), names);
  if (drop == nullptr) return nullptr;
  // If posting fails, no receiver will ever free the block, so it is released here.
  if (!PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0)) {
    DragFinish(drop);
    return nullptr;
  }
  return target;
}

}  // namespace winapi::input
