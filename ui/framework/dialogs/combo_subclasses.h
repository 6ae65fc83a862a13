// Subclasses of combo boxes: type-ahead selection that skips separators and grey entries
// (select on input), the drop-down list that refuses them, and editable combos whose edit
// field completes what the user types from the entries.
#pragma once

#include <cstdint>

#include "winapi/win_types.h"

namespace ui::framework {

// Type-ahead restarts after this pause or this many characters.
inline constexpr uint32_t kTypeAheadPause = 500;
inline constexpr std::size_t kTypeAheadCapacity = 100;

int SelectOnInputInstall(HWND combo);
int SelectOnInputInstall(HWND dialog, int control);
int SelectOnInputRemove(HWND combo);
int SelectOnInputRemove(HWND dialog, int control);
int ComboListInstall(HWND list, HWND combo);
void EditableComboInstall(HWND combo);

LRESULT CALLBACK SelectOnInputProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboSubclassProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditSubclassProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the combo's text the entry it equals when case is ignored, all selected.
void ComboNormaliseText(HWND combo);
void ComboEditAutoComplete(HWND combo, HWND edit, char16_t character);

// Forgets the class procedures taken from the first windows subclassed (tests).
void ResetComboSubclasses();

}  // namespace ui::framework
