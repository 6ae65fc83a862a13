// The text of an edit control apart from any window: the characters, the selection, the lines
// the text breaks into (hard breaks and word wrap), word boundaries and the one-step undo.
// Positions are UTF-16 code units; no position ever falls inside a CR LF pair or a surrogate
// pair.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

// Fills `ends` with the x of the right edge of each character of `text`, measured from the
// start of the text (so ends.back() is the width of the whole text).
using MeasureText = std::function<void(std::u16string_view text, std::vector<int>& ends)>;

struct EditLine {
  std::size_t start = 0;   // first character
  std::size_t length = 0;  // characters shown, without the line break
  std::size_t next = 0;    // start of the following line, after any line-break characters
};

// How a change may join the one before it in the undo record: typed characters run together,
// as do deletions by Backspace or Delete, so one undo takes back a whole run.
enum class EditRun { None, Typing, Deleting };

class EditText {
 public:
  explicit EditText(bool multiLine) : multiLine_(multiLine) {}

  const std::u16string& text() const { return text_; }
  std::size_t size() const { return text_.size(); }
  bool multiLine() const { return multiLine_; }

  // Replaces the whole text: caret at the start, undo emptied, modified flag cleared. The limit
  // does not apply.
  void SetText(std::u16string_view text);

  // The selection runs from the anchor (the end that stays) to the caret (the end that moves).
  std::size_t anchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  std::size_t selStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t selEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  std::u16string_view selectedText() const;
  // Both ends are clamped to the text and moved off the middle of a CR LF or surrogate pair.
  void Select(std::size_t anchor, std::size_t caret);

  // Replaces the selection by `insert` and puts the caret after it. With `applyLimit`, the
  // inserted text is cut to what the limit leaves room for and `cut` (when given) tells whether
  // it was. `undoable` false empties the undo record. False when nothing changed.
  bool Replace(std::u16string_view insert, bool undoable, bool applyLimit, EditRun run = EditRun::None,
               bool* cut = nullptr);

  std::size_t limit() const { return limit_; }
  void setLimit(std::size_t limit) { limit_ = limit; }
  bool modified() const { return modified_; }
  void setModified(bool modified) { modified_ = modified; }

  // One-step undo: undoing puts the text back and turns the record round, so a second undo
  // redoes the change. The restored text ends up selected.
  bool canUndo() const { return undo_.valid; }
  bool Undo();
  void EmptyUndo() { undo_ = UndoRecord{}; }

  // The position clamped to the text and moved back off the middle of a pair.
  std::size_t Snap(std::size_t pos) const;
  // Neighbouring caret positions, stepping over CR LF and surrogate pairs.
  std::size_t PrevPosition(std::size_t pos) const;
  std::size_t NextPosition(std::size_t pos) const;
  // Ctrl+Left and Ctrl+Right: the start of the word at or before `pos`, the start of the next
  // word after it. Line ends are stops of their own.
  std::size_t PrevWordStart(std::size_t pos) const;
  std::size_t NextWordStart(std::size_t pos) const;
  // The word under `pos` with the blanks after it (double click), as [first, last).
  std::pair<std::size_t, std::size_t> WordAround(std::size_t pos) const;

  // Breaks the text into lines: at line breaks (CR LF, LF or CR) when multi-line, and, when
  // `wrapWidth` > 0, also before words that would pass that width (a word wider than the
  // whole line is broken between characters). A single-line text is one line.
  void Layout(int wrapWidth, const MeasureText& measure);
  const std::vector<EditLine>& lines() const { return lines_; }
  std::size_t LineOf(std::size_t pos) const;

 private:
  struct UndoRecord {
    bool valid = false;
    std::size_t pos = 0;
    std::u16string removed;   // what the change took out at pos
    std::u16string inserted;  // what it put in at pos
    EditRun run = EditRun::None;
  };

  void Record(std::size_t pos, std::u16string_view removed, std::u16string_view inserted, EditRun run);
  void LayoutParagraph(std::size_t start, std::size_t end, std::size_t next, int wrapWidth,
                       const MeasureText& measure, std::vector<int>& ends);

  bool multiLine_;
  std::u16string text_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::size_t limit_ = 0x7FFF;  // what a user may type before EM_LIMITTEXT says otherwise
  bool modified_ = false;
  UndoRecord undo_;
  std::vector<EditLine> lines_{EditLine{}};
};

}  // namespace winapi::detail
