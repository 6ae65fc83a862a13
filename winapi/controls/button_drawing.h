// Painting of the BUTTON class in the classic look: push buttons (with the default frame),
// check boxes, radio buttons and group boxes, with text or a picture.
#pragma once

#include "winapi/controls/button.h"
#include "winapi/win_types.h"

namespace winapi::detail {

// What a button shows: its style, its BST_* state, its picture, whether it is enabled.
struct ButtonLook {
  DWORD style = 0;
  UINT state = 0;
  UINT pictureType = 0;  // IMAGE_BITMAP or IMAGE_ICON
  HANDLE picture = nullptr;
  BUTTON_IMAGELIST images{};  // drawn in place of the picture when it holds an image
  bool enabled = true;
};

// Size of the square of a check box and of the circle of a radio button.
constexpr int kCheckBoxSize = 13;

// A check box's square with its tick (BST_CHECKED) or its grey tick (BST_INDETERMINATE), at
// `box`'s top-left corner; also drawn by the controls that put check boxes in their rows.
void DrawCheckBox(HDC dc, const RECT& box, const ButtonLook& look);

// Paints the whole button into `dc` (its client area); owner-drawn buttons are not painted here.
void PaintButton(HWND button, HDC dc, const ButtonLook& look);

}  // namespace winapi::detail
