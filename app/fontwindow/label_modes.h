// The grid's label modes and the toolbar's selection-information modes: their menu texts,
// the correction of a stored label mode, and the label helpers of the toolbar items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fontwindow {

// Label modes (the command numbers of "ViewByMenu").
enum LabelMode : int32_t {
  kLabelName = 1,
  kLabelCharacter = 2,
  kLabelKeystroke = 3,
  kLabelUnicode = 4,
  kLabelDecimal = 6,
  kLabelHexadecimal = 7,
  kLabelOctal = 8,
  kLabelWidth = 10,
  kLabelLeftSidebearing = 11,
  kLabelRightSidebearing = 12,
  kLabelFillTint = 14,
  kLabelStrokeTint = 15,
  kLabelStrokeWeight = 16,
};
inline constexpr int32_t kLastLabelMode = 16;

bool IsLabelMode(int32_t value);
// The menu text of a label mode; empty for a value that is not one.
std::string_view LabelModeText(int32_t mode);
// A stored value that is not a mode moves up to the next mode when below 16 and becomes
// "Character" when larger.
int32_t CorrectLabelMode(int32_t value);

// Selection-information modes (the command numbers of "SelectionInfoMenu"), and the menu's
// "Remove item".
enum SelectionInfoMode : int32_t {
  kInfoName = 1,
  kInfoKeystroke = 2,
  kInfoUnicode = 3,
  kInfoDecimal = 4,
  kInfoHex = 5,
  kInfoCharacter = 6,
  kInfoWidth = 7,
  kInfoLeftSidebearing = 8,
  kInfoRightSidebearing = 9,
  kInfoUnicodeName = 10,
};
inline constexpr int32_t kInfoRemoveItem = 12;

struct SelectionInfoModeInfo {
  int32_t mode = 0;
  std::string_view text;
  int32_t normal_ws = 0;  // the normal width as a run of this many W's
  int32_t widest_ws = 0;  // the most the item may grow to
};
// The mode's row; null for a value that is not a mode.
const SelectionInfoModeInfo* FindSelectionInfoMode(int32_t mode);

// The texts of items are kept within this many UTF-16 units (the buffers of the toolbar).
inline constexpr size_t kLabelBufferUnits = 260;

// The text with `colon` appended unless it already ends with it.
std::u16string LabelWithColon(std::u16string_view text, std::u16string_view colon);
// Every capital letter followed by `dot`, spaces kept, other characters dropped; when no
// capital letter is found, the first character followed by `dot`.
std::u16string AbbreviateLabel(std::u16string_view text, std::u16string_view dot);

}  // namespace fontwindow
