// The EPS roads of the program: the graphic export dialog's picture generator, the clipboard's
// EPS (the page of copied glyphs, artwork pasted from another program as outlines) and the
// class messages of the EPS reader and writer.
#pragma once

namespace app::shell {

void InstallEpsServices();
void ReleaseEpsServices();

}  // namespace app::shell
