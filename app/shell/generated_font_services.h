// What the font generators hand on to the rest of the program: a generated TrueType or
// OpenType file gets the document's licence metadata and, with the sign preference on, its
// signature; an opened OpenType file gives its metadata to the font read; OK in the Multiple
// Master dialog switches generation to Multiple Master output.
#pragma once

namespace app::shell {

void InstallGeneratedFontServices();
void ReleaseGeneratedFontServices();

}  // namespace app::shell
