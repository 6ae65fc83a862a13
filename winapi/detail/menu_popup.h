// An open popup menu on the screen: a topmost window of the layer's menu class ("#32768")
// that shows a popup layout and its selected item. It never takes the activation; the menu
// loop keeps the input.
#pragma once

#include "winapi/detail/menu_layout.h"

namespace winapi::detail {

class MenuPopup {
 public:
  MenuPopup(HWND owner, MenuLayout layout);
  ~MenuPopup();
  MenuPopup(const MenuPopup&) = delete;
  MenuPopup& operator=(const MenuPopup&) = delete;

  const MenuLayout& layout() const { return layout_; }
  HWND owner() const { return owner_; }
  HWND window() const { return window_; }
  int selected() const { return selected_; }
  // Selects an item (-1: none) and draws what changed.
  void Select(int index);

 private:
  HWND owner_;
  MenuLayout layout_;
  int selected_ = -1;
  HWND window_ = nullptr;
};

}  // namespace winapi::detail
