// Element ▸ Selection info…: which of five information dialogs the selection calls for (a
// point, the zones, a component, a hint, or the glyph), the dialog run on a copy of what it
// edits (the entries a dialog edits in place are swapped for copies while it runs and put back
// on every path), and the accepted result applied to every selected glyph as one undoable
// command, with glyph renames and Unicode values kept unique in the font. The dialogs are
// installed by their owners; until then choosing one raises a failure naming it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/documents/command_selection.h"
#include "runtime/core/object.h"

namespace app::documents {

enum class ElementDialog { kPoint, kZones, kComposite, kHint, kGlyph };

// Layers of the fact "SelectedLayer".
inline constexpr int32_t kOutlineLayer = 0, kTemplateLayer = 1, kGuidesLayer = 2, kHintsLayer = 3;

// What the glyph information dialog shows and answers.
struct GlyphInfoRequest {
  ObjRef style = kNullObject;  // a copy of the glyph's style, edited by the dialog
  bool with_name = false;      // one glyph with a character number: its name and Unicode value shown
  std::string name;            // in: the name at its code; out: the name as left
  int32_t unicode = -1;        // in: its value or -1; out: -2 unchanged, -1 removed, else the value
  int32_t code = -1;           // the glyph's character number
  int32_t source = 0;          // out: 1 names from Unicode values, 3 Unicode values from names
};

struct ElementInfoDialogs {
  std::function<bool(ObjRef path, ObjRef view)> point = nullptr;
  std::function<bool(ObjRef view, ObjRef path, ObjRef font, ObjRef glyph)> composite = nullptr;
  std::function<bool(ObjRef glyph, ObjRef view)> hint = nullptr;  // true when the hints changed
  std::function<bool(GlyphInfoRequest& request)> glyph = nullptr;
  // Whether the view shows its hints and exactly one hint is selected.
  std::function<bool(ObjRef view)> one_hint_selected = nullptr;
};
void SetElementInfoDialogs(ElementInfoDialogs dialogs);

// The dialog for a selection: the first three only when the record is not of whole glyphs.
ElementDialog ChooseElementDialog(const CommandSelection& record, int32_t layer, bool one_hint_selected);

// `DoElementInfo`: nothing without a selection.
void DoElementInfo(ObjRef view);
void InstallElementInfoMethods();

}  // namespace app::documents
