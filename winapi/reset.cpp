// Resetting the layer's state between tests.
#include <functional>

#include "winapi/backend/backend.h"
#include "winapi/caret.h"
#include "winapi/clipboard.h"
#include "winapi/detail/state.h"

namespace winapi::detail {

void ResetState() {
  auto& s = GetState();
  std::vector<HWND> all;
  std::vector<HWND> tops;
  if (auto desk = FindWindowObject(s.desktop)) {
    std::function<void(HWND)> collect = [&](HWND h) {
      all.push_back(h);
      if (auto w = FindWindowObject(h)) {
        for (HWND c : w->children) collect(c);
      }
    };
    tops = desk->children;
    for (HWND t : tops) collect(t);
    desk->children.clear();
  }
  for (HWND t : tops) winapi::backend::Current().TopLevelDestroyed(t);
  std::lock_guard lock(s.mutex);
  for (HWND h : all) s.handles.Remove(HandleNumber(h));
  s.handles.RemoveKind(Kind::DeviceContext);
  s.handles.RemoveKind(Kind::ImageList);
  s.classes.clear();
  s.mdiClients.clear();
  s.systemMenus.clear();
  for (auto& [thread, q] : s.queues) {
    q->posted.clear();
    q->input.clear();
    q->timers.clear();
    q->quit = false;
    std::fill(std::begin(q->keyState), std::end(q->keyState), BYTE{0});
  }
  ResetInputState();
  ResetCaret();
  ResetClipboard();
}

}  // namespace winapi::detail
