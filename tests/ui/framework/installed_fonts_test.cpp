// Importing a character from an installed TrueType font: the code typed, the installed-font
// lookup, the family list, glyph outlines against fontTools, the notice trail of a 'cvt '
// table, the import through recording services, and the dialog.
#include "ui/framework/services/installed_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>

#include "dialog_test_env.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/services/notice_trail.h"
#include "ui/framework/services/truetype_reader.h"
#include "winapi/headless.h"

namespace ui::framework {
namespace {

using testing::DialogTest;

// The lookup test compares this path letter for letter with what FindInstalledFontFile answers, so
// the tests need the font installed at exactly this place.
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kJudge[] = QUILL_SOURCE_DIR "/tests/ui/framework/truetype_judge.py";

// The arguments are pasted into a shell command line as they stand, so blanks separate them. A
// judge that cannot start gives an empty string, and its exit status is not looked at; callers
// notice from what is missing.
std::string RunJudge(const std::string& arguments) {
  const std::string command = std::string("/usr/bin/python3 ") + kJudge + " " + arguments;
  // pclose is the deleter, so the child is waited for on return; a null pipe is not passed to it.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  size_t n;
  while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
  return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The contours in the judge's notation, coordinates as decimals.
std::string Describe(const std::vector<ImportedContour>& contours) {
  std::ostringstream out;
  // The default six digits would print 1234.5678 as 1234.57, which is 0.0022 off and already
  // beyond the tolerance the outline test allows.
  out.precision(10);
  // Coordinates are 16.16 fixed point: 98304 prints as 1.5.
  auto p = [&](Fixed x, Fixed y) { out << ' ' << x / 65536.0 << ' ' << y / 65536.0; };
  bool firstContour = true;
  for (const ImportedContour& c : contours) {
    out << (firstContour ? "" : " ") << 'M';
    firstContour = false;
    p(c.startX, c.startY);
    // A triangle closed by a straight line has three segments but prints as M, two L and Z. A last
    // curve is kept even if it ends at the start, since Z would not tell its shape.
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const ImportedSegment& s = c.segments[i];
      // The line back to the start belongs to the close.
      if (i + 1 == c.segments.size() && !s.curve && s.x == c.startX && s.y == c.startY) break;
      out << (s.curve ? " C" : " L");
      if (s.curve) {
        p(s.x1, s.y1);
        p(s.x2, s.y2);
      }
      p(s.x, s.y);
    }
    out << " Z";
  }
  return out.str();
}

// Compares two outlines written as words, numbers within `tolerance`.
::testing::AssertionResult SameOutline(const std::string& expected, const std::string& actual, double tolerance) {
  std::istringstream e(expected), a(actual);
  std::string we, wa;
  while (true) {
    // Both streams are read on every turn, in separate declarations; joining the reads with &&
    // would leave one a word behind when the other ends.
    const bool moreE = static_cast<bool>(e >> we), moreA = static_cast<bool>(a >> wa);
    if (!moreE && !moreA) return ::testing::AssertionSuccess();
    if (moreE != moreA) return ::testing::AssertionFailure() << "lengths differ:\n" << expected << "\n" << actual;
    // A word is a number if it ends in a digit, so "-12.5" is compared by value and the letters M,
    // L, C and Z by equality.
    const bool numeric = !we.empty() && (std::isdigit(static_cast<unsigned char>(we.back())) != 0);
    if (numeric ? std::fabs(std::stod(we) - std::stod(wa)) > tolerance : we != wa) {
      return ::testing::AssertionFailure() << we << " vs " << wa << " in\n" << expected << "\n" << actual;
    }
  }
}

TEST(CharacterCode, TypedTextsGiveTheirCodes) {
  // Four leading hexadecimal digits, with or without '$', give the code, and what follows is
  // ignored: "12345" is 0x1234. Failing that, two or three decimal digits are a decimal number.
  // Otherwise the first character stands for itself, so "7" is 0x37, "$41" is the dollar sign and
  // "6a" is the digit 6.
  const struct {
    const char* text;
    uint16_t code;
  } cases[] = {
      {"", 0},          {"65", 65},        {"650", 650},     {"0041", 0x41},  {"$0041", 0x41},
      {"abc", 0x61},    {"12345", 0x1234}, {"7", 0x37},      {"$41", 0x24},   {"00e9", 0xE9},
      {"\xC3\xA9", 0xE9}, {"FFFFx", 0xFFFF}, {"6a", 0x36},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCharacterCode(c.text), c.code) << '"' << c.text << '"';
  // Each field starts with something other than its reset value, so each check below proves that
  // the reset wrote it.
  CharacterChoice choice{7, "Some Family", 0x30, 1};
  ResetCharacterChoice(choice);
  EXPECT_EQ(choice.fontIndex, 1);
  EXPECT_EQ(choice.familyName, "");
  EXPECT_EQ(choice.code, 0x41);
  EXPECT_EQ(choice.accepted, 0);
}

TEST(InstalledFontLookup, ExactNameTrueTypeSuffixThenACollection) {
  // Each pair is a font's registered name and its file. The third and fourth names both join two
  // families with '&', but only the third belongs to a .TTC file.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Alpha Sans (TrueType)", "AlphaSans.ttf"},
      {"Beta", "/opt/fonts/Beta.ttf"},
      {"Gamma Mono & Gamma Sans (TrueType)", "gamma.TTC"},
      {"Delta Sans & Delta Serif (TrueType)", "delta.ttf"},
  };
  // Whole names match without regard to case, with or without the "(TrueType)" suffix. A family
  // inside a joined name is found only for a collection file and only in its exact case: "Gamma
  // Sans" is found, "gamma sans" and "Delta Serif" are not.
  const struct {
    const char* name;
    const char* file;  // null: not found
  } cases[] = {
      {"alpha sans", "AlphaSans.ttf"}, {"BETA", "/opt/fonts/Beta.ttf"}, {"Gamma Sans", "gamma.TTC"},
      {"gamma sans", nullptr},         {"Delta Serif", nullptr},        {"Epsilon", nullptr},
  };
  for (const auto& c : cases) {
    const auto found = FindFontValue(values, c.name);
    if (c.file == nullptr) {
      EXPECT_FALSE(found) << c.name;
    } else {
      // The fallback text turns a missing result into an ordinary mismatch, where reading an empty
      // optional would be undefined.
      EXPECT_EQ(found.value_or("none"), c.file) << c.name;
    }
  }
  std::string path;
  ASSERT_TRUE(FindInstalledFontFile("DejaVu Sans", &path));
  EXPECT_EQ(path, kDejaVuSans);
  EXPECT_FALSE(FindInstalledFontFile("No Such Family", &path));

  const std::string families = TrueTypeFamilyList().value_or("");
  // The bar belongs to the search text: without it "DejaVu Sans Mono" would satisfy the check too.
  EXPECT_NE(families.find("DejaVu Sans|"), std::string::npos) << families;
  // Each name is closed by a bar, the last one included; the dialog test cuts the second name out
  // between two bars.
  EXPECT_EQ(families.back(), '|');
  // Windows lists the vertical-writing twins of fonts under names that begin with '@'; they must
  // not be offered.
  EXPECT_EQ(families.find('@'), std::string::npos);
}

TEST(TrueTypeReaderOutlines, FiftyDejaVuGlyphsAsFontToolsDrawsThem) {
  std::string codes;
  std::vector<uint32_t> list;
  // 26 capitals and the 24 small letters up to 'x' make the fifty; the three codes added below
  // bring the list to 53.
  for (uint32_t c = 'A'; c <= 'Z'; ++c) list.push_back(c);
  for (uint32_t c = 'a'; c <= 'x'; ++c) list.push_back(c);
  list.insert(list.end(), {0xE9, 0xC5, 0x2030});  // composites and a curve-heavy sign
  // Every code brings its own leading blank, so the string can follow the size in the judge's
  // arguments directly.
  for (uint32_t c : list) codes += " " + std::to_string(c);
  // The import drops contours of a single point (anchors of the hinting), which fontTools draws.
  const std::regex lonePoint(" ?M -?[0-9.]+ -?[0-9.]+ Z");
  std::istringstream judged(RunJudge(std::string("outlines ") + kDejaVuSans + " 1000" + codes));

  // The em is 1000 in fixed point, the same size the judge was given, so both outlines share one
  // scale.
  const TrueTypeReader reader(ReadBytes(kDejaVuSans), 1000 * 65536);
  int compared = 0;
  std::string codeLine, outline;
  // The judge answers with two lines per glyph, the decimal code and then the outline. With no
  // output the loop is skipped, and only the count after it shows that nothing was compared.
  while (std::getline(judged, codeLine) && std::getline(judged, outline)) {
    const uint32_t code = std::stoul(codeLine);
    std::vector<ImportedContour> contours;
    ASSERT_TRUE(ReadImportedGlyph(reader, code, &contours)) << code;
    // Removing a leading contour may leave a blank in front, which does no harm because
    // SameOutline splits at white space.
    outline = std::regex_replace(outline, lonePoint, "");
    EXPECT_TRUE(SameOutline(outline, Describe(contours), 0.002)) << "code " << code;
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(list.size())) << "fontTools judged every glyph";
  // 'A' is 1401 units wide in an em of 2048, so at size 1000 it is 684.08203125, or 44832000 in
  // fixed point. The double factor keeps the product from overflowing int.
  EXPECT_EQ(reader.AdvanceWidth('A'), static_cast<Fixed>(std::lround(1401 * 1000 * 65536.0 / 2048)));
  std::vector<ImportedContour> none;
  EXPECT_FALSE(ReadImportedGlyph(reader, ' ', &none)) << "a space has no outline";
  // Windows platform, Unicode encoding, US English, name 1: the family name. A record that does
  // not exist gives an empty string, not a failure.
  EXPECT_EQ(reader.NameRecord(3, 1, 0x409, 1), "DejaVu Sans");
  EXPECT_EQ(reader.NameRecord(0x7FFF, 0x7FFF, 0x7FFF, 99), "");
}

TEST(TrueTypeReaderOutlines, AFileWithoutCharacterMapOrHeadIsRefused) {
  std::vector<uint8_t> notAFont(64, 0);
  int16_t code = 0;
  // The constructor itself must fail. The handler is the only place that sets the code, so it
  // would stay 0 if construction succeeded.
  TryWithFrame([&] { TrueTypeReader reader(notAFont, 65536); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -108);
}

// Writes 16-bit units high byte first, the order of TrueType tables: 0x4142 becomes the bytes of
// "AB".
std::vector<uint8_t> Units(std::initializer_list<uint16_t> units) {
  std::vector<uint8_t> out;
  for (uint16_t u : units) {
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u));
  }
  return out;
}

TEST(NoticeTrail, StringsAtTheEndOfTheControlValues) {
  using Trail = std::optional<std::vector<std::string>>;
  // Read from the end: the last unit is the trail's length in units, itself included, and the one
  // before it the number of strings. In the first case 7 covers all but the leading 5, and 2
  // counts "ABC" and "de". Each string is padded to a whole unit and followed by a zero unit.
  const struct {
    const char* what;
    std::vector<uint8_t> cvt;
    Trail expected;
  } cases[] = {
      {"two strings, the odd one padded",
       Units({5, 0x4142, 0x4300, 0, 0x6465, 0, 2, 7}), Trail({{"ABC", "de"}})},
      {"a repeat counts but is kept once", Units({0x4142, 0, 0x4142, 0, 2, 6}), Trail({{"AB"}})},
      {"count differs from the strings found", Units({0x4142, 0, 3, 4}), std::nullopt},
      {"trail longer than the table", Units({0x4142, 0, 1, 9}), std::nullopt},
      {"no trail units", Units({0x4142, 0, 1, 0}), std::nullopt},
      {"four bytes are no trail", Units({0, 2}), std::nullopt},
      {"an empty trail", Units({1, 2, 0, 2}), Trail(std::vector<std::string>{})},
  };
  // An absent trail and an empty one are different answers: the last case, with count 0 and length
  // 2, must give an empty list and not nullopt.
  for (const auto& c : cases) EXPECT_EQ(ReadNoticeTrail(c.cvt), c.expected) << c.what;

  NoticeSource source{"Owner", "Name", "Org", "Font", "Notice"};
  EXPECT_EQ(BuildNoticeNote(source), "Owner %Name: Name %Org: Org %Font: Font %Notice: Notice");
}

// Services that record what the import hands to the document side.
struct Recorded {
  int performed = 0;
  bool replace = false;
  std::vector<ImportedContour> contours;
  Fixed advance = 0;
  std::vector<std::string> notices;
};

// Puts recording services in place of the document side for each test. They capture the fixture,
// so they must be withdrawn before it is destroyed.
class CharacterImportTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    CharacterImportServices s;
    s.fontEm = [](ObjRef) { return Fixed{1000 * 65536}; };
    s.perform = [this](ObjRef, bool replace, ObjRef, const std::vector<ImportedContour>& contours, Fixed advance) {
      ++recorded.performed;
      recorded.replace = replace;
      recorded.contours = contours;
      recorded.advance = advance;
    };
    s.hasFont = [](ObjRef) { return true; };
    s.addNotices = [this](ObjRef, const std::vector<std::string>& texts) { recorded.notices = texts; };
    // Font and notice are left empty here; the import has to fill them from the font's own names,
    // as the expected note of the crafted font shows.
    s.identity = [] { return NoticeSource{"Owner", "Me", "Us", "", ""}; };
    SetCharacterImportServices(s);
  }
  void TearDown() override {
    ResetCharacterImport();
    DialogTest::TearDown();
  }
  Recorded recorded;
};

TEST_F(CharacterImportTest, ACraftedFontsNoticesReachTheTrail) {
  const std::string crafted = ::testing::TempDir() + "/crafted_notice.ttf";
  // The judge writes the font file; its text output is of no interest here.
  RunJudge("craft " + crafted);
  ImportCharacterFromFile(crafted, 1, true, 2, 'A');
  ASSERT_EQ(recorded.performed, 1);
  EXPECT_TRUE(recorded.replace);
  ASSERT_EQ(recorded.contours.size(), 1u);
  // The closing line is counted as a segment here, unlike in Describe, which leaves it to the Z.
  EXPECT_EQ(recorded.contours[0].segments.size(), 4u) << "three lines and the close";
  EXPECT_EQ(recorded.advance, 600 * 65536);
  // The strings of the font's own trail come first, and the note built from the user's identity
  // and the font's names is added behind them.
  const std::vector<std::string> expected = {
      "First trail notice", "Second one",
      "Owner %Name: Me %Org: Us %Font: Crafted Notice %Notice: Crafted copyright 2026"};
  EXPECT_EQ(recorded.notices, expected);

  // The record is emptied, or the count of the first import would hide whether the second one did
  // anything.
  recorded = {};
  ImportCharacterFromFile(crafted, 1, false, 2, 'B');
  EXPECT_EQ(recorded.performed, 0) << "a code without a glyph changes nothing";
  std::remove(crafted.c_str());
}

TEST_F(CharacterImportTest, FailuresAndAMissingFamily) {
  int16_t code = 0;
  // Runs a body and returns its failure code. The code is cleared first, so 0 means that this body
  // did not fail, whatever an earlier one did.
  auto failureOf = [&](auto body) {
    code = 0;
    TryWithFrame(body, [&](int16_t c, int32_t) { code = c; });
    return code;
  };
  EXPECT_EQ(failureOf([] { ImportCharacterFromFile("/nonexistent/font.ttf", 1, false, 2, 'A'); }), 5);
  const std::string text = ::testing::TempDir() + "/not_a_font.ttf";
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the import opens it.
  std::ofstream(text) << "plain text, no tables";
  EXPECT_EQ(failureOf([&] { ImportCharacterFromFile(text, 1, false, 2, 'A'); }), -108);
  std::remove(text.c_str());

  CharacterChoice choice;
  choice.familyName = "No Such Family";
  // A family that is not installed ends the import quietly: no failure is raised and nothing is
  // performed.
  ImportTrueTypeCharacter(1, false, 2, choice);
  EXPECT_EQ(recorded.performed, 0);

  // The font and the glyph are good here, so the failure can only come from the withdrawn
  // services.
  ResetCharacterImport();
  EXPECT_EQ(failureOf([] { ImportCharacterFromFile(kDejaVuSans, 1, false, 2, 'A'); }), kErrPendingService);
}

TEST_F(CharacterImportTest, TheDialogReadsTheFamilyAndTheCode) {
  CharacterChoice choice;
  choice.code = 0x42;
  int steps = 0;
  // The dialog keeps control until it is closed, so the input has to come from this handler, one
  // step per call.
  winapi::headless::SetIdleHandler([&]() {
    switch (steps++) {
      case 0:
        EXPECT_EQ(ReadDialogItemText(kImportCodeItem), "B") << "the kept code is shown";
        SetDialogItemText(kImportCodeItem, "$0041");
        SetPopupSelection(kImportFamilyItem, 2);
        return true;
      case 1:
        testing::ClickControl(testing::Control(1));
        return true;
      default:
        return false;
    }
  });
  EXPECT_TRUE(ChooseTrueTypeCharacter(choice, true));
  // The handler refers to locals of this test and must be removed before they go out of scope.
  winapi::headless::SetIdleHandler({});
  EXPECT_EQ(DialogStackDepth(), 0) << "torn down";
  EXPECT_EQ(choice.code, 0x41);
  EXPECT_EQ(choice.fontIndex, 2);
  const std::string families = TrueTypeFamilyList().value_or("");
  const size_t firstBar = families.find('|');
  // The popup counts from 1, so choice 2 is the second name. In "A|B|C|" the first bar is at 1 and
  // the next at 3, which cuts out one character at 2: "B".
  EXPECT_EQ(choice.familyName, families.substr(firstBar + 1, families.find('|', firstBar + 1) - firstBar - 1));

  // Cancel: not accepted, and without keep the choice starts from its reset values.
  steps = 1;
  winapi::headless::SetIdleHandler([&]() {
    // Clicks only once: the first call compares 1 and goes on, the next compares 2 and stops.
    if (steps++ > 1 || testing::Control(kImportCodeItem) == nullptr) return false;
    EXPECT_EQ(ReadDialogItemText(kImportCodeItem), "A");
    testing::ClickControl(testing::Control(2));
    return true;
  });
  EXPECT_FALSE(ChooseTrueTypeCharacter(choice, false));
  winapi::headless::SetIdleHandler({});
  EXPECT_EQ(choice.accepted, 0);
}

}  // namespace
}  // namespace ui::framework
