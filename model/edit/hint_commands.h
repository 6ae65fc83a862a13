// The Hints menu's commands on one character: which of them the character's selection
// allows, and each as one undoable command that puts an edited copy of the character's hint
// set in place of the old one, inside the hooks that keep the font's hint widths in step.
// The edits themselves (a stem from two points, a four-edge hint from four points or from two
// stems, breaking four-edge hints apart, reversing stems) work on a hint set in place.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Command numbers, which are also the menu items.
inline constexpr int16_t kVerticalStemHintNumber = 830;
inline constexpr int16_t kHorizontalStemHintNumber = 840;
inline constexpr int16_t kVerticalSerifHintNumber = 850;
inline constexpr int16_t kHorizontalSerifHintNumber = 860;
inline constexpr int16_t kBuildSerifNumber = 880;
inline constexpr int16_t kSplitSerifNumber = 890;
inline constexpr int16_t kChangeHintDirectionNumber = 900;
inline constexpr int16_t kHintingParametersNumber = 910;
inline constexpr int16_t kAutohintNumber = 920;

// Bits of the hint command state.
inline constexpr uint16_t kCanVerticalStem = 0x1;     // two points apart on x within the em bounds
inline constexpr uint16_t kCanHorizontalStem = 0x2;   // the same on y
inline constexpr uint16_t kCanVerticalSerif = 0x4;    // four points fit a four-edge hint on x
inline constexpr uint16_t kCanHorizontalSerif = 0x8;  // the same on y
inline constexpr uint16_t kCanBuildSerif = 0x20;      // two overlapping stems of one direction selected
inline constexpr uint16_t kCanSplitSerif = 0x40;      // selected four-edge hints
inline constexpr uint16_t kCanChangeDirection = 0x80; // selected stems
inline constexpr uint16_t kCanHintingParameters = 0x100;
inline constexpr uint16_t kHasHints = 0x200;
inline constexpr uint16_t kHintsByHand = 0x400;       // clear: the character keeps automatic hints

uint16_t HintCommandState(ObjRef character);
// Exactly two stem hints of one direction are selected and they overlap (or one holds the
// other).
bool SelectedHintsOverlap(ObjRef character);

// The four x (850) or y (860) coordinates span an extent within [minimum, maximum] and are
// all different.
bool IsFourEdgeSelection(const FixedPoint points[4], Fixed minimum, Fixed maximum, int16_t axis);

// Edits of a hint set in place; each answers whether it changed anything.
bool AddStemHintFromPoints(ObjRef set, ObjRef character, int32_t options, int16_t axis);
bool MakeFourEdgeHintFromPoints(ObjRef set, ObjRef character, int32_t options, int16_t axis);
bool MakeFourEdgeHintFromStems(ObjRef set, ObjRef character, int32_t options);
bool BreakSelectedFourEdgeHints(ObjRef set, ObjRef character, int32_t options);
bool FlipSelectedStemHints(ObjRef set);

// The command `number` on the character (for 920, `option` 1 asks for automatic hints and 0
// keeps the present ones as edited by hand); none when it would change nothing. The caller
// performs it. A failure frees what was made and travels on.
ObjRef MakeHintCommand(ObjRef character, ObjRef manager, int16_t number, int32_t option);
// Makes the command and performs it through the manager; a command that fails to perform is
// freed and the failure travels on. Answers whether there was a command.
bool PerformHintCommand(ObjRef character, ObjRef manager, int16_t number, int32_t option);

// A change of hints wrapped in the hooks: one command doing the hook before the change,
// `change`, the hook after it and a notice that the character changed as a whole.
// `handed_over` tells whether `change` belongs to the result (and is freed with it).
ObjRef CommandWithHintHooks(ObjRef character, ObjRef change, ObjRef target, int16_t number, bool& handed_over);
