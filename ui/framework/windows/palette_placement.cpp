#include "ui/framework/windows/palette_placement.h"

#include <cstring>

#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "ui/framework/app/application.h"
#include "ui/framework/views/palette.h"
#include "ui/framework/windows/window.h"
#include "ui/framework/windows/window_screen.h"

namespace ui::framework {
namespace {

// The main frame's rectangle in Y-up screen coordinates; false when there is no frame.
bool MainFrameRect(Rect* out) {
  const ObjRef frame = WindowObjectOf(MainFrameWindowHandle());
  if (frame == kNullObject) return false;
  Send(frame, kMsgMWinGetFrame, out);
  return true;
}

// The preference point as two 32-bit values (the record's block is not aligned for them).
FixedPoint LoadOffset(int preference) {
  FixedPoint offset{};
  if (const void* block = GetPrefPtr(preference)) {
    std::memcpy(&offset.x, block, 4);
    std::memcpy(&offset.y, static_cast<const char*>(block) + 4, 4);
  }
  return offset;
}

void StoreOffset(int preference, FixedPoint offset) {
  if (void* block = GetPrefPtr(preference)) {
    std::memcpy(block, &offset.x, 4);
    std::memcpy(static_cast<char*>(block) + 4, &offset.y, 4);
  }
}

}  // namespace

void PaletteRememberOffset(int preference, Fixed x, Fixed y) {
  Rect frame{};
  if (!MainFrameRect(&frame)) return;
  // The top edge of a Y-up rectangle is its fourth value.
  StoreOffset(preference, FixedPoint{x - frame.left, y - frame.bottom});
}

void PalettePlaceNearMainWindow(ObjRef window, const Rect* frame, int preference) {
  if (window == kNullObject || GetPref(kPrefMovePalettesWithWindow) == 0) return;
  Rect own{};
  if (frame == nullptr) {
    if (!MainFrameRect(&own)) return;
    frame = &own;
  }
  const FixedPoint offset = LoadOffset(preference);
  MoveWindowOnScreen(window, frame->left + offset.x, frame->bottom + offset.y);
}

void PalettesFollowMainFrame() {
  const struct {
    const char* fact;
    int preference;
  } palettes[] = {{"ToolWin", kPrefToolPaletteOffset}, {"LayerWin", kPrefLayersPaletteOffset}};
  Rect frame{};
  bool haveFrame = false;
  for (const auto& p : palettes) {
    const ObjRef window = PeekFact(p.fact);
    if (window == kNullObject || !RespondsTo(window, kMsgMWinGetFrame)) continue;
    if (!haveFrame && !(haveFrame = MainFrameRect(&frame))) return;
    PalettePlaceNearMainWindow(window, &frame, p.preference);
  }
}

}  // namespace ui::framework
