// File ▸ Generate Font Files on the document view: the font generation runs over the current
// font through the runner the generation code installs; without a runner the command raises
// the failure naming it, and without a font it does nothing.
#pragma once

#include <functional>

#include "runtime/core/object.h"

namespace app::documents {

using GenerateFontsRunner = std::function<void(ObjRef font)>;
void SetGenerateFontsRunner(GenerateFontsRunner runner);

void DoGenerateFonts();
void InstallGenerateFontsMethod();
void ResetGenerateFontsCommand();

}  // namespace app::documents
