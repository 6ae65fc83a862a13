#include "fontlib/layout/layout_context.h"

namespace fontlib::layout {

LAYOUT_CONTEXT& LayoutContext() {
  static LAYOUT_CONTEXT context;
  return context;
}

void ResetLayoutContext() { LayoutContext() = LAYOUT_CONTEXT{}; }

}  // namespace fontlib::layout
