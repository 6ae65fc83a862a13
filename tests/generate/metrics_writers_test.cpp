// The metrics side files written from a font: the AFM file (its sections, counts, number
// truncation, order of glyphs and pairs, escaped texts), the PFM file field by field, and the
// INF file's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/fontio/pfm_read.h"
#include "generate/afm_write.h"
#include "generate/generation_context.h"
#include "generate/inf_write.h"
#include "generate/pfm_write.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_values.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "runtime/io/text_stream.h"
#include "tests/generate/generate_fixture.h"

namespace generate {
namespace {

using testing::U;

constexpr uint32_t kBoth = fontio::kMetricsWidths | fontio::kMetricsKerning;

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

uint32_t PfmField(const std::vector<uint8_t>& file, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = v << 8 | file.at(at + static_cast<size_t>(i));
  return v;
}
int16_t Signed16(const std::vector<uint8_t>& file, size_t at) { return static_cast<int16_t>(PfmField(file, at, 2)); }

class MetricsWriterTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    saved_slot_ = GetDefaultEncodingSlot();
    saved_mode_ = GetLineEndMode();
    SetLineEndMode(2);
    font_ = NewTestFont(1000);
  }
  void TearDown() override {
    SetDefaultEncodingSlot(saved_slot_);
    SetLineEndMode(saved_mode_);
    GenerateTest::TearDown();
  }
  void Pair(int32_t left, int32_t right, double amount) {
    if (!TagKnown(font_, kTagKernPairs)) PutObject(font_, kTagKernPairs, kTagHandOver, NewKerning());
    PutPair(TagObject(font_, kTagKernPairs), left, right, U(amount));
  }
  // Names the font's own encoding gives `number` (a glyph the standard encoding may lack).
  void Name(int32_t number, const char* name) {
    EncodingVectorPut(TagObject(font_, kTagEncoding), number, FindMName(kClassMName, name));
  }
  // The AFM text of the font, in its own encoding, as the export writes it.
  std::string Afm(uint32_t flags) {
    SetDefaultEncodingSlot(1000);
    PreparePSGeneration(font_, 1000, 0x10000);
    HeapStream s;
    AFMStreamWrite(font_, s, flags);
    const auto bytes = s.Bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  std::vector<uint8_t> Pfm(int16_t currentSlot) {
    SetDefaultEncodingSlot(currentSlot);
    PreparePSGeneration(font_, 1000, 0);
    return PFMBytes(font_);
  }
  int16_t saved_slot_ = 0;
  int saved_mode_ = 0;
  ObjRef font_ = kNullObject;
};

TEST_F(MetricsWriterTest, AfmCountsAnnounceTheLinesThatFollow) {
  Glyph(font_, 'A', 600, 10, 0, 590, 700);
  Glyph(font_, 'V', 620, 5, 0, 615, 700);
  Glyph(font_, 'B', 1000, 0, 0, 0, 0);  // no outline and the em's width: no data, not listed
  Pair('A', 'V', -80);
  Pair('A', 200, -20);  // no name for 200: not listed
  const std::vector<std::string> full = TextLines(Afm(kBoth));
  EXPECT_TRUE(HasLine(full, "StartCharMetrics 2"));
  EXPECT_TRUE(HasLine(full, "StartKernPairs 1"));
  EXPECT_EQ(std::count_if(full.begin(), full.end(), [](const std::string& l) { return l.rfind("C ", 0) == 0; }), 2);
  EXPECT_TRUE(HasLine(full, "KPX A V -80"));

  const std::vector<std::string> bare = TextLines(Afm(0));
  EXPECT_EQ(bare.front(), "StartFontMetrics 2.0");
  EXPECT_EQ(std::vector<std::string>(bare.end() - 7, bare.end()),
            (std::vector<std::string>{"StartCharMetrics 0", "EndCharMetrics", "StartKernData", "StartKernPairs 0",
                                      "EndKernPairs", "EndKernData", "EndFontMetrics"}));
}

TEST_F(MetricsWriterTest, AfmMetricsAreTruncatedThousandthsInCodeOrder) {
  Glyph(font_, 'b', 499.9, -0.7, -10.5, 480.2, 700.9);
  Glyph(font_, 'a', 500, 0, 0, 400, 500);
  Glyph(font_, 200, 300, 0, 0, 250, 600);  // a glyph of the font's own encoding only
  Name(200, "Aring");
  const std::vector<std::string> lines = TextLines(Afm(fontio::kMetricsWidths));
  std::vector<std::string> metrics;
  for (const std::string& line : lines)
    if (line.rfind("C ", 0) == 0) metrics.push_back(line);
  EXPECT_EQ(metrics, (std::vector<std::string>{"C 97 ; WX 500 ; N a ; B 0 0 400 500 ;",
                                               "C 98 ; WX 499 ; N b ; B 0 -10 480 700 ;",
                                               "C 200 ; WX 300 ; N Aring ; B 0 0 250 600 ;"}));
  EXPECT_TRUE(HasLine(lines, "Version 001.000"));

  // In another encoding the glyph it lacks comes last, coded -1.
  SetDefaultEncodingSlot(kLatinSlot);
  HeapStream s;
  AFMStreamWriteMetrics(font_, s);
  const auto bytes = s.Bytes();
  const std::vector<std::string> latin = TextLines(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  ASSERT_EQ(latin.size(), 3u);
  EXPECT_EQ(latin.back(), "C -1 ; WX 300 ; N Aring ; B 0 0 250 600 ;");
}

// The boxes come from the outlines: the font's box spans its glyphs, a glyph without an
// outline has an empty box written as zeros, and the heights are measured from "H", "x", "d"
// and "p".
TEST_F(MetricsWriterTest, AfmBoxesAndHeightsAreMeasuredFromTheOutlines) {
  Glyph(font_, 'H', 700, 10, 0, 690, 720);
  Glyph(font_, 'x', 500, 0, 0, 480, 500);
  Glyph(font_, 'd', 550, 0, 0, 500, 740);
  Glyph(font_, 'p', 550, 20, -210, 500, 480);
  Glyph(font_, ' ', 250, 0, 0, 0, 0);
  Name(' ', "space");
  const std::vector<std::string> lines = TextLines(Afm(fontio::kMetricsWidths));
  EXPECT_TRUE(HasLine(lines, "FontBBox 0 -210 690 740"));
  EXPECT_TRUE(HasLine(lines, "CapHeight 720"));
  EXPECT_TRUE(HasLine(lines, "XHeight 500"));
  EXPECT_TRUE(HasLine(lines, "Ascender 740"));
  EXPECT_TRUE(HasLine(lines, "Descender -210"));
  EXPECT_TRUE(HasLine(lines, "C 32 ; WX 250 ; N space ; B 0 0 0 0 ;"));
}

TEST_F(MetricsWriterTest, AfmEmOf2048IsScaledToThousandths) {
  font_ = NewTestFont(2048);
  Glyph(font_, 'A', 1024, 0, 0, 2047, 1000);
  EXPECT_TRUE(HasLine(TextLines(Afm(fontio::kMetricsWidths)), "C 65 ; WX 500 ; N A ; B 0 0 999 488 ;"));
}

TEST_F(MetricsWriterTest, AfmPairsAreSortedByNamesAndKeepTheirLastAmount) {
  for (int c : {'A', 'T', 'V', 'a'}) Glyph(font_, c, 500, 0, 0, 400, 500);
  Pair('V', 'A', -70);
  Pair('a', 'V', -10);
  Pair('A', 'V', -80);
  Pair('A', 'T', -60);
  Pair('A', 'T', -65);
  std::vector<std::string> kerning;
  for (const std::string& line : TextLines(Afm(fontio::kMetricsKerning)))
    if (line.rfind("KPX", 0) == 0) kerning.push_back(line);
  EXPECT_EQ(kerning, (std::vector<std::string>{"KPX A T -65", "KPX A V -80", "KPX V A -70", "KPX a V -10"}));
}

TEST_F(MetricsWriterTest, AfmTextsCannotBreakTheirLines) {
  Glyph(font_, 'A', 500, 0, 0, 400, 500);
  TagDictPutString(font_, kTagNotice, 0, "Line one\r\nFontName Evil");
  TagDictPutString(font_, kTagFamilyName, 0, "Fam\rily");
  TagDictPutString(font_, kTagPostScriptFontName, 0, "Name\nWeight Bold");
  Name('A', "A\rC 1");
  const std::vector<std::string> lines = TextLines(Afm(kBoth));
  EXPECT_TRUE(HasLine(lines, "Notice Line one\\015\\012FontName Evil"));
  EXPECT_TRUE(HasLine(lines, "FamilyName Fam\\015ily"));
  EXPECT_TRUE(HasLine(lines, "FontName NameWeightBold"));
  EXPECT_TRUE(HasLine(lines, "C 65 ; WX 500 ; N AC1 ; B 0 0 400 500 ;"));
  for (const std::string& line : lines) EXPECT_NE(line.rfind("Weight Bold", 0), 0u) << line;
}

TEST_F(MetricsWriterTest, AfmFileHasThePlatformsLineEndsAndAFailureLeavesNoFile) {
  Glyph(font_, 'A', 500, 0, 0, 400, 500);
  SetDefaultEncodingSlot(1000);
  const std::string path = scratch_.Path("out.afm");
  EXPECT_EQ(AFMWrite(font_, NewMFile(path, nullptr), kBoth), path);
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("StartFontMetrics 2.0\r\nComment", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 16), "EndFontMetrics\r\n");

  const std::string missing = scratch_.Path("no-folder/out.afm");
  int16_t code = 0;
  TryWithFrame([&] { AFMWrite(font_, NewMFile(missing, nullptr), kBoth); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_NE(code, 0);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(MetricsWriterTest, PfmEncodingChoiceSetsCodesAndWidthTable) {
  Glyph(font_, 'A', 600, 0, 0, 500, 700);
  const struct {
    const char* what;
    int16_t slot;
    uint32_t first, deflt, brk, table, charset;
  } cases[] = {{"standard encoding", kLatinSlot, 32, 117, 0, 448, 0}, {"symbol font", 1000, 0, 149, 32, 512, 2}};
  Name(1, "extra");  // the font's own encoding is none of the Windows ones
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = Pfm(c.slot);
    ASSERT_GE(file.size(), kPfmNames);
    EXPECT_EQ(PfmField(file, 0, 2), 0x0100u);
    EXPECT_EQ(PfmField(file, 2, 4), file.size());
    EXPECT_EQ(PfmField(file, 95, 1), c.first);
    EXPECT_EQ(PfmField(file, 96, 1), 255u);
    EXPECT_EQ(PfmField(file, 97, 1), c.deflt);
    EXPECT_EQ(PfmField(file, 98, 1), c.brk);
    EXPECT_EQ(PfmField(file, 85, 1), c.charset);
    const uint32_t widths = PfmField(file, 123, 4);
    EXPECT_EQ(file.size() - widths, c.table);  // no pairs: the file ends with the width table
    EXPECT_EQ(PfmField(file, 131, 4), 0u);
    EXPECT_EQ(PfmField(file, 195, 2), 0u);
    EXPECT_EQ(Signed16(file, widths + 2 * ('A' - c.first)), 600);
  }
}

TEST_F(MetricsWriterTest, PfmFieldsNamesAndPairs) {
  Glyph(font_, 'A', 600, 0, -200, 500, 800);
  Glyph(font_, 'V', 640, 0, 0, 640, 700);
  Glyph(font_, 'H', 700, 0, 0, 700, 710);
  Pair('A', 'V', -80);
  Pair('V', 'A', -70);
  Pair('A', 300, -5);  // beyond the file's codes: dropped
  TagDictPutString(font_, kTagFamilyName, 0, "My Family");
  PutLong(font_, kTagItalicAngle, 0, U(-12.5));
  PutLong(font_, kTagWeight, 0, 700);
  PutReal(font_, kTagUnderlinePosition, 0, U(-100));
  PutReal(font_, kTagUnderlineThickness, 0, U(51));
  CharsShareTagValue(font_);
  const std::vector<uint8_t> file = Pfm(kLatinSlot);
  EXPECT_EQ(PfmField(file, 80, 1), 1u);                       // italic
  EXPECT_EQ(PfmField(file, 83, 2), 700u);                     // weight
  EXPECT_EQ(PfmField(file, 90, 1), 1u);                       // variable pitch
  EXPECT_EQ(Signed16(file, 169), -125);                    // slant
  EXPECT_EQ(Signed16(file, 161), 710);                     // cap height from "H"
  EXPECT_EQ(Signed16(file, 179), 100);                     // underline offset −p
  EXPECT_EQ(Signed16(file, 181), 51);                      // underline width t
  EXPECT_EQ(Signed16(file, 183), 50);                      // −p ÷ 2
  EXPECT_EQ(Signed16(file, 187), 25);                      // t ÷ 2
  EXPECT_EQ(PfmField(file, 195, 2), 2u);
  const size_t face = PfmField(file, 105, 4), driver = PfmField(file, 139, 4);
  EXPECT_EQ(face, kPfmNames + 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[kPfmNames])), "PostScript");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[face])), "MyFamily");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[driver])), "Test");
  const size_t kern = PfmField(file, 131, 4);
  ASSERT_EQ(kern, PfmField(file, 123, 4) + 448);
  ASSERT_EQ(file.size(), kern + 2 + 2 * 4);
  EXPECT_EQ(PfmField(file, kern, 2), 2u);
  // Ordered by the right code, then the left: (V, A) before (A, V).
  EXPECT_EQ(PfmField(file, kern + 2, 1), static_cast<uint32_t>('V'));
  EXPECT_EQ(PfmField(file, kern + 3, 1), static_cast<uint32_t>('A'));
  EXPECT_EQ(Signed16(file, kern + 4), -70);
  EXPECT_EQ(PfmField(file, kern + 6, 1), static_cast<uint32_t>('A'));
  EXPECT_EQ(Signed16(file, kern + 8), -80);
}

TEST_F(MetricsWriterTest, PfmNoticeFillsItsSixtyBytes) {
  const struct {
    std::string notice;
    std::string field;
  } cases[] = {{std::string(60, 'n'), std::string(60, 'n')},
               {std::string(70, 'n'), std::string(60, 'n')},
               {"(c) Maker", std::string("(c) Maker") + '\0' + std::string(50, ' ')}};
  for (const auto& c : cases) {
    TagDictPutString(font_, kTagNotice, 0, c.notice.c_str());
    const std::vector<uint8_t> file = Pfm(kLatinSlot);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[6]), 60), c.field) << c.notice;
  }
  TagDictPutString(font_, kTagNotice, 0, "");
  const std::vector<uint8_t> file = Pfm(kLatinSlot);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[6]), 11), "Created by ");
}

TEST_F(MetricsWriterTest, PfmCodesWithoutAGlyphTakeTheBulletsWidth) {
  Glyph(font_, 'A', 600, 0, 0, 500, 700);
  const std::vector<uint8_t> file = Pfm(kLatinSlot);
  const size_t widths = PfmField(file, 123, 4);
  // The test font has no bullet: 62.5 units, truncated.
  EXPECT_EQ(Signed16(file, widths + 2 * ('B' - 32)), 62);
  EXPECT_EQ(Signed16(file, 93), 600);  // the largest width
}

TEST_F(MetricsWriterTest, PfmReadsBackIntoAnotherFont) {
  Glyph(font_, 'A', 600, 0, 0, 500, 700);
  Glyph(font_, 'V', 640, 0, 0, 640, 700);
  Pair('A', 'V', -80);
  const std::vector<uint8_t> file = Pfm(kLatinSlot);
  const ObjRef other = NewTestFont(1000);
  Glyph(other, 'A', 1, 0, 0, 500, 700);
  Glyph(other, 'V', 1, 0, 0, 640, 700);
  ASSERT_TRUE(fontio::PFMRead(other, file, kBoth));
  EXPECT_EQ(TagReal(FontGetChar(other, 'A', nullptr, false), kTagWidth), U(600));
  EXPECT_EQ(TagReal(FontGetChar(other, 'V', nullptr, false), kTagWidth), U(640));
  EXPECT_EQ(GetPair(TagObject(other, kTagKernPairs), 'A', 'V'), U(-80));
}

TEST_F(MetricsWriterTest, InfLinesAndTheirTexts) {
  Glyph(font_, 'H', 700, 0, 0, 700, 705);
  TagDictPutString(font_, kTagFamilyName, 0, "Fam) (x");
  TagDictPutString(font_, kTagPostScriptFontName, 0, "Fam-Bold)");
  PutLong(font_, kTagFontVersion, 0, 2 << 16 | 5);
  Name(1, "extra");
  PreparePSGeneration(font_, 1000, 0);
  const std::vector<std::string> lines = TextLines(INFText(font_));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "FontName (Fam-Bold)");
  EXPECT_EQ(lines[2], "FamilyName (Fam\\) \\(x)");
  EXPECT_EQ(lines[5], "version (002.005)");
  EXPECT_EQ(lines[8], "Encoding (FontSpecific)");
  EXPECT_EQ(lines[10], "CapHeight 705");
  EXPECT_EQ(lines[16], "MSMenuName (Fam\\) \\(x)");
  EXPECT_EQ(lines[24], "PCLStyle 0");
}

// The classes the metrics commands send to: each writes its own format to a file or a stream
// object, and FMRead takes any of them back into a font.
TEST_F(MetricsWriterTest, MetricsClassesWriteAndReadTheirFormats) {
  Glyph(font_, 'A', 600, 0, 0, 500, 700);
  Glyph(font_, 'V', 640, 0, 0, 640, 700);
  Pair('A', 'V', -80);
  SetDefaultEncodingSlot(1000);
  const struct {
    ClassId writer;
    const char* file;
    std::string_view begins;
  } cases[] = {{kClassFMRW, "m.met", "QlmMetricsFile\r\n1000 emsquare"},
               {kClassAFMWrite, "m.afm", "StartFontMetrics 2.0\r\n"},
               {kClassPFMWrite, "m.pfm", std::string_view("\x00\x01", 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = scratch_.Path(c.file);
    const ObjRef file = Retain(NewFileObject(NewMFile(path, nullptr)));
    SendToClass(c.writer, kMsgFMWrite, font_, file, kBoth);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, c.begins.size()), c.begins);

    const ObjRef other = NewTestFont(1000);
    Glyph(other, 'A', 1, 0, 0, 500, 700);
    Glyph(other, 'V', 1, 0, 0, 640, 700);
    EXPECT_EQ(SendToClass(kClassFMRW, kMsgFMRead, other, file, kBoth), 1);
    EXPECT_EQ(TagReal(FontGetChar(other, 'V', nullptr, false), kTagWidth), U(640));
    EXPECT_EQ(GetPair(TagObject(other, kTagKernPairs), 'A', 'V'), U(-80));
    Release(file);
  }
  // The stream writers write what the file writers do.
  const auto memory = std::make_shared<HeapStream>();
  const ObjRef stream = Retain(NewStreamObject(kClassHeapStream, memory));
  PreparePSGeneration(font_, 1000, 0);
  SendToClass(kClassPFMWrite, kMsgFMStreamWrite, font_, stream, 0);
  const auto bytes = memory->Bytes();
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), PFMBytes(font_));
  Release(stream);
}

}  // namespace
}  // namespace generate
