// Combo-box entries that carry a record of their own (`ComboItemData`, the entry's item data):
// a text, an optional icon, a value, a selectable flag and a separator flag. Separators and
// entries that are not selectable are drawn grey and skipped by keys, mouse and programmatic
// selection. Every operation answers its failure value for a null window, and an entry
// without a record counts as neither separator nor selectable.
//
// Entry texts for the adders: "%-%" is a separator; a text ending in "|" and a decimal number
// gets the "PNG" resource of that number as its icon ("Both|301").
#pragma once

#include <cstdint>
#include <string>

#include "winapi/owner_draw.h"
#include "winapi/win_types.h"

namespace Gdiplus {
class Bitmap;
}

namespace ui::framework {

struct ComboItemData {
  int32_t selectable;
  int32_t separator;
  Gdiplus::Bitmap* image;
  Gdiplus::Bitmap* selectedImage;  // the icon with its colours inverted
  int32_t value;
  char* text;                      // UTF-8, own allocation, or null
};

ComboItemData* ComboItemRecord(HWND combo, int index);
// Whether the entry may be chosen: a record that is no separator and is selectable.
bool ComboItemChoosable(HWND combo, int index);

int ComboAddItem(HWND combo, const char* text);
int ComboInsertItem(HWND combo, int index, const char* text);
int32_t ComboItemIsSeparator(HWND combo, int index);
int32_t ComboItemIsSelectable(HWND combo, int index);
bool ComboItemSetSelectable(HWND combo, int index, int32_t value);
int ComboItemSetText(HWND combo, int index, const char* text);
int ComboItemSetValue(HWND combo, int index, int32_t value);
int ComboItemGetValue(HWND combo, int index, int32_t* value);
// Copies the text (at most `size` - 1 bytes) and answers its length.
int ComboItemGetText(HWND combo, int index, char* buffer, int size);
std::string ComboItemText(HWND combo, int index);
void ComboClear(HWND combo);
int ComboDeleteItem(HWND combo, int index);
int ComboCount(HWND combo);
int ComboSetSelection(HWND combo, int index);
int ComboGetSelection(HWND combo);
// Case is ignored; a start of -1 means 0; -1 when nothing matches, the text is empty or the
// start lies beyond the entries.
int ComboFindText(HWND combo, int start, const char* text);
int ComboFindValue(HWND combo, int start, int32_t value);
int ComboFindPrefix(HWND combo, int start, const char* text);

// The same by dialog window and control number.
int32_t ComboItemIsSeparator(HWND dialog, int control, int index);
int32_t ComboItemIsSelectable(HWND dialog, int control, int index);
bool ComboItemSetSelectable(HWND dialog, int control, int index, int32_t value);
int ComboItemSetText(HWND dialog, int control, int index, const char* text);
int ComboItemGetText(HWND dialog, int control, int index, char* buffer, int size);
int ComboAddItem(HWND dialog, int control, const char* text);
int ComboInsertItem(HWND dialog, int control, int index, const char* text);
int ComboDeleteItem(HWND dialog, int control, int index);
int ComboCount(HWND dialog, int control);
int ComboGetSelection(HWND dialog, int control);
int ComboSelectUnlessSeparator(HWND dialog, int control, int index);

// Owner-draw handlers of the dialog procedures.
void ComboItemDraw(const DRAWITEMSTRUCT* draw);
void ComboItemMeasure(MEASUREITEMSTRUCT* measure);  // 15 pixels
void ComboItemFree(const DELETEITEMSTRUCT* deleted);
int ComboItemCompare(const COMPAREITEMSTRUCT* compare);

}  // namespace ui::framework
