// Resetting the layer's state between tests.
#include <functional>

#include "winapi/backend/backend.h"
#include "winapi/caret.h"
#include "winapi/clipboard.h"
#include "winapi/detail/state.h"

namespace winapi::detail {

namespace {

void ResetLockedState(State& s, const std::vector<HWND>& all) {
  for (HWND h : all) s.handles.Remove(HandleNumber(h));
  s.handles.RemoveKind(Kind::DeviceContext);
  s.handles.RemoveKind(Kind::ImageList);
  s.classes.clear();
  s.mdiClients.clear();
  s.systemMenus.clear();
  s.lastFileFolder.clear();
  for (auto& [thread, q] : s.queues) {
    q->posted.clear();
    q->input.clear();
    q->timers.clear();
    q->quit = false;
    std::fill(std::begin(q->keyState), std::end(q->keyState), BYTE{0});
  }
  ResetInputState();
  ResetCaret();
}

}  // namespace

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
  {
    std::lock_guard lock(s.mutex);
    ResetLockedState(s, all);
  }
  // The clipboard takes its own lock and, under it, asks the state about windows: it is reset
  // outside the state's lock so the two locks are always taken in that one order.
  ResetClipboard();
}

}  // namespace winapi::detail
