// The edit control's text model: selection, replacement with the limit, undo, word steps and
// line layout.
#include "winapi/controls/edit_text.h"

#include <algorithm>

namespace winapi::detail {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }
// The no-break space (0x00A0) and the ideographic space (0x3000) count as blanks, for word steps
// and for wrapping alike.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000; }

// Words are runs of one kind: letters and digits (any character outside ASCII counts as a
// letter), punctuation, blanks, line breaks.
enum class CharKind { Word, Punctuation, Blank, Break };

// Breaks and blanks are tested first, or 0x00A0 and 0x3000 would pass as letters. Both halves of a
// surrogate pair are above 0x80 and so of one kind, which keeps a run from ending between them.
CharKind KindOf(char16_t c) {
  if (IsBreak(c)) return CharKind::Break;
  if (IsBlank(c)) return CharKind::Blank;
  if (c >= 0x80 || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
    return CharKind::Word;
  }
  return CharKind::Punctuation;
}

}  // namespace

// The lines still describe the old text until Layout is called, as they do after Replace and Undo.
void EditText::SetText(std::u16string_view text) {
  text_.assign(text);
  anchor_ = caret_ = 0;
  modified_ = false;
  EmptyUndo();
}

// The view points into the text itself and is good until the next change.
std::u16string_view EditText::selectedText() const {
  return std::u16string_view(text_).substr(selStart(), selEnd() - selStart());
}

std::size_t EditText::Snap(std::size_t pos) const {
  pos = std::min(pos, text_.size());
  if (pos > 0 && pos < text_.size()) {
    if (text_[pos - 1] == u'\r' && text_[pos] == u'\n') --pos;
    if (IsHighSurrogate(text_[pos - 1]) && IsLowSurrogate(text_[pos])) --pos;
  }
  return pos;
}

void EditText::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = Snap(anchor);
  caret_ = Snap(caret);
}

void EditText::Record(std::size_t pos, std::u16string_view removed, std::u16string_view inserted, EditRun run) {
  UndoRecord& u = undo_;
  const bool joins = u.valid && run != EditRun::None && u.run == run;
  // Typing joins when it goes on right behind the last insertion: "a" at 4, then "b" at 5 = 4 + 1,
  // make one record of "ab" at 4. Typing over a selection removes text and so starts a new record.
  if (joins && run == EditRun::Typing && removed.empty() && pos == u.pos + u.inserted.size()) {
    u.inserted.append(inserted);
    return;
  }
  if (joins && run == EditRun::Deleting && inserted.empty() && u.inserted.empty()) {
    // In "abc", Backspace takes "c" at 2, then "b" at 1; as 1 + 1 is 2, the record becomes "bc" at
    // 1.
    if (pos + removed.size() == u.pos) {  // Backspace: the run grows to the left
      u.removed.insert(0, removed);
      u.pos = pos;
      return;
    }
    if (pos == u.pos) {  // Delete: the run grows to the right
      u.removed.append(removed);
      return;
    }
  }
  // The new record overwrites the old one, so there is a single step to take back.
  u = UndoRecord{true, pos, std::u16string(removed), std::u16string(inserted), run};
}

bool EditText::Replace(std::u16string_view insert, bool undoable, bool applyLimit, EditRun run, bool* cut) {
  const std::size_t start = selStart();
  const std::size_t end = selEnd();
  if (cut != nullptr) *cut = false;
  if (applyLimit) {
    // The selected text makes room for the new: with a limit of 10, 8 characters and 3 of them
    // selected, 5 are kept and 5 may come in. A limit already passed gives 0 and not a
    // wrapped-round unsigned number.
    const std::size_t kept = text_.size() - (end - start);
    const std::size_t room = limit_ > kept ? limit_ - kept : 0;
    if (insert.size() > room) {
      std::size_t n = room;
      // Never keep half of a CR LF or of a surrogate pair.
      if (n > 0 && (insert[n - 1] == u'\r' || IsHighSurrogate(insert[n - 1]))) --n;
      insert = insert.substr(0, n);
      if (cut != nullptr) *cut = true;
    }
  }
  // `cut` may be true even here, when the text is full; the undo record and the modified flag stay
  // as they were.
  if (start == end && insert.empty()) return false;
  const std::u16string removed(text_, start, end - start);
  if (undoable) {
    Record(start, removed, insert, run);
  } else {
    // The old record's position no longer fits a text changed without being recorded.
    EmptyUndo();
  }
  text_.replace(start, end - start, insert);
  anchor_ = caret_ = start + insert.size();
  modified_ = true;
  return true;
}

bool EditText::Undo() {
  if (!undo_.valid) return false;
  UndoRecord& u = undo_;
  const std::size_t pos = std::min(u.pos, text_.size());
  const std::size_t count = std::min(u.inserted.size(), text_.size() - pos);
  text_.replace(pos, count, u.removed);
  // Swapping turns the record round: after typing "abc", the first undo removes it, and the second
  // puts it back and selects it.
  std::swap(u.removed, u.inserted);
  // Later typing must not join a record that has been turned round.
  u.run = EditRun::None;
  anchor_ = pos;
  caret_ = pos + u.inserted.size();
  modified_ = true;
  return true;
}

std::size_t EditText::PrevPosition(std::size_t pos) const {
  pos = Snap(pos);
  if (pos == 0) return 0;
  return Snap(pos - 1);
}

std::size_t EditText::NextPosition(std::size_t pos) const {
  pos = Snap(pos);
  if (pos >= text_.size()) return text_.size();
  if (text_[pos] == u'\r' && pos + 1 < text_.size() && text_[pos + 1] == u'\n') return pos + 2;
  if (IsHighSurrogate(text_[pos]) && pos + 1 < text_.size() && IsLowSurrogate(text_[pos + 1])) return pos + 2;
  return pos + 1;
}

// In "foo  bar", position 8 leads to 5, and 5 leads over the blanks to 0.
std::size_t EditText::PrevWordStart(std::size_t pos) const {
  pos = Snap(pos);
  std::size_t p = pos;
  while (p > 0 && KindOf(text_[p - 1]) == CharKind::Blank) --p;
  if (p == 0) return 0;
  const CharKind kind = KindOf(text_[p - 1]);
  if (kind == CharKind::Break) {
    // A line end is a stop: from the start of a line go to the end of the one before.
    return p == pos ? PrevPosition(p) : p;
  }
  while (p > 0 && KindOf(text_[p - 1]) == kind) --p;
  return p;
}

// The run under the position is passed, then the blanks behind it: in "foo, bar", 0 leads to 3 and
// 3 leads to 5.
std::size_t EditText::NextWordStart(std::size_t pos) const {
  pos = Snap(pos);
  if (pos >= text_.size()) return text_.size();
  const CharKind kind = KindOf(text_[pos]);
  if (kind == CharKind::Break) return NextPosition(pos);
  std::size_t p = pos;
  if (kind != CharKind::Blank) {
    while (p < text_.size() && KindOf(text_[p]) == kind) ++p;
  }
  while (p < text_.size() && KindOf(text_[p]) == CharKind::Blank) ++p;
  return p;
}

std::pair<std::size_t, std::size_t> EditText::WordAround(std::size_t pos) const {
  pos = Snap(pos);
  if (text_.empty()) return {0, 0};
  // A click at the end of the text or of a line takes the character before it, so in "foo"
  // position 3 still finds the word.
  if (pos == text_.size() || (KindOf(text_[pos]) == CharKind::Break && pos > 0)) --pos;
  const CharKind kind = KindOf(text_[pos]);
  if (kind == CharKind::Break) return {Snap(pos), Snap(pos)};
  std::size_t first = pos;
  std::size_t last = pos + 1;
  while (first > 0 && KindOf(text_[first - 1]) == kind) --first;
  while (last < text_.size() && KindOf(text_[last]) == kind) ++last;
  if (kind != CharKind::Blank) {
    while (last < text_.size() && KindOf(text_[last]) == CharKind::Blank) ++last;
  }
  return {Snap(first), Snap(last)};
}

void EditText::Layout(int wrapWidth, const MeasureText& measure) {
  lines_.clear();
  std::vector<int> ends;
  if (!multiLine_) {
    lines_.push_back(EditLine{0, text_.size(), text_.size()});
    return;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < text_.size() && !IsBreak(text_[end])) ++end;
    std::size_t next = end;
    if (next < text_.size()) next += (text_[next] == u'\r' && next + 1 < text_.size() && text_[next + 1] == u'\n') ? 2 : 1;
    LayoutParagraph(start, end, next, wrapWidth, measure, ends);
    // This test comes after the line is added, so a text ending in a break gets an empty last line
    // and an empty text gets one line: "a\r\n" gives lines at 0 and 3.
    if (end == text_.size()) break;
    start = next;
  }
}

void EditText::LayoutParagraph(std::size_t start, std::size_t end, std::size_t next, int wrapWidth,
                               const MeasureText& measure, std::vector<int>& ends) {
  const std::size_t n = end - start;
  if (wrapWidth <= 0 || n == 0 || !measure) {
    lines_.push_back(EditLine{start, n, next});
    return;
  }
  const std::u16string_view para = std::u16string_view(text_).substr(start, n);
  ends.clear();
  measure(para, ends);
  // A measurer that gives too few edges is padded with its last one, so the loop below can index
  // all n characters.
  ends.resize(n, ends.empty() ? 0 : ends.back());
  std::size_t pos = 0;
  while (pos < n) {
    // Edges are measured from the paragraph's start, so the width before this line is taken off.
    // With a width of 50 and characters 10 wide, "hello world" first fits 5; the blank then hangs
    // past the edge, giving a line from 0 to 6. For the rest the base is 60, and 110 - 60 just
    // fits.
    const int base = pos == 0 ? 0 : ends[pos - 1];
    std::size_t fit = pos;
    while (fit < n && ends[fit] - base <= wrapWidth) ++fit;
    if (fit == n) {
      lines_.push_back(EditLine{start + pos, n - pos, next});
      return;
    }
    // Break after the last blank that fits; blanks at the break hang past the edge.
    std::size_t brk = fit;
    while (brk > pos && !IsBlank(para[brk - 1]) && !IsBlank(para[brk])) --brk;
    if (brk == pos) {
      // Taking at least one character, even when none fits, makes sure the loop moves on.
      brk = std::max(fit, pos + 1);  // one word wider than the line: break inside it
      if (brk < n && IsLowSurrogate(para[brk]) && IsHighSurrogate(para[brk - 1])) {
        // A surrogate pair at the break goes whole to the next line, or stays whole here if it is
        // all the line has.
        brk = brk - 1 > pos ? brk - 1 : brk + 1;
      }
    }
    while (brk < n && IsBlank(para[brk])) ++brk;
    if (brk == n) {
      lines_.push_back(EditLine{start + pos, n - pos, next});
      return;
    }
    // With no break characters in between, `next` is the line's own end; LineEnd tells a wrapped
    // line by this.
    lines_.push_back(EditLine{start + pos, brk - pos, start + brk});
    pos = brk;
  }
}

std::size_t EditText::LineOf(std::size_t pos) const {
  auto it = std::upper_bound(lines_.begin(), lines_.end(), pos,
                             [](std::size_t p, const EditLine& line) { return p < line.start; });
  if (it == lines_.begin()) return 0;
  return static_cast<std::size_t>(it - lines_.begin()) - 1;
}

}  // namespace winapi::detail
