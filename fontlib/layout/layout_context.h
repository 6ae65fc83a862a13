// The layout model's process-wide state in one object that tests can reset: the buffer that
// TagToString answers in, and the layout whose feature-block entries are being sorted (the
// entry comparison reaches a language's script through it). Main thread only.
#pragma once

namespace fontlib::layout {

class OT_DATA;

struct LAYOUT_CONTEXT {
  char tagText[5] = {};
  const OT_DATA* currentLayout = nullptr;
};

LAYOUT_CONTEXT& LayoutContext();
void ResetLayoutContext();

}  // namespace fontlib::layout
