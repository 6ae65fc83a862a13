// The main frame's place in the clipboard-viewer chain: it joins when the frame is made,
// notes whether a picture is on the clipboard whenever the clipboard changes, passes every
// notice on to the next viewer, and mends the chain when a viewer leaves.
#pragma once

#include "winapi/win_types.h"

namespace ui::framework {

class ClipboardViewer {
 public:
  void Join(HWND frame);
  void Leave(HWND frame);
  // WM_DRAWCLIPBOARD: the watcher runs, then the next viewer hears of it.
  void ClipboardChanged(UINT message, WPARAM wParam, LPARAM lParam);
  // WM_CHANGECBCHAIN: `removed` leaves the chain, `after` is the viewer that followed it.
  void ChainChanged(UINT message, HWND removed, HWND after);

  HWND next() const { return next_; }
  // Whether a picture or bitmap format was on the clipboard at the last change.
  bool PictureOnClipboard() const { return picture_; }

 private:
  HWND next_ = nullptr;
  bool picture_ = false;
};

}  // namespace ui::framework
