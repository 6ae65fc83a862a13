// The print dialog of this layer: where the pages go (a PDF file or a PostScript file, with
// the file's path), the paper, the orientation and the copies. In set-up mode only the paper,
// the orientation and the copies are offered. OK needs a path when printing.
#include <cstring>
#include <string>

#include "winapi/commdlg.h"
#include "winapi/commdlg_parts.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/static.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/text.h"
#include "winapi/dialog.h"
#include "winapi/print.h"
#include "winapi/sound.h"

using namespace winapi::detail;
using namespace winapi::commdlg;
using winapi::resources::DialogTemplate;

namespace {

// CheckRadioButton takes a range of ids, so each pair of radio buttons must keep consecutive
// numbers.
constexpr int kPdfId = 101, kPostScriptId = 102, kPathId = 103, kBrowseId = 104, kPaperId = 105, kPortraitId = 106,
              kLandscapeId = 107, kCopiesId = 108;

struct Paper {
  const char16_t* name;
  double width, height;  // points, portrait
};
// A row's position is also its index in the combo box. The first row is the fallback for an
// unknown size, and it matches PrintChoice's default of 612 x 792.
constexpr Paper kPapers[] = {
    {u"Letter (8.5 x 11 in)", 612, 792},
    {u"Legal (8.5 x 14 in)", 612, 1008},
    {u"A4 (210 x 297 mm)", 595, 842},
    {u"A3 (297 x 420 mm)", 842, 1191},
    {u"A5 (148 x 210 mm)", 420, 595},
};

struct PrintDialogState {
  // The caller's choice, written only when ReadChoice accepts every field.
  PrintChoice* choice = nullptr;
  bool setup = false;
};

// Exact comparison works for sizes that came from the table, which are whole points. Any other
// size, such as 500 x 700, shows as the first row, and OK then stores that row's size.
int PaperIndex(const PrintChoice& c) {
  for (int i = 0; i < static_cast<int>(std::size(kPapers)); ++i) {
    if (kPapers[i].width == c.paperWidth && kPapers[i].height == c.paperHeight) return i;
  }
  return 0;
}

std::string ItemText(HWND dialog, int id) {
  // Holds 1023 UTF-16 units and the zero; longer text is cut.
  char16_t buffer[1024] = {};
  GetDlgItemTextW(dialog, id, reinterpret_cast<LPWSTR>(buffer), static_cast<int>(std::size(buffer)));
  return Utf16ToUtf8(buffer);
}

// The path keeps its name with the extension of the destination.
std::string WithExtension(std::string path, bool postscript) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/report" has no extension and becomes
  // "/a.b/report.pdf".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string extension = path.substr(dot);
    // Only the two extensions this dialog adds are removed: "report.pdf" turns into "report.ps",
    // while "report.v2" keeps its ending and becomes "report.v2.ps".
    if (extension == ".pdf" || extension == ".ps") path.resize(dot);
  }
  return path.empty() ? path : path + (postscript ? ".ps" : ".pdf");
}

void DestinationChanged(HWND dialog) {
  // An auto radio button moves its check before it sends the click, so this already reads the new
  // destination.
  const bool postscript = IsDlgButtonChecked(dialog, kPostScriptId) == BST_CHECKED;
  const std::string path = ItemText(dialog, kPathId);
  // An empty path stays empty rather than turning into a bare extension, so OK still refuses it.
  if (!path.empty()) SetDlgItemTextW(dialog, kPathId, Utf8ToUtf16(WithExtension(path, postscript)).c_str());
}

void BrowseForFile(HWND dialog) {
  const bool postscript = IsDlgButtonChecked(dialog, kPostScriptId) == BST_CHECKED;
  char file[1024] = {};
  CopyToBuffer(ItemText(dialog, kPathId), file, sizeof file);
  OPENFILENAMEA record{};
  record.lStructSize = sizeof record;
  record.hwndOwner = dialog;
  // The filter list ends with an empty string: the written \0 closes the last pattern and the
  // literal's own zero ends the list.
  record.lpstrFilter = postscript ? "PostScript files (*.ps)\0*.ps\0" : "PDF files (*.pdf)\0*.pdf\0";
  record.lpstrFile = file;
  record.nMaxFile = sizeof file;
  record.lpstrDefExt = postscript ? "ps" : "pdf";
  record.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  // On Cancel the path field keeps its text.
  if (GetSaveFileNameA(&record)) SetDlgItemTextW(dialog, kPathId, Utf8ToUtf16(file).c_str());
}

bool ReadChoice(HWND dialog, PrintDialogState& s) {
  // Fields are gathered in a copy, so a refused OK leaves the caller's choice untouched. In set-up
  // mode the copy also carries the old destination and path through.
  PrintChoice c = *s.choice;
  if (!s.setup) {
    c.destination = IsDlgButtonChecked(dialog, kPostScriptId) == BST_CHECKED ? PrintChoice::kPostScriptFile
                                                                             : PrintChoice::kPdfFile;
    c.path = ItemText(dialog, kPathId);
    if (c.path.empty()) return false;
  }
  const auto paper = static_cast<int>(SendMessageW(GetDlgItem(dialog, kPaperId), CB_GETCURSEL, 0, 0));
  // With nothing selected the index is -1, and the previous paper size is kept.
  if (paper >= 0 && paper < static_cast<int>(std::size(kPapers))) {
    c.paperWidth = kPapers[paper].width;
    c.paperHeight = kPapers[paper].height;
  }
  c.landscape = IsDlgButtonChecked(dialog, kLandscapeId) == BST_CHECKED;
  BOOL read = FALSE;
  const UINT copies = GetDlgItemInt(dialog, kCopiesId, &read, FALSE);
  // Empty text fails through read; 0 and 1000 fail the range. The upper limit also keeps the
  // number within the 16-bit copy fields PrintDlgA fills.
  if (!read || copies < 1 || copies > 999) return false;
  c.copies = static_cast<int>(copies);
  *s.choice = c;
  return true;
}

void Fill(HWND dialog, const PrintDialogState& s) {
  const PrintChoice& c = *s.choice;
  CheckRadioButton(dialog, kPdfId, kPostScriptId, c.destination == PrintChoice::kPostScriptFile ? kPostScriptId : kPdfId);
  SetDlgItemTextW(dialog, kPathId, Utf8ToUtf16(c.path).c_str());
  const HWND paper = GetDlgItem(dialog, kPaperId);
  // Added in table order to a list without a sorting style, so a selected index can be used
  // directly on kPapers.
  for (const Paper& p : kPapers) SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
  SendMessageW(paper, CB_SETCURSEL, static_cast<WPARAM>(PaperIndex(c)), 0);
  CheckRadioButton(dialog, kPortraitId, kLandscapeId, c.landscape ? kLandscapeId : kPortraitId);
  SetDlgItemInt(dialog, kCopiesId, static_cast<UINT>(c.copies), FALSE);
  // In set-up mode these controls stay visible but disabled, matching the fields ReadChoice then
  // skips.
  for (int id : {kPdfId, kPostScriptId, kPathId, kBrowseId}) EnableWindow(GetDlgItem(dialog, id), !s.setup);
}

INT_PTR PrintDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = DialogStateOf<PrintDialogState>(dialog, message, lParam);
  // Until the dialog has its state, messages are left to the default handling.
  if (s == nullptr) return FALSE;
  if (message == WM_INITDIALOG) {
    Fill(dialog, *s);
    if (!s->setup) {
      // The path is what is most often changed: focused and selected, ready to be typed over.
      SetFocus(GetDlgItem(dialog, kPathId));
      SendMessageW(GetDlgItem(dialog, kPathId), EM_SETSEL, 0, -1);
      // FALSE tells the dialog manager that the focus is already placed; TRUE would let it move
      // the focus to its own default control.
      return FALSE;
    }
    // The path field is disabled in set-up mode, so the dialog manager picks the first control.
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Edit and combo box notifications also arrive as WM_COMMAND, with other codes. Enter and Escape
  // arrive as IDOK and IDCANCEL with code 0, which equals BN_CLICKED, and so pass.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case kPdfId:
    case kPostScriptId: DestinationChanged(dialog); return TRUE;
    case kBrowseId: BrowseForFile(dialog); return TRUE;
    case IDOK:
      if (ReadChoice(dialog, *s)) {
        EndDialog(dialog, IDOK);
      } else {
        // The dialog stays open with its entries, so the path or the number of copies can be
        // corrected.
        MessageBeep(0);
      }
      return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

bool RunPrintFileDialog(PrintChoice& choice, bool setupOnly) {
  // Lives on this stack frame and is reached through a pointer, which holds because the modal call
  // returns only after the dialog has closed.
  PrintDialogState s{&choice, setupOnly};
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  t.pointSize = kMessageFontSize;
  t.cx = 250;
  t.cy = 150;
  t.title = setupOnly ? u"Page Setup" : u"Print";
  // The order of the items is the tab order. WS_GROUP starts a group that runs to the next
  // WS_GROUP: each second radio button goes without it to share its partner's group, and the path
  // field has it to end the destination pair.
  t.items = {
      MakeItem(-1, u"STATIC", u"Print to:", SS_LEFT, 7, 9, 50, 9),
      MakeItem(kPdfId, u"BUTTON", u"PDF file", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 60, 8, 70, 10),
      MakeItem(kPostScriptId, u"BUTTON", u"PostScript file", BS_AUTORADIOBUTTON, 135, 8, 90, 10),
      MakeItem(-1, u"STATIC", u"File:", SS_LEFT, 7, 27, 50, 9),
      MakeItem(kPathId, u"EDIT", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 60, 25, 130, 12),
      MakeItem(kBrowseId, u"BUTTON", u"Browse...", BS_PUSHBUTTON | WS_TABSTOP, 194, 24, 50, 14),
      MakeItem(-1, u"STATIC", u"Paper:", SS_LEFT, 7, 47, 50, 9),
      MakeItem(kPaperId, u"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 45, 130, 80),
      MakeItem(-1, u"STATIC", u"Orientation:", SS_LEFT, 7, 65, 50, 9),
      MakeItem(kPortraitId, u"BUTTON", u"Portrait", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 60, 64, 70, 10),
      MakeItem(kLandscapeId, u"BUTTON", u"Landscape", BS_AUTORADIOBUTTON, 135, 64, 90, 10),
      MakeItem(-1, u"STATIC", u"Copies:", SS_LEFT, 7, 85, 50, 9),
      MakeItem(kCopiesId, u"EDIT", u"", ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 60, 83, 30, 12),
      MakeItem(IDOK, u"BUTTON", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 139, 129, 50, 14),
      MakeItem(IDCANCEL, u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 193, 129, 50, 14),
  };
  // Any result other than IDOK, including a dialog that could not be shown, counts as a cancel.
  return RunModalDialog(t, nullptr, GetActiveWindow(), PrintDialogProc, reinterpret_cast<LPARAM>(&s)) == IDOK;
}
