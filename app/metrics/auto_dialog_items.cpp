/*
 * Holds the parts that glyph-pair dialogs share: cleaning a typed glyph text against a font,
 * keeping spacing buttons, slider and field equal, and fitting a tab control to the mode. The item
 * functions work on the framework's current dialog and keep no state, so the caller defines the
 * items first and then passes each event on.
 */
#include "app/metrics/auto_dialog_items.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/fontwindow/font_names.h"
#include "bytes/text_conversion.h"
#include "model/document/fonts.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"

namespace app::metrics {

namespace fw = ui::framework;

void NormaliseGlyphListText(char* text, std::size_t size, ObjRef font) {
  if (size == 0) return;
  text[size - 1] = 0;
  const std::u16string typed = bytes::Utf8ToWide(text);
  std::u16string kept;
  fontwindow::ParseGlyphTextOfFont(text, font, [&](int32_t glyph, std::size_t start, std::size_t length) {
    // The range test comes first because substr throws for a start past the end.
    if (start > typed.size() || FontGetChar(font, glyph, nullptr, false) == kNullObject) return;
    const std::u16string piece = typed.substr(start, length);
    // A piece that would overfill the field is left out whole, though a shorter one after it may
    // still fit.
    if (kept.size() + piece.size() < size) kept += piece;
  });
  // UTF-8 can need more bytes than there were units. With a size of 8, "abcdefé" takes 8 bytes;
  // the cut at 7 falls inside the é and moves back to 6.
  std::string out = bytes::WideToUtf8(kept);
  // Cut at a character's start so that the field holds whole characters.
  std::size_t end = std::min(out.size(), size - 1);
  while (end > 0 && end < out.size() && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  std::memcpy(text, out.data(), end);
  text[end] = 0;
}

void DefineSpacingItems(const SpacingItems& items, int16_t spacing) {
  const int16_t value = std::clamp<int16_t>(spacing, 0, 200);
  for (const int16_t button : {items.closer, items.normal, items.farther}) fw::DefineButton(button);
  fw::DefineSlider(items.slider, value, 0, 200, 10);
  fw::DefineIntegerField(items.field, value, 0, 200);
}

bool SpacingItemHit(const SpacingItems& items, int16_t event, int16_t item) {
  // Other events on these items are claimed but change nothing, so the caller stops there too.
  if (event != fw::kEventHit) {
    return item == items.closer || item == items.normal || item == items.farther || item == items.slider ||
           item == items.field;
  }
  if (item == items.closer || item == items.normal || item == items.farther) {
    const int32_t value = item == items.closer ? 0 : item == items.normal ? 100 : 200;
    fw::SetSliderValue(items.slider, value);
    fw::SetDialogItemNumber(items.field, value);
    fw::FocusAndSelectItem(items.field);
    return true;
  }
  if (item == items.slider) {
    fw::SetDialogItemNumber(items.field, fw::GetSliderValue(items.slider));
    return true;
  }
  if (item == items.field) {
    int32_t value = 0;
    // An unreadable number leaves the slider as it is; 250 moves it to 200 while the field keeps
    // what was typed.
    if (fw::ReadIntegerFieldText(items.field, &value)) fw::SetSliderValue(items.slider, std::clamp(value, 0, 200));
    return true;
  }
  return false;
}

// Acts only when the page count does not match the mode. Callers may run it on every event without
// throwing the user back to the first tab.
void FitTabsToMode(int16_t tab_item, bool easy, int tab_count) {
  const int shown = fw::TabPageCount(tab_item);
  if (easy && shown > 1) {
    fw::SetTabPageCount(tab_item, 1);
    fw::SelectDialogTab(tab_item, 1);
  } else if (!easy && shown == 1 && tab_count > 1) {
    fw::SetTabPageCount(tab_item, tab_count);
    fw::SelectDialogTab(tab_item, 1);
  }
}

}  // namespace app::metrics
