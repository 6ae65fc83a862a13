// The edit control's text model on its own: replacing with the limit, undo runs, word steps,
// pairs that positions never split, and line layout with word wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes/utf.h"
#include "winapi/controls/edit_text.h"

namespace {

using winapi::detail::EditRun;
using winapi::detail::EditText;

std::u16string U(std::string_view s) { return bytes::Utf8ToUtf16(s); }
std::string N(std::u16string_view s) { return bytes::Utf16ToUtf8(s); }

// Every character 10 pixels wide.
void FixedWidth(std::u16string_view text, std::vector<int>& ends) {
  ends.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) ends[i] = static_cast<int>(i + 1) * 10;
}

std::vector<std::string> Lines(const EditText& t) {
  std::vector<std::string> out;
  for (const auto& line : t.lines()) out.push_back(N(std::u16string_view(t.text()).substr(line.start, line.length)));
  return out;
}

struct ReplaceCase {
  const char* text;
  std::size_t anchor, caret;
  const char* insert;
  std::size_t limit;
  const char* expected;
  std::size_t caretAfter;
  bool cut;
};

TEST(EditText, ReplaceHonoursSelectionAndLimit) {
  const ReplaceCase cases[] = {
      {"", 0, 0, "abc", 100, "abc", 3, false},
      {"hello", 5, 0, "J", 100, "J", 1, false},               // reversed selection replaced whole
      {"hello", 1, 4, "", 100, "ho", 1, false},               // deletion
      {"abc", 3, 3, "defg", 5, "abcde", 5, true},             // cut to the limit
      {"abcde", 1, 3, "xyz", 5, "axyde", 3, true},            // the selection's room counts: 3 + 3 > 5
      {"abc", 3, 3, "d\r\ne", 5, "abcd", 4, true},            // never half of CR LF
      {"ab", 2, 2, "x\xF0\x9F\x98\x80", 4, "abx", 3, true},   // never half of a surrogate pair
      {"abc", 0, 3, "", 0, "", 0, false},                     // deleting needs no room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + std::string(" + ") + c.insert);
    EditText t(false);
    t.SetText(U(c.text));
    t.setLimit(c.limit);
    t.Select(c.anchor, c.caret);
    bool cut = false;
    t.Replace(U(c.insert), true, true, EditRun::None, &cut);
    EXPECT_EQ(N(t.text()), c.expected);
    EXPECT_EQ(t.caret(), c.caretAfter);
    EXPECT_FALSE(t.hasSelection());
    EXPECT_EQ(cut, c.cut);
  }
}

TEST(EditText, SetTextClearsModifiedAndUndoAndIgnoresTheLimit) {
  EditText t(false);
  t.setLimit(3);
  t.Replace(u"ab", true, true);
  EXPECT_TRUE(t.modified());
  EXPECT_TRUE(t.canUndo());
  t.SetText(u"longer than three");
  EXPECT_EQ(t.size(), 17u);
  EXPECT_FALSE(t.modified());
  EXPECT_FALSE(t.canUndo());
  EXPECT_EQ(t.caret(), 0u);
}

TEST(EditText, TypedCharactersUndoAsOneRunAndUndoAgainRedoes) {
  EditText t(false);
  t.SetText(u"x");
  t.Select(1, 1);
  for (char16_t c : std::u16string(u"abc")) t.Replace(std::u16string(1, c), true, true, EditRun::Typing);
  EXPECT_EQ(N(t.text()), "xabc");
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(N(t.text()), "x");
  ASSERT_TRUE(t.Undo());  // and back again, with the restored text selected
  EXPECT_EQ(N(t.text()), "xabc");
  EXPECT_EQ(t.selStart(), 1u);
  EXPECT_EQ(t.selEnd(), 4u);
}

TEST(EditText, BackspaceAndDeleteRunsUndoTogether) {
  EditText t(false);
  t.SetText(u"abcdef");
  // Backspace twice from 4, then Delete twice from 2.
  for (int i = 0; i < 2; ++i) {
    const std::size_t c = i == 0 ? 4 : t.caret();
    t.Select(c, c - 1);
    t.Replace(u"", true, true, EditRun::Deleting);
  }
  for (int i = 0; i < 2; ++i) {
    t.Select(t.caret(), t.caret() + 1);
    t.Replace(u"", true, true, EditRun::Deleting);
  }
  EXPECT_EQ(N(t.text()), "ab");
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(N(t.text()), "abcdef");
}

TEST(EditText, AChangeOfKindStartsANewUndoRecord) {
  EditText t(false);
  t.Replace(u"a", true, true, EditRun::Typing);
  t.Replace(u"b", true, true, EditRun::Typing);
  t.Select(2, 1);
  t.Replace(u"", true, true, EditRun::Deleting);
  ASSERT_TRUE(t.Undo());
  EXPECT_EQ(N(t.text()), "ab");
  t.Replace(u"z", false, true);  // not undoable: the record goes
  EXPECT_FALSE(t.canUndo());
}

TEST(EditText, PositionsNeverSplitPairs) {
  EditText t(true);
  t.SetText(U("a\r\nb\xF0\x9F\x98\x80" "c"));  // a CR LF b <pair> c
  t.Select(2, 5);
  EXPECT_EQ(t.anchor(), 1u);
  EXPECT_EQ(t.caret(), 4u);
  EXPECT_EQ(t.NextPosition(1), 3u);
  EXPECT_EQ(t.PrevPosition(3), 1u);
  EXPECT_EQ(t.NextPosition(4), 6u);
  EXPECT_EQ(t.PrevPosition(6), 4u);
  EXPECT_EQ(t.NextPosition(7), 7u);
  EXPECT_EQ(t.PrevPosition(0), 0u);
}

TEST(EditText, WordSteps) {
  struct Case {
    const char* text;
    std::size_t from, prev, next;
  };
  const Case cases[] = {
      {"hello world", 0, 0, 6},
      {"hello world", 3, 0, 6},
      {"hello world", 6, 0, 11},
      {"hello world", 8, 6, 11},
      {"hello world", 11, 6, 11},
      {"hello   world", 6, 0, 8},   // inside blanks: back to the word before, on to the next
      {"a.b", 0, 0, 1},             // punctuation is a word of its own
      {"a.b", 2, 1, 3},
      {"ab\r\ncd", 2, 0, 4},        // a line end is a stop: forward over it
      {"ab\r\ncd", 4, 2, 6},        // and backward from the start of the next line
      {"ab  \r\ncd", 6, 4, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.from));
    EditText t(true);
    t.SetText(U(c.text));
    EXPECT_EQ(t.PrevWordStart(c.from), c.prev);
    EXPECT_EQ(t.NextWordStart(c.from), c.next);
  }
}

using Range = std::pair<std::size_t, std::size_t>;

TEST(EditText, WordAroundTakesTheBlanksAfter) {
  EditText t(false);
  t.SetText(u"one two  three");
  EXPECT_EQ(t.WordAround(1), Range(0, 4));
  EXPECT_EQ(t.WordAround(5), Range(4, 9));
  EXPECT_EQ(t.WordAround(14), Range(9, 14));
  EXPECT_EQ(t.WordAround(7), Range(7, 9));  // on blanks: the blanks
}

TEST(EditText, LayoutBreaksLinesAndWrapsWords) {
  struct Case {
    const char* text;
    int width;  // pixels, 10 per character; 0: no wrapping
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", 0, {""}},
      {"one\r\ntwo", 0, {"one", "two"}},
      {"one\r\n", 0, {"one", ""}},
      {"a\nb\rc", 0, {"a", "b", "c"}},
      {"the quick brown fox", 100, {"the quick ", "brown fox"}},
      {"the quick brown fox", 60, {"the ", "quick ", "brown ", "fox"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},                 // a word wider than the line
      {"ab    cd", 30, {"ab    ", "cd"}},                        // blanks hang at the break
      {"first line\r\nsecond one", 70, {"first ", "line", "second ", "one"}},
      {"tiny", 5, {"t", "i", "n", "y"}},                          // at least one character a line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    EditText t(true);
    t.SetText(U(c.text));
    t.Layout(c.width, FixedWidth);
    EXPECT_EQ(Lines(t), c.lines);
  }
}

TEST(EditText, LinesOfPositions) {
  EditText t(true);
  t.SetText(u"ab\r\ncd efgh");
  t.Layout(40, FixedWidth);  // "ab" / "cd " / "efgh"
  ASSERT_EQ(t.lines().size(), 3u);
  EXPECT_EQ(t.LineOf(0), 0u);
  EXPECT_EQ(t.LineOf(2), 0u);   // before the line break
  EXPECT_EQ(t.LineOf(4), 1u);
  EXPECT_EQ(t.LineOf(7), 2u);   // a wrapped line's end is the next line's start
  EXPECT_EQ(t.LineOf(11), 2u);
  EXPECT_EQ(t.lines()[0].next, 4u);
}

TEST(EditText, SingleLineIsOneLineWhateverItHolds) {
  EditText t(false);
  t.SetText(u"a\r\nb");
  t.Layout(10, FixedWidth);
  EXPECT_EQ(t.lines().size(), 1u);
  EXPECT_EQ(t.lines()[0].length, 4u);
}

}  // namespace
