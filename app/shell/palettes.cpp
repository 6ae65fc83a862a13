#include "app/shell/palettes.h"

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "winapi/user.h"

namespace app::shell {
namespace {

using facts::Fact;
using facts::FactName;

struct PaletteMemory {
  bool layers_visible = false;
  bool tools_visible = false;
  int modal_depth = 0;
};

PaletteMemory& Memory() {
  static PaletteMemory memory;
  return memory;
}

// Whether the window named by a fact is on screen (a fact without a window is not).
bool WindowOfFactVisible(Fact window_fact) {
  const ObjRef window = facts::PeekAppFact(FactName(window_fact));
  if (window == kNullObject || !RespondsTo(window, kMsg_MWinGetWindowHandle)) return false;
  HWND hwnd = ui::framework::WindowHandleOf(window);
  return hwnd != nullptr && IsWindowVisible(hwnd);
}

void Post(Fact fact, bool yes) { facts::PostAppFact(FactName(fact), FactName(yes ? Fact::kYes : Fact::kNo)); }

}  // namespace

void SetPalettesShown(bool show) {
  PaletteMemory& m = Memory();
  if (!show) {
    m.layers_visible = WindowOfFactVisible(Fact::kLayerWin);
    if (m.layers_visible) Post(Fact::kLayerWinVisible, false);
    m.tools_visible = WindowOfFactVisible(Fact::kToolWin);
    if (m.tools_visible) Post(Fact::kToolWinVisible, false);
    return;
  }
  if (m.layers_visible) Post(Fact::kLayerWinVisible, true);
  if (m.tools_visible) Post(Fact::kToolWinVisible, true);
  m.layers_visible = m.tools_visible = false;
}

void HidePalettesForModal() {
  if (Memory().modal_depth++ == 0) SetPalettesShown(false);
}

void RestorePalettesAfterModal() {
  if (Memory().modal_depth == 0) return;
  if (--Memory().modal_depth == 0) SetPalettesShown(true);
}

void ToggleVisibilityFact(Fact fact) {
  const ObjRef key = FactName(fact);
  const bool was_yes = facts::PeekAppFact(key) == FactName(Fact::kYes);
  facts::PostAppFact(key, FactName(was_yes ? Fact::kNo : Fact::kYes));
}

void ResetPalettes() { Memory() = PaletteMemory{}; }

}  // namespace app::shell
