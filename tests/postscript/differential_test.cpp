// The same PostScript snippets through this interpreter and through ghostscript
// (gs -q -dSAFER -dNODISPLAY, all snippets in one run): the stacks must agree, except for
// the listed intended deviations, where ghostscript must differ and ours must give the
// stated stack.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "postscript_fixture.h"
#include "tests/support/run_program.h"

namespace {

// One line of the data file. For an ordinary snippet only the text is filled in, since ghostscript
// supplies the stack to compare with.
struct Snippet {
  std::string text;
  bool deviation = false;
  std::string reason;
  std::string ours;  // the stack of a deviation
};

// Strips spaces only; other white space stays. A string of nothing but spaces becomes empty.
std::string Trim(std::string s) {
  const size_t a = s.find_first_not_of(' ');
  const size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A line starting with "= " is an ordinary snippet. One starting with "! " holds reason, text and
// our stack, separated by bars. Lines with another start are skipped, which leaves room for notes
// and blank lines.
std::vector<Snippet> LoadSnippets() {
  std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/tests/postscript/data/differential_snippets.txt");
  std::vector<Snippet> snippets;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("= ", 0) == 0) {
      Snippet s;
      s.text = line.substr(2);
      snippets.push_back(s);
    } else if (line.rfind("! ", 0) == 0) {
      std::istringstream fields(line.substr(2));
      Snippet s;
      s.deviation = true;
      std::getline(fields, s.reason, '|');
      std::getline(fields, s.text, '|');
      // Reads to the end of the line, so the stack may itself contain a bar, while the reason and
      // the text may not.
      std::getline(fields, s.ours);
      s.reason = Trim(s.reason);
      s.text = Trim(s.text);
      s.ours = Trim(s.ours);
      snippets.push_back(s);
    }
  }
  return snippets;
}

// Prints the stack bottom first in the canonical form of postscript/stack_text.h.
constexpr const char* kPrinter = R"(
/__c 20 dict def
__c begin
/integertype { (int:) print =only } def
/realtype { (real:) print =only } def
/booleantype { (bool:) print =only } def
/stringtype { (str:) print { =only (,) print } forall } def
/nametype { dup xcheck { (name:) } { (lit:) } ifelse print =only } def
/marktype { pop (mark) print } def
/nulltype { pop (null) print } def
/dicttype { pop (dict) print } def
/operatortype { (op:) print =only } def
/arraytype { dup xcheck { ({) print { ( ) print __canon } forall ( }) print }
             { ([) print { ( ) print __canon } forall ( ]) print } ifelse } def
/packedarraytype /arraytype load def
end
/__canon { __c 1 index type known { __c 1 index type get exec }
           { (other:) print type =only } ifelse } def
)";

// Gives the text as a PostScript hex string, so brackets and backslashes in a snippet need no
// escaping and unbalanced ones cannot upset the program around it: "1 2" becomes <312032>.
std::string Hex(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  // Unsigned, so that a byte above 127 still gives an index from 0 to 15.
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

// One ghostscript run over all snippets; the result per snippet is its stack text, or
// "@error" when ghostscript raised an error.
std::vector<std::string> GhostscriptStacks(const std::vector<Snippet>& snippets) {
  std::string program = kPrinter;
  for (size_t i = 0; i < snippets.size(); ++i) {
    // Each snippet runs between save and restore, and stopped catches its errors so that the next
    // one still runs. The loop counts from count - 1 down to 0, which prints the bottom object
    // first and does nothing for an empty stack. Both stacks are cleared before restore, which
    // fails while they hold composite objects newer than the save.
    program += "(\\n@@\\n) print /__s save def " + Hex(snippets[i].text) +
               " cvx stopped { (@error ) print } if "
               "count 1 sub -1 0 { index __canon ( ) print } for clear cleardictstack "
               "__s restore\n";
  }
  // A last marker closes the part of the last snippet; without it that part would be left out
  // below.
  program += "(\\n@@\\n) print flush quit\n";
  const auto ghostscript = quill::testing::RunProgram(
      {{"gs", "-q", "-dSAFER", "-dNODISPLAY", "-dNOPAUSE", "-dBATCH", "-"}, "", program, true});
  EXPECT_EQ(ghostscript.status, 0) << ghostscript.errors;
  const std::string& output = ghostscript.output;
  // The output is cut at the markers: text before the first one, then one part per snippet.
  std::vector<std::string> stacks;
  const std::string marker = "\n@@\n";
  size_t at = output.find(marker);
  while (at != std::string::npos) {
    // The marker that ends one part also begins the next, so n snippets need n + 1 markers to give
    // n parts.
    const size_t next = output.find(marker, at + marker.size());
    if (next == std::string::npos) break;
    stacks.push_back(Trim(output.substr(at + marker.size(), next - at - marker.size())));
    at = next;
  }
  return stacks;
}

// Reals may differ by a relative 1e-5, because the two interpreters need not print the same
// digits; below 1 the limit is an absolute 1e-5. Around 1000 it allows 0.01. Any other word must
// match exactly, so int:1 and real:1.0 are different.
bool SameWord(const std::string& a, const std::string& b) {
  if (a.rfind("real:", 0) == 0 && b.rfind("real:", 0) == 0) {
    const double x = std::strtod(a.c_str() + 5, nullptr);
    const double y = std::strtod(b.c_str() + 5, nullptr);
    return std::fabs(x - y) <= 1e-5 * std::max({1.0, std::fabs(x), std::fabs(y)});
  }
  return a == b;
}

// Compares word by word, so the amount of space between objects does not matter. The printer
// writes a string's bytes as numbers joined by commas, which keeps a string with spaces in one
// word.
bool SameStack(const std::string& ours, const std::string& theirs) {
  std::istringstream a(ours), b(theirs);
  std::vector<std::string> x, y;
  for (std::string w; a >> w;) x.push_back(w);
  for (std::string w; b >> w;) y.push_back(w);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!SameWord(x[i], y[i])) return false;
  }
  return true;
}

class DifferentialTest : public PostScriptTest {};

TEST_F(DifferentialTest, StacksAgreeWithGhostscriptExceptTheListedDeviations) {
  const std::vector<Snippet> snippets = LoadSnippets();
  // A data file that cannot be opened yields no snippets, and the loop would then pass without
  // testing anything.
  ASSERT_GE(snippets.size(), 150u);
  const std::vector<std::string> theirs = GhostscriptStacks(snippets);
  // Results are matched to snippets by position, so a missing part would shift all that follow it.
  ASSERT_EQ(theirs.size(), snippets.size()) << "ghostscript ran every snippet";
  int agreed = 0, deviations = 0;
  for (size_t i = 0; i < snippets.size(); ++i) {
    const Snippet& s = snippets[i];
    const RunResult ours = Run(s.text);
    // An ordinary snippet has to run without error on both sides and leave the same stack. A
    // listed deviation has to give its stated stack and also still differ from ghostscript, so an
    // entry that has become outdated fails the test.
    if (!s.deviation) {
      EXPECT_EQ(theirs[i].find("@error"), std::string::npos) << s.text << ": " << theirs[i];
      EXPECT_EQ(ours.failure, 0) << s.text;
      EXPECT_TRUE(SameStack(ours.stack, theirs[i]))
          << s.text << "\n  ours: " << ours.stack << "\n  gs:   " << theirs[i];
      // Compared again because a failed expectation does not end the loop, and the printed total
      // should count only real agreements.
      agreed += SameStack(ours.stack, theirs[i]) ? 1 : 0;
    } else {
      EXPECT_TRUE(SameStack(ours.stack, s.ours)) << ours.stack << " for " << s.reason << ": " << s.text;
      EXPECT_FALSE(SameStack(ours.stack, theirs[i]))
          << s.reason << ": ghostscript agrees now (" << theirs[i] << ")";
      ++deviations;
    }
  }
  std::printf("differential: %d snippets agree with ghostscript, %d listed deviations\n", agreed,
              deviations);
}

}  // namespace
