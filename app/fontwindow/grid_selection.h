// The glyph grid's selection: one bit per cell for the selection and one for the marks of the
// last search, and the range being dragged out or extended (anchor and current cell, and
// whether it adds to the selection or removes from it). Mouse, keyboard and paste decide here
// what changes; the view draws and posts what this reports.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/framework/app/application.h"
#include "winapi/win_constants.h"

namespace fontwindow {

// Modifier bits are the application's (`MAppGetModifiers`); the menu key is Alt.
using ui::framework::kModShift;
using ui::framework::kModSpace;
using ui::framework::kModControl;
using ui::framework::kModCapsLock;
inline constexpr uint32_t kModMenuKey = ui::framework::kModAlt;

// Special keys arrive as 0x1000 plus the virtual-key code.
inline constexpr int32_t kFirstSpecialKey = 0x1000;
inline constexpr int32_t kKeyLineFeed = kFirstSpecialKey + 0x0A;
inline constexpr int32_t kKeyReturn = kFirstSpecialKey + VK_RETURN;
inline constexpr int32_t kKeyEnd = kFirstSpecialKey + VK_END;
inline constexpr int32_t kKeyHome = kFirstSpecialKey + VK_HOME;
inline constexpr int32_t kKeyLeft = kFirstSpecialKey + VK_LEFT;
inline constexpr int32_t kKeyUp = kFirstSpecialKey + VK_UP;
inline constexpr int32_t kKeyRight = kFirstSpecialKey + VK_RIGHT;
inline constexpr int32_t kKeyDown = kFirstSpecialKey + VK_DOWN;

// A cell whose look changes while a range is dragged, and whether it now looks selected.
struct CellLook {
  int32_t cell;
  bool selected;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The cells a view shows, inclusive; by default every cell.
struct CellSpan {
  int32_t first = 0, last = INT32_MAX;
};

enum class ClickResult { kNone, kSelected, kOpenOutline, kNewBitmap };

struct MoveResult {
  bool moved = false;
  int32_t first_selected = -1, last_selected = -1;
};

class GridSelection {
 public:
  explicit GridSelection(int32_t count = 0) { Resize(count); }

  int32_t count() const { return static_cast<int32_t>(selected_.size()); }
  // Resizes both bit arrays; bits beyond the new count are lost.
  void Resize(int32_t count);

  bool IsSelected(int32_t cell) const { return InGrid(cell) && selected_[cell] != 0; }
  bool IsMarked(int32_t cell) const { return InGrid(cell) && marked_[cell] != 0; }
  // Selected, or inside the current range while it adds: how the cell is drawn.
  bool LooksSelected(int32_t cell) const;
  bool InGrid(int32_t cell) const { return cell >= 0 && cell < count(); }

  int32_t anchor() const { return anchor_; }
  int32_t current() const { return current_; }
  bool range_adds() const { return adds_; }
  int32_t range_size() const { return range_size_; }

  // Sets or clears an inclusive range; setting makes `first` the anchor and `last` current.
  void SelectRange(int32_t first, int32_t last, bool set);
  // One bit of the selection, leaving the range alone.
  void SetSelected(int32_t cell, bool set) {
    if (InGrid(cell)) selected_[cell] = set ? 1 : 0;
  }
  void MarkRange(int32_t first, int32_t last, bool set);
  void SelectNone(bool all = false);
  void MarkNone(bool all = false);
  // Only that cell, as anchor and current.
  void SelectOnly(int32_t cell);
  // The marked cells become the selection: anchor the first, current the last, removing.
  void SelectMarked();

  std::vector<int32_t> SelectedCells() const;
  std::vector<int32_t> MarkedCells() const;
  // Exactly one cell selected (counting stops at the second).
  bool IsSingleSelection() const;

  // Mouse: a press on a cell (-1: none) with its click count and modifiers.
  ClickResult MouseDown(int32_t cell, int clicks, uint32_t modifiers);
  // The pointer over a cell (-1: outside the grid, the current cell is kept). Returns the cells
  // among `shown` whose look changed; empty and no change when the cell is the current one. The
  // work is that of the shown cells, however far the range reaches.
  std::vector<CellLook> MouseMoved(int32_t cell, CellSpan shown = {});
  // The dragged range is written into the selection.
  void MouseUp();

  // Moves the selection by -1, +1 or a row; with `extend`, grows or shrinks the range instead.
  MoveResult MoveSelection(int32_t delta, bool extend);

 private:
  std::vector<uint8_t> selected_, marked_;
  int32_t anchor_ = -1, current_ = -1;
  bool adds_ = true;
  int32_t range_size_ = 0;
};

// What a key does in the grid.
struct GridKeyAction {
  enum Kind { kNothing, kNewOutline, kMove, kScrollHome, kScrollEnd, kTypeGlyph, kFocusSearch } kind = kNothing;
  int32_t delta = 0;    // kMove
  bool extend = false;  // kMove
  friend bool operator==(const GridKeyAction&, const GridKeyAction&) = default;
};
GridKeyAction ClassifyGridKey(int32_t key, uint32_t modifiers, int32_t columns);

// The cell selected when a grid opens: code 65, or the last cell when there are at most 66;
// then the first existing glyph at or after it, else the last one before it.
int32_t FirstSelectedCell(int32_t count, const std::vector<int32_t>& existing_codes);

// Before pasting m clipboard items into n selected glyphs: with n < m and either one glyph
// selected or the menu key held, the next m - n codes after the last selected one are
// selected too (none at or beyond `max_chars`). Returns the codes added.
std::vector<int32_t> GrowSelectionForPaste(GridSelection& selection, int32_t items, bool menu_key, int32_t max_chars);
// The clipboard item the i-th selected glyph receives.
inline int32_t PasteItemFor(int32_t glyph_index, int32_t items) { return items > 0 ? glyph_index % items : -1; }

}  // namespace fontwindow
