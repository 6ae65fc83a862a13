// Helpers shared by the dialog manager's files.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/dialogs/dialog_types.h"

namespace ui::framework {

// A window's whole text as UTF-16.
std::u16string WideWindowText(HWND window);
// The window of a control id in the current dialog (the dialog, its shown page, its
// sub-dialogs in order); null when none.
HWND FindControlWindow(int16_t id);
// The record of the current dialog's items that `item` finds (radio buttons included).
DialogItem* FindStoredItem(int16_t item);

// Line n (from 1) of a LIST resource, looked up in the "Localizable" catalogue; empty past the
// end.
std::string LocalizedListLine(const std::string& list, int n);

}  // namespace ui::framework
