// File ▸ Import ▸ EPAR and File ▸ Export ▸ EPAR: a font's licence metadata read from a font
// file or ".epar" file into the current font, and written from it into a ".epar" file. A file
// that cannot be read or written is told in an alert; the font and the file stay as they were.
#pragma once

namespace app::documents {

void InstallLicenceFileCommandMethods();

}  // namespace app::documents
