// The bitmap strikes' side of the program: the strike classes' behaviour, the bitmap font
// generator, and the progress window and character selection the strike work reports to.
#pragma once

namespace app::shell {

// The strike classes' messages and the document's strike service (after the bitmap classes).
void AttachBitmapClassMethods();
void InstallBitmapServices();
void ReleaseBitmapServices();

}  // namespace app::shell
