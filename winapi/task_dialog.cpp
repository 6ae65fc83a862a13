/*
 * Turns a task dialog configuration into one message dialog. The button list is built first,
 * custom buttons before common ones, and the position of the default button is noted while it
 * grows. The texts are then joined into one body, and RunMessageDialog shows the result and gives
 * back the chosen identifier.
 */
#include "winapi/task_dialog.h"

#include <string>
#include <vector>

#include "winapi/detail/message_dialog.h"

namespace {

struct CommonButton {
  DWORD flag;
  int id;
  const char16_t* text;
};
// The loop below walks this table in order, so the order of the rows decides the order of the
// buttons, not the flag values: Retry (0x0010) stands before Cancel (0x0008).
constexpr CommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK, u"OK"},           {TDCBF_YES_BUTTON, IDYES, u"&Yes"},
    {TDCBF_NO_BUTTON, IDNO, u"&No"},          {TDCBF_RETRY_BUTTON, IDRETRY, u"&Retry"},
    {TDCBF_CANCEL_BUTTON, IDCANCEL, u"Cancel"}, {TDCBF_CLOSE_BUTTON, IDCLOSE, u"&Close"},
};

// The icons are integers dressed as pointers, so they are compared by value and never read as
// text. Null or another pointer gives style 0.
UINT IconStyle(LPCWSTR icon) {
  if (icon == TD_WARNING_ICON) return MB_ICONWARNING;
  if (icon == TD_ERROR_ICON) return MB_ICONERROR;
  if (icon == TD_INFORMATION_ICON) return MB_ICONINFORMATION;
  return 0;
}

}  // namespace

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int*, BOOL*) {
  if (config == nullptr || config->cbSize != sizeof(TASKDIALOGCONFIG) ||
      (config->cButtons != 0 && config->pButtons == nullptr))
    return E_INVALIDARG;
  std::vector<winapi::detail::MessageButton> buttons;
  int defaultIndex = 0;
  for (UINT i = 0; i < config->cButtons; ++i) {
    const TASKDIALOG_BUTTON& b = config->pButtons[i];
    // The size before the push is the index this button will get. An unmatched nDefaultButton
    // leaves index 0.
    if (b.nButtonID == config->nDefaultButton) defaultIndex = static_cast<int>(buttons.size());
    buttons.push_back({b.nButtonID, b.pszButtonText != nullptr ? b.pszButtonText : u""});
  }
  for (const CommonButton& c : kCommonButtons) {
    if (!(config->dwCommonButtons & c.flag)) continue;
    if (c.id == config->nDefaultButton) defaultIndex = static_cast<int>(buttons.size());
    buttons.push_back({c.id, c.text});
  }
  if (buttons.empty()) buttons.push_back({IDOK, u"OK"});

  std::u16string text = config->pszMainInstruction != nullptr ? config->pszMainInstruction : u"";
  if (config->pszContent != nullptr && *config->pszContent != u'\0') {
    if (!text.empty()) text += u"\n\n";
    text += config->pszContent;
  }
  const std::u16string title = config->pszWindowTitle != nullptr ? config->pszWindowTitle : u"Quillamander";
  const int chosen = winapi::detail::RunMessageDialog(config->hwndParent, text, title, IconStyle(config->pszMainIcon),
                                                      std::move(buttons), defaultIndex);
  if (chosen == 0) return E_FAIL;
  if (button != nullptr) *button = chosen;
  return S_OK;
}
