/*
 * Places the extra controls of a file dialog's child template beneath the dialog's own file-type
 * row. The dialog's type label, name box and type combo box are measured on screen and converted
 * to the template window's coordinates, and the spacing and widths of the new rows come from them.
 * If one of these three controls is missing, nothing is moved.
 */
#include "ui/framework/file_dialogs/template_rows.h"

namespace ui::framework {
namespace {

constexpr int kFileTypeLabel = 1089;
constexpr int kFileNameBox = 1148;
constexpr int kFileTypeCombo = 1136;

// A control's screen rectangle in the coordinates of the template window.
RECT RectIn(HWND hook, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  POINT corner{0, 0};
  // The template's client origin in screen coordinates; subtracting it gives the client
  // coordinates MoveWindow expects for a child window.
  ClientToScreen(hook, &corner);
  return RECT{r.left - corner.x, r.top - corner.y, r.right - corner.x, r.bottom - corner.y};
}

SIZE OwnSize(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void Place(HWND control, int x, int y, int width, int height) {
  // Moves without repainting, because LayOutTemplateRows invalidates the whole template once at
  // its end.
  if (control != nullptr) MoveWindow(control, x, y, width, height, FALSE);
}

}  // namespace

void LayOutTemplateRows(HWND hook, TemplateRows rows, int label, int combo, int check) {
  const HWND parent = GetParent(hook);
  const HWND typeLabel = GetDlgItem(parent, kFileTypeLabel);
  const HWND nameBox = GetDlgItem(parent, kFileNameBox);
  const HWND typeCombo = GetDlgItem(parent, kFileTypeCombo);
  if (typeLabel == nullptr || nameBox == nullptr || typeCombo == nullptr) return;
  const RECT labelRect = RectIn(hook, typeLabel);
  const RECT nameRect = RectIn(hook, nameBox);
  const RECT typeRect = RectIn(hook, typeCombo);
  // With the name box ending at 50 and the type combo at 56 to 77, the pitch is 6, the row height
  // 21 and the new row starts at 83.
  const int pitch = typeRect.top - nameRect.bottom;
  const int rowHeight = typeRect.bottom - typeRect.top;
  const int top = typeRect.bottom + pitch;

  if (rows == TemplateRows::GraphicExport) {
    const HWND sizeLabel = GetDlgItem(hook, 1), sizeEdit = GetDlgItem(hook, 2), outputLabel = GetDlgItem(hook, 3);
    const HWND outputCombo = GetDlgItem(hook, 4), sampleEdit = GetDlgItem(hook, 5);
    SIZE s = OwnSize(sizeLabel);
    int x = labelRect.left;
    Place(sizeLabel, x, top + 3, s.cx, s.cy);
    x += s.cx;
    s = OwnSize(sizeEdit);
    Place(sizeEdit, x, top, s.cx, s.cy);
    x += s.cx + pitch;
    s = OwnSize(outputLabel);
    Place(outputLabel, x, top + 3, s.cx, s.cy);
    x += s.cx;
    const SIZE comboSize = OwnSize(outputCombo);
    Place(outputCombo, x, top, typeRect.right - x, comboSize.cy);
    s = OwnSize(sampleEdit);
    Place(sampleEdit, labelRect.left, top + comboSize.cy + pitch, typeRect.right - labelRect.left, s.cy);
  } else {
    Place(GetDlgItem(hook, label), labelRect.left, top, labelRect.right - labelRect.left, rowHeight);
    Place(GetDlgItem(hook, combo), typeRect.left, top, typeRect.right - typeRect.left, rowHeight);
    if (rows == TemplateRows::LabelComboAndCheck) {
      // Bottom to bottom is one whole row step: 83 + (77 - 50) = 110.
      const int checkTop = top + (typeRect.bottom - nameRect.bottom);
      Place(GetDlgItem(hook, check), typeRect.left, checkTop, typeRect.right - typeRect.left, rowHeight);
    }
  }
  InvalidateRect(hook, nullptr, TRUE);
}

}  // namespace ui::framework
