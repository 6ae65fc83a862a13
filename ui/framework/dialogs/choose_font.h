// The Choose Font dialog: the fonts of a file that holds several, in a sorted list. In single
// mode one row is picked; in check mode each row has a check box and "Select All" checks or
// clears them all. The chosen names come back as flags, one per name in the order they were
// added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kChooseFontDialog = 1986;
inline constexpr int kChooseFontList = 4;
inline constexpr int kChooseFontSelectAll = 5;

struct ChooseFontState {
  std::vector<std::string> names;  // in the order the reader added them
  std::vector<uint32_t> values;    // one per name, the reader's
  std::string file;
  std::vector<uint16_t> flags;     // 1 for each chosen name; made when the dialog runs
  bool checkBoxes = true;          // rows have check boxes and "Select All" is shown
  bool multiple = false;           // several rows may be checked, all checked at the start
  std::string title;               // the window title; the resource's caption when empty
};

void NewChooseFontState(ChooseFontState& state, const std::string& file);
// Nothing for a missing state or name.
void AddChooseFontEntry(ChooseFontState* state, const char* name, uint32_t value);
// -1 when there is no name or the user cancelled; 0 without a dialog when there is one name;
// otherwise the position, among the names as added, of the row holding the selection mark.
int32_t RunChooseFontDialog(ChooseFontState& state);
void FreeChooseFontState(ChooseFontState& state);

INT_PTR CALLBACK ChooseFontProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace ui::framework
