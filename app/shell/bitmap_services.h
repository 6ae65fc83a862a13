// The bitmap strikes' side of the program: the strike classes' behaviour, the bitmap font and
// BDF generators, File ▸ Import ▸ Bitmaps…, and the progress window and character selection
// the strike work reports to.
#pragma once

namespace app::shell {

// The strike and generator classes' messages, the view's bitmap import and the document's
// strike service (after the bitmap classes and the document commands).
void AttachBitmapClassMethods();
void InstallBitmapServices();
void ReleaseBitmapServices();

}  // namespace app::shell
