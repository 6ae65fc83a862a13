#include "ui/framework/windows/clipboard_viewer.h"

#include <initializer_list>

#include "winapi/clipboard.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

// A picture or bitmap another program may have put on the clipboard.
bool ClipboardHoldsPicture() {
  for (UINT format : {CF_METAFILEPICT, CF_DSPMETAFILEPICT, CF_BITMAP, CF_DSPBITMAP}) {
    if (IsClipboardFormatAvailable(format)) return true;
  }
  return false;
}

}  // namespace

void ClipboardViewer::Join(HWND frame) { next_ = SetClipboardViewer(frame); }

void ClipboardViewer::Leave(HWND frame) {
  ChangeClipboardChain(frame, next_);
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
