#include "ui/framework/windows/clipboard_viewer.h"

#include "ui/framework/app/pending_window_calls.h"
#include "winapi/user.h"

namespace ui::framework {

void ClipboardViewer::Join(HWND frame) { next_ = JoinClipboardViewers(frame); }

void ClipboardViewer::Leave(HWND frame) {
  LeaveClipboardViewers(frame, next_);
  next_ = nullptr;
}

void ClipboardViewer::ClipboardChanged(UINT message, WPARAM wParam, LPARAM lParam) {
  picture_ = ClipboardHoldsPicture();
  if (next_) SendMessageW(next_, message, wParam, lParam);
}

void ClipboardViewer::ChainChanged(UINT message, HWND removed, HWND after) {
  if (removed == next_) {
    next_ = after;
  } else if (next_) {
    SendMessageW(next_, message, WPARAM(removed), LPARAM(after));
  }
}

}  // namespace ui::framework
