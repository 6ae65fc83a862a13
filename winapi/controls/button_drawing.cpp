// Painting of the BUTTON class in the classic 3-D look.
#include "winapi/controls/button_drawing.h"

#include <algorithm>
#include <string>

#include "winapi/controls/button.h"
#include "winapi/controls/control_drawing.h"
#include "winapi/controls/control_support.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

// Space between a check box or radio circle and its text.
constexpr int kMarkGap = 4;
// Indent of a group box's caption from the left edge of its frame.
constexpr int kGroupIndent = 8;

// The kinds are numbers in the low four bits, not flags, so they are compared after masking: a
// style of 0x2003 gives 0x0003, BS_AUTOCHECKBOX.
DWORD LookKind(const ButtonLook& look) {
  return look.style & BS_TYPEMASK;
}
// BS_PUSHLIKE overrides the kind, so a check box or radio button with it (0x1003, say) takes the
// push-button path in PaintButton.
bool IsPushLike(const ButtonLook& look) {
  const DWORD kind = LookKind(look);
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || (look.style & BS_PUSHLIKE) != 0;
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, so it doubles as the mask for both bits. With
// neither bit set the caller's fallback applies: the middle for push buttons, the start for check
// boxes and radio buttons.
Place Horizontal(DWORD style, Place fallback) {
  switch (style & BS_CENTER) {
    case BS_LEFT: return Place::Start;
    case BS_RIGHT: return Place::End;
    case BS_CENTER: return Place::Middle;
    default: return fallback;
  }
}
// The same scheme as Horizontal: BS_VCENTER (0x0C00) is BS_TOP and BS_BOTTOM together and serves
// as their mask.
Place Vertical(DWORD style, Place fallback) {
  switch (style & BS_VCENTER) {
    case BS_TOP: return Place::Start;
    case BS_BOTTOM: return Place::End;
    case BS_VCENTER: return Place::Middle;
    default: return fallback;
  }
}

// The button's caption placed in `area`: its picture alone with BS_ICON or BS_BITMAP (or
// without text), else its text, after the picture when it has one; returns where it went, for
// the focus rectangle.
RECT DrawImageListCaption(HWND button, HDC dc, const ButtonLook& look, const RECT& area, Place h, Place v);

RECT DrawCaption(HWND button, HDC dc, const ButtonLook& look, const RECT& area, Place h, Place v) {
  // An image list that holds images wins over the single picture. DrawImageListCaption calls back
  // here for the text with the list cleared, and this test is what ends that recursion.
  if (ImageList_GetImageCount(look.images.himl) > 0) return DrawImageListCaption(button, dc, look, area, h, v);
  const SIZE picture = look.picture != nullptr ? PictureSize(look.pictureType, look.picture) : SIZE{0, 0};
  const bool hasPicture = picture.cx > 0 && picture.cy > 0;
  // BS_ICON and BS_BITMAP drop the text only when there is a picture to show; without one the text
  // is still drawn.
  const std::u16string text = (look.style & (BS_ICON | BS_BITMAP)) && hasPicture ? u"" : ControlText(button);
  // An empty rectangle tells the caller that there is no caption to put a focus rectangle around.
  if (text.empty() && !hasPicture) return RECT{area.left, area.top, area.left, area.top};
  // Width taken before the text starts: a 16-pixel picture with text gives 16 + 4 = 20, without
  // text just 16.
  const int lead = hasPicture ? picture.cx + (text.empty() ? 0 : kMarkGap) : 0;
  UINT format = (look.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  SIZE textSize{0, 0};
  if (!text.empty()) {
    // The text gets the width left beside the picture. With DT_WORDBREAK the measuring wraps at
    // this width and lets the height grow.
    RECT measured{0, 0, std::max<LONG>(0, area.right - area.left - lead), area.bottom - area.top};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    // Text larger than its room is cut to it: in an area 100 wide with a lead of 20, a line of 120
    // counts as 80, which keeps the placed box inside the area.
    textSize = SIZE{std::min<LONG>(measured.right, area.right - area.left - lead),
                    std::min<LONG>(measured.bottom, area.bottom - area.top)};
  }
  const SIZE all{lead + textSize.cx, std::max(textSize.cy, picture.cy)};
  // Picture and text are placed as one block, so a centred caption is centred with its picture and
  // not by its text alone.
  const RECT box = PlaceBox(area, all, h, v);
  if (hasPicture) {
    const RECT column{box.left, box.top, box.left + picture.cx, box.bottom};
    DrawPicture(dc, look.pictureType, look.picture, PlaceBox(column, picture, Place::Start, Place::Middle));
  }
  if (!text.empty()) {
    const RECT column{box.left + lead, box.top, box.right, box.bottom};
    // The box already puts the text in place; the alignment flag matters for wrapped text, whose
    // shorter lines are set within the width of the longest.
    format |= h == Place::Middle ? DT_CENTER : h == Place::End ? DT_RIGHT : DT_LEFT;
    DrawControlText(dc, text, PlaceBox(column, textSize, h, Place::Middle), format, look.enabled);
  }
  return box;
}

// The image of the button's state in its image list: one image serves every state, else the
// list holds them in the order normal, hot, pressed, disabled, default.
int ImageOfState(const ButtonLook& look, int count) {
  // The order of the tests decides when several states hold: disabled beats pushed, and pushed
  // beats default. The hot image (index 1) is not chosen here.
  if (count <= 1) return 0;
  int index = 0;
  if (!look.enabled) index = 3;
  else if (look.state & BST_PUSHED) index = 2;
  else if (LookKind(look) == BS_DEFPUSHBUTTON)
    index = 4;
  // A list too short for the state falls back to the normal image: with three images a disabled
  // button wants index 3 and gets 0.
  return index < count ? index : 0;
}

// The caption with an image list: the image on its side of the area (inside its margin), the
// text in what is left, or the image alone in the middle; returns where they went.
RECT DrawImageListCaption(HWND button, HDC dc, const ButtonLook& look, const RECT& area, Place h, Place v) {
  const BUTTON_IMAGELIST& list = look.images;
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list.himl, &cx, &cy);
  const RECT& m = list.margin;
  // The margin counts as part of the image when space is divided: a 16-pixel image with 2 on each
  // side takes 20.
  const SIZE outer{cx + m.left + m.right, cy + m.top + m.bottom};
  RECT rest = area;
  RECT slot = area;
  switch (list.uAlign) {
    // The slot for the image and the rest for the text share one edge. It is held inside the area,
    // so an image too large for the button leaves the text an empty rectangle and not a reversed
    // one.
    case BUTTON_IMAGELIST_ALIGN_LEFT: slot.right = rest.left = std::min(area.right, area.left + outer.cx); break;
    case BUTTON_IMAGELIST_ALIGN_RIGHT: slot.left = rest.right = std::max(area.left, area.right - outer.cx); break;
    case BUTTON_IMAGELIST_ALIGN_TOP: slot.bottom = rest.top = std::min(area.bottom, area.top + outer.cy); break;
    case BUTTON_IMAGELIST_ALIGN_BOTTOM: slot.top = rest.bottom = std::max(area.top, area.bottom - outer.cy); break;
    // The slot stays the whole area here, so the image is centred in the button and no room is
    // left for text.
    default: rest = RECT{area.left, area.top, area.left, area.top}; break;
  }
  // The image is centred in its slot whatever the button's alignment bits say; `h` and `v` apply
  // to the text only.
  const RECT placed = PlaceBox(slot, outer, Place::Middle, Place::Middle);
  ImageList_Draw(list.himl, ImageOfState(look, ImageList_GetImageCount(list.himl)), dc, placed.left + m.left,
                 placed.top + m.top, ILD_TRANSPARENT);
  RECT all = placed;
  if (list.uAlign <= BUTTON_IMAGELIST_ALIGN_BOTTOM) {
    // Clearing both the list and the picture in a copy makes DrawCaption draw the text alone, even
    // with BS_ICON or BS_BITMAP set.
    ButtonLook textOnly = look;
    textOnly.images = BUTTON_IMAGELIST{};
    textOnly.picture = nullptr;
    const RECT text = DrawCaption(button, dc, textOnly, rest, h, v);
    if (text.right > text.left) UnionRect(&all, &all, &text);
  }
  return all;
}

// The rectangle is grown by a pixel to clear the text, then cut to the client area. DrawFocusRect
// inverts pixels, so drawing it twice in the same place would erase it.
void DrawFocus(HDC dc, RECT around, const RECT& limit) {
  InflateRect(&around, 1, 1);
  IntersectRect(&around, &around, &limit);
  DrawFocusRect(dc, &around);
}

// `r` shrinks past each frame as it is drawn, and what remains bounds the caption and the focus
// rectangle. For a raised 75 by 23 button that is not the default, `r` ends as 2,2 to 73,21.
void PaintPushButton(HWND button, HDC dc, const ButtonLook& look, HBRUSH face) {
  RECT r;
  GetClientRect(button, &r);
  const bool pushed = (look.state & BST_PUSHED) != 0;
  // The checked look needs BS_PUSHLIKE; on an ordinary push button BST_CHECKED changes nothing.
  const bool checked = (look.state & BST_CHECKED) != 0 && (look.style & BS_PUSHLIKE);
  FillRect(dc, &r, face);
  // The default button has a black frame around its edges.
  if (LookKind(look) == BS_DEFPUSHBUTTON) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // Pushed is tested before checked, so a checked button that is held down shows the pressed
  // frame.
  if (pushed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
  } else if (checked) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    InflateRect(&r, -2, -2);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DLIGHT));
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    InflateRect(&r, -2, -2);
  }
  RECT content = r;
  InflateRect(&content, -2, -1);
  if (pushed || checked) {
    // All four sides move by one, so the caption shifts right and down without changing its size
    // or its wrapping.
    content.left += 1;
    content.top += 1;
    content.right += 1;
    content.bottom += 1;
  }
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawCaption(button, dc, look, content, Horizontal(look.style, Place::Middle), Vertical(look.style, Place::Middle));
  if (look.state & BST_FOCUS) {
    // The focus rectangle follows the button's edge, not the caption as in PaintMarkButton, so it
    // appears on a button without text too.
    InflateRect(&r, -1, -1);
    DrawFocusRect(dc, &r);
  }
}

void DrawRadio(HDC dc, const RECT& box, const ButtonLook& look) {
  const bool dim = (look.state & BST_PUSHED) || !look.enabled;
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  // The first objects selected out are kept and put back at the end. The pen may be deleted only
  // once it is no longer selected; the system brushes are shared and not deleted.
  HGDIOBJ oldPen = SelectObject(dc, shadow);
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW));
  Ellipse(dc, box.left, box.top, box.left + kCheckBoxSize - 1, box.top + kCheckBoxSize - 1);
  if (look.state & BST_CHECKED) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetSysColorBrush(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // Centre of the circle: with the box at 0,0 it is 6,6, and the dot's bounds run from 4 to 9
    // both ways.
    const int c = box.left + (kCheckBoxSize - 1) / 2, m = box.top + (kCheckBoxSize - 1) / 2;
    Ellipse(dc, c - 2, m - 2, c + 3, m + 3);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(shadow);
}

// Check boxes and radio buttons: the mark on one side, the caption on the other.
void PaintMarkButton(HWND button, HDC dc, const ButtonLook& look, HBRUSH background) {
  RECT client;
  GetClientRect(button, &client);
  FillRect(dc, &client, background);
  const bool markRight = (look.style & BS_LEFTTEXT) != 0;
  const Place v = Vertical(look.style, Place::Middle);
  RECT markArea = client;
  // The mark gets a column exactly its own width. In a client area 100 wide it takes 0 to 13 and
  // the text starts at 17; with BS_LEFTTEXT it takes 87 to 100 and the text ends at 83.
  if (markRight) markArea.left = client.right - kCheckBoxSize;
  else markArea.right = client.left + kCheckBoxSize;
  // Mark and caption share the vertical placement, so BS_TOP or BS_BOTTOM moves them together.
  const RECT mark = PlaceBox(markArea, SIZE{kCheckBoxSize, kCheckBoxSize}, Place::Start, v);
  const DWORD kind = LookKind(look);
  if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) DrawRadio(dc, mark, look);
  else DrawCheckBox(dc, mark, look);
  RECT text = client;
  if (markRight) text.right = markArea.left - kMarkGap;
  else text.left = markArea.right + kMarkGap;
  const RECT placed = DrawCaption(button, dc, look, text, Horizontal(look.style, Place::Start), v);
  if ((look.state & BST_FOCUS) && placed.right > placed.left) DrawFocus(dc, placed, client);
}

void PaintGroupBox(HWND button, HDC dc, const ButtonLook& look, HBRUSH background) {
  RECT client;
  GetClientRect(button, &client);
  const std::u16string text = ControlText(button);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame = client;
  // The frame's top edge runs through the middle of the caption line: with a text height of 16 it
  // starts 8 pixels down.
  frame.top += tm.tmHeight / 2;
  // Only this frame and the strip behind the caption are painted; the inside of the box is left as
  // it is.
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  RECT caption{client.left + kGroupIndent, client.top, client.right - kGroupIndent, client.top + tm.tmHeight};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption, DT_SINGLELINE | DT_CALCRECT);
  caption.right = std::min(caption.right + 2, client.right - kGroupIndent);
  caption.left -= 1;
  // This strip breaks the frame line behind the caption, so it must come after the frame and
  // before the text. It reaches one pixel beyond the text on the left and two on the right, within
  // the indent.
  FillRect(dc, &caption, background);
  caption.left += 1;
  DrawControlText(dc, text, caption, DT_SINGLELINE | DT_LEFT, look.enabled);
}

}  // namespace

namespace {

void DrawCheckMark(HDC dc, const RECT& box, COLORREF color) {
  // A tick of three-pixel strokes: down from the left, then up to the right.
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  // For a box at 0,0 the first stroke goes from 3,5 through 5,7 to 10,2, and the loop repeats it
  // one and two pixels lower.
  const int x = box.left + 3, y = box.top + 5;
  for (int i = 0; i < 3; ++i) {
    MoveToEx(dc, x, y + i, nullptr);
    LineTo(dc, x + 2, y + 2 + i);
    LineTo(dc, x + 7, y - 3 + i);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

void DrawCheckBox(HDC dc, const RECT& box, const ButtonLook& look) {
  // Pushed and focus bits are masked off so that the comparisons below see the check state alone.
  const UINT check = look.state & (BST_CHECKED | BST_INDETERMINATE);
  const bool dim = (look.state & BST_PUSHED) || !look.enabled || check == BST_INDETERMINATE;
  // A copy is shrunk because DrawCheckMark measures the tick from the outer corner of `box`.
  RECT r = box;
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  InflateRect(&r, -2, -2);
  FillRect(dc, &r, GetSysColorBrush(dim ? COLOR_BTNFACE : COLOR_WINDOW));
  if (check == BST_UNCHECKED) return;
  // Pressing greys the square but not the tick; the tick turns grey only when indeterminate or
  // disabled.
  const bool gray = check == BST_INDETERMINATE || !look.enabled;
  DrawCheckMark(dc, box, GetSysColor(gray ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
}

void PaintButton(HWND button, HDC dc, const ButtonLook& look) {
  // The painters change the font, the colours and other settings of the caller's DC; this save and
  // the RestoreDC at the end undo them together.
  const int saved = SaveDC(dc);
  // The font must be selected before any painter runs, since they measure text and read text
  // metrics from the DC.
  SelectObject(dc, ControlFont(button));
  const bool pushLike = IsPushLike(look);
  // The call sets up the DC's colours for either sort, but its brush is used only for group boxes,
  // check boxes and radio buttons. Push-like buttons are filled with the system button face.
  const HBRUSH brush = PrepareControlColors(button, dc, pushLike ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  if (pushLike) {
    PaintPushButton(button, dc, look, GetSysColorBrush(COLOR_BTNFACE));
  } else if (LookKind(look) == BS_GROUPBOX) {
    PaintGroupBox(button, dc, look, brush);
  } else {
    PaintMarkButton(button, dc, look, brush);
  }
  RestoreDC(dc, saved);
}

}  // namespace winapi::detail
