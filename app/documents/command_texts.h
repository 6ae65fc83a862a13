// The texts of command numbers: the name an Undo or Redo item gives a command, the progress
// text shown while it runs, and the small text helpers the menus, grids and printed pages
// share (character labels, low-byte comparison, the orderings of the equivalence data).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"

namespace app::documents {

// The catalogue ("Localizable") text of an English key; the key itself without an entry.
std::string Localized(std::string_view key);

// The name of a command: below 1000 the text of the menu bar's item of that number up to its
// first tab (mnemonic included); 1001 to 1022 the tool command names; otherwise empty.
std::string CommandName(uint16_t number);
// Appends nothing for 0, else one space and the command's name.
void AppendCommandName(std::string& text, uint16_t number);
// The text of the Undo (item 120) or Redo (any other item) menu item for a command number,
// or for no command (`number` empty).
std::string UndoRedoText(uint16_t item, const int32_t* number);

// The progress text of a command (the text of row 1 for a command without one).
std::string ProgressTextForCommand(int32_t number);

// The label of a character code on printed pages; only its low byte counts.
std::string CharLabelText(int32_t code);
bool SameLowByte(int32_t a, int32_t b);

// Orderings for sorted lookups: -1, 0 or 1. CompareNames orders nothing (0) when either
// name is missing.
int ComparePairs(const int32_t a[2], const int32_t b[2]);
int CompareInts(int32_t a, int32_t b);
int CompareNames(const char* a, const char* b);

}  // namespace app::documents
