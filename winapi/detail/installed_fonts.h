// The fonts installed on the machine, as fontconfig lists them: one record per face, in the
// order fontconfig gives them. The font enumeration and the installed-font registry key are
// both views of this one list.
#pragma once

#include <string>
#include <vector>

namespace winapi::detail {

struct InstalledFace {
  std::string family;    // the English family name where the font has one
  std::string style;     // "Regular", "Bold Oblique", …
  std::string fullName;  // family and style as the font names them
  std::string file;      // absolute path of the font file
  int index = 0;         // face index inside a collection
  int weight = 400;      // LOGFONT weight (100-900)
  bool italic = false;
  bool truetype = false;  // outlines in an sfnt (TrueType or CFF flavoured)
  bool scalable = false;
  bool ansi = false;      // covers the Windows ANSI code page's letters
};

// Every installed face; read once per call (fontconfig caches the scan itself).
std::vector<InstalledFace> InstalledFaces();

}  // namespace winapi::detail
