// What the font window keeps per document and in the preferences: the label mode (the
// document's `fontWindowViewBy`, else preference 63), the toolbar's selection-information
// list (preference 57 as a zero-terminated byte string of modes), the title, and the texts the
// toolbar shows for the grid's selection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontwindow/grid_selection.h"
#include "runtime/core/object.h"

namespace fontwindow {

inline constexpr uint16_t kTagFontWindowViewBy = 25;
inline constexpr uint16_t kTagDocSelectionInfoArray = 112;
inline constexpr int kPrefSelectionInfoList = 57;
inline constexpr int kPrefLabelMode = 63;
inline constexpr int kPrefTitleMode = 64;
inline constexpr size_t kSelectionInfoPrefBytes = 260;

// The document's label mode: its `fontWindowViewBy` tag, else preference 63; a value that is
// not a mode is corrected and stored back (`StoreLabelMode`).
int32_t DocLabelMode(ObjRef document);
// Writes the mode into the document's tag and preference 63.
void StoreLabelMode(ObjRef document, int32_t mode);

// Preference 57's bytes as a list of modes: up to the first zero; a first byte of 255 (never
// set) gives the default list Name, Unicode.
std::vector<int32_t> SelectionInfoListFromPreference(const uint8_t* bytes, size_t size);
// The list as preference 57 holds it: the buffer cleared, then the modes that fit (one byte
// each, entries of 0 or less skipped) before the closing zero.
void SelectionInfoListToPreference(const std::vector<int32_t>& modes, uint8_t* bytes, size_t size);

// The document's selection-information list (its `DocSelectionInfoArray`, an array of small
// integers); none when the document has no such array.
std::optional<std::vector<int32_t>> DocSelectionInfoList(ObjRef document);
// The list a new font window shows: the document's own, copied into preference 57; or, for a
// document without one, preference 57's (the default Name, Unicode written there first when it
// was never set), then stored in the document.
std::vector<int32_t> OpenSelectionInfoList(ObjRef document);
// After the items changed: the list goes into the document and preference 57, and the label
// mode is stored again.
void CollectSelectionInfoList(ObjRef document, const std::vector<int32_t>& modes);

// The window title by the title mode (preference 64): 1 the file name, 2 the font name and the
// file name joined by `joiner`, anything else the font name; the font name when there is no
// file; " (Read-Only)" appended when the file cannot be written.
std::string FontWindowTitle(int64_t title_mode, std::string_view font_name, std::string_view file_name,
                            std::string_view joiner, bool read_only);

// What the toolbar shows for the selection: with exactly one glyph selected, the counter is
// hidden and each item shows its mode's text for that glyph; otherwise only the counter shows
// "Selected n of m glyphs" (n the selection's size, or while dragging the range's size).
struct ToolbarTexts {
  bool counter_shown = false;
  std::string counter;
  std::vector<std::string> items;  // one per mode, empty when the items are hidden
};
ToolbarTexts SelectionToolbarTexts(ObjRef font, const GridSelection& selection, const std::vector<int32_t>& modes,
                                   std::string_view counter_template, int32_t glyphs_in_font);

}  // namespace fontwindow
