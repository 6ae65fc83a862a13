// The folder browser: a modal dialog of the title, the folder shown and a list of its folders.
// Double click (or the Right arrow key on a folder of the list) opens a folder; OK, clicked or
// pressed with Enter from anywhere in the dialog, the list included, chooses the folder selected
// in the list, or the folder shown when none is. The callback hears BFFM_INITIALIZED and
// BFFM_SELCHANGED and may send BFFM_SETSELECTIONA to open a folder by path.
#include <cstdlib>
#include <cstring>
#include <string>

#include "winapi/commdlg.h"
#include "winapi/commdlg_names.h"
#include "winapi/commdlg_parts.h"
#include "winapi/controls/button.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/static.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/text.h"

using namespace winapi::detail;
using namespace winapi::commdlg;
using winapi::resources::DialogTemplate;

// An item list of this layer holds one folder's path.
struct ITEMIDLIST {
  char path[1];  // zero-terminated, allocated to its length
};

namespace {

constexpr int kTitleId = 100;
constexpr int kFolderId = 101;
constexpr int kListId = 102;

struct FolderBrowser {
  BROWSEINFOA* info = nullptr;
  HWND dialog = nullptr;
  std::string folder;
};

PIDLIST_ABSOLUTE NewItemList(const std::string& path) {
  auto* list = static_cast<ITEMIDLIST*>(std::malloc(path.size() + 1));
  if (list != nullptr) std::memcpy(list->path, path.c_str(), path.size() + 1);
  return list;
}

// The folder the list's selection names, or the folder shown.
std::string Selection(const FolderBrowser& b) {
  const HWND list = GetDlgItem(b.dialog, kListId);
  const auto index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (index < 0) return b.folder;
  const std::string name = ListItemText(list, index);
  return name == ".." ? b.folder : JoinPath(b.folder, name);
}

void Callback(const FolderBrowser& b, UINT message, LPARAM value) {
  if (b.info->lpfn != nullptr) b.info->lpfn(b.dialog, message, value, b.info->lParam);
}

void SelectionChanged(const FolderBrowser& b) {
  PIDLIST_ABSOLUTE list = NewItemList(Selection(b));
  Callback(b, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list));
  std::free(list);
}

bool ShowFolder(FolderBrowser& b, const std::string& folder) {
  const FolderListing listing = ListFolder(folder, {});
  if (!listing.readable) return false;
  b.folder = folder;
  SetDlgItemTextW(b.dialog, kFolderId, Utf8ToUtf16(folder).c_str());
  const HWND list = GetDlgItem(b.dialog, kListId);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : listing.folders) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToUtf16(name).c_str()));
  }
  return true;
}

// Shows the folder selected in the list (".." is the folder above) in place of the one shown.
void OpenSelectedFolder(FolderBrowser& b) {
  const HWND list = GetDlgItem(b.dialog, kListId);
  const auto index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (index >= 0 && ShowFolder(b, NormalizePath(b.folder, ListItemText(list, index)))) SelectionChanged(b);
}

std::string StartFolder(const BROWSEINFOA& info) {
  if (info.pidlRoot != nullptr && IsFolder(info.pidlRoot->path)) return NormalizePath("/", info.pidlRoot->path);
  const char* home = std::getenv("HOME");
  return home != nullptr && *home == '/' && IsFolder(home) ? NormalizePath("/", home) : "/";
}

INT_PTR BrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* b = DialogStateOf<FolderBrowser>(dialog, message, lParam);
  if (b == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      b->dialog = dialog;
      if (!ShowFolder(*b, StartFolder(*b->info))) ShowFolder(*b, "/");
      Callback(*b, BFFM_INITIALIZED, 0);
      return TRUE;
    case BFFM_SETSELECTIONA: {
      if (lParam == 0) return TRUE;
      const std::string path = wParam != 0 ? std::string(reinterpret_cast<LPCSTR>(lParam))
                                           : std::string(reinterpret_cast<const ITEMIDLIST*>(lParam)->path);
      if (!path.empty() && path[0] == '/' && IsFolder(path) && ShowFolder(*b, NormalizePath("/", path))) {
        SelectionChanged(*b);
      }
      return TRUE;
    }
    case BFFM_ENABLEOK: EnableWindow(GetDlgItem(dialog, IDOK), lParam != 0); return TRUE;
    case BFFM_SETSTATUSTEXTA: return TRUE;
    case WM_VKEYTOITEM:
      if (LOWORD(wParam) != VK_RIGHT) return -1;  // the list's own handling
      OpenSelectedFolder(*b);
      return -2;
    case WM_COMMAND: break;
    default: return FALSE;
  }
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == kListId && code == LBN_DBLCLK) {
    OpenSelectedFolder(*b);
  } else if (id == kListId && code == LBN_SELCHANGE) {
    SelectionChanged(*b);
  } else if (id == IDOK && code == BN_CLICKED) {
    b->folder = Selection(*b);
    EndDialog(dialog, IDOK);
  } else if (id == IDCANCEL && code == BN_CLICKED) {
    EndDialog(dialog, IDCANCEL);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (info == nullptr) return nullptr;
  FolderBrowser b;
  b.info = info;
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = kMessageFontSize;
  t.cx = 220;
  t.cy = 170;
  t.title = u"Browse For Folder";
  t.items = {
      MakeItem(kTitleId, u"STATIC", Utf8ToUtf16(info->lpszTitle != nullptr ? info->lpszTitle : ""), SS_LEFT | SS_NOPREFIX,
           7, 7, 206, 18),
      MakeItem(kFolderId, u"STATIC", u"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 7, 27, 206, 9),
      MakeItem(kListId, u"LISTBOX", u"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_WANTKEYBOARDINPUT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 39,
           206, 103),
      MakeItem(IDOK, u"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 109, 149, 50, 14),
      MakeItem(IDCANCEL, u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 163, 149, 50, 14),
  };
  const INT_PTR result = RunModalDialog(t, nullptr, info->hwndOwner, BrowserProc, reinterpret_cast<LPARAM>(&b));
  if (result != IDOK) return nullptr;
  if (info->pszDisplayName != nullptr) CopyToBuffer(NameOf(b.folder), info->pszDisplayName, MAX_PATH);
  return NewItemList(b.folder);
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path) {
  if (list == nullptr || path == nullptr) return FALSE;
  const std::size_t length = std::strlen(list->path);
  if (length + 1 > static_cast<std::size_t>(MAX_PATH)) {
    path[0] = '\0';
    return FALSE;
  }
  std::memcpy(path, list->path, length + 1);
  return TRUE;
}

void CoTaskMemFree(void* block) { std::free(block); }

HRESULT CoInitialize(void*) { return S_OK; }
void CoUninitialize() {}
