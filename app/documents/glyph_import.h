// The document view's glyph imports: the first selected glyph goes to a reader class's
// CharRead (glyph, document manager, replace), which asks for the source and reads it into
// the glyph as one undoable change; then the glyph's paths are cleaned up. The TrueType
// reader's CharRead runs the installed-font choice kept in preference 40.
#pragma once

#include <cstdint>
#include <span>

#include "ui/framework/services/installed_fonts.h"

namespace app::documents {

// The installed-font choice as preference 40 keeps it (266 bytes): the family's position, its
// name (up to 259 bytes and a zero), the character code and the accepted flag.
inline constexpr size_t kCharacterChoiceSize = 266;
ui::framework::CharacterChoice ReadCharacterChoice(std::span<const uint8_t> record);
void WriteCharacterChoice(const ui::framework::CharacterChoice& choice, std::span<uint8_t> record);

// Defines DoImportTTChar of the document views and CharRead of the TrueType reader class.
void InstallGlyphImportMethods();

}  // namespace app::documents
