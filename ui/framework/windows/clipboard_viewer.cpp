/*
 * Links a window into the Windows clipboard viewer chain and relays change messages to the next
 * viewer, whose handle is held from Join to Leave.
 */
#include "ui/framework/windows/clipboard_viewer.h"

#include "ui/framework/services/clipboard.h"
#include "winapi/clipboard.h"
#include "winapi/user.h"

namespace ui::framework {

void ClipboardViewer::Join(HWND frame) { next_ = SetClipboardViewer(frame); }

void ClipboardViewer::Leave(HWND frame) {
  // Runs before next_ is cleared, since the chain is rejoined through that handle.
  ChangeClipboardChain(frame, next_);
  next_ = nullptr;
}

void ClipboardViewer::ClipboardChanged(UINT message, WPARAM wParam, LPARAM lParam) {
  picture_ = PictureFormatAvailable() != 0;
  NoteClipboardChange();
  if (next_) SendMessageW(next_, message, wParam, lParam);
}

void ClipboardViewer::ChainChanged(UINT message, HWND removed, HWND after) {
  // When the successor itself leaves, the link skips to `after` and the message stops here.
  if (removed == next_) {
    next_ = after;
  } else if (next_) {
    SendMessageW(next_, message, WPARAM(removed), LPARAM(after));
  }
}

}  // namespace ui::framework
