// The equivalence rules the document manager runs when a glyph's metrics or a kerning pair
// change through an undoable command: the metric classes pass the change on to their
// members, the kerning rows pass the pair's value on to the linked members' pairs. Every
// change a rule makes is itself a command, done at once and handed to the command whose
// notice ran the rule, so that undo takes back the edit and what it caused together.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::metrics {

// The metric rule: the classes of `list` in which glyph `code` takes part follow it.
void MetEquPropagate(ObjRef list, ObjRef font, ObjRef manager, int32_t code);

// The kerning rule: the value of pair (left, right) of `kerning` (0 when the pair is gone)
// reaches the pairs of the linked members in that same dictionary; new pairs are made only
// with `option` bit 0.
void KernEquPropagate(ObjRef first_classes, ObjRef second_classes, ObjRef font, ObjRef manager, ObjRef kerning,
                      uint16_t left, uint16_t right, int32_t value, int32_t option);

// Gives both rules to the document manager.
void InstallEquivalenceRules();

}  // namespace app::metrics
