// The items of the tests' dialog of every kind (resource 4200), shared by the item tests and
// the dialog fuzz target.
#pragma once

#include "ui/framework/dialogs/dates.h"

namespace ui::framework::testing {

// Begins nothing: defines the items on the current record (with a recording table view for
// the list table), including the items of its pane and tab pages.
void DefineEveryKind();

// The date the date item starts with: 2012-05-07 13:45:10.
DatePair EveryKindDate();

}  // namespace ui::framework::testing
