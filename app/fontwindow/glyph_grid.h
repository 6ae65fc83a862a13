// The glyph grid's state and behaviour, apart from the view that shows it: the font, one cell
// per code up to the font's `maxChars`, the selection and marks, the cached glyph images, and
// what the commands and the search field do to them (first selection, cell count, searches,
// Select All, Select Search Results, the selection list, typing a glyph, re-encoding).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/fontwindow/cell_images.h"
#include "app/fontwindow/grid_selection.h"
#include "runtime/core/object.h"

namespace fontwindow {

// Kinds of search, as the search field's menu gives them (its entry in the high 16 bits).
inline constexpr int32_t kSearchTextRanges = 0;
inline constexpr int32_t kSearchGlyphName = 0x10000;
inline constexpr int32_t kSearchUnicodeValue = 0x20000;
inline constexpr int32_t kSearchUnicodeName = 0x30000;

class GlyphGrid {
 public:
  // The font is retained for the grid's life.
  explicit GlyphGrid(ObjRef font);
  ~GlyphGrid();
  GlyphGrid(const GlyphGrid&) = delete;
  GlyphGrid& operator=(const GlyphGrid&) = delete;

  ObjRef font() const { return font_; }
  int32_t count() const { return selection_.count(); }
  GridSelection& selection() { return selection_; }
  const GridSelection& selection() const { return selection_; }
  CellImageCache& images() { return images_; }

  // The first selection: code 65 (or the last cell of a small font), moved to the nearest
  // existing glyph; that cell alone, as anchor and current. Returns it.
  int32_t Setup();
  // The count follows the font's `maxChars`; with `count_existing` it is at least the highest
  // existing code + 1. Bits beyond a smaller count are lost. True when the count changed.
  bool SetCellCount(bool count_existing);

  struct SearchOutcome {
    int32_t matches = 0;
    int32_t scroll_to = -1;  // the cell to bring into view, or -1
    bool selected = false;   // the selection became that one cell
  };
  // Marks the cells the search finds (all marks cleared first).
  SearchOutcome SetFilter(int32_t kind, std::string_view text);
  // The marked cells become the selection.
  void SelectSearchResults() { selection_.SelectMarked(); }
  // Adds every code with a glyph in the font and in `background` (may be null) to the
  // selection; with the menu key every cell. Nothing is deselected.
  void SelectAll(bool menu_key, ObjRef background);

  // The characters of the selected cells in code order, made where missing (`created` gets
  // the codes of the characters made).
  std::vector<ObjRef> SelectionList(std::vector<int32_t>* created = nullptr);

  // A typed character: the glyph it names (type-ahead) becomes the only selected cell when it
  // is a cell of the grid. Returns that cell, or -1 when the selection was left alone.
  int32_t TypeGlyph(char32_t character, uintptr_t typer);

  // Moves selection and marks from the codes of an old encoding (slot) to the font's own.
  void RecodeSelection(int16_t old_slot);

  // The text a search of the kind compares for a code (glyph name, "%.4lX" Unicode value, or
  // Unicode character name; empty when the glyph has none).
  std::string SearchSubjectOf(int32_t kind, int32_t code) const;

 private:
  std::vector<int32_t> ExistingCodes() const;

  ObjRef font_;
  GridSelection selection_;
  CellImageCache images_;
};

}  // namespace fontwindow
