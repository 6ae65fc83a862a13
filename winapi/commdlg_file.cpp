// The open and save dialogs: a modal dialog of this layer's controls over one folder at a time.
// The folder list opens folders (double click, or Enter on it), the file list shows the files the
// chosen type matches and fills the name box, the type combo box changes the type. OK checks the
// name box: a folder's name or path opens that folder, anything else is checked as the record's
// flags ask, filled into the record and offered to the hook (CDN_FILEOK) before the dialog ends.
//
// A hook runs as the procedure of a child dialog (the caller's template, or an empty one) placed
// below the standard controls, as explorer-style hooks do.
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "winapi/commdlg.h"
#include "winapi/commdlg_names.h"
#include "winapi/commdlg_parts.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/static.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"

using namespace winapi::detail;
using namespace winapi::commdlg;
using winapi::resources::DialogTemplate;

namespace {

constexpr std::size_t kOldRecordSize = 76;   // the record without its last three fields
constexpr std::size_t kFullRecordSize = 88;  // the whole record as 32-bit programs size it

struct FileDialog {
  bool save = false;
  bool wide = false;
  void* record = nullptr;  // the caller's OPENFILENAMEA or OPENFILENAMEW
  HWND owner = nullptr;
  HINSTANCE instance = nullptr;
  DWORD flags = 0;
  std::vector<FilterEntry> filters;
  int filterIndex = 0;  // 0-based entry of `filters`
  std::string folder;
  std::string initialName;
  std::string title;
  std::string defExt;
  LPOFNHOOKPROC hook = nullptr;
  std::optional<DialogTemplate> childTemplate;
  HWND dialog = nullptr;
  HWND child = nullptr;
  DWORD error = 0;
  bool chosen = false;
};

thread_local DWORD lastError = 0;
// The dialogs running on this thread, innermost last (a hook may run another).
thread_local std::vector<FileDialog*> running;

std::string Narrow(LPCSTR text) { return text != nullptr ? std::string(text) : std::string(); }
std::string Narrow(LPCWSTR text) { return text != nullptr ? Utf16ToUtf8(text) : std::string(); }

// A zero-separated list up to its empty entry, zeros kept.
template <class Ch>
std::string FilterListText(const Ch* list) {
  std::basic_string<Ch> units;
  if (list == nullptr) return {};
  for (const Ch* p = list; *p != 0 || *(p + 1) != 0; ++p) units.push_back(*p);
  if constexpr (sizeof(Ch) == 1) {
    return units;
  } else {
    std::string text;
    std::size_t at = 0;
    while (at <= units.size()) {
      const std::size_t end = std::min(units.find(Ch(0), at), units.size());
      text += Utf16ToUtf8(units.substr(at, end - at));
      if (end < units.size()) text.push_back('\0');
      at = end + 1;
    }
    return text;
  }
}

template <class Ch>
std::basic_string<Ch> Units(const std::string& text) {
  if constexpr (sizeof(Ch) == 1) {
    return text;
  } else {
    return Utf8ToUtf16(text);
  }
}

std::string LastFileFolder() {
  std::lock_guard lock(winapi::detail::GetState().mutex);
  return winapi::detail::GetState().lastFileFolder;
}

void SetLastFileFolder(const std::string& folder) {
  std::lock_guard lock(winapi::detail::GetState().mutex);
  winapi::detail::GetState().lastFileFolder = folder;
}

std::string CurrentFolder() {
  std::string buffer(4096, '\0');
  if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
  const char* home = getenv("HOME");
  return home != nullptr && *home == '/' ? home : "/";
}

// Reads what the dialog needs from the caller's record; false with the error set when the
// record cannot be used.
template <class Record>
bool Load(Record& r, FileDialog& d) {
  if (r.lStructSize != sizeof(Record) && r.lStructSize != kFullRecordSize && r.lStructSize != kOldRecordSize) {
    d.error = CDERR_STRUCTSIZE;
    return false;
  }
  d.owner = r.hwndOwner;
  d.instance = r.hInstance;
  d.flags = r.Flags;
  d.filters = ParseFilterList(FilterListText(r.lpstrFilter));
  d.filterIndex = r.nFilterIndex >= 1 && r.nFilterIndex <= d.filters.size() ? static_cast<int>(r.nFilterIndex) - 1 : 0;
  d.title = Narrow(r.lpstrTitle);
  if (d.title.empty()) d.title = d.save ? "Save As" : "Open";
  d.defExt = Narrow(r.lpstrDefExt);
  const std::string file = r.lpstrFile != nullptr && r.nMaxFile > 0 ? Narrow(r.lpstrFile) : std::string();
  const std::string start = Narrow(r.lpstrInitialDir);
  const std::string here = CurrentFolder();
  d.initialName = NameOf(file);
  if (!start.empty() && IsFolder(NormalizePath(here, start))) {
    d.folder = NormalizePath(here, start);
  } else if (file.find('/') != std::string::npos && IsFolder(NormalizePath(here, FolderOf(file)))) {
    d.folder = NormalizePath(here, FolderOf(file));
  } else if (const std::string last = LastFileFolder(); !last.empty() && IsFolder(last)) {
    d.folder = last;
  } else {
    d.folder = NormalizePath(here, ".");
  }
  if (d.flags & OFN_ENABLEHOOK) {
    if (r.lpfnHook == nullptr) {
      d.error = CDERR_NOHOOK;
      return false;
    }
    d.hook = r.lpfnHook;
  }
  if (d.flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) {
    if (d.flags & OFN_ENABLETEMPLATEHANDLE) {
      d.childTemplate = DialogTemplateAt(reinterpret_cast<LPCDLGTEMPLATEW>(r.hInstance));
    } else if constexpr (sizeof(*r.lpTemplateName) == 1) {
      d.childTemplate = LoadDialogTemplate(r.hInstance, WideTemplateName(r.lpTemplateName).get());
    } else {
      d.childTemplate = LoadDialogTemplate(r.hInstance, r.lpTemplateName);
    }
    if (!d.childTemplate) {
      d.error = CDERR_FINDRESFAILURE;
      return false;
    }
  }
  return true;
}

// Fills the record with the chosen names; false when its buffer is too small (its first unit
// then holds the size needed, as callers expect).
template <class Record>
bool Store(Record& r, const std::string& folder, const std::vector<std::string>& names, DWORD flags) {
  using Ch = std::remove_cv_t<std::remove_pointer_t<decltype(r.lpstrFile)>>;
  std::basic_string<Ch> text;
  std::size_t nameAt = 0, extensionAt = 0;
  if (names.size() == 1) {
    const std::string path = JoinPath(folder, names[0]);
    text = Units<Ch>(path);
    nameAt = text.size() - Units<Ch>(names[0]).size();
    const std::size_t dot = ExtensionOffset(path);
    if (dot != std::string::npos) extensionAt = Units<Ch>(path.substr(0, dot)).size();
  } else {
    text = Units<Ch>(folder);
    nameAt = text.size() + 1;
    for (const std::string& name : names) text += Ch(0) + Units<Ch>(name);
    text.push_back(Ch(0));
  }
  if (r.lpstrFile == nullptr || text.size() + 1 > r.nMaxFile || nameAt > 0xFFFF) {
    if (r.lpstrFile != nullptr && r.nMaxFile >= 1) r.lpstrFile[0] = static_cast<Ch>(std::min<std::size_t>(text.size() + 1, 0xFFFF));
    return false;
  }
  std::copy(text.begin(), text.end(), r.lpstrFile);
  r.lpstrFile[text.size()] = 0;
  r.nFileOffset = static_cast<WORD>(nameAt);
  r.nFileExtension = static_cast<WORD>(std::min<std::size_t>(extensionAt, 0xFFFF));
  r.Flags = flags;
  if (r.lpstrFileTitle != nullptr && r.nMaxFileTitle > 0) {
    const std::basic_string<Ch> title = Units<Ch>(names.size() == 1 ? names[0] : std::string());
    const std::size_t n = std::min<std::size_t>(title.size(), r.nMaxFileTitle - 1);
    std::copy_n(title.begin(), n, r.lpstrFileTitle);
    r.lpstrFileTitle[n] = 0;
  }
  return true;
}

template <class Record>
void StoreFilterIndex(Record& r, const FileDialog& d) {
  if (!d.filters.empty()) r.nFilterIndex = static_cast<DWORD>(d.filterIndex + 1);
}

OPENFILENAMEA& RecordA(const FileDialog& d) { return *static_cast<OPENFILENAMEA*>(d.record); }
OPENFILENAMEW& RecordW(const FileDialog& d) { return *static_cast<OPENFILENAMEW*>(d.record); }

// ---- the window ------------------------------------------------------------------------------

std::string ControlText(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return {};
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::u16string text(length + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Utf16ToUtf8(text);
}

void SetControlText(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextW(dialog, id, Utf8ToUtf16(text).c_str());
}

std::string NameBox(const FileDialog& d) {
  std::string text = ControlText(d.dialog, cmb13);
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Sends a CDN_ notification to the hook's window; its answer (DWLP_MSGRESULT when the hook
// handled it), 0 without a hook.
LRESULT Notify(FileDialog& d, UINT code) {
  if (d.child == nullptr || d.hook == nullptr) return 0;
  if (d.wide) {
    OFNOTIFYW n{{d.dialog, 0, code}, &RecordW(d), nullptr};
    return SendMessageW(d.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  }
  OFNOTIFYA n{{d.dialog, 0, code}, &RecordA(d), nullptr};
  return SendMessageW(d.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

void Tell(const FileDialog& d, const std::string& text, UINT icon = MB_ICONWARNING) {
  MessageBoxW(d.dialog, Utf8ToUtf16(text).c_str(), Utf8ToUtf16(d.title).c_str(), MB_OK | icon);
}

void FillFiles(FileDialog& d, const FolderListing& listing) {
  const HWND files = GetDlgItem(d.dialog, lst1);
  SendMessageW(files, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : listing.files) {
    SendMessageW(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToUtf16(name).c_str()));
  }
}

std::vector<std::string> Patterns(const FileDialog& d) {
  if (d.filters.empty()) return {"*"};
  return d.filters[static_cast<std::size_t>(d.filterIndex)].patterns;
}

// Shows the folder; false (with a message) when it cannot be read.
bool ShowFileFolder(FileDialog& d, const std::string& folder, bool notify) {
  const FolderListing listing = ListFolder(folder, Patterns(d));
  if (!listing.readable) {
    Tell(d, folder + "\nThis folder cannot be opened.");
    return false;
  }
  d.folder = folder;
  SetControlText(d.dialog, stc1, folder);
  const HWND folders = GetDlgItem(d.dialog, lst2);
  SendMessageW(folders, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : listing.folders) {
    SendMessageW(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToUtf16(name).c_str()));
  }
  FillFiles(d, listing);
  if (notify) Notify(d, CDN_FOLDERCHANGE);
  return true;
}

void OpenFolderOfList(FileDialog& d) {
  const HWND folders = GetDlgItem(d.dialog, lst2);
  const auto index = static_cast<int>(SendMessageW(folders, LB_GETCURSEL, 0, 0));
  if (index >= 0) ShowFileFolder(d, NormalizePath(d.folder, ListItemText(folders, index)), true);
}

void FileSelectionChanged(FileDialog& d) {
  const HWND files = GetDlgItem(d.dialog, lst1);
  std::vector<std::string> names;
  if (d.flags & OFN_ALLOWMULTISELECT) {
    const auto count = static_cast<int>(SendMessageW(files, LB_GETSELCOUNT, 0, 0));
    std::vector<int> items(static_cast<std::size_t>(std::max(count, 0)));
    if (count > 0) SendMessageW(files, LB_GETSELITEMS, items.size(), reinterpret_cast<LPARAM>(items.data()));
    for (int i : items) names.push_back(ListItemText(files, i));
  } else {
    const auto index = static_cast<int>(SendMessageW(files, LB_GETCURSEL, 0, 0));
    if (index >= 0) names.push_back(ListItemText(files, index));
  }
  if (!names.empty()) SetControlText(d.dialog, cmb13, JoinNameList(names));
  Notify(d, CDN_SELCHANGE);
}

void TypeChanged(FileDialog& d) {
  const auto index = static_cast<int>(SendDlgItemMessageW(d.dialog, cmb1, CB_GETCURSEL, 0, 0));
  if (index < 0 || index >= static_cast<int>(d.filters.size())) return;
  d.filterIndex = index;
  if (d.wide) {
    StoreFilterIndex(RecordW(d), d);
  } else {
    StoreFilterIndex(RecordA(d), d);
  }
  FillFiles(d, ListFolder(d.folder, Patterns(d)));
  Notify(d, CDN_TYPECHANGE);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// The default extension joins a name that has none: always when saving, and when opening only
// when the bare name does not exist but the name with the extension does.
std::string WithDefaultExtension(const FileDialog& d, const std::string& folder, const std::string& name) {
  if (d.defExt.empty() || ExtensionOffset(name) != std::string::npos) return name;
  const std::string extended = name + "." + d.defExt;
  if (d.save) return extended;
  return !IsFile(JoinPath(folder, name)) && IsFile(JoinPath(folder, extended)) ? extended : name;
}

void Refuse(FileDialog& d, const std::string& name, const char* reason) {
  Tell(d, name + "\n" + reason);
  SetFocus(GetDlgItem(d.dialog, cmb13));
}

// The names of the name box and their folder; empty when the text named a folder (now shown)
// or was refused.
std::vector<std::string> TypedNames(FileDialog& d, std::string& folder) {
  const std::string text = NameBox(d);
  std::vector<std::string> typed;
  if (d.flags & OFN_ALLOWMULTISELECT) {
    typed = SplitNameList(text);
  } else if (!text.empty()) {
    typed.push_back(text);
  }
  folder = d.folder;
  if (typed.size() == 1) {
    // A folder's name or path (".." too) opens that folder.
    const std::string path = NormalizePath(d.folder, typed[0]);
    if (IsFolder(path)) {
      if (ShowFileFolder(d, path, true)) SetControlText(d.dialog, cmb13, "");
      return {};
    }
    if (typed[0].find('/') != std::string::npos) {
      // A path, absolute or relative to the folder shown, names the file's place, for a save
      // as for an open.
      if (!IsFolder(FolderOf(path))) return Refuse(d, typed[0], "The path does not exist."), std::vector<std::string>{};
      folder = FolderOf(path);
      return {NameOf(path)};
    }
  }
  for (const std::string& name : typed) {
    if (!IsOneComponent(name)) return Refuse(d, name, "This is not a valid file name."), std::vector<std::string>{};
  }
  return typed;
}

void Choose(FileDialog& d) {
  const HWND folders = GetDlgItem(d.dialog, lst2);
  if (GetFocus() == folders && SendMessageW(folders, LB_GETCURSEL, 0, 0) >= 0) return OpenFolderOfList(d);
  std::string folder;
  std::vector<std::string> names = TypedNames(d, folder);
  if (names.empty()) return;
  DWORD flags = d.flags & ~OFN_EXTENSIONDIFFERENT;
  for (std::string& name : names) {
    name = WithDefaultExtension(d, folder, name);
    const std::size_t dot = ExtensionOffset(name);
    if (!d.defExt.empty() && (dot == std::string::npos || !SameIgnoringCase(name.substr(dot), d.defExt))) {
      flags |= OFN_EXTENSIONDIFFERENT;
    }
    const std::string path = JoinPath(folder, name);
    if (!d.save && (d.flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
      return Refuse(d, name, "File not found.\nCheck the file name and try again.");
    }
    if (d.save && IsFolder(path)) return Refuse(d, name, "This name belongs to a folder.");
    if (d.save && (d.flags & OFN_OVERWRITEPROMPT) && IsFile(path)) {
      const std::u16string question = Utf8ToUtf16(name + " already exists.\nDo you want to replace it?");
      if (MessageBoxW(d.dialog, question.c_str(), Utf8ToUtf16(d.title).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) {
        SetFocus(GetDlgItem(d.dialog, cmb13));
        return;
      }
    }
  }
  const bool stored = d.wide ? Store(RecordW(d), folder, names, flags) : Store(RecordA(d), folder, names, flags);
  if (!stored) {
    d.error = FNERR_BUFFERTOOSMALL;
    EndDialog(d.dialog, IDCANCEL);
    return;
  }
  if (d.wide) {
    StoreFilterIndex(RecordW(d), d);
  } else {
    StoreFilterIndex(RecordA(d), d);
  }
  if (Notify(d, CDN_FILEOK) != 0) return;  // the hook refused the name
  d.chosen = true;
  SetLastFileFolder(folder);
  EndDialog(d.dialog, IDOK);
}

// The getters of CDM_ messages: the text into the caller's buffer in the dialog's character
// size; the size the whole text needs.
LRESULT AnswerText(const FileDialog& d, const std::string& text, WPARAM capacity, LPARAM buffer) {
  if (d.wide) {
    const std::u16string wide = Utf8ToUtf16(text);
    if (buffer != 0) CopyToBuffer(wide, reinterpret_cast<char16_t*>(buffer), capacity);
    return static_cast<LRESULT>(wide.size() + 1);
  }
  if (buffer != 0) CopyToBuffer(text, reinterpret_cast<char*>(buffer), capacity);
  return static_cast<LRESULT>(text.size() + 1);
}

std::string GivenText(const FileDialog& d, LPARAM text) {
  if (text == 0) return {};
  return d.wide ? Narrow(reinterpret_cast<LPCWSTR>(text)) : Narrow(reinterpret_cast<LPCSTR>(text));
}

std::optional<LRESULT> DialogMessage(FileDialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CDM_GETSPEC: return AnswerText(d, NameBox(d), wParam, lParam);
    case CDM_GETFILEPATH: {
      const std::string name = NameBox(d);
      return AnswerText(d, name.empty() ? d.folder : NormalizePath(d.folder, name), wParam, lParam);
    }
    case CDM_GETFOLDERPATH: return AnswerText(d, d.folder, wParam, lParam);
    case CDM_SETCONTROLTEXT: SetControlText(d.dialog, static_cast<int>(wParam), GivenText(d, lParam)); return TRUE;
    case CDM_HIDECONTROL: ShowWindow(GetDlgItem(d.dialog, static_cast<int>(wParam)), SW_HIDE); return TRUE;
    case CDM_SETDEFEXT: {
      d.defExt = GivenText(d, lParam);
      return TRUE;
    }
    default: return std::nullopt;
  }
}

// The hook's window answers with the hook: it is the dialog procedure of the child dialog.
INT_PTR HookDialogProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialog* d = running.empty() ? nullptr : running.back();
  if (d == nullptr || d->hook == nullptr) return FALSE;
  return static_cast<INT_PTR>(d->hook(child, message, wParam, lParam));
}

// Puts the hook's window below the standard controls and makes the dialog room for it.
void PlaceHookWindow(FileDialog& d) {
  RECT client, child;
  GetClientRect(d.dialog, &client);
  GetWindowRect(d.child, &child);
  const int width = std::max<int>(client.right, child.right - child.left);
  const int height = child.bottom - child.top;
  RECT frame;
  GetWindowRect(d.dialog, &frame);
  const int growX = width - client.right;
  MoveWindow(d.dialog, frame.left, frame.top, frame.right - frame.left + growX, frame.bottom - frame.top + height, FALSE);
  MoveWindow(d.child, 0, client.bottom, width, height, TRUE);
  ShowWindow(d.child, SW_SHOWNA);
}

void MakeHookWindow(FileDialog& d) {
  if (d.hook == nullptr && !d.childTemplate) return;
  DialogTemplate t = d.childTemplate ? *d.childTemplate : DialogTemplate{};
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE)) |
            WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
  t.x = t.y = 0;
  const LPARAM param = reinterpret_cast<LPARAM>(d.record);
  d.child = CreateDialogFromTemplate(t, d.instance, d.dialog, HookDialogProc, param, false);
  if (d.child != nullptr) PlaceHookWindow(d);
}

void Initialize(FileDialog& d) {
  const HWND types = GetDlgItem(d.dialog, cmb1);
  for (const FilterEntry& entry : d.filters) {
    SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToUtf16(entry.description).c_str()));
  }
  SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(d.filterIndex), 0);
  SetControlText(d.dialog, cmb13, d.initialName);
  if (!ShowFileFolder(d, d.folder, false)) ShowFileFolder(d, "/", false);
  MakeHookWindow(d);
  Notify(d, CDN_INITDONE);
  Notify(d, CDN_FOLDERCHANGE);
  // The name box has the focus with its whole text selected (a hook may have written it), so
  // that typing replaces the name.
  FocusDialogControl(d.dialog, GetDlgItem(d.dialog, cmb13));
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = DialogStateOf<FileDialog>(dialog, message, lParam);
  if (d == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    d->dialog = dialog;
    Initialize(*d);
    return FALSE;  // the focus is on the name box
  }
  if (const auto answer = DialogMessage(*d, message, wParam, lParam)) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, *answer);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDOK && code == BN_CLICKED) {
    Choose(*d);
  } else if (id == IDCANCEL && code == BN_CLICKED) {
    EndDialog(dialog, IDCANCEL);
  } else if (id == lst2 && code == LBN_DBLCLK) {
    OpenFolderOfList(*d);
  } else if (id == lst1 && code == LBN_SELCHANGE) {
    FileSelectionChanged(*d);
  } else if (id == lst1 && code == LBN_DBLCLK) {
    Choose(*d);
  } else if (id == cmb1 && code == CBN_SELCHANGE) {
    TypeChanged(*d);
  } else {
    return FALSE;
  }
  return TRUE;
}

// The standard controls, in dialog units; the name row comes first so that it has the first
// focus and Tab goes on to the type, the buttons and the lists.
DialogTemplate FileDialogTemplate(const FileDialog& d) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = kMessageFontSize;
  t.cx = 280;
  t.cy = 160;
  t.title = Utf8ToUtf16(d.title);
  const DWORD list = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  const DWORD files = list | ((d.flags & OFN_ALLOWMULTISELECT) ? LBS_EXTENDEDSEL : 0);
  t.items = {
      MakeItem(stc3, u"STATIC", u"File &name:", SS_LEFT, 7, 124, 50, 9),
      MakeItem(cmb13, u"EDIT", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 60, 122, 155, 13),
      MakeItem(stc2, u"STATIC", u"Files of &type:", SS_LEFT, 7, 142, 50, 9),
      MakeItem(cmb1, u"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 60, 140, 155, 100),
      MakeItem(IDOK, u"BUTTON", d.save ? u"&Save" : u"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 223, 121, 50, 14),
      MakeItem(IDCANCEL, u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 223, 139, 50, 14),
      MakeItem(stc4, u"STATIC", u"Look in:", SS_LEFT, 7, 7, 40, 9),
      MakeItem(stc1, u"STATIC", u"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 50, 7, 223, 9),
      MakeItem(lst2, u"LISTBOX", u"", list | WS_GROUP, 7, 20, 100, 96),
      MakeItem(lst1, u"LISTBOX", u"", files | WS_GROUP, 112, 20, 161, 96),
  };
  return t;
}

template <class Record>
BOOL RunFileDialog(Record* record, bool save) {
  FileDialog d;
  d.save = save;
  d.wide = sizeof(*record->lpstrFile) != 1;
  d.record = record;
  lastError = 0;
  if (record == nullptr) {
    lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!Load(*record, d)) {
    lastError = d.error;
    return FALSE;
  }
  running.push_back(&d);
  INT_PTR result = -1;
  try {
    result = RunModalDialog(FileDialogTemplate(d), nullptr, d.owner, FileDialogProc, reinterpret_cast<LPARAM>(&d));
  } catch (...) {
    running.pop_back();
    throw;
  }
  running.pop_back();
  lastError = result < 0 ? CDERR_DIALOGFAILURE : d.error;
  return d.chosen && result == IDOK ? TRUE : FALSE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA record) { return RunFileDialog(record, false); }
BOOL GetOpenFileNameW(LPOPENFILENAMEW record) { return RunFileDialog(record, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA record) { return RunFileDialog(record, true); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW record) { return RunFileDialog(record, true); }

DWORD CommDlgExtendedError() { return lastError; }
void SetCommDlgExtendedError(DWORD error) { lastError = error; }
