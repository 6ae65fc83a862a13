// When the licence warning is shown: once before a font file is read through the font
// library (the font warning, when the file carries licence metadata), and once per font when
// one of its glyphs is first opened for editing while its licence restricts modifications
// (the glyph warning). The warning is a notice only and never stops anything. The metadata is
// the font's own or the file's; a remote copy it names is never fetched for a warning.
#pragma once

#include <string>

#include "runtime/core/object.h"

namespace bridge {
class OpenedFileLicence;
}

namespace licence {

// Whether warnings may be shown (not while several files dropped together are opened).
bool EulaWarningsAllowed();
void SetEulaWarningsAllowed(bool allowed);

// Closes any warning shown, then decides and shows one for the font (or none) read from the
// path (or none) over the window.
void DecideEulaWarning(ObjRef font, const std::string& path, ObjRef window, bool closing);
// The same for the file being opened, from the open's licence metadata (read from the file
// only when a warning may be shown).
void DecideOpenedFileEulaWarning(bridge::OpenedFileLicence& licence, ObjRef window);
// The warning now belongs to the window, whose closing closes it.
void AttachEulaWarning(ObjRef window);
void CloseEulaWarningFor(ObjRef window);

// Fonts whose glyph warning has been decided.
bool IsFontWarned(ObjRef font);
void MarkFontWarned(ObjRef font);
// The font leaves the list when its font window goes.
void ForgetWarnedFont(ObjRef font, ObjRef window);

// Connects the font and outline windows' hooks to these operations.
void InstallLicenceHooks();

}  // namespace licence
