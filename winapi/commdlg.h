// Common dialogs: the open and save file dialogs and the folder browser, drawn with this layer's
// own dialog and controls (a folder list, a file list, a name box, a type combo box, OK and
// Cancel), so they run headless and on a display alike.
//
// Names are chosen in one folder at a time: a typed name is one path component of that folder
// (a save refuses "a/b"; a typed path naming a folder opens that folder; an open dialog also
// takes the path of an existing file), and what a save answers always lies in the folder shown.
// Narrow texts are UTF-8, as everywhere in this layer.
#pragma once

#include "winapi/controls/notify.h"
#include "winapi/hresult.h"
#include "winapi/dialog.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;  // the module of lpTemplateName, or the template itself (OFN_ENABLETEMPLATEHANDLE)
  LPCSTR lpstrFilter;   // description and pattern pairs, each zero-terminated, ended by an empty text
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; 0 takes the first entry
  LPSTR lpstrFile;     // in: the initial name; out: the chosen path(s)
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out: the chosen name without its folder
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;     // where the name starts in lpstrFile
  WORD nFileExtension;  // where its extension starts (0 when it has none)
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// Controls of the file dialog that hooks address: the folder shown, the file and folder lists,
// the labels and boxes of the name and type rows.
constexpr int stc1 = 1088;
constexpr int stc2 = 1089;  // "Files of type:"
constexpr int stc3 = 1090;  // "File name:"
constexpr int stc4 = 1091;  // "Look in:"
constexpr int lst1 = 1120;  // files
constexpr int lst2 = 1121;  // folders
constexpr int cmb1 = 1136;  // the type combo box
constexpr int cmb13 = 1148; // the name box

// Notifications the hook of an explorer-style dialog receives through WM_NOTIFY, in this order:
// CDN_INITDONE and CDN_FOLDERCHANGE when the dialog is ready; CDN_SELCHANGE, CDN_FOLDERCHANGE and
// CDN_TYPECHANGE as the user works; CDN_FILEOK when a name passed the dialog's own checks (the
// overwrite question included), with the record already filled: a hook that sets DWLP_MSGRESULT
// to non-zero and returns non-zero refuses the name and the dialog stays open.
constexpr UINT CDN_FIRST = 0u - 601u;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_SHAREVIOLATION = CDN_FIRST - 3;
constexpr UINT CDN_HELP = CDN_FIRST - 4;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;

struct OFNOTIFYA {
  NMHDR hdr;  // hwndFrom is the file dialog
  LPOPENFILENAMEA lpOFN;
  LPSTR pszFile;
};
struct OFNOTIFYW {
  NMHDR hdr;
  LPOPENFILENAMEW lpOFN;
  LPWSTR pszFile;
};

// Messages a hook sends to the file dialog (the parent of its own window). The texts are narrow
// for the narrow calls and wide for the wide ones; the getters answer the length the whole text
// needs, terminator included.
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;        // the name box
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;    // the folder and the name box
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;  // the folder shown
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4; // wParam: control id
constexpr UINT CDM_HIDECONTROL = CDM_FIRST + 5;    // wParam: control id
constexpr UINT CDM_SETDEFEXT = CDM_FIRST + 6;      // the default extension, without "."

// Runs the dialog modally over the owner; TRUE with the record filled when the user chose,
// FALSE on Cancel or an error (CommDlgExtendedError tells which). With OFN_ALLOWMULTISELECT
// several names come as the folder, a zero, each name and a zero, and a last zero; one name comes
// as its full path.
BOOL GetOpenFileNameA(LPOPENFILENAMEA record);
BOOL GetOpenFileNameW(LPOPENFILENAMEW record);
BOOL GetSaveFileNameA(LPOPENFILENAMEA record);
BOOL GetSaveFileNameW(LPOPENFILENAMEW record);

constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
// The error of the calling thread's last common dialog; 0 after a success or a Cancel.
DWORD CommDlgExtendedError();
// What CommDlgExtendedError answers next (the other common dialogs set it too).
void SetCommDlgExtendedError(DWORD error);

// The folder browser. An item list names one folder; the caller frees it with CoTaskMemFree.
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFOA {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;  // the folder the browser starts at (null: the user's home)
  LPSTR pszDisplayName;        // out: the chosen folder's name, 260 bytes
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;  // handed to lpfn as its last argument
  int iImage;
};
using LPBROWSEINFOA = BROWSEINFOA*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

// Callback messages, and what the callback may send to the browser.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;  // wParam TRUE: lParam is a path

// Runs the browser modally; the chosen folder, or null on Cancel.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info);
// The folder's path into a buffer of MAX_PATH bytes; FALSE when it does not fit.
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);
void CoTaskMemFree(void* block);
// The calls that bracket the browser; nothing to set up here.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

constexpr int MAX_PATH = 260;
