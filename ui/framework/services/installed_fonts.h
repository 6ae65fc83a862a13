// Importing a character from an installed TrueType font: the families offered, the dialog
// that picks a family and a character, the search for the family's file in the installed-font
// key, and the import of the glyph's outline with the trail of its notices.
//
// The document side (the paths the outline becomes, the undoable command, the font's notice
// trail, the user's identity) comes through `CharacterImportServices`, installed by the
// application; without them an import raises what is missing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/services/notice_trail.h"

namespace ui::framework {

inline constexpr int32_t kImportCharacterDialog = 175;
inline constexpr int16_t kImportFamilyItem = 4;
inline constexpr int16_t kImportCodeItem = 6;

// The last choice, kept in the preferences so that it is offered again.
struct CharacterChoice {
  uint16_t fontIndex = 1;   // 1-based position of the family in the popup
  std::string familyName;   // at most 259 bytes
  uint16_t code = 0x41;     // one UTF-16 unit
  uint8_t accepted = 0;
};
void ResetCharacterChoice(CharacterChoice& choice);

// The code typed into the dialog: empty is 0; two or three decimal digits are their value;
// else four hexadecimal digits (after an optional "$"); else the text's first UTF-16 unit.
uint16_t ParseCharacterCode(std::string_view text);

// The TrueType families with the ANSI letters, each followed by "|", in the order the system
// lists them; names of vertical variants ("@…") are left out. Nothing when none is installed.
std::optional<std::string> TrueTypeFamilyList();

// The installed-font key's lookup over its values (name, data) in order: the value of that
// name (ignoring case), else of "name (TrueType)", else the first value whose name contains
// `name` and whose data is a ".ttc" collection.
std::optional<std::string> FindFontValue(const std::vector<std::pair<std::string, std::string>>& values,
                                         std::string_view name);
// The file of an installed font: a bare file name in the key is taken in the system fonts
// folder. False when the key cannot be read or has no such font.
bool FindInstalledFontFile(const char* name, std::string* path);

// Runs the import dialog (reset first unless `keep`); the choice's accepted flag is the answer.
bool ChooseTrueTypeCharacter(CharacterChoice& choice, bool keep);

// A contour read from the font: a move, then lines (two points equal) and cubic curves, closed.
struct ImportedSegment {
  bool curve = false;
  Fixed x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;  // control points only for curves
};
struct ImportedContour {
  Fixed startX = 0, startY = 0;
  std::vector<ImportedSegment> segments;
};

struct CharacterImportServices {
  // The em of the character's document font (16.16).
  std::function<Fixed(ObjRef character)> fontEm;
  // Puts the contours into the character as one undoable command of the document manager
  // (cleaned up; an empty target path takes the advance as the width).
  std::function<void(ObjRef character, bool replace, ObjRef documentManager,
                     const std::vector<ImportedContour>& contours, Fixed advance)>
      perform;
  // Whether the character has a font, and adding texts to that font's notice trail.
  std::function<bool(ObjRef character)> hasFont;
  std::function<void(ObjRef character, const std::vector<std::string>& texts)> addNotices;
  // The user's owner, name and organisation texts that open a notice note.
  std::function<NoticeSource()> identity;
};
void SetCharacterImportServices(CharacterImportServices services);

// The glyph of the choice's code in the chosen family, read with the em of the character's
// font. A family whose file is not found is reported in a message box and nothing changes.
void ImportTrueTypeCharacter(ObjRef character, bool replace, ObjRef documentManager, const CharacterChoice& choice);
// The import from a font file: failure 5 when the file may not be read, -108 when it cannot
// be opened or is no TrueType font. A code without an outline changes nothing. Of a
// collection the member whose full name is `wantedName` is read; without one the font is not
// found (kErrFileNotFound).
void ImportCharacterFromFile(const std::string& path, ObjRef character, bool replace, ObjRef documentManager,
                             uint16_t code, const std::string& wantedName = {});

// The contours of a code's glyph as the import reads them (contours of fewer than two points
// dropped), and its advance width; false when the code has no outline.
class TrueTypeReader;
bool ReadImportedGlyph(const TrueTypeReader& reader, uint32_t code, std::vector<ImportedContour>* contours);

void ResetCharacterImport();

}  // namespace ui::framework
