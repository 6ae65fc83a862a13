#include "ui/framework/file_dialogs/file_dialog_hooks.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "bytes/utf.h"
#include "runtime/io/mfile.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/combo_subclasses.h"
#include "ui/framework/dialogs/disclosure_access.h"
#include "ui/framework/dialogs/number_fields.h"
#include "ui/framework/file_dialogs/file_name_rules.h"
#include "ui/framework/file_dialogs/template_rows.h"
#include "ui/framework/work/alerts.h"
#include "ui/platform/services/resource_access.h"

namespace ui::framework {
namespace {

constexpr int kHookFileTypeCombo = 1136;
constexpr int kHookFileNameBox = 1148;
constexpr std::size_t kNameBytes = 260;
constexpr uint16_t kErrorAlert = 0x30;
constexpr Fixed kSmallestPointSize = 0x10000;
constexpr Fixed kLargestPointSize = 0x3200000;

// STR lists of the templates' combo boxes.
constexpr int kMetricsIncludeList = 79;
constexpr int kBitmapTargetList = 78;
constexpr int kGraphicOutputList = 197;

const OFNOTIFYA* Notification(UINT message, LPARAM lParam) {
  return message == WM_NOTIFY ? reinterpret_cast<const OFNOTIFYA*>(lParam) : nullptr;
}
UINT Code(UINT message, LPARAM lParam) {
  const OFNOTIFYA* n = Notification(message, lParam);
  return n != nullptr ? n->hdr.code : 0;
}

std::string ControlText(HWND dialog, int id, std::size_t bytes) {
  std::string text(bytes, '\0');
  const HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return {};
  SendMessageA(control, WM_GETTEXT, bytes, reinterpret_cast<LPARAM>(text.data()));
  return text.c_str();
}
void SetControlText(HWND dialog, int id, const std::string& text) {
  SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string FileNameBox(HWND hook) {
  return ControlText(GetParent(hook), kHookFileNameBox, kNameBytes);
}
int FileTypeSelection(HWND hook) {
  return static_cast<int>(
      SendDlgItemMessageW(GetParent(hook), kHookFileTypeCombo, CB_GETCURSEL, 0, 0));
}
int Selection(HWND hook, int combo) { return static_cast<int>(SendDlgItemMessageW(hook, combo, CB_GETCURSEL, 0, 0)); }

// A record's filter list, its zeros kept.
std::string FilterOf(const OPENFILENAMEA& record) {
  std::string filter;
  if (record.lpstrFilter == nullptr) return filter;
  for (const char* p = record.lpstrFilter; *p != 0 || *(p + 1) != 0; ++p) filter.push_back(*p);
  filter.push_back('\0');
  return filter;
}

UINT_PTR Refuse(HWND hook) {
  SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
  return 1;
}

// ---- owner-drawn combo boxes ----------------------------------------------------------------

// Fills a template's combo box from its STR list, every entry selectable, and lets typing
// choose entries.
void FillFromStrList(HWND hook, int combo, int list) {
  std::string text;
  for (int n = 1; ui::platform::GetIndexedString(text, list, n) && !text.empty(); ++n) {
    const int index = ComboAddItem(hook, combo, text.c_str());
    if (index >= 0) ComboItemSetSelectable(hook, combo, index, 1);
  }
  SelectOnInputInstall(hook, combo);
}

// WM_MEASUREITEM, WM_DRAWITEM and WM_DELETEITEM of the templates' combo boxes; nullopt for
// other messages.
std::optional<UINT_PTR> OwnerDrawnCombo(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: ComboItemMeasure(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)); return 1;
    case WM_DRAWITEM: ComboItemDraw(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return 1;
    case WM_DELETEITEM: ComboItemFree(reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)); return 1;
    default: return std::nullopt;
  }
}

// ---- extension follows the file type ---------------------------------------------------------

void FollowFileType(HWND hook, const OPENFILENAMEA& record) {
  FileDialogState& state = FileDialogs();
  if (!state.lastExtension) return;
  const std::string extension = "." + ExtensionOfFilterEntry(FilterOf(record), FileTypeSelection(hook) + 1);
  std::string name = FileNameBox(hook);
  const std::string& last = *state.lastExtension;
  const std::size_t at = last.empty() ? std::string::npos : FindLastIgnoringCase(name, last);
  if (at != std::string::npos) {
    name = name.substr(0, at) + extension;
  } else if (!(last.empty() && name.size() >= extension.size() &&
               FindLastIgnoringCase(name, extension) == name.size() - extension.size())) {
    name += extension;  // an initial name that already carries the extension keeps it once
  }
  state.lastExtension = extension;
  SetControlText(GetParent(hook), kHookFileNameBox, name);
  SendMessageA(GetParent(hook), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(extension.c_str() + 1));
}

void StartFollowing(HWND hook, const OPENFILENAMEA& record) {
  FileDialogs().lastExtension = std::string();
  const std::string initial = record.lpstrFile != nullptr ? record.lpstrFile : "";
  const std::size_t slash = initial.rfind('/');
  SetControlText(GetParent(hook), kHookFileNameBox,
                 slash == std::string::npos ? initial : initial.substr(slash + 1));
  FollowFileType(hook, record);
}

// Writes a path into the record's file buffer and its title, with the offsets of the name and
// its extension; nothing when it does not fit.
void StorePath(OPENFILENAMEA& record, const std::string& path) {
  if (record.lpstrFile == nullptr || path.size() + 1 > record.nMaxFile) return;
  std::memcpy(record.lpstrFile, path.c_str(), path.size() + 1);
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  record.nFileOffset = static_cast<WORD>(nameAt);
  const std::size_t dot = path.rfind('.');
  record.nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > nameAt ? dot + 1 : 0);
  if (record.lpstrFileTitle != nullptr && record.nMaxFileTitle > 0) {
    const std::string title = path.substr(nameAt);
    const std::size_t n = std::min<std::size_t>(title.size(), record.nMaxFileTitle - 1);
    std::memcpy(record.lpstrFileTitle, title.data(), n);
    record.lpstrFileTitle[n] = '\0';
  }
}

// The chosen path takes the extension of the chosen type. A name changed here was not the one
// the dialog asked about, so replacing an existing file is asked again.
bool ApplyTypeToChosenPath(HWND hook, OPENFILENAMEA& record) {
  int entry = FileTypeSelection(hook) + 1;
  const std::string before = record.lpstrFile != nullptr ? record.lpstrFile : "";
  const std::string path = ApplyChosenExtension(before, FilterOf(record), &entry);
  record.nFilterIndex = static_cast<DWORD>(entry);
  if (path == before) return true;
  if ((record.Flags & OFN_OVERWRITEPROMPT) && PathExists(path.c_str())) {
    const std::string question = path.substr(path.rfind('/') + 1) + " already exists.\nDo you want to replace it?";
    if (MessageBoxA(GetParent(hook), question.c_str(), "Save As", MB_YESNO | MB_ICONWARNING) != IDYES) return false;
  }
  StorePath(record, path);
  return true;
}

}  // namespace

FileDialogState& FileDialogs() {
  static FileDialogState state;
  return state;
}

void ResetFileDialogState() { FileDialogs() = FileDialogState{}; }

bool IsValidPointSize(Fixed size) { return size >= kSmallestPointSize && size <= kLargestPointSize; }

UINT_PTR ImportMetricsHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  MetricsImportOptions* options = FileDialogs().metricsImport;
  if (const auto drawn = OwnerDrawnCombo(message, lParam)) return *drawn;
  if (message == WM_SIZE) return LayOutTemplateRows(hook, TemplateRows::LabelAndCombo, 2, 1), 1;
  if (message == WM_INITDIALOG) {
    FillFromStrList(hook, 1, kMetricsIncludeList);
    SendDlgItemMessageW(hook, 1, CB_SETCURSEL, static_cast<WPARAM>(options != nullptr ? options->include - 1 : 0), 0);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 1 && HIWORD(wParam) == CBN_SELCHANGE) {
    // An entry that cannot be chosen gives way to "Kerning and spacing".
    const int chosen = Selection(hook, 1);
    if (chosen >= 0 && !ComboItemChoosable(GetDlgItem(hook, 1), chosen)) SendDlgItemMessageW(hook, 1, CB_SETCURSEL, 2, 0);
    return 1;
  }
  switch (Code(message, lParam)) {
    case CDN_SELCHANGE: {
      std::string spec(kNameBytes, '\0');
      SendMessageA(GetParent(hook), CDM_GETSPEC, kNameBytes, reinterpret_cast<LPARAM>(spec.data()));
      const bool pfm = FindLastIgnoringCase(spec.c_str(), ".pfm") != std::string::npos;
      ComboItemSetSelectable(hook, 1, 3, pfm ? 0 : 1);
      if (pfm && Selection(hook, 1) == 3) SendDlgItemMessageW(hook, 1, CB_SETCURSEL, 2, 0);
      InvalidateRect(GetDlgItem(hook, 1), nullptr, TRUE);
      return 1;
    }
    case CDN_FILEOK:
      if (options != nullptr) options->include = static_cast<int16_t>(Selection(hook, 1) + 1);
      return 0;
    default: return 0;
  }
}

UINT_PTR ImportBitmapsHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  FontOpenOptions* options = FileDialogs().fontOpen;
  if (const auto drawn = OwnerDrawnCombo(message, lParam)) return *drawn;
  if (message == WM_SIZE) return LayOutTemplateRows(hook, TemplateRows::LabelComboAndCheck, 2, 1, 3), 1;
  if (message == WM_INITDIALOG) {
    FillFromStrList(hook, 1, kBitmapTargetList);
    SendDlgItemMessageW(hook, 1, CB_SETCURSEL, static_cast<WPARAM>(options != nullptr ? options->bitmapTarget - 1 : 0), 0);
    CheckDlgButton(hook, 3, options != nullptr && options->overwrite ? BST_CHECKED : BST_UNCHECKED);
    return 1;
  }
  if (Code(message, lParam) == CDN_FILEOK && options != nullptr) {
    options->bitmapTarget = static_cast<int16_t>(Selection(hook, 1) + 1);
    options->overwrite = IsDlgButtonChecked(hook, 3) == BST_CHECKED ? 1 : 0;
  }
  return 0;
}

UINT_PTR ExportMetricsHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  MetricsExportOptions* options = FileDialogs().metricsExport;
  if (const auto drawn = OwnerDrawnCombo(message, lParam)) return *drawn;
  if (message == WM_SIZE) return LayOutTemplateRows(hook, TemplateRows::LabelAndCombo, 4, 1), 1;
  if (message == WM_INITDIALOG) {
    FillFromStrList(hook, 1, kMetricsIncludeList);
    const auto count = SendDlgItemMessageW(hook, 1, CB_GETCOUNT, 0, 0);
    if (count > 0) SendDlgItemMessageW(hook, 1, CB_DELETESTRING, static_cast<WPARAM>(count - 1), 0);  // no ascent/descent
    SendDlgItemMessageW(hook, 1, CB_SETCURSEL, static_cast<WPARAM>(options != nullptr ? options->include - 1 : 0), 0);
    return 1;
  }
  const OFNOTIFYA* n = Notification(message, lParam);
  switch (n != nullptr ? n->hdr.code : 0) {
    case CDN_INITDONE: StartFollowing(hook, *n->lpOFN); return 1;
    case CDN_TYPECHANGE: FollowFileType(hook, *n->lpOFN); return 1;
    case CDN_FILEOK:
      if (options != nullptr) {
        options->fileType = static_cast<int16_t>(FileTypeSelection(hook) + 1);
        options->include = static_cast<int16_t>(Selection(hook, 1) + 1);
      }
      FileDialogs().lastExtension.reset();
      return 0;
    default: return 0;
  }
}

UINT_PTR SaveExtensionHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  const OFNOTIFYA* n = Notification(message, lParam);
  switch (n != nullptr ? n->hdr.code : 0) {
    case CDN_INITDONE: StartFollowing(hook, *n->lpOFN); return 1;
    case CDN_TYPECHANGE: FollowFileType(hook, *n->lpOFN); return 1;
    case CDN_FILEOK: {
      if (!ApplyTypeToChosenPath(hook, *n->lpOFN)) return Refuse(hook);
      if (!PathExists(n->lpOFN->lpstrFile) || HasFolderWriteAccess(n->lpOFN->lpstrFile)) {
        FileDialogs().lastExtension.reset();
        return 0;
      }
      AlertForeground(kErrorAlert, u"You don't have write permissions to specified file.", nullptr);
      return Refuse(hook);
    }
    default: return 0;
  }
}

UINT_PTR ExportGraphicHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogState& state = FileDialogs();
  GraphicExportOptions* options = state.graphicExport;
  if (const auto drawn = OwnerDrawnCombo(message, lParam)) return *drawn;
  if (message == WM_SIZE) return LayOutTemplateRows(hook, TemplateRows::GraphicExport, 1, 4), 1;
  if (message == WM_INITDIALOG) {
    GraphicExportOptions none;
    const GraphicExportOptions& o = options != nullptr ? *options : none;
    char size[32];
    std::snprintf(size, sizeof(size), "%g", o.pointSize / 65536.0);
    SetControlText(hook, 2, size);
    FillFromStrList(hook, 4, kGraphicOutputList);
    SendDlgItemMessageW(hook, 4, CB_SETCURSEL, static_cast<WPARAM>(o.output - 1), 0);
    SetControlText(hook, 5, std::string(o.sampleText.data(), strnlen(o.sampleText.data(), o.sampleText.size())));
    SendDlgItemMessageW(hook, 5, EM_LIMITTEXT, kSampleTextBytes - 1, 0);
    EnableWindow(GetDlgItem(hook, 5), o.output == 3);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 4 && HIWORD(wParam) == CBN_SELCHANGE) {
    EnableWindow(GetDlgItem(hook, 5), Selection(hook, 4) == 2);
    return 1;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 2 && HIWORD(wParam) == EN_UPDATE) {
    if (PointSizeFieldFilter(GetDlgItem(hook, 2)) == 0) return 1;  // its own change, filtered already
    const HWND ok = GetDlgItem(GetParent(hook), IDOK);
    EnableWindow(ok, IsValidPointSize(static_cast<Fixed>(std::atof(ControlText(hook, 2, 64).c_str()) * 65536.0)));
    InvalidateRect(ok, nullptr, TRUE);
    return 1;
  }
  const OFNOTIFYA* n = Notification(message, lParam);
  switch (n != nullptr ? n->hdr.code : 0) {
    case CDN_INITDONE: StartFollowing(hook, *n->lpOFN); return 1;
    case CDN_TYPECHANGE: FollowFileType(hook, *n->lpOFN); return 1;
    case CDN_FILEOK: {
      if (!ApplyTypeToChosenPath(hook, *n->lpOFN)) return Refuse(hook);
      if (options != nullptr) {
        options->output = static_cast<int16_t>(Selection(hook, 4) + 1);
        const double size = std::atof(ControlText(hook, 2, 64).c_str());
        options->pointSize = IsValidPointSize(static_cast<Fixed>(size * 65536.0)) ? static_cast<Fixed>(size * 65536.0)
                                                                                   : options->pointSize;
        const std::string sample = ControlText(hook, 5, kSampleTextBytes);
        options->sampleText.fill('\0');
        std::memcpy(options->sampleText.data(), sample.data(), std::min(sample.size(), kSampleTextBytes - 1));
        options->fileType = static_cast<int16_t>(FileTypeSelection(hook) + 1);
      }
      state.lastExtension.reset();
      return 0;
    }
    default: return 0;
  }
}

UINT_PTR OpenFontReadCheckHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  const OFNOTIFYA* n = Notification(message, lParam);
  if (n == nullptr || n->hdr.code != CDN_FILEOK || n->lpOFN->lpstrFile == nullptr) return 0;
  const char* path = n->lpOFN->lpstrFile;
  if (!PathExists(path) || HasFolderAccess(path, 1)) return 0;
  // The check is advice for the user; the reader still reports what opening the file says.
  const HWND nameBox = GetDlgItem(GetParent(hook), kHookFileNameBox);
  if (nameBox != nullptr && IsWindowEnabled(nameBox)) {
    AlertForeground(kErrorAlert, u"You don't have enough privileges (read permissions) to open this font.", nullptr);
    SetFocus(nameBox);
  }
  return Refuse(hook);
}

UINT_PTR BitmapSizesHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  FileDialogState& state = FileDialogs();
  if (message == WM_SIZE) return LayOutTemplateRows(hook, TemplateRows::LabelAndCombo, 2982, 2984), 1;
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    state.bitmapSizes = reinterpret_cast<int16_t*>(record->lCustData);
    const HWND combo = GetDlgItem(hook, 2984);
    for (int i = 1; state.bitmapSizes != nullptr && i <= state.bitmapSizes[0]; ++i) {
      const std::string text = std::to_string(state.bitmapSizes[i]);
      if (!text.empty()) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(bytes::Utf8ToUtf16(text).c_str()));
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    return 1;
  }
  const UINT code = Code(message, lParam);
  const bool closedUp = message == WM_COMMAND && LOWORD(wParam) == 2984 && HIWORD(wParam) == CBN_CLOSEUP;
  const int chosen = Selection(hook, 2984);
  std::string sizeText;
  if (chosen >= 0) {
    std::u16string text(16, u'\0');
    SendDlgItemMessageW(hook, 2984, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text.data()));
    for (char16_t c : text) {
      if (c == 0) break;
      sizeText.push_back(static_cast<char>(c));  // decimal digits
    }
  }
  if (closedUp || code == CDN_SELCHANGE) {
    std::string name = FileNameBox(hook);
    if (ReplaceSizeInFileName(name, state.lastSizeText, sizeText, kNameBytes) == 1) {
      SetControlText(GetParent(hook), kHookFileNameBox, name);
      state.lastSizeText = sizeText;
    }
    return 1;
  }
  if (code == CDN_FILEOK && state.bitmapSizes != nullptr && !sizeText.empty()) {
    state.bitmapSizes[1] = static_cast<int16_t>(std::atoi(sizeText.c_str()));
  }
  return 0;
}

int BrowseFolderCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

}  // namespace ui::framework
