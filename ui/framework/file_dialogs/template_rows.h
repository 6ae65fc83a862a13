// The rows a file dialog's child template adds: laid out on WM_SIZE so that they look like
// further rows of the dialog, aligned with its file-type row.
#pragma once

#include "winapi/windows.h"

namespace ui::framework {

enum class TemplateRows {
  LabelAndCombo,       // templates 153, 1152, 2980: label and combo box in one row
  LabelComboAndCheck,  // template 170: the check box one row further down
  GraphicExport,       // template 1159: size, output and the sample text below
};

// `label` and `combo` are the template's controls of the first row (`check` the check box of
// template 170; unused otherwise).
void LayOutTemplateRows(HWND hook, TemplateRows rows, int label, int combo, int check = 0);

}  // namespace ui::framework
