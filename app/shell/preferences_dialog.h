// The Preferences dialog (142): six tabbed pages (dialogs 200 to 205) over the general
// preferences block (preference 47). The dialog edits a working copy of the block: OK copies
// it back and applies the changes (autosave timer, redraws, retitling), Cancel leaves the
// block exactly as it was, Restore defaults included.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "winapi/windows.h"

namespace app::shell {

inline constexpr int32_t kPreferencesDialog = 142;
inline constexpr int32_t kGeneralBlockSize = 832;
using GeneralBlock = std::span<uint8_t, kGeneralBlockSize>;

// Items of the dialog that callers and tests address.
namespace prefs_item {
inline constexpr int16_t kOk = 1, kCancel = 2, kRestoreDefaults = 5, kTabs = 6;
inline constexpr int16_t kUndoSteps = 8, kCjk = 9, kSounds = 95, kAutosave = 97, kAutosaveMinutes = 98,
                         kAutosaveSpin = 99;
inline constexpr int16_t kStrictSpacing = 200, kTallGlyphs = 201, kCjkEm = 202, kAdobeStandard = 18,
                         kPlatformEncoding = 19;
inline constexpr int16_t kSmooth = 96, kNudge = 23, kGrid = 26, kSnapDistance = 29, kSnapClosest = 33,
                         kSnapAll = 34, kClickNothing = 37, kClickDrag = 38, kClickEdit = 39;
inline constexpr int16_t kLargerPoints = 42, kBcpLines = 43, kFirstPoint = 44, kOpenEnds = 45, kOverlapping = 46,
                         kWhileDragging = 47, kPreviewBorder = 48, kLabelPopup = 50, kCoordinatePopup = 52,
                         kPreview = 53;
inline constexpr int16_t kFitGlyphs = 69, kMovePalettes = 70, kRememberPositions = 73, kRememberValues = 74,
                         kViewBy = 77;
inline constexpr int16_t kDsig = 110, kCertificate = 112, kBrowseCertificate = 113, kKey = 115, kBrowseKey = 116,
                         kAskEveryTime = 117, kUsePassword = 118, kPassword = 119, kHidePassword = 120,
                         kTimeStamp = 121;
}  // namespace prefs_item

// The entries of the two point popups (STR 77, counted from 1) and their bits.
uint16_t LabelBitsFromPopup(int entry);
uint16_t CoordBitsFromPopup(int entry);
int LabelPopupFromFlags(uint16_t flags);
int CoordPopupFromFlags(uint16_t flags);

// The defaults of one page (1 to 6) written into `block`; with `update_dialog` also shown in
// the open dialog's items of that page. GeneralPrefsDefaults: page 1 shown, every page's
// defaults, no dialog.
void GeneralPrefsPageDefaults(int page, GeneralBlock block, bool update_dialog);
void GeneralPrefsDefaults(GeneralBlock block);

// The whole dialog on `block`: true when OK was pressed (the block then holds the values and
// the changes have been applied).
bool DoPreferencesDialog(GeneralBlock block);
// Defines the items from `block`; RunPrefsDialog runs it and on OK reads the items into `block`.
void PrefsDialog(GeneralBlock block);
bool RunPrefsDialog(GeneralBlock block);
// What OK changes beyond the block: the autosave timer, redraws, the font window titles.
void ApplyPreferenceChanges(GeneralBlock old_block, GeneralBlock block);
void PrefsItemChanged(int16_t event, int16_t item);
void PrefsDrawItem(const DRAWITEMSTRUCT* draw);

// The open-file prompt for the signing files ("|"-separated filter); null when cancelled.
FileRef ChooseSigningFile(const std::string& filter);
// Shows the edit control's text as "*" (hidden) or as typed, then repaints it.
void SetPasswordHidden(HWND edit, bool hidden);

// The application's preferences dialog: DoPreferencesDialog on preference 47.
void PreferencesDialogService(ObjRef unused);

}  // namespace app::shell
