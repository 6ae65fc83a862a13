// Metric and kerning equivalence files: the exact bytes written, the lenient readers' rules
// for invalid items, escaped texts that come back as they were (also when Ghostscript
// tokenises the file), and whole files through the byte layer.
#include "app/metrics/equivalence_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "tests/support/run_program.h"

namespace app::metrics {
namespace {

// Checks that metric and kerning rows survive being turned into PostScript-like text and read
// again, and that damaged items are dropped without losing the sound ones. Rows go through
// MetricEquFileText or KernEquFileText; the result is compared as exact text, read back through
// ReadMetric or ReadKern, written to disk and imported, or run by Ghostscript. The two unit scales
// are shared state that the stored offsets depend on, so the metric tests set them before they
// write or read anything.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Both unit scales at 1000 per em, so unit offsets are written as they are shown.
struct EqualUnits {
  // The scales are 16.16 values, hence the shift. They outlive this object, so the destructor puts
  // the defaults back; otherwise a later test would inherit them.
  EqualUnits() {
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  ~EqualUnits() { ResetEmUnitScales(); }
};

// The rows come in by value and are returned, so a test can pass rows already present and see what
// is added. The code lookup knows 65 only; another code gives an empty text, which is no valid
// base.
std::vector<MetricEquRow> ReadMetric(const std::string& text, std::vector<MetricEquRow> rows = {}) {
  ReadMetricEquText(Bytes(text), [](int32_t code) { return code == 65 ? std::string("A") : std::string(); }, rows);
  return rows;
}

std::vector<KernEquRow> ReadKern(const std::string& text, std::vector<KernEquRow> rows = {}) {
  ReadKernEquText(Bytes(text), rows);
  return rows;
}

TEST(EquivalenceFiles, MetricFileBytesAndReadBack) {
  EqualUnits units;
  const std::vector<MetricEquRow> rows = {{0x0501, "A", "BC", 10.0}};
  const std::string text = MetricEquFileText(rows);
  // An item is base, offset with six decimals, flags in decimal and members, so 0x0501 appears as
  // 1281. Lines end in a carriage return, and one more follows the end mark.
  EXPECT_EQ(text, "MetricEquData\r(A) 10.000000 1281 (BC) NewEquItem\rMetricEquDataEnd\r\r");
  EXPECT_EQ(ReadMetric(text), rows);
}

TEST(EquivalenceFiles, UnitOffsetsAreStoredInTheFontsUnitsAndPercentagesAsThey) {
  ResetEmUnitScales();  // 125 stored units per 1000 shown
  const std::vector<MetricEquRow> rows = {{kMetEquUnits | kMetEquLeft, "A", "B", 10.0},
                                          {kMetEquPercent | kMetEquWidth, "H", "N", -100.0}};
  // A units offset is scaled by 125/1000 on writing, 10 to 1.25, and back on reading. A percentage
  // is a ratio, so -100 stays as it is whatever the scales are.
  const std::string text = MetricEquFileText(rows);
  EXPECT_NE(text.find("(A) 1.250000 1025 (B)"), std::string::npos) << text;
  EXPECT_NE(text.find("(H) -100.000000 4098 (N)"), std::string::npos) << text;
  EXPECT_EQ(ReadMetric(text), rows);
}

TEST(EquivalenceFiles, MetricReaderKeepsOnlyValidItems) {
  EqualUnits units;
  const MetricEquRow a{0x0501, "A", "B", 10.0};
  struct Case {
    const char* name;
    std::string text;
    std::vector<MetricEquRow> expected;
  };
  // The flag cases start from 1281: 9473 adds 8192, 17665 adds 16384, and 4294968577 adds 2 to the
  // power 32, which would pass as 1281 if it were cut to 32 bits. An item counts once NewEquItem
  // is reached, even if the section's end mark never comes. A lone byte C9 reads as É, UTF-8 C3
  // 89, while 9D has no character in that set and costs the whole item.
  const std::vector<Case> cases = {
      {"plain item", "MetricEquData (A) 10 1281 (B) NewEquItem MetricEquDataEnd", {a}},
      {"working mark dropped", "MetricEquData (A) 10 9473 (B) NewEquItem MetricEquDataEnd", {}},
      {"unknown bit dropped", "MetricEquData (A) 10 17665 (B) NewEquItem MetricEquDataEnd", {}},
      {"flags beyond 32 bits dropped", "MetricEquData (A) 10 4294968577 (B) NewEquItem", {}},
      {"empty base dropped", "MetricEquData () 10 1281 (B) NewEquItem", {}},
      {"empty members dropped", "MetricEquData (A) 10 1281 () NewEquItem", {}},
      {"glyph code as base", "MetricEquData 65 10.0 1281 (B) NewEquItem", {a}},
      {"stray tokens skipped", "% note\r junk MetricEquData [ (A) /x 10 {} 1281 7.5 (B) NewEquItem", {a}},
      {"nothing before the header", "(A) 10 1281 (B) NewEquItem", {}},
      {"nothing after the end", "MetricEquData MetricEquDataEnd (A) 10 1281 (B) NewEquItem", {}},
      {"Windows Latin 1 members", "MetricEquData (A) 10 1281 (\xC9) NewEquItem", {{0x0501, "A", "\xC3\x89", 10.0}}},
      {"members with no Windows Latin 1 meaning dropped", "MetricEquData (A) 10 1281 (\x9D) NewEquItem", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadMetric(c.text), c.expected) << c.name;
}

TEST(EquivalenceFiles, ReadingAppendsToTheRowsThere) {
  EqualUnits units;
  const MetricEquRow kept{kMetEquPercent, "O", "Q", 5.0};
  const std::vector<MetricEquRow> rows = ReadMetric("MetricEquData (A) 10 1281 (B) NewEquItem", {kept});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], kept);
  const KernEquRow kern{0, 0, "X", "Y"};
  // Positions in the second section must count from the first row this read adds. Counted from the
  // start of the vector, V would land in the kept row and A would have no partner.
  const std::vector<KernEquRow> kerns = ReadKern(KernEquFileText(std::vector<KernEquRow>{{512, 0, "A", "V"}}), {kern});
  ASSERT_EQ(kerns.size(), 2u);
  EXPECT_EQ(kerns[0], kern);
  EXPECT_EQ(kerns[1], (KernEquRow{512, 0, "A", "V"}));
}

TEST(EquivalenceFiles, KerningFileBytesAndReadBack) {
  const std::vector<KernEquRow> rows = {{512, 512, "A B C", "V W"}};
  const std::string text = KernEquFileText(rows);
  // Each row is split over two sections, first sides and then second sides, so its halves are tied
  // only by their place. The two zeros are placeholders; the flags are the third number.
  EXPECT_EQ(text,
            "KernEquData1\r0 0 512 (A B C) NewEquItem\rKernEquData1End\r\r"
            "KernEquData2\r0 0 512 (V W) NewEquItem\rKernEquData2End\r\r");
  EXPECT_EQ(ReadKern(text), rows);
}

TEST(EquivalenceFiles, KerningReaderPairsTheSectionsByPosition) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<KernEquRow> expected;
  };
  // The trailing space keeps the end mark apart from the section appended to it.
  const std::string one = "KernEquData1 0 0 512 (A) NewEquItem 0 0 0 (B) NewEquItem 0 0 0 (C) NewEquItem KernEquData1End ";
  // An invalid first side leaves an empty row to hold its place. The item with flags 1 does so, V
  // meets that row and it is deleted, and B still pairs with W; dropping it at once would pair B
  // with V. An invalid second side takes its row with it, while an absent one leaves the row with
  // an empty second text. Byte 83 is É in Mac Roman.
  const std::vector<Case> cases = {
      {"second section shorter",
       one + "KernEquData2 0 0 0 (V) NewEquItem 0 0 512 (W) NewEquItem KernEquData2End",
       {{512, 0, "A", "V"}, {0, 512, "B", "W"}, {0, 0, "C", ""}}},
      {"invalid first side: empty row deleted by its partner",
       "KernEquData1 0 0 1 (A) NewEquItem 0 0 0 (B) NewEquItem KernEquData1End "
       "KernEquData2 0 0 0 (V) NewEquItem 0 0 0 (W) NewEquItem KernEquData2End",
       {{0, 0, "B", "W"}}},
      {"invalid second side deletes its row",
       "KernEquData1 0 0 0 (A) NewEquItem 0 0 0 (B) NewEquItem KernEquData1End "
       "KernEquData2 0 0 0 () NewEquItem 0 0 0 (W) NewEquItem KernEquData2End",
       {{0, 0, "B", "W"}}},
      {"first section without a second", "KernEquData1 0 0 0 (A) NewEquItem KernEquData1End", {{0, 0, "A", ""}}},
      {"string and real placeholders", "KernEquData1 (x) 1.5 0 (A) NewEquItem KernEquData1End", {{0, 0, "A", ""}}},
      {"nothing after the end",
       "KernEquData1 0 0 0 (A) NewEquItem KernEquData1End KernEquData2 KernEquData2End 0 0 0 (V) NewEquItem",
       {{0, 0, "A", ""}}},
      {"Mac Roman text", "KernEquData1 0 0 0 (\x83) NewEquItem KernEquData1End", {{0, 0, "\xC3\x89", ""}}},
      {"empty file", "", {}},
      {"no header", "0 0 0 (A) NewEquItem KernEquData1End", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadKern(c.text), c.expected) << c.name;
}

// Texts that an unescaped writer would break: parentheses, backslashes, an attempt to inject
// an item, and glyph names beyond ASCII.
const std::vector<std::string> kAwkwardTexts = {"(", ")", "a)b", "\\", "x\\)y", ") 0 0 (Z) NewEquItem (",
                                                 "/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "((A))"};

TEST(EquivalenceFiles, EscapedTextsComeBackAsTheyWere) {
  EqualUnits units;
  std::vector<MetricEquRow> metric;
  std::vector<KernEquRow> kern;
  for (const std::string& t : kAwkwardTexts) {
    // One field has a letter more than the other, so swapped fields would show up as a difference.
    metric.push_back({kMetEquUnits | kMetEquRight, t, t + "B", 3.5});
    kern.push_back({kKernEquLinkAll, 0, t, "V" + t});
  }
  EXPECT_EQ(ReadMetric(MetricEquFileText(metric)), metric);
  EXPECT_EQ(ReadKern(KernEquFileText(kern)), kern);
}

std::string TempPath(const std::string& name) {
  // The process id keeps test programs running at the same time from overwriting each other's
  // files.
  return (std::filesystem::temp_directory_path() / ("quill_equ_" + std::to_string(getpid()) + "_" + name)).string();
}

TEST(EquivalenceFiles, WholeFilesThroughTheByteLayer) {
  EqualUnits units;
  const std::string path = TempPath("a.meq");
  const std::vector<MetricEquRow> rows = {{0x0501, "A", "BC", 10.0}};
  ASSERT_TRUE(WriteEquFile(path, MetricEquFileText(rows)));
  std::vector<MetricEquRow> read;
  // The base is written as a string, so no glyph code has to be looked up and null will do.
  ASSERT_TRUE(ImportMetricEquFile(path, nullptr, read));
  EXPECT_EQ(read, rows);
  std::filesystem::remove(path);

  std::vector<KernEquRow> none;
  EXPECT_FALSE(ImportKernEquFile(TempPath("missing.keq"), none));
  EXPECT_TRUE(none.empty());
  int error = 0;
  EXPECT_FALSE(WriteEquFile(TempPath("no/such/folder.keq"), "x", &error));
  EXPECT_NE(error, 0);
}

TEST(EquivalenceFiles, AStringWithoutItsEndIsASyntaxFailureKeepingEarlierRows) {
  EqualUnits units;
  std::vector<MetricEquRow> rows;
  // The failure leaves the reader midway, so rows is filled by reference here; ReadMetric would
  // not get as far as returning them. The first item is complete before the unclosed string is
  // reached, and stays.
  const bool ended = TryWithFrame(
      [&] {
        ReadMetricEquText(Bytes("MetricEquData (A) 1 1281 (B) NewEquItem (C) 1 1281 (D"), nullptr, rows);
      },
      [](int16_t, int32_t) {});
  EXPECT_FALSE(ended);
  EXPECT_EQ(rows.size(), 1u);
}

// Ghostscript runs a written file after a prelude that defines the section names and
// NewEquItem as procedures printing what is on the stack, one field a line.
std::string Ghostscript(const std::string& prelude, const std::string& file_text) {
  const std::string pre = TempPath("prelude.ps"), file = TempPath("file.ps");
  // Each stream is a temporary, closed at the end of its statement, so Ghostscript finds complete
  // files. Binary mode keeps the carriage returns as written.
  std::ofstream(pre, std::ios::binary) << prelude;
  std::ofstream(file, std::ios::binary) << file_text;
  const auto run = quill::testing::RunProgram(
      {{"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNODISPLAY", pre, file}, "", "", true});
  std::filesystem::remove(pre);
  std::filesystem::remove(file);
  // A text is returned because GTEST_SKIP leaves only the function it stands in, so the test
  // itself must do the skipping.
  if (run.status == -1) return "no ghostscript";
  EXPECT_EQ(run.status, 0) << run.errors;
  return run.output;
}

TEST(EquivalenceFiles, GhostscriptTokenisesWrittenFilesIntoTheSameRows) {
  EqualUnits units;
  std::vector<MetricEquRow> metric;
  std::vector<KernEquRow> kern;
  std::string metric_expected = "MetricEquData\n", kern_first, kern_second;
  for (const std::string& t : kAwkwardTexts) {
    metric.push_back({kMetEquUnits | kMetEquRight, t, t + "B", 3.5});
    // The offset is printed from the parsed number, so 3.500000 comes out as 3.5. Texts are
    // expected byte for byte; a missing escape would change a line or add one.
    metric_expected += "[" + t + "][3.5][2049][" + t + "B]\n";
    kern.push_back({kKernEquLinkAll, 0, t, "V" + t});
    kern_first += "[512][" + t + "]\n";
    kern_second += "[0][V" + t + "]\n";
  }
  metric_expected += "MetricEquDataEnd\n";
  // Strings are printed raw and other values through their text form. The brackets show where a
  // field starts and ends, even if it holds spaces or parentheses.
  const std::string show = "/show { (\\[) print dup type /stringtype eq { print } { =string cvs print } ifelse (\\]) print } def\n";
  const std::string sections =
      "/MetricEquData { (MetricEquData\\n) print } def /MetricEquDataEnd { (MetricEquDataEnd\\n) print } def\n"
      "/KernEquData1 { (KernEquData1\\n) print } def /KernEquData1End { (KernEquData1End\\n) print } def\n"
      "/KernEquData2 { (KernEquData2\\n) print } def /KernEquData2End { (KernEquData2End\\n) print } def\n";
  // The stack holds base, offset, flags and members, with members on top. Rolling four brings up
  // the base, rolling three the offset, and exch the flags, so the fields print in file order.
  const std::string metric_out = Ghostscript(
      show + sections + "/NewEquItem { 4 -1 roll show 3 -1 roll show exch show show (\\n) print } def\n",
      MetricEquFileText(metric));
  if (metric_out == "no ghostscript") GTEST_SKIP() << "gs is not installed";
  EXPECT_EQ(metric_out, metric_expected);
  // Here the stack is 0, 0, flags, text. The roll lifts the two zeros above the rest, the pops
  // discard them, and exch brings the flags up to print before the text.
  const std::string kern_out =
      Ghostscript(show + sections + "/NewEquItem { 4 2 roll pop pop exch show show (\\n) print } def\n",
                  KernEquFileText(kern));
  EXPECT_EQ(kern_out, "KernEquData1\n" + kern_first + "KernEquData1End\nKernEquData2\n" + kern_second +
                          "KernEquData2End\n");
}

}  // namespace
}  // namespace app::metrics
