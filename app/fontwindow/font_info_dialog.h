// The font information dialog: one modal dialog, in an Easy or an Advanced mode, where a
// font's names, em and vertical dimensions, encoding, credits, licence texts, embedding
// rights and usage recommendations are edited and written back into the font on OK (not
// undoable). Values out of range are brought into range on OK and the dialog stays open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace fontwindow {

// The page (1 Names … 6 Recommendations) and mode (1 Easy, 2 Advanced) the dialog opens on,
// kept in the preference record between sessions.
struct FontInfoState {
  int32_t page = 1;
  int32_t mode = 2;
};
inline constexpr int32_t kFontInfoEasy = 1, kFontInfoAdvanced = 2;

// The remembered state of the preference record's font information block.
FontInfoState ReadFontInfoState();
void WriteFontInfoState(const FontInfoState& state);

// Opens the dialog on the font; without `keep_state` it opens on the Names page in Advanced
// mode. True when OK wrote the values into the font. The state receives the page and mode
// the dialog was left on.
bool RunFontInfoDialog(ObjRef font, FontInfoState& state, bool keep_state);

// What the dialog calls beyond itself: the licence-metadata editor behind "Advanced
// Licensing..." (until one is installed it raises a failure naming the missing service) and
// the file chooser behind "Browse..." (path in and out; false when cancelled).
struct FontInfoServices {
  std::function<void(ObjRef font)> advanced_licensing;
  std::function<bool(std::string& path, const std::string& folder)> choose_feature_file;
};
void SetFontInfoServices(FontInfoServices services);
// The licence-metadata editor for the font, or the failure naming the missing service.
void EparAdvancedLicensing(ObjRef font);

// Makes the document view's "Font info..." command open this dialog.
void InstallFontInfoDialog();

}  // namespace fontwindow
