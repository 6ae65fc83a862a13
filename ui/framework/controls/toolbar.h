// The toolbar (`MToolbar`): a strip that lays out other controls in a row and paints its
// background, a vertical gradient with a shadow line at the bottom, into an offscreen bitmap
// once per size change; its items copy their background from that bitmap
// (CM_GETBACKGROUNDDC).
//
// Layout: items are offered the width still free in order of their priority, highest first
// (list order within one priority); then the left group is placed from the left edge and the
// right group from the right edge. Items of neither group keep their positions.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr UINT CM_GETBACKGROUNDDC = 0x401;
inline constexpr uint16_t kToolbarLeftGroup = 0x0008;   // autosizing bits of an item
inline constexpr uint16_t kToolbarRightGroup = 0x0010;

// What the layout needs of an item (a view in the toolbar); widths and positions are 16.16
// values in the toolbar's coordinates.
class ToolbarItem {
 public:
  virtual ~ToolbarItem() = default;
  virtual int32_t Priority() const = 0;
  virtual uint16_t Autosizing() const = 0;
  virtual Fixed Width() const = 0;
  virtual Fixed Height() const = 0;
  // Offers a size; the item takes what its own limits allow.
  virtual void SizeTo(Fixed width, Fixed height) = 0;
  virtual void MoveTo(Fixed x, Fixed y) = 0;
};

// Lays the items out over a toolbar `width` wide.
void LayOutToolbar(const std::vector<ToolbarItem*>& items, Fixed width);
// How many times the process has laid toolbar items out (LayOutToolbar with items): what a
// caller compares before and after some work to see how often that work laid a row out.
uint64_t ToolbarLayoutCount();

// `MViewResizeToBounds`: lays the view's subviews out over its own bounds (what windows call
// on their toolbar after changing the items' texts).
void ViewResizeToBounds(ObjRef view);

// The toolbar object's messages (class `MToolbar`).
void InstallToolbarMethods();

// The procedure of the "MToolbar" window class.
LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui::framework
