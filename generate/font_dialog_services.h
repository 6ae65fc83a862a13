// What the Blend Fonts and Multiple Master dialogs need from the application: opening a font
// file as the application opens files, and a new untitled font shown in its window. The shell
// installs them.
#pragma once

#include <functional>
#include <vector>
#include <string>

#include "runtime/core/object.h"

namespace generate {

struct FontDialogServices {
  // Opens the file (a font already open in a window is taken from there); answers its font.
  std::function<ObjRef(const std::string& path)> open_font_file;
  // A new untitled document shown in a font window in front; answers its font.
  std::function<ObjRef()> new_font;
  // Refreshes the font window of `font` after its glyphs or encoding changed.
  std::function<void(ObjRef font)> refresh_font_window;
  // The character numbers selected in the font window of `font`.
  std::function<std::vector<int32_t>(ObjRef font)> selected_characters;
};

void SetFontDialogServices(FontDialogServices services);
const FontDialogServices& GetFontDialogServices();

// The fonts of an MList of documents (as the application's commands pass the open font
// windows' documents), sorted by their names.
struct NamedFont {
  std::string name;
  ObjRef font = kNullObject;
};
std::vector<NamedFont> SortedFontsOfDocuments(ObjRef documents);

}  // namespace generate
