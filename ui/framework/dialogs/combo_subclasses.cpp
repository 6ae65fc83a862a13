#include "ui/framework/dialogs/combo_subclasses.h"

#include <cstdlib>
#include <string>

#include "bytes/text_conversion.h"
#include "bytes/utf.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/dialogs/dialog_internal.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listbox.h"
#include "winapi/dialog.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

constexpr char16_t kTypeAheadProperty[] = u"SelectOnInputData*";
constexpr char16_t kComboProcedureProperty[] = u"ComboDefaultPocedure";
constexpr char16_t kEditProcedureProperty[] = u"EditDefaultPocedure";
constexpr std::size_t kCompletionBytes = 259;  // completion texts stay within 260 bytes

struct TypeAhead {
  char text[kTypeAheadCapacity + 2] = {};
  std::size_t length = 0;
  uint32_t tick = 0;
};

struct ListData {
  HWND combo;
  int32_t lastValid;
};

WNDPROC g_comboPrevious = nullptr;
WNDPROC g_listPrevious = nullptr;

void NotifyOwner(HWND combo, WORD code) {
  if (HWND owner = GetParent(combo)) {
    SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(combo)), code),
                 reinterpret_cast<LPARAM>(combo));
  }
}

LRESULT CallPrevious(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc == nullptr ? DefWindowProcW(hwnd, message, wParam, lParam) : CallWindowProcW(proc, hwnd, message, wParam, lParam);
}

// The choosable entry from `candidate` on, stepping by `step` while the candidate lies in
// 0 … n - 2; -1 when none.
int ChoosableFrom(HWND combo, int candidate, int step, int count) {
  while (!ComboItemChoosable(combo, candidate) && candidate >= 0 && candidate <= count - 2) candidate += step;
  return ComboItemChoosable(combo, candidate) ? candidate : -1;
}

LRESULT ArrowKey(HWND combo, UINT message, WPARAM key, LPARAM lParam) {
  const bool back = key == VK_LEFT || key == VK_UP;
  const int current = ComboGetSelection(combo);
  const int count = ComboCount(combo);
  int candidate = current;
  if (back && current > 0) candidate = current - 1;
  if (!back && current < count - 1) candidate = current + 1;
  candidate = ChoosableFrom(combo, candidate, back ? -1 : 1, count);
  if (candidate < 0) {
    ComboSetSelection(combo, current);
    return 0;
  }
  const int steps = std::abs(current - candidate);
  LRESULT result = 0;
  for (int i = 0; i < steps; ++i) result = CallPrevious(g_comboPrevious, combo, message, key, lParam);
  ComboSetSelection(combo, candidate);
  if (steps > 1) NotifyOwner(combo, CBN_SELCHANGE);
  return result;
}

LRESULT TypeAheadChar(HWND combo, char16_t character) {
  auto* buffer = static_cast<TypeAhead*>(GetPropW(combo, kTypeAheadProperty));
  if (buffer == nullptr) return 0;
  const uint32_t now = GetTickCount();
  int restart = 0;
  if (now - buffer->tick > kTypeAheadPause || buffer->length >= kTypeAheadCapacity) {
    buffer->length = 0;
    restart = 1;
  }
  buffer->tick = now;
  std::string utf8;
  bytes::AppendUtf8(utf8, character);
  if (buffer->length + utf8.size() > kTypeAheadCapacity) utf8.clear();
  utf8.copy(buffer->text + buffer->length, utf8.size());
  buffer->length += utf8.size();
  buffer->text[buffer->length] = '\0';
  const int current = ComboGetSelection(combo);
  int found = ComboFindPrefix(combo, current + restart, buffer->text);
  if (found < 0) found = ComboFindPrefix(combo, 0, buffer->text);
  if (found >= 0 && found != current) {
    ComboSetSelection(combo, found);
    NotifyOwner(combo, CBN_SELCHANGE);
  }
  return 0;
}

HWND ComboOfEdit(HWND edit) { return GetParent(edit); }

WNDPROC KeptProcedure(HWND hwnd, const char16_t* property) {
  return reinterpret_cast<WNDPROC>(GetPropW(hwnd, property));
}

void SetComboText(HWND combo, const std::string& text) {
  const std::u16string wide = bytes::Utf8ToWide(text);
  SetWindowTextW(combo, wide.c_str());
}

void SetFieldText(HWND edit, const std::u16string& text) { SetWindowTextW(edit, text.c_str()); }

LRESULT EditArrowKey(HWND edit, WPARAM key) {
  const HWND combo = ComboOfEdit(edit);
  const bool up = key == VK_UP;
  const int current = ComboGetSelection(combo);
  const int count = ComboCount(combo);
  int candidate;
  if (current < 0) {
    candidate = static_cast<int>(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
  } else {
    candidate = current;
    if (up && current > 0) candidate = current - 1;
    if (!up && current < count - 1) candidate = current + 1;
  }
  candidate = ChoosableFrom(combo, candidate, up ? -1 : 1, count);
  if (candidate < 0) {
    ComboSetSelection(combo, current);
    return 0;
  }
  ComboSetSelection(combo, candidate);
  SetComboText(combo, ComboItemText(combo, candidate));
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  return 0;
}

// Shows `text` in the field with no entry of the list selected. The list is told directly:
// clearing the combo box's selection would clear the field, and an open list follows what
// the field shows.
void ShowUnselected(HWND combo, HWND edit, const std::u16string& text) {
  SetFieldText(edit, text);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(combo, &info) && info.hwndList != nullptr) {
    SendMessageW(info.hwndList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

}  // namespace

int SelectOnInputInstall(HWND combo) {
  if (combo == nullptr) return 0;
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectOnInputProc)));
  if (previous == nullptr) return 0;
  if (g_comboPrevious == nullptr && previous != &SelectOnInputProc) g_comboPrevious = previous;
  if (GetPropW(combo, kTypeAheadProperty) == nullptr) SetPropW(combo, kTypeAheadProperty, new TypeAhead);
  return 1;
}

int SelectOnInputInstall(HWND dialog, int control) {
  return SelectOnInputInstall(dialog == nullptr ? nullptr : GetDlgItem(dialog, control));
}

int SelectOnInputRemove(HWND combo) {
  if (combo == nullptr) return 0;
  if (g_comboPrevious != nullptr) SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_comboPrevious));
  delete static_cast<TypeAhead*>(RemovePropW(combo, kTypeAheadProperty));
  return 1;
}

int SelectOnInputRemove(HWND dialog, int control) {
  return SelectOnInputRemove(dialog == nullptr ? nullptr : GetDlgItem(dialog, control));
}

int ComboListInstall(HWND list, HWND combo) {
  if (list == nullptr) return 0;
  const auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboListProc)));
  if (previous == nullptr) return 0;
  if (GetWindowLongPtrW(list, GWLP_USERDATA) == 0) {
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ListData{combo, 0}));
  }
  if (g_listPrevious == nullptr && previous != &ComboListProc) g_listPrevious = previous;
  return 1;
}

void EditableComboInstall(HWND combo) {
  if (combo == nullptr || GetPropW(combo, kComboProcedureProperty) != nullptr) return;
  const LONG_PTR comboProc = SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboSubclassProc));
  SetPropW(combo, kComboProcedureProperty, reinterpret_cast<HANDLE>(comboProc));
  const HWND edit = FindWindowExW(combo, nullptr, u"Edit", nullptr);
  if (edit == nullptr) return;
  const LONG_PTR editProc = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditSubclassProc));
  SetPropW(edit, kEditProcedureProperty, reinterpret_cast<HANDLE>(editProc));
}

LRESULT CALLBACK SelectOnInputProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN) {
        return ArrowKey(combo, message, wParam, lParam);
      }
      break;
    case WM_CHAR: return TypeAheadChar(combo, static_cast<char16_t>(wParam));
    case WM_CTLCOLORLISTBOX: ComboListInstall(reinterpret_cast<HWND>(lParam), combo); return 0;
    case WM_DESTROY: delete static_cast<TypeAhead*>(RemovePropW(combo, kTypeAheadProperty)); break;
    default: break;
  }
  return CallPrevious(g_comboPrevious, combo, message, wParam, lParam);
}

LRESULT CALLBACK ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<ListData*>(GetWindowLongPtrW(list, GWLP_USERDATA));
  switch (message) {
    case LB_GETCURSEL: {
      const LRESULT answer = CallPrevious(g_listPrevious, list, message, wParam, lParam);
      if (data == nullptr) return answer;
      if (!ComboItemChoosable(data->combo, static_cast<int>(answer))) return data->lastValid;
      data->lastValid = static_cast<int32_t>(answer);
      return answer;
    }
    case LB_SETCURSEL:
      if (data != nullptr) {
        const auto target = static_cast<int>(static_cast<int32_t>(wParam));
        if (target != -1 && !ComboItemChoosable(data->combo, target)) return LB_ERR;
        const LRESULT answer = CallPrevious(g_listPrevious, list, message, wParam, lParam);
        if (answer != LB_ERR) data->lastValid = static_cast<int32_t>(wParam);
        return answer;
      }
      break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
      if (data == nullptr) break;
      const POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      RECT client;
      GetClientRect(list, &client);
      if (!PtInRect(&client, p)) break;
      const LRESULT hit = CallPrevious(g_listPrevious, list, LB_ITEMFROMPOINT, 0, lParam);
      if (HIWORD(hit) == 0 && !ComboItemChoosable(data->combo, LOWORD(hit))) return 0;
      break;
    }
    case WM_DESTROY:
      delete data;
      SetWindowLongPtrW(list, GWLP_USERDATA, 0);
      break;
    default: break;
  }
  return CallPrevious(g_listPrevious, list, message, wParam, lParam);
}

LRESULT CALLBACK ComboSubclassProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC kept = KeptProcedure(combo, kComboProcedureProperty);
  if (message == WM_DESTROY) {
    if (kept != nullptr) SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
    RemovePropW(combo, kComboProcedureProperty);
    // The combo's own destruction still runs: its procedure is back in place.
    return kept == nullptr ? 0 : CallWindowProcW(kept, combo, message, wParam, lParam);
  }
  if (message == WM_WINDOWPOSCHANGING) ComboNormaliseText(combo);
  return CallPrevious(kept, combo, message, wParam, lParam);
}

LRESULT CALLBACK EditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC kept = KeptProcedure(edit, kEditProcedureProperty);
  const HWND combo = ComboOfEdit(edit);
  switch (message) {
    case WM_GETDLGCODE: {
      const bool dropped = SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
      if (wParam == VK_TAB) return 0;
      if (!dropped && wParam == VK_RETURN) return 0;
      return DLGC_WANTALLKEYS;
    }
    case WM_KILLFOCUS: ComboNormaliseText(combo); break;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) return EditArrowKey(edit, wParam);
      break;
    case WM_CHAR: ComboEditAutoComplete(combo, edit, static_cast<char16_t>(wParam)); return 1;
    case WM_DESTROY:
      if (kept != nullptr) SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
      RemovePropW(edit, kEditProcedureProperty);
      return kept == nullptr ? 0 : CallWindowProcW(kept, edit, message, wParam, lParam);
    default: break;
  }
  return CallPrevious(kept, edit, message, wParam, lParam);
}

void ComboNormaliseText(HWND combo) {
  if (combo == nullptr) return;
  std::string text = bytes::WideToUtf8(WideWindowText(combo));
  bytes::TruncateUtf8(text, kCompletionBytes);
  const int found = ComboFindText(combo, 0, text.c_str());
  if (found < 0) return;
  SetComboText(combo, ComboItemText(combo, found));
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  NotifyOwner(combo, CBN_EDITUPDATE);
}

void ComboEditAutoComplete(HWND combo, HWND edit, char16_t character) {
  if (combo == nullptr || edit == nullptr) return;
  if (character == 13) {
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    const int selected = ComboGetSelection(combo);
    if (selected >= 0) {
      SetComboText(combo, ComboItemText(combo, selected));
    } else {
      const std::string text = bytes::WideToUtf8(WideWindowText(combo));
      const int found = ComboFindText(combo, 0, text.c_str());
      if (found >= 0) SetComboText(combo, ComboItemText(combo, found));
    }
    SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  } else if (character == 8) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end && start > 0) --start;
    const int before = ComboGetSelection(combo);
    CallPrevious(KeptProcedure(edit, kEditProcedureProperty), edit, WM_CHAR, 8, 1);
    const std::string remaining = bytes::WideToUtf8(WideWindowText(edit));
    const int found = ComboFindPrefix(combo, 0, remaining.c_str());
    ShowUnselected(combo, edit, WideWindowText(edit));
    SendMessageW(combo, CB_SETTOPINDEX, static_cast<WPARAM>(found >= 0 ? found : std::max(before, 0)), 0);
    SendMessageW(edit, EM_SETSEL, start, static_cast<LPARAM>(start));
  } else if (character >= 0x20) {
    if (GetWindowLongW(combo, GWL_STYLE) & 0x2) {
      SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    DWORD start = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    const std::u16string shown = WideWindowText(edit);
    std::string typed = bytes::WideToUtf8(std::u16string_view(shown).substr(0, std::min<std::size_t>(start, shown.size())));
    std::string added;
    bytes::AppendUtf8(added, character);
    if (typed.size() + added.size() <= kCompletionBytes) typed += added;
    const int found = ComboFindPrefix(combo, 0, typed.c_str());
    if (found >= 0) {
      ComboSetSelection(combo, found);
      std::string completed = typed + ComboItemText(combo, found).substr(std::min(typed.size(), ComboItemText(combo, found).size()));
      bytes::TruncateUtf8(completed, kCompletionBytes);
      const std::u16string wide = bytes::Utf8ToWide(completed);
      const auto typedUnits = static_cast<LPARAM>(bytes::Utf8ToWide(typed).size());
      SetFieldText(edit, wide);
      SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(typedUnits), static_cast<LPARAM>(wide.size()));
    } else {
      const std::u16string wide = bytes::Utf8ToWide(typed);
      ShowUnselected(combo, edit, wide);
      SendMessageW(edit, EM_SETSEL, wide.size(), static_cast<LPARAM>(wide.size()));
    }
  }
  NotifyOwner(combo, CBN_EDITUPDATE);
}

void ResetComboSubclasses() {
  g_comboPrevious = nullptr;
  g_listPrevious = nullptr;
}

}  // namespace ui::framework
