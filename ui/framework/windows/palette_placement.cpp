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

// The application's main window's rectangle (the document window in front) in Y-up screen
// coordinates; false when no document window is the main window.
bool MainWindowRect(Rect* out) {
  const ObjRef window = GetMainWindow();
  if (window == kNullObject || WindowHandleOf(window) == nullptr) return false;
  Send(window, kMsgMWinGetFrame, out);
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
  if (!MainWindowRect(&frame)) return;
  // The top edge of a Y-up rectangle is its fourth value.
  StoreOffset(preference, FixedPoint{x - frame.left, y - frame.bottom});
}

void PalettePlaceNearMainWindow(ObjRef window, const Rect* frame, int preference) {
  if (window == kNullObject || GetPref(kPrefMovePalettesWithWindow) == 0) return;
  Rect own{};
  if (frame == nullptr) {
    if (!MainWindowRect(&own)) return;
    frame = &own;
  }
  const FixedPoint offset = LoadOffset(preference);
  MoveWindowOnScreen(window, frame->left + offset.x, frame->bottom + offset.y);
}

void PalettesFollowMainWindow() {
  const struct {
    const char* fact;
    int preference;
  } palettes[] = {{"ToolWin", kPrefToolPaletteOffset}, {"LayerWin", kPrefLayersPaletteOffset}};
  Rect frame{};
  bool haveFrame = false;
  for (const auto& p : palettes) {
    const ObjRef window = PeekFact(p.fact);
    if (window == kNullObject || !RespondsTo(window, kMsgMWinGetFrame)) continue;
    if (!haveFrame && !(haveFrame = MainWindowRect(&frame))) return;
    PalettePlaceNearMainWindow(window, &frame, p.preference);
  }
}

}  // namespace ui::framework
