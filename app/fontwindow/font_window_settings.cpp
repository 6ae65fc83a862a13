/*
 * Keeps a font window's label mode and its list of selection info items in two places, as tags on
 * the document and in the preferences, and builds the title and toolbar texts. A document's own
 * value wins over the preference, and storing writes both, so a document without its own values
 * starts from those last stored. The title and toolbar functions store nothing and work only from
 * their arguments and the font.
 */
#include "app/fontwindow/font_window_settings.h"

#include <algorithm>
#include <cstring>

#include "app/fontwindow/cell_labels.h"
#include "app/fontwindow/glyph_facts.h"
#include "app/fontwindow/label_modes.h"
#include "app/preferences/preferences.h"
#include "model/document/tag_access.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/preferences.h"

namespace fontwindow {
namespace {

// Preference 57's buffer; null when the preferences have none.
uint8_t* SelectionInfoPreference() { return static_cast<uint8_t*>(GetPrefPtr(kPrefSelectionInfoList)); }

// Each mode is narrowed to the 16-bit value that is appended, so 65537 would be kept as 1.
void StoreDocList(ObjRef document, const std::vector<int32_t>& modes) {
  const ObjRef array = Instantiate(kClassUSArray, static_cast<int32_t>(modes.size()));
  for (const int32_t mode : modes) {
    const auto value = static_cast<uint16_t>(mode);
    ArrayAppendItem(array, &value);
  }
  PutObject(document, kTagDocSelectionInfoArray, kTagHandOver, array);
}

void StorePreferenceList(const std::vector<int32_t>& modes) {
  if (uint8_t* bytes = SelectionInfoPreference()) SelectionInfoListToPreference(modes, bytes, kSelectionInfoPrefBytes);
}

}  // namespace

// Gives -1 without a document. Reading can also write: when correction changes the stored mode,
// the result goes to both the document and the preference, even if the bad value came from only
// one of them.
int32_t DocLabelMode(ObjRef document) {
  if (document == kNullObject) return -1;
  const int32_t stored = TagKnown(document, kTagFontWindowViewBy) ? TagLong(document, kTagFontWindowViewBy)
                                                                   : static_cast<int32_t>(GetPref(kPrefLabelMode));
  const int32_t mode = CorrectLabelMode(stored);
  if (mode != stored) StoreLabelMode(document, mode);
  return mode;
}

// A null document still changes the preference.
void StoreLabelMode(ObjRef document, int32_t mode) {
  if (document != kNullObject) PutLong(document, kTagFontWindowViewBy, 0, mode);
  app::preferences::SetPref(kPrefLabelMode, mode);
}

std::vector<int32_t> SelectionInfoListFromPreference(const uint8_t* bytes, size_t size) {
  if (size == 0 || bytes == nullptr) return {};
  // A first byte of 255 means the list was never set and gives the default pair; a first byte of 0
  // is a list deliberately empty and stays empty.
  if (bytes[0] == 255) return {kInfoName, kInfoUnicode};
  std::vector<int32_t> modes;
  for (size_t i = 0; i < size && bytes[i] != 0; ++i) modes.push_back(bytes[i]);
  return modes;
}

// Modes outside 1 to 255 are skipped, since 0 ends the list and a byte holds no more. With size 4,
// the modes 1, 300, 2, 3, 4 become the bytes 1, 2, 3, 0.
void SelectionInfoListToPreference(const std::vector<int32_t>& modes, uint8_t* bytes, size_t size) {
  if (size == 0 || bytes == nullptr) return;
  std::memset(bytes, 0, size);
  size_t n = 0;
  for (const int32_t mode : modes) {
    if (mode <= 0 || mode > 255) continue;
    if (n + 1 >= size) break;  // the closing zero always fits
    bytes[n++] = static_cast<uint8_t>(mode);
  }
}

// No value means that the document has no usable list, so the caller falls back to the preference;
// an empty list is a real answer and is kept.
std::optional<std::vector<int32_t>> DocSelectionInfoList(ObjRef document) {
  if (document == kNullObject || !TagKnown(document, kTagDocSelectionInfoArray)) return std::nullopt;
  const ObjRef array = TagObject(document, kTagDocSelectionInfoArray);
  if (array == kNullObject || !IsKindOf(array, kClassArray)) return std::nullopt;
  const int16_t size = ClassInfoOf(ClassOf(array)).element_size;
  // Also keeps each item within the four-byte buffer it is read into below.
  if (size != 1 && size != 2 && size != 4) return std::nullopt;
  std::vector<int32_t> modes;
  const int32_t count = std::min(ArrayGetCount(array), ElementCount(array));
  for (int32_t i = 0; i < count; ++i) {
    uint8_t raw[4] = {};
    ArrayGetItem(array, i, raw);
    int32_t mode = raw[0];
    if (size == 2) {
      uint16_t value = 0;
      std::memcpy(&value, raw, sizeof value);
      mode = value;
    }
    if (size == 4) std::memcpy(&mode, raw, sizeof mode);
    modes.push_back(mode);
  }
  return modes;
}

std::vector<int32_t> OpenSelectionInfoList(ObjRef document) {
  if (std::optional<std::vector<int32_t>> own = DocSelectionInfoList(document)) {
    StorePreferenceList(*own);
    return *own;
  }
  const uint8_t* bytes = SelectionInfoPreference();
  // Without a preference buffer, this single byte takes the never-set path and yields the same
  // default pair.
  const uint8_t never_set = 255;
  std::vector<int32_t> modes = bytes != nullptr ? SelectionInfoListFromPreference(bytes, kSelectionInfoPrefBytes)
                                                : SelectionInfoListFromPreference(&never_set, 1);
  if (bytes != nullptr && bytes[0] == 255) StorePreferenceList(modes);
  if (document != kNullObject) StoreDocList(document, modes);
  return modes;
}

void CollectSelectionInfoList(ObjRef document, const std::vector<int32_t>& modes) {
  if (document != kNullObject) StoreDocList(document, modes);
  StorePreferenceList(modes);
  // Looks redundant, but it pins a mode that so far came from the preference to the document, and
  // makes a document's own mode the preference.
  if (document != kNullObject) StoreLabelMode(document, DocLabelMode(document));
}

// Mode 1 shows the file, mode 2 both, any other the font name. In mode 2, "Demo", " - " and
// "demo.ttf" give "Demo - demo.ttf". Without a file name the font name stands alone, with no
// read-only suffix.
std::string FontWindowTitle(int64_t title_mode, std::string_view font_name, std::string_view file_name,
                            std::string_view joiner, bool read_only) {
  std::string title;
  if (file_name.empty() || (title_mode != 1 && title_mode != 2)) {
    title = font_name;
  } else if (title_mode == 1) {
    title = file_name;
  } else {
    title = std::string(font_name) + std::string(joiner) + std::string(file_name);
  }
  if (read_only && !file_name.empty()) title += " (Read-Only)";
  return title;
}

ToolbarTexts SelectionToolbarTexts(ObjRef font, const GridSelection& selection, const std::vector<int32_t>& modes,
                                   std::string_view counter_template, int32_t glyphs_in_font) {
  ToolbarTexts texts;
  if (selection.IsSingleSelection()) {
    const int32_t code = selection.SelectedCells().front();
    const FontScalesScope scales(font);
    for (const int32_t mode : modes) texts.items.push_back(SelectionInfoText(mode, ReadGlyphFacts(font, code, FactsForSelectionInfoMode(mode))));
    return texts;
  }
  int64_t selected = static_cast<int64_t>(selection.SelectedCells().size());
  // With no cells selected, the counter shows the size of the selection's range instead of zero.
  if (selected == 0) selected = selection.range_size();
  texts.counter_shown = true;
  texts.counter = FillCountTemplate(counter_template, {selected, glyphs_in_font});
  return texts;
}

}  // namespace fontwindow
