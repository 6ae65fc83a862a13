/*
 * Holds the selection and search marks of the glyph grid and turns presses, drags and arrow keys
 * into changes of them. A drag runs in order: MouseDown sets anchor, current cell and direction,
 * MouseMoved stretches the range and reports cells to redraw, and MouseUp writes the range into
 * the bits. Until that release the range lives beside the bits, which is why LooksSelected
 * consults both. The free functions classify keys, choose the opening cell and widen a selection
 * before a paste.
 */
#include "app/fontwindow/grid_selection.h"

#include <algorithm>

namespace fontwindow {
namespace {

// The ends may come in either order, since a drag can run backwards: cell 5 lies in the range from
// 8 to 3.
bool InRange(int32_t cell, int32_t a, int32_t b) { return cell >= std::min(a, b) && cell <= std::max(a, b); }

}  // namespace

void GridSelection::Resize(int32_t count) {
  const auto size = static_cast<size_t>(std::max(0, count));
  selected_.resize(size, 0);
  marked_.resize(size, 0);
  // Tested after the resize because InGrid measures against the new size; -1 stands for no cell in
  // the other methods.
  if (!InGrid(anchor_)) anchor_ = -1;
  if (!InGrid(current_)) current_ = -1;
}

bool GridSelection::LooksSelected(int32_t cell) const {
  if (IsSelected(cell)) return true;
  return adds_ && anchor_ >= 0 && current_ >= 0 && InRange(cell, anchor_, current_);
}

void GridSelection::SelectRange(int32_t first, int32_t last, bool set) {
  // Clamped to the grid: in a grid of 10 cells, 12 to 7 sets cells 7 to 9. An empty grid makes hi
  // -1, so the loop does not run.
  const int32_t lo = std::max(0, std::min(first, last)), hi = std::min(count() - 1, std::max(first, last));
  for (int32_t c = lo; c <= hi; ++c) selected_[c] = set ? 1 : 0;
  if (set) {
    anchor_ = first;
    current_ = last;
  }
}

void GridSelection::MarkRange(int32_t first, int32_t last, bool set) {
  const int32_t lo = std::max(0, std::min(first, last)), hi = std::min(count() - 1, std::max(first, last));
  for (int32_t c = lo; c <= hi; ++c) marked_[c] = set ? 1 : 0;
}

void GridSelection::SelectNone(bool all) { std::fill(selected_.begin(), selected_.end(), all ? 1 : 0); }
void GridSelection::MarkNone(bool all) { std::fill(marked_.begin(), marked_.end(), all ? 1 : 0); }

void GridSelection::SelectOnly(int32_t cell) {
  SelectNone();
  if (!InGrid(cell)) return;
  selected_[cell] = 1;
  anchor_ = current_ = cell;
}

void GridSelection::SelectMarked() {
  SelectNone();
  anchor_ = current_ = -1;
  for (int32_t c = 0; c < count(); ++c) {
    if (marked_[c] == 0) continue;
    selected_[c] = 1;
    if (anchor_ < 0) anchor_ = c;
    current_ = c;
  }
  // Keeps LooksSelected from filling the gaps: with marks on 3 and 9, an adding range would also
  // show 4 to 8 as selected.
  adds_ = false;
}

std::vector<int32_t> GridSelection::SelectedCells() const {
  std::vector<int32_t> cells;
  for (int32_t c = 0; c < count(); ++c) {
    if (selected_[c] != 0) cells.push_back(c);
  }
  return cells;
}

std::vector<int32_t> GridSelection::MarkedCells() const {
  std::vector<int32_t> cells;
  for (int32_t c = 0; c < count(); ++c) {
    if (marked_[c] != 0) cells.push_back(c);
  }
  return cells;
}

bool GridSelection::IsSingleSelection() const {
  int seen = 0;
  for (const uint8_t bit : selected_) {
    if (bit != 0 && ++seen > 1) return false;
  }
  return seen == 1;
}

ClickResult GridSelection::MouseDown(int32_t cell, int clicks, uint32_t modifiers) {
  if (!InGrid(cell)) return ClickResult::kNone;
  // A double click leaves the bits and the range as they are.
  if (clicks == 2) return (modifiers & kModMenuKey) != 0 ? ClickResult::kNewBitmap : ClickResult::kOpenOutline;
  const bool shift = (modifiers & kModShift) != 0, control = (modifiers & kModControl) != 0;
  // Control on a selected cell starts a removing range. The bit of the pressed cell itself is
  // written by MouseUp, not here.
  const bool adds = control ? !IsSelected(cell) : true;
  if (!shift && !control) SelectNone();
  if (shift) {
    // Shift keeps an earlier anchor, so the range runs from there to the pressed cell.
    if (anchor_ < 0) anchor_ = cell;
    current_ = cell;
    adds_ = true;
  } else {
    anchor_ = current_ = cell;
    adds_ = adds;
  }
  range_size_ = 0;
  return ClickResult::kSelected;
}

std::vector<CellLook> GridSelection::MouseMoved(int32_t cell, CellSpan shown) {
  if (!InGrid(cell)) cell = current_;
  if (!InGrid(cell)) return {};
  if (anchor_ < 0) anchor_ = cell;
  if (current_ < 0) current_ = cell;
  range_size_ = 0;
  if (cell == current_) return {};
  std::vector<CellLook> changed;
  // Only cells between these three points can enter or leave the range. With anchor 5, current 8
  // and the pointer at 3, cells 3 to 8 are checked: 3 and 4 enter, 6 to 8 leave, 5 stays.
  const int32_t lo = std::max(std::min({anchor_, current_, cell}), shown.first);
  const int32_t hi = std::min(std::max({anchor_, current_, cell}), shown.last);
  for (int32_t c = lo; c <= hi; ++c) {
    const bool in_old = InRange(c, anchor_, current_), in_new = InRange(c, anchor_, cell);
    if (in_old == in_new || IsSelected(c) == adds_) continue;
    changed.push_back({c, IsSelected(c) || (in_new && adds_)});
  }
  // Counts both ends: anchor 5 and cell 3 make 3 cells.
  range_size_ = std::abs(cell - anchor_) + 1;
  current_ = cell;
  return changed;
}

// Anchor and current survive the release, so a later Shift press or extending arrow key continues
// from them.
void GridSelection::MouseUp() {
  if (InGrid(anchor_) && InGrid(current_)) {
    const int32_t lo = std::min(anchor_, current_), hi = std::max(anchor_, current_);
    for (int32_t c = lo; c <= hi; ++c) selected_[c] = adds_ ? 1 : 0;
  }
  range_size_ = 0;
}

MoveResult GridSelection::MoveSelection(int32_t delta, bool extend) {
  MoveResult result;
  if (extend) {
    if (!IsSelected(current_) || !InGrid(current_ + delta) || anchor_ < 0) return result;
    const bool row_move = delta != 1 && delta != -1;
    const bool shrinking = (anchor_ < current_ && delta < 0) || (current_ < anchor_ && delta > 0);
    const int32_t target = current_ + delta;
    if (shrinking) {
      if (row_move) {
        // A row step can jump past the anchor, so the whole old range is cleared first: anchor 10,
        // current 13 and delta -8 clear 10 to 13, then 5 to 10 are set below.
        SelectRange(anchor_, current_, false);
      } else {
        selected_[current_] = 0;
      }
    }
    if (row_move) {
      for (int32_t c = std::min(anchor_, target); c <= std::max(anchor_, target); ++c) selected_[c] = 1;
    } else {
      selected_[target] = 1;
    }
    current_ = target;
    result.moved = true;
  } else {
    int32_t first_target = -1;
    auto move_one = [&](int32_t c) {
      // A cell whose target lies outside the grid stays where it is.
      if (selected_[c] == 0 || !InGrid(c + delta)) return;
      selected_[c] = 0;
      selected_[c + delta] = 1;
      if (first_target < 0) first_target = c + delta;
      result.moved = true;
    };
    // The walk runs against the move, so a moved bit lands on a cell already visited. Walking
    // upwards with delta 1 would pick the same bit up again at every step.
    if (delta < 0) {
      for (int32_t c = 0; c < count(); ++c) move_one(c);
    } else {
      for (int32_t c = count() - 1; c >= 0; --c) move_one(c);
    }
    if (result.moved) {
      const int32_t new_current = InGrid(current_ + delta) ? current_ + delta : first_target;
      const int32_t shift = current_ >= 0 ? new_current - current_ : 0;
      // The anchor shifts as far as the current cell did, held inside the grid.
      if (anchor_ >= 0) anchor_ = std::clamp(anchor_ + shift, 0, count() - 1);
      current_ = new_current;
    }
  }
  if (result.moved) {
    const std::vector<int32_t> cells = SelectedCells();
    if (!cells.empty()) {
      result.first_selected = cells.front();
      result.last_selected = cells.back();
    }
  }
  return result;
}

GridKeyAction ClassifyGridKey(int32_t key, uint32_t modifiers, int32_t columns) {
  const bool shift_menu_or_control = (modifiers & (kModShift | kModMenuKey | kModControl)) != 0;
  switch (key) {
    case kKeyReturn:
    case kKeyLineFeed:
      if (shift_menu_or_control) return {};
      return {GridKeyAction::kNewOutline};
    case kKeyLeft:
    case kKeyRight:
    case kKeyUp:
    case kKeyDown: {
      // Arrows act with none of these modifiers, or with Shift as the sole modifier bit.
      if (shift_menu_or_control && modifiers != kModShift) return {};
      const int32_t delta = key == kKeyLeft ? -1 : key == kKeyRight ? 1 : key == kKeyUp ? -columns : columns;
      return {GridKeyAction::kMove, delta, modifiers == kModShift};
    }
    case kKeyHome:
      return {GridKeyAction::kScrollHome};
    case kKeyEnd:
      return {GridKeyAction::kScrollEnd};
    default:
      break;
  }
  if (key >= kFirstSpecialKey && key < kFirstSpecialKey + 0x100) return {};
  if ((modifiers & kModControl) != 0) return key == 'F' ? GridKeyAction{GridKeyAction::kFocusSearch} : GridKeyAction{};
  return {GridKeyAction::kTypeGlyph};
}

int32_t FirstSelectedCell(int32_t count, const std::vector<int32_t>& existing_codes) {
  const int32_t start = count <= 66 ? count - 1 : 65;
  if (existing_codes.empty()) return start;
  // The binary search needs the codes in ascending order. From 65, codes 32, 70, 90 give 70, while
  // 32, 40 fall through to 40.
  const auto at = std::lower_bound(existing_codes.begin(), existing_codes.end(), start);
  if (at != existing_codes.end()) return *at;
  return existing_codes.back();
}

std::vector<int32_t> GrowSelectionForPaste(GridSelection& selection, int32_t items, bool menu_key, int32_t max_chars) {
  std::vector<int32_t> added;
  const std::vector<int32_t> cells = selection.SelectedCells();
  const auto n = static_cast<int32_t>(cells.size());
  if (n == 0 || n >= items || !(n == 1 || menu_key)) return added;
  // One glyph selected at 40 and 4 items add 41, 42 and 43; codes outside the limits are skipped,
  // so fewer may be added.
  for (int32_t code = cells.back() + 1; code < cells.back() + 1 + (items - n); ++code) {
    if (code >= max_chars || !selection.InGrid(code)) continue;
    // Also moves anchor and current, which end on the last code added.
    selection.SelectRange(code, code, true);
    added.push_back(code);
  }
  return added;
}

}  // namespace fontwindow
