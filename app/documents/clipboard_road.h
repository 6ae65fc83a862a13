// The glyph commands' clipboards are the window framework's: Copy puts the glyph copies on the
// framework's internal clipboard (one list for the whole program, so that a paste in any font
// window takes them) and their characters as text on the system clipboard; Paste takes the
// internal clipboard's items, or a picture another program put on the system clipboard.
#pragma once

#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace app::documents {

// The text a copied glyph puts on the system clipboard: its character as UTF-8 ("/" and "\"
// doubled, the fraction slash U+2044 as "/"), or "/" and the glyph's name when its Unicode
// value is none, a control or a blank other than the space, or of the categories Co, Cs, Cn,
// Cf, So or Mn. False when neither gives any text.
bool CharacterText(ObjRef glyph, std::string& text);

// Connects the Edit commands to the framework's clipboards.
void ConnectFrameworkClipboard();
// The EPS of the clipboard: the page written for copied characters, and a new character
// made from the system clipboard's EPS for a paste; they take effect at the next
// ConnectFrameworkClipboard.
void SetClipboardEps(std::function<std::string(ObjRef characters)> write, std::function<ObjRef(ObjRef view)> import);
void DisconnectFrameworkClipboard();

}  // namespace app::documents
