// Kerning of TrueType and OpenType fonts opened into documents: the pairs a document holds
// after the read, by glyph name and in font units, equal the pairs fontTools reads from the
// same font (GPOS pair adjustments of the 'kern' feature, format 1 and format 2 expanded to
// glyphs, and the pair lists of a 'kern' table).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/library_open.h"
#include "bridge/received_fonts.h"
#include "model/document/encodings.h"
#include "model/document/kerning.h"
#include "model/document/tag_values.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/object.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/bridge/receiver_driver.h"
#include "tests/model/document/kerning_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace bridge {
namespace {

using testing::Real;

const std::string kJudge = std::string(QUILL_SOURCE_DIR) + "/tests/bridge/kerning_judge.py";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kTexGyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";

struct PairWalk {
  ObjRef font;
  double unitsPerEm;
  std::vector<std::string> lines;
};

std::string NameAt(ObjRef font, int32_t code) {
  char name[kNameBufferSize];
  GetNameString(EncodingVectorGet(TagObject(font, kTagEncoding), code), name);
  return name;
}

// "left right value" per pair of the document font, in font units, sorted.
std::string DocumentPairs(ObjRef font) {
  PairWalk walk{font, Real(font, kTagUserEm), {}};
  PairForAll(
      TagObject(font, kTagKernPairs),
      [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) {
        auto* w = static_cast<PairWalk*>(data);
        const long units = std::lround(FixedToDouble(amount) * w->unitsPerEm / 125.0);
        w->lines.push_back(NameAt(w->font, left) + " " + NameAt(w->font, right) + " " + std::to_string(units));
      },
      &walk, false);
  std::sort(walk.lines.begin(), walk.lines.end());
  std::string text;
  for (const std::string& line : walk.lines) text += line + "\n";
  return text;
}

std::string JudgePairs(const std::string& path) {
  std::string out;
  EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", kJudge, "pairs", path}, &out), 0) << out;
  // fontTools sorts by name as Python does; sort the lines the same way as the document's.
  std::istringstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class LayoutImport : public testing::BridgeTest {};

TEST_F(LayoutImport, DocumentKerningEqualsFontToolsPairs) {
  quill::testing::ScratchDir scratch;
  // DejaVu Sans kerns the same pairs in its 'kern' table (format 0) and in GPOS (format 2
  // class pairs); without one of the two the other alone must give them.
  const std::string kernOnly = scratch.Path("DejaVuSans-kern.ttf"), gposOnly = scratch.Path("DejaVuSans-GPOS.ttf");
  for (const auto& [tag, path] : {std::pair{"GPOS", kernOnly}, std::pair{"kern", gposOnly}}) {
    std::string out;
    ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", kJudge, "strip", tag, kDejaVu + "DejaVuSans.ttf", path}, &out), 0)
        << out;
  }
  const struct {
    std::string path;
    size_t fewestPairs;
  } cases[] = {
      {kDejaVu + "DejaVuSans.ttf", 2000},              // GPOS and a 'kern' table
      {kDejaVu + "DejaVuSerif-BoldItalic.ttf", 1000},  // GPOS and a 'kern' table
      {kernOnly, 2000},                                // a 'kern' table alone
      {gposOnly, 2000},                                // GPOS class pairs alone
      {kTexGyre + "texgyretermes-regular.otf", 10000}, // CFF with GPOS glyph pairs
      {kTexGyre + "texgyreheros-bolditalic.otf", 10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const testing::OneFont opened = testing::OpenOneFont(c.path);
    ASSERT_NE(opened.font, kNullObject);
    const std::string expected = JudgePairs(c.path);
    const std::string actual = DocumentPairs(opened.font);
    EXPECT_GE(LineCount(expected), c.fewestPairs);
    if (actual != expected) {
      std::istringstream a(actual), e(expected);
      std::string la, le;
      size_t line = 1;
      while (std::getline(a, la) && std::getline(e, le) && la == le) ++line;
      ADD_FAILURE() << "document " << LineCount(actual) << " pairs, fontTools " << LineCount(expected)
                    << "; first difference at line " << line << ": document \"" << la << "\", fontTools \"" << le
                    << "\"";
    }
    // The table itself is the one putting its pairs one by one in pair order makes.
    const ObjRef table = TagObject(opened.font, kTagKernPairs);
    const ObjRef one_by_one = Retain(NewKerning());
    PairForAll(
        table, [](int16_t left, uint16_t right, Fixed amount, void* data, ObjRef) { PutPair(static_cast<ObjRef>(reinterpret_cast<uintptr_t>(data)), left, right, amount); },
        reinterpret_cast<void*>(static_cast<uintptr_t>(one_by_one)), false);
    EXPECT_EQ(TableLayout(table), TableLayout(one_by_one));
    Release(one_by_one);
    FreeReceivedFonts(opened.fonts);
  }
  EXPECT_EQ(LiveSinceStart(), 0);
}

}  // namespace
}  // namespace bridge
