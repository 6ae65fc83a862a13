// Menus as data: items with type, state, command or submenu, text and item data. Lookup by
// command searches submenus depth first, as the interface does.
#include "winapi/menu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bytes/utf.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/resources.h"

using namespace winapi::detail;

namespace {

// Flags from callers pass through these two masks before ApplyInfo stores them, so unknown bits
// are dropped.
constexpr UINT kTypeBits = MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_RADIOCHECK |
                           MFT_SEPARATOR | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
constexpr UINT kStateBits = MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT;
constexpr int kMaxDepth = 32;  // submenus nested deeper are not searched

// A non-null submenu makes the item a popup. It is a plain handle that does not keep the other
// menu alive, so users of it look it up again and must cope with one that has been destroyed.
struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
};

struct Menu : Object {
  std::vector<MenuItem> items;
  bool popup = false;
  DWORD style = 0;
  ULONG_PTR menuData = 0;
  HBRUSH background = nullptr;
  UINT maxHeight = 0;
};

std::shared_ptr<Menu> FindMenu(HMENU h) { return FindObject<Menu>(h, Kind::Menu); }

HMENU NewMenu(bool popup) {
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  return MakeHandle<HMENU>(AddObject(Kind::Menu, m));
}

// The item a position or command names: its menu and index.
struct Found {
  // The shared pointer keeps the menu alive while the result is in use; the index holds only until
  // the menu's items are inserted or erased.
  std::shared_ptr<Menu> menu;
  std::size_t index = 0;
};

// A popup's contents are searched before its own handle is compared and before later siblings. In
// a bar holding a popup with command 5 followed by a plain item 5, the one inside the popup is
// found. On failure the output is left untouched.
bool FindByCommand(const std::shared_ptr<Menu>& m, UINT id, Found* out, int depth) {
  if (depth > kMaxDepth) return false;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& item = m->items[i];
    // Separators usually carry id 0, so without this test a search for command 0 would stop at
    // one.
    if (item.submenu == nullptr && item.id == id && !(item.type & MFT_SEPARATOR)) {
      *out = Found{m, i};
      return true;
    }
    if (item.submenu != nullptr) {
      if (auto sub = FindMenu(item.submenu); sub && FindByCommand(sub, id, out, depth + 1)) return true;
      // A popup is also named by its handle taken as a command.
      if (static_cast<UINT>(reinterpret_cast<ULONG_PTR>(item.submenu)) == id) {
        *out = Found{m, i};
        return true;
      }
    }
  }
  return false;
}

// With a command the result may lie in a submenu, so callers must change the returned menu and not
// the one they passed in. The last error is set for an invalid handle, but not when the item is
// merely missing.
bool Locate(HMENU h, UINT item, bool byPosition, Found* out) {
  auto m = FindMenu(h);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return false;
  }
  if (byPosition) {
    if (item >= m->items.size()) return false;
    *out = Found{m, item};
    return true;
  }
  return FindByCommand(m, item, out, 0);
}

// An item from the flags of AppendMenu, InsertMenu and ModifyMenu.
MenuItem FromFlags(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  MenuItem item;
  item.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) item.submenu = reinterpret_cast<HMENU>(idOrPopup);
  else item.id = static_cast<UINT>(idOrPopup);
  // The text argument has three meanings: owner-draw data, a bitmap handle or a real string. It
  // may be read as characters just in the last case, so the two flags are tested first.
  if (item.type & MF_OWNERDRAW) item.data = reinterpret_cast<ULONG_PTR>(text);
  else if (item.type & MF_BITMAP) item.bitmap = reinterpret_cast<HBITMAP>(const_cast<char16_t*>(text));
  else if (!(item.type & MF_SEPARATOR) && text != nullptr) item.text = text;
  return item;
}

// A menu may not contain itself directly, but a longer loop, A in B and B in A, is not detected
// here. The recursive walks therefore need their own depth limit.
bool ValidPopup(const MenuItem& item, HMENU into) {
  if (item.submenu == nullptr) return true;
  return item.submenu != into && FindMenu(item.submenu) != nullptr;
}

void DestroyTree(HMENU h, int depth) {
  auto m = FindMenu(h);
  if (!m || depth > kMaxDepth) return;
  // The menu leaves the table before its submenus are visited, so a loop leading back to it finds
  // nothing and ends. The local shared pointer keeps the items alive for the loop below.
  RemoveObject(h);
  for (const MenuItem& item : m->items) {
    if (item.submenu != nullptr) DestroyTree(item.submenu, depth + 1);
  }
}

UINT LegacyFlags(const MenuItem& item) {
  UINT flags = (item.type & kTypeBits & ~MFT_RADIOCHECK) | (item.state & kStateBits);
  if (item.submenu != nullptr) flags |= MF_POPUP;
  return flags;
}

// Narrow menu text is taken as UTF-8. Null becomes an empty string, so a caller that must keep the
// difference tests the pointer itself, as InsertMenuA does.
std::u16string WidenMenuText(LPCSTR text) {
  return text != nullptr ? bytes::Utf8ToUtf16(text) : std::u16string();
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!FindMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  DestroyTree(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

namespace {

HMENU Build(const std::vector<winapi::resources::MenuItemTemplate>& items, bool popup, int depth) {
  const HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  for (const auto& t : items) {
    if (t.flags & MF_POPUP) {
      // The submenu is built before it is attached, because AppendMenuW refuses a popup handle
      // that names no menu. Past the depth limit an empty popup takes its place, so the entry
      // itself survives.
      const HMENU sub = depth < kMaxDepth ? Build(t.children, true, depth + 1) : CreatePopupMenu();
      // MF_END marks the last entry of a template level and shares its bit with MF_HILITE in the
      // Windows headers. Left in, it would make the last item of each level start out highlighted.
      AppendMenuW(menu, (t.flags & ~MF_END) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
    } else if (t.id == 0 && t.text.empty()) {
      // A template writes a separator as an entry with neither id nor text.
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, t.flags & ~MF_END, t.id, t.text.c_str());
    }
  }
  return menu;
}

}  // namespace

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
  std::size_t size = 0;
  const BYTE* data = winapi::resources::FindResourceData(name, RT_MENU, &size);
  if (data == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto items = winapi::resources::ParseMenuTemplate(data, size);
  if (!items) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return Build(*items, false, 0);
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  // A numeric resource id travels in the pointer value itself and must not be read as a string.
  if (IS_INTRESOURCE(name)) return LoadMenuW(instance, reinterpret_cast<LPCWSTR>(name));
  const std::u16string wide = WidenMenuText(name);
  return LoadMenuW(instance, wide.c_str());
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  auto m = FindMenu(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  const MenuItem item = FromFlags(flags, idOrPopup, text);
  // The popup is checked before the menu is touched, so a refused insert changes nothing.
  if (!ValidPopup(item, menu)) return FALSE;
  if (position == static_cast<UINT>(-1)) {
    m->items.push_back(item);
    return TRUE;
  }
  Found at;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, &at)) {
    // A missing command is an error, whereas a position past the end means append.
    if (!(flags & MF_BYPOSITION)) return FALSE;
    m->items.push_back(item);  // past the end: appended
    return TRUE;
  }
  // The new item goes in front of the one found, which for a command may be inside a submenu.
  at.menu->items.insert(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index), item);
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  // With these flags the argument is data or a handle, not characters, so it passes through
  // without conversion.
  if (flags & (MF_OWNERDRAW | MF_BITMAP)) return InsertMenuW(menu, position, flags, idOrPopup, reinterpret_cast<LPCWSTR>(text));
  const std::u16string wide = WidenMenuText(text);
  return InsertMenuW(menu, position, flags, idOrPopup, text != nullptr ? wide.c_str() : nullptr);
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  return InsertMenuW(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  return InsertMenuA(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idOrPopup, text);
}

// The item is replaced as a whole: state, data or a bitmap that the new flags do not give are
// reset. A submenu the old item had is detached but not destroyed.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  Found at;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, &at)) return FALSE;
  MenuItem item = FromFlags(flags, idOrPopup, text);
  if (!ValidPopup(item, menu)) return FALSE;
  at.menu->items[at.index] = item;
  return TRUE;
}

// The item's submenu stays valid and can be attached elsewhere; DeleteMenu is the variant that
// destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  Found at;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, &at)) return FALSE;
  at.menu->items.erase(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Found at;
  if (!Locate(menu, position, (flags & MF_BYPOSITION) != 0, &at)) return FALSE;
  // The handle is read out first, since erasing the item invalidates it.
  const HMENU sub = at.menu->items[at.index].submenu;
  at.menu->items.erase(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index));
  if (sub != nullptr) DestroyMenu(sub);
  return TRUE;
}

namespace {

// The fields of MENUITEMINFO shared by the wide and the narrow form.
template <class Info>
bool ApplyInfo(MenuItem& item, const Info& info, HMENU into, const std::u16string& text) {
  // This is the one check that can fail, and it runs before any field is written, so a false
  // result leaves the item as it was.
  if (info.fMask & MIIM_SUBMENU) {
    if (info.hSubMenu != nullptr && (info.hSubMenu == into || !FindMenu(info.hSubMenu))) return false;
    item.submenu = info.hSubMenu;
  }
  // MIIM_TYPE sets the type and its content together: dwTypeData is a bitmap handle or text
  // depending on fType. The newer MIIM_FTYPE, MIIM_STRING and MIIM_BITMAP set these parts one by
  // one and, coming later, win when both are given.
  if (info.fMask & MIIM_TYPE) {
    item.type = info.fType & kTypeBits;
    if (item.type & MFT_BITMAP) item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
    else if (!(item.type & (MFT_SEPARATOR | MFT_OWNERDRAW))) item.text = text;
  }
  // The bitmap bit is carried over from the item, so changing the type alone does not drop it.
  if (info.fMask & MIIM_FTYPE) item.type = (info.fType & kTypeBits) | (item.type & MFT_BITMAP);
  if (info.fMask & MIIM_STRING) item.text = text;
  if (info.fMask & MIIM_STATE) item.state = info.fState & kStateBits;
  if (info.fMask & MIIM_ID) item.id = info.wID;
  if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
  if (info.fMask & MIIM_BITMAP) item.bitmap = info.hbmpItem;
  return true;
}

// Copies an item's text into a caller's buffer of `cch` units and reports its length.
template <class Char>
void CopyText(const std::basic_string<Char>& text, Char* out, UINT& cch) {
  // Without a buffer this is a length query, and cch becomes the full length without the
  // terminator. With a buffer, cch becomes the units copied: "Close" into cch 4 gives "Clo", a
  // terminator and cch 3.
  if (out == nullptr || cch == 0) {
    cch = static_cast<UINT>(text.size());
    return;
  }
  const std::size_t n = std::min<std::size_t>(text.size(), cch - 1);
  std::copy_n(text.begin(), n, out);
  out[n] = 0;
  cch = static_cast<UINT>(n);
}

// Whether dwTypeData holds text: with MIIM_TYPE it may hold a bitmap handle instead.
template <class Info>
bool HasText(const Info& info) {
  // With no pointer the callers pass an empty text on, so MIIM_STRING with a null dwTypeData
  // clears the label.
  if (info.dwTypeData == nullptr) return false;
  if (info.fMask & MIIM_STRING) return true;
  return (info.fMask & MIIM_TYPE) && !(info.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
}

// Fills just the fields the mask asks for. The text is left to the callers, as its encoding and
// length differ between the wide and narrow forms.
template <class Info>
void ReadInfo(const MenuItem& item, Info& info) {
  if (info.fMask & (MIIM_TYPE | MIIM_FTYPE)) info.fType = item.type;
  if (info.fMask & MIIM_STATE) info.fState = item.state;
  if (info.fMask & MIIM_ID) info.wID = item.id;
  if (info.fMask & MIIM_SUBMENU) info.hSubMenu = item.submenu;
  if (info.fMask & MIIM_DATA) info.dwItemData = item.data;
  if (info.fMask & MIIM_BITMAP) info.hbmpItem = item.bitmap;
}

}  // namespace

BOOL InsertMenuItemW(HMENU menu, UINT position, BOOL byPosition, const MENUITEMINFOW* info) {
  auto m = FindMenu(menu);
  if (!m || info == nullptr) return FALSE;
  MenuItem item;
  const std::u16string text = HasText(*info) ? std::u16string(info->dwTypeData) : std::u16string();
  if (!ApplyInfo(item, *info, menu, text)) return FALSE;
  Found at;
  // The item goes before the one found. Failing that, a position past the end, -1 included,
  // appends to the menu passed in, while an unknown command fails.
  if (Locate(menu, position, byPosition != FALSE, &at)) {
    at.menu->items.insert(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index), item);
  } else if (byPosition) {
    m->items.push_back(item);
  } else {
    return FALSE;
  }
  return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT position, BOOL byPosition, const MENUITEMINFOA* info) {
  if (info == nullptr) return FALSE;
  MENUITEMINFOW w;
  std::memcpy(&w, info, sizeof w);
  std::u16string text;
  if (HasText(*info)) {
    text = WidenMenuText(info->dwTypeData);
    // The wide structure points into the local string, which has to live until InsertMenuItemW has
    // made its own copy. When there is no text, the copied pointer stays as it is, since it may be
    // a bitmap handle.
    w.dwTypeData = text.data();
  }
  return InsertMenuItemW(menu, position, byPosition, &w);
}

BOOL SetMenuItemInfoW(HMENU menu, UINT position, BOOL byPosition, const MENUITEMINFOW* info) {
  Found at;
  if (info == nullptr || !Locate(menu, position, byPosition != FALSE, &at)) return FALSE;
  const std::u16string text = HasText(*info) ? std::u16string(info->dwTypeData) : std::u16string();
  // Changes are made to a copy that is stored after ApplyInfo accepts it.
  MenuItem changed = at.menu->items[at.index];
  if (!ApplyInfo(changed, *info, menu, text)) return FALSE;
  at.menu->items[at.index] = changed;
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT position, BOOL byPosition, MENUITEMINFOW* info) {
  Found at;
  if (info == nullptr || !Locate(menu, position, byPosition != FALSE, &at)) return FALSE;
  const MenuItem& item = at.menu->items[at.index];
  ReadInfo(item, *info);
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) CopyText(item.text, info->dwTypeData, info->cch);
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT position, BOOL byPosition, MENUITEMINFOA* info) {
  Found at;
  if (info == nullptr || !Locate(menu, position, byPosition != FALSE, &at)) return FALSE;
  const MenuItem& item = at.menu->items[at.index];
  ReadInfo(item, *info);
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    std::string narrow = bytes::Utf16ToUtf8(item.text);
    // CopyText cuts at a byte count, which could split a multi-byte character, so the UTF-8 string
    // is shortened beforehand, leaving one byte for the terminator.
    if (info->dwTypeData != nullptr && info->cch > 0) bytes::TruncateUtf8(narrow, info->cch - 1);
    CopyText(narrow, info->dwTypeData, info->cch);
  }
  return TRUE;
}

BOOL SetMenuInfo(HMENU menu, const MENUINFO* info) {
  auto m = FindMenu(menu);
  if (!m || info == nullptr) return FALSE;
  std::vector<std::shared_ptr<Menu>> targets{m};
  if (info->fMask & MIM_APPLYTOSUBMENUS) {
    // The list grows while it is walked, which reaches submenus level by level; hence the index
    // instead of an iterator. Menus that contain each other would keep it growing, so the walk
    // stops after 1024 menus.
    for (std::size_t i = 0; i < targets.size() && i < 1024; ++i) {
      for (const MenuItem& item : targets[i]->items) {
        if (auto sub = FindMenu(item.submenu)) targets.push_back(sub);
      }
    }
  }
  for (auto& t : targets) {
    if (info->fMask & MIM_STYLE) t->style = info->dwStyle;
    if (info->fMask & MIM_MENUDATA) t->menuData = info->dwMenuData;
    if (info->fMask & MIM_BACKGROUND) t->background = info->hbrBack;
    if (info->fMask & MIM_MAXHEIGHT) t->maxHeight = info->cyMax;
  }
  return TRUE;
}

BOOL GetMenuInfo(HMENU menu, MENUINFO* info) {
  auto m = FindMenu(menu);
  if (!m || info == nullptr) return FALSE;
  if (info->fMask & MIM_STYLE) info->dwStyle = m->style;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = m->menuData;
  if (info->fMask & MIM_BACKGROUND) info->hbrBack = m->background;
  if (info->fMask & MIM_MAXHEIGHT) info->cyMax = m->maxHeight;
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  auto m = FindMenu(menu);
  // An empty menu gives 0, so -1 tells the caller that the handle is not a menu.
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto m = FindMenu(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& item = m->items[static_cast<std::size_t>(position)];
  // A popup has no command of its own and answers -1, the same as a position out of range.
  return item.submenu != nullptr ? static_cast<UINT>(-1) : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  auto m = FindMenu(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<std::size_t>(position)].submenu;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  Found at;
  if (!Locate(menu, id, (flags & MF_BYPOSITION) != 0, &at)) return static_cast<UINT>(-1);
  const MenuItem& item = at.menu->items[at.index];
  UINT state = LegacyFlags(item);
  // A checked popup with 3 items gives 0x318: the count 3 in the high byte, then MF_POPUP (0x10)
  // and MF_CHECKED (0x08).
  if (item.submenu != nullptr) {
    // A popup reports its item count in the high byte.
    state = (static_cast<UINT>(std::max(0, GetMenuItemCount(item.submenu))) << 8) | (state & 0xFF);
  }
  return state;
}

int GetMenuStringW(HMENU menu, UINT id, LPWSTR text, int max, UINT flags) {
  Found at;
  if (!Locate(menu, id, (flags & MF_BYPOSITION) != 0, &at)) return 0;
  const std::u16string& s = at.menu->items[at.index].text;
  // Without a buffer the full length is returned. Otherwise max includes the terminator, so max 4
  // copies at most 3 units.
  if (text == nullptr || max <= 0) return static_cast<int>(s.size());
  const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(max - 1));
  std::copy_n(s.begin(), n, text);
  text[n] = 0;
  return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  Found at;
  // Zero is a valid answer meaning "was not checked", so a missing item is reported as -1.
  if (!Locate(menu, id, (flags & MF_BYPOSITION) != 0, &at)) return static_cast<DWORD>(-1);
  MenuItem& item = at.menu->items[at.index];
  const DWORD previous = item.state & MF_CHECKED;
  item.state = (item.state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  Found f, l, c;
  // The first, last and checked items must lie in one menu and in order; all of this is settled
  // before any item changes. For indexes 2 to 4 with 3 chosen, items 2 and 4 lose their check and
  // 3 gets it with the radio mark.
  if (!Locate(menu, first, byPosition, &f) || !Locate(menu, last, byPosition, &l) || !Locate(menu, check, byPosition, &c) ||
      f.menu != l.menu || f.menu != c.menu || f.index > l.index || c.index < f.index || c.index > l.index) {
    return FALSE;
  }
  for (std::size_t i = f.index; i <= l.index; ++i) {
    MenuItem& item = f.menu->items[i];
    if (item.type & MFT_SEPARATOR) continue;
    if (i == c.index) {
      item.state |= MFS_CHECKED;
      item.type |= MFT_RADIOCHECK;
    } else {
      item.state &= ~MFS_CHECKED;
    }
  }
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags) {
  Found at;
  if (!Locate(menu, id, (flags & MF_BYPOSITION) != 0, &at)) return -1;
  MenuItem& item = at.menu->items[at.index];
  // MFS_GRAYED covers both the grayed and the disabled bit of the Windows headers, so MF_ENABLED,
  // which is zero, clears the two together.
  const BOOL previous = static_cast<BOOL>(item.state & MFS_GRAYED);
  item.state = (item.state & ~MFS_GRAYED) | (flags & MFS_GRAYED);
  return previous;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT id, UINT byPosition) {
  auto m = FindMenu(menu);
  if (!m) return FALSE;
  // A menu has at most one default item, so the old one is cleared first. It stays cleared when
  // the new item is not found or, as a command, turns out to lie in a submenu.
  for (MenuItem& item : m->items) item.state &= ~MFS_DEFAULT;
  if (id == static_cast<UINT>(-1)) return TRUE;
  Found at;
  if (!Locate(menu, id, byPosition != 0, &at) || at.menu != m) return FALSE;
  at.menu->items[at.index].state |= MFS_DEFAULT;
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  // The window's id field serves two purposes: a control id for child windows and the menu handle
  // for others. The style test keeps a control id from being returned as a menu; SetMenu applies
  // the same test before writing.
  return reinterpret_cast<HMENU>(w->id);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  auto w = FindWindowObject(hwnd);
  if (!w || (w->style & WS_CHILD) || (menu != nullptr && !FindMenu(menu))) return FALSE;
  w->id = reinterpret_cast<UINT_PTR>(menu);
  // The menu bar takes its row of the frame: the client area shrinks or grows.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!GetMenu(hwnd)) return FALSE;
  InvalidateFrame(hwnd);
  PaintFrameNow(hwnd);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!FindWindowObject(hwnd)) return nullptr;
  auto& menus = GetState().systemMenus;
  auto it = menus.find(hwnd);
  // The program may have destroyed the menu it was given, so a stale handle is forgotten and a new
  // menu is built below.
  if (it != menus.end() && !IsMenu(it->second)) {
    menus.erase(it);
    it = menus.end();
  }
  // Reverting discards the window's own copy and returns null; the standard items come back when
  // the menu is next asked for.
  if (revert) {
    if (it != menus.end()) {
      DestroyMenu(it->second);
      menus.erase(it);
    }
    return nullptr;
  }
  if (it != menus.end()) return it->second;
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(menu, MF_STRING, SC_MOVE, u"&Move");
  AppendMenuW(menu, MF_STRING, SC_SIZE, u"&Size");
  AppendMenuW(menu, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, u"Ma&ximize");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // MF_DEFAULT goes into the item's state through FromFlags, which makes Close the default item
  // without a call to SetMenuDefaultItem.
  AppendMenuW(menu, MF_STRING | MF_DEFAULT, SC_CLOSE, u"&Close");
  // The handle is remembered per window, so items the program adds or changes are still there on
  // the next call.
  menus[hwnd] = menu;
  return menu;
}
