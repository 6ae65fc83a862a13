// Internal: the modal box behind MessageBox and TaskDialogIndirect: a text, an optional icon
// and a row of buttons of given identifiers and captions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "winapi/dialog.h"

namespace winapi::detail {

struct MessageButton {
  int id;
  std::u16string text;
};

// Runs the box over `owner` (disabled meanwhile); `icon` is an MB_ICON* value (0: none).
// Returns the identifier of the button that closed it, 0 when the box could not be made.
int RunMessageDialog(HWND owner, std::u16string_view text, std::u16string_view caption, UINT icon,
                     std::vector<MessageButton> buttons, int defaultIndex);

}  // namespace winapi::detail
