// The Kerning Assistance dialog: the document's kerning classes in a four-column table that
// can be edited, extended, shortened, loaded from and saved to a .keq file. OK stores the
// usable rows as the document's classes, remembers "Create new kerning pairs" and passes every
// pair of the font's kerning on through the classes; Cancel changes nothing.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/core/object.h"

namespace app::metrics {

class KerningEquivalenceSource;

// Preference record 42: its first byte is the remembered "Create new kerning pairs" choice,
// used when dialogs open with the values last used (preference 12).
inline constexpr int kPrefCreateKerningPairs = 42;
// The preferences' default routine of that record: the box ticked, as the dialog shows it
// when no remembered choice is used.
void KerningAssistanceBlockDefaults(std::span<uint8_t> block);

// Runs the dialog; `stored_choice` (may be null) is the remembered "Create new kerning pairs"
// choice, shown when `use_stored` and updated on OK. True when accepted.
bool EditKerningEquivalences(ObjRef font, uint8_t* stored_choice, bool use_stored);

// The rows the dialog shows (empty while no dialog runs).
KerningEquivalenceSource& KerningAssistanceRows();

}  // namespace app::metrics
