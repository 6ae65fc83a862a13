// The program's own OpenType writer: a small document font written, read back through the
// table library and checked by ots-sanitize.
#include "bridge/opentype_writer.h"
#include "bridge/opentype_reader.h"
#include "bridge/received_fonts.h"
#include "model/hints/blue_zones.h"

#include <gtest/gtest.h>

#include <ctime>

#include "bytes/tag.h"
#include "runtime/core/atom.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/metric_equivalence.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "opentype/cmap_table.h"
#include "opentype/gpos_table.h"
#include "opentype/head_table.h"
#include "opentype/metrics_tables.h"
#include "opentype/name_table.h"
#include "opentype/open_type_font.h"
#include "opentype/os2_table.h"
#include "opentype/table_factory.h"
#include "runtime/core/failure.h"
#include "runtime/core/preferences.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "runtime/numeric/em_units.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/receiver_driver.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace bridge {
namespace {

using testing::ReceiverDriver;

// Fetches a table by its four-letter tag from the one process-wide factory. What it finds belongs
// to the font last read or written there, so a test asks for tables after WriteAndRead and before
// TableFactory::Destroy, and must not keep the pointer past the Destroy.
template <class T>
T* Table(const char* tag) {
  return otf::TableFactory::Instance().Get<T>(bytes::Tag(tag));
}

// A box glyph of the given advance, drawn from (left, 0) to (left + 300, 700).
void BoxGlyph(ReceiverDriver& d, const char* name, const uint32_t* unicode, int32_t advance, int32_t left) {
  // A null `unicode` goes along with a count of 0, which makes a glyph that has a name and no
  // character value.
  d.receiver.BeginGlyph(name, unicode, unicode != nullptr ? 1 : 0, advance, 0, 0, false);
  d.receiver.MoveTo(left, 0, false);
  // Three lines give the box its four corners. The last side, from (left + 300, 0) back to the
  // start, is left to EndOutline.
  d.receiver.LineTo(left, 700);
  d.receiver.LineTo(left + 300, 700);
  d.receiver.LineTo(left + 300, 0);
  d.receiver.EndOutline();
  // This hint is what puts an 'hstem' into the written charstring. The read-back test looks for
  // that operator, so dropping the stem here would make that test fail.
  d.receiver.AddHorizontalStem(0, 80);
  d.receiver.EndGlyph();
}

// The values in which the tests' fonts differ. Weight and angle decide the style bits: 600 with
// -12 is expected as bold and italic, 400 with 0 as regular. The notice is the document's own
// text, from which the writer also derives the embedding rights.
struct Style {
  int32_t weight;
  double italicAngle;
  const char* notice;
};

// A font of em 1000: A and B with Unicode values, "ornament" without, kerning A-B -50 and a
// pair to a character number the font lacks.
void MakeFont(ReceiverDriver& d, const Style& style) {
  // The glyphs are added in the order A, B, ornament, so they are characters 0, 1 and 2 of the
  // document. The written file puts .notdef in front, which makes them glyphs 1, 2 and 3. The
  // expected numbers in the tests rest on this shift.
  d.receiver.ReserveGlyphs(3);
  const uint32_t a = 'A', b = 'B';
  BoxGlyph(d, "A", &a, 600, 50);
  BoxGlyph(d, "B", &b, 500, -20);
  BoxGlyph(d, "ornament", nullptr, 600, 100);
  const ObjRef font = d.Font();
  PutLong(font, kTagWeight, 0, style.weight);
  PutReal(font, kTagItalicAngle, 0, DoubleToFixed(style.italicAngle));
  TagDictPutString(font, kTagNotice, 0, style.notice);
  TagDictPutString(font, kTagFamilyName, 0, "Times/New-Roman");
  // Metrics are stored in font units, and the conversion depends on the em set by this scope. It
  // has to stand before the first InternalToFontUnits and stay alive for the kerning values below
  // as well.
  const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  PutReal(font, kTagAscent, 0, InternalToFontUnits(DoubleToFixed(800)));
  PutReal(font, kTagDescent, 0, InternalToFontUnits(DoubleToFixed(200)));
  // The receiver may or may not have left a kerning object, and the tag can also be known but hold
  // null. Both cases get a new one, as PutPair needs an object to write to.
  if (!TagKnown(font, kTagKernPairs) || TagObject(font, kTagKernPairs) == kNullObject)
    PutObject(font, kTagKernPairs, 0x2000, NewKerning());
  // Pairs are keyed by document character numbers, not file glyph numbers: 0 and 1 are A and B,
  // and come back from GPOS as 1 and 2.
  PutPair(TagObject(font, kTagKernPairs), 0, 1, InternalToFontUnits(DoubleToFixed(-50)));
  // The font has characters 0 to 2, so 77 names nothing. The writer must leave this pair out, and
  // the GPOS check that expects exactly one pair proves it.
  PutPair(TagObject(font, kTagKernPairs), 0, 77, InternalToFontUnits(DoubleToFixed(-30)));
}

// Writes the font and reads it back into the table factory.
std::vector<uint8_t> WriteAndRead(ObjRef font, otf::OpenTypeFont& readBack) {
  HeapStream heap;
  otf::IOMStream stream(heap);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
  // in a function that returns one. A failed write is therefore recorded and the function goes on.
  EXPECT_EQ(WriteOpenTypeFont(stream, font, "Quillamander 1.0"), 0);
  // Copied out of the stream's view, since `heap` dies at the end of this function while the bytes
  // go on to files and other tools.
  auto view = heap.Bytes();
  std::vector<uint8_t> bytes(view.begin(), view.end());
  // The write left the position behind the data. Reading has to start from the first byte.
  stream.Seek(0);
  EXPECT_TRUE(readBack.Read(stream));
  return bytes;
}

// Writes the font into a file of the folder (the table factory left empty); its path.
std::string WriteToFile(ObjRef font, quill::testing::ScratchDir& dir, const char* name) {
  // WriteAndRead needs a font to read into, but here only the bytes matter. That read fills the
  // factory, so it is emptied below before a caller opens the file again.
  otf::OpenTypeFont unused;
  const std::vector<uint8_t> bytes = WriteAndRead(font, unused);
  otf::TableFactory::Destroy();
  const std::string path = dir.Path(name);
  quill::testing::WriteFileBytes(path, bytes);
  return path;
}

// Gives the text of one name record. The text starts empty, so a lookup that puts nothing into it
// shows up as a mismatch in the comparison.
std::string Name(uint16_t id) {
  std::string text;
  Table<otf::NAMETable>("name")->GetName(id, text);
  return text;
}

// The factory outlives a single test, so tables left in it would be found by the next one.
// Emptying it in TearDown also covers tests that leave early through an ASSERT.
class OpenTypeWriterTest : public testing::BridgeTest {
 protected:
  void TearDown() override {
    otf::TableFactory::Destroy();
    testing::BridgeTest::TearDown();
  }
};

TEST_F(OpenTypeWriterTest, WritesTablesThatSanitizeAndKeepTheFontsValues) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {600, -12, "Some notice RWE"});
  otf::OpenTypeFont readBack;
  const std::vector<uint8_t> bytes = WriteAndRead(d.Font(), readBack);

  // Three glyphs were made. The fourth is the .notdef that the writer puts at index 0, with an
  // advance of 0.
  EXPECT_EQ(Table<otf::MAXPTable>("maxp")->GetNumGlyphs(), 4);
  const auto* hmtx = Table<otf::HMTXTable>("hmtx");
  EXPECT_EQ(hmtx->GetAdvanceWidth(0), 0);
  EXPECT_EQ(hmtx->GetAdvanceWidth(1), 600);
  EXPECT_EQ(hmtx->GetLeftSideBearing(1), 50);
  EXPECT_EQ(hmtx->GetLeftSideBearing(2), -20);
  const auto& head = Table<otf::HEADTable>("head")->Fields();
  // Bit 0 is bold and bit 1 italic, so weight 600 with an angle of -12 gives 1 + 2 = 3.
  EXPECT_EQ(head.macStyle, 3);
  // The union of the three boxes: B starts furthest left at -20, ornament ends furthest right at
  // 100 + 300 = 400, and all of them span 0 to 700 in height.
  EXPECT_EQ(std::vector<int>({head.xMin, head.yMin, head.xMax, head.yMax}), std::vector<int>({-20, 0, 400, 700}));
  const auto& hhea = Table<otf::HHEATable>("hhea")->Fields();
  EXPECT_EQ(hhea.advanceWidthMax, 600);
  EXPECT_EQ(hhea.minLeftSideBearing, -20);
  // The smallest of advance minus right edge: A gives 600 - 350 = 250, B gives 500 - 280 = 220,
  // ornament gives 200.
  EXPECT_EQ(hhea.minRightSideBearing, 200);  // ornament: 600 - 400
  EXPECT_EQ(hhea.xMaxExtent, 400);
  const auto& os2 = Table<otf::OS2Table>("OS/2")->Fields();
  EXPECT_EQ(std::vector<int>({os2.ySubscriptXSize, os2.ySubscriptYSize, os2.ySubscriptYOffset, os2.ySuperscriptYOffset,
                              os2.yStrikeoutSize, os2.yStrikeoutPosition}),
            std::vector<int>({700, 650, 143, 453, 50, 259}));
  // The same style in the bits of OS/2: italic is bit 0 and bold bit 5, 0x01 + 0x20 = 0x21. The
  // regular bit, 0x40, has to stay clear beside them.
  EXPECT_EQ(os2.fsSelection, 0x21);
  EXPECT_EQ(os2.panose[2], 6);
  // Follows from the notice ending in RWE. The blank notice of the next test gives 0.
  EXPECT_EQ(os2.fsType, 8);
  // (600 + 500 + 600) / 3 = 566.67, rounded to 567. The zero-width .notdef does not count:
  // dividing by four glyphs would give 425.
  EXPECT_EQ(os2.xAvgCharWidth, 567);
  EXPECT_EQ(os2.usWinAscent, 800);
  EXPECT_EQ(os2.usWinDescent, 200);
  // The range covers A and B alone, as ornament has no Unicode value to widen it.
  EXPECT_EQ(os2.usFirstCharIndex, 'A');
  EXPECT_EQ(os2.usLastCharIndex, 'B');
  EXPECT_EQ(Table<otf::POSTTable>("post")->GetIsFixedPitch(), 0u);
  // The family was set to "Times/New-Roman"; the slash and the hyphen are dropped for the name
  // table. The full name joins family and style with a space, the PostScript name without one. The
  // style reads "Regular" although the weight and angle set the bold and italic bits, since the
  // font was given no style name.
  EXPECT_EQ(Name(1), "TimesNewRoman");
  EXPECT_EQ(Name(2), "Regular");
  EXPECT_EQ(Name(4), "TimesNewRoman Regular");
  EXPECT_EQ(Name(6), "TimesNewRomanRegular");

  auto* cmap = Table<otf::CMAPTable>("cmap");
  // Platform 3, encoding 1 is the Windows Unicode subtable. The check must be fatal: a negative
  // index would turn into a huge one in the unsigned cast of the next statement.
  ASSERT_GE(cmap->FindSubtable(3, 1), 0);
  cmap->SetCurrent(static_cast<uint32_t>(cmap->FindSubtable(3, 1)));
  EXPECT_EQ(cmap->GetGlyphForCode('A'), 1);
  EXPECT_EQ(cmap->GetGlyphForCode('B'), 2);
  // Ornament is in the font but has no code, so two mappings remain for four glyphs.
  EXPECT_EQ(cmap->GetMappingCount(), 2u);

  std::vector<otf::KernPair> pairs;
  ASSERT_TRUE(Table<otf::GPOSTable>("GPOS")->GetKernPairs(pairs));
  ASSERT_EQ(pairs.size(), 1u);
  // Glyph numbers of the file, one above the character numbers given to PutPair, with the value
  // back in units of the 1000-unit em.
  EXPECT_EQ(std::vector<int>({pairs[0].first, pairs[0].second, pairs[0].value}), std::vector<int>({1, 2, -50}));

  quill::testing::ScratchDir dir;
  const std::string target = dir.Path("written.otf");
  quill::testing::WriteFileBytes(target, bytes);
  std::string output;
  // An exit status of 0 means the sanitizer accepted the whole file, which covers table structure
  // that the checks above do not look at. Its messages are shown on failure.
  EXPECT_EQ(quill::testing::RunProgram({"ots-sanitize", target, dir.Path("sanitized.otf")}, &output), 0) << output;
}

// The counterpart of the test above: regular weight, upright, no kerning and a notice of blanks,
// so that the writer's defaults show.
TEST_F(OpenTypeWriterTest, PlainStyleAndNoticeDefaults) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {400, 0, "AB"});
  // Both pairs go, while the kerning object itself stays. The written font is still expected to
  // carry a GPOS table, one with no pairs in it.
  PairRemove(TagObject(d.Font(), kTagKernPairs), 0, 1);
  PairRemove(TagObject(d.Font(), kTagKernPairs), 0, 77);
  // Replaces the notice MakeFont set. Blanks are not an empty string, so this checks that the
  // writer treats a notice without visible text as missing.
  TagDictPutString(d.Font(), kTagNotice, 0, "  ");
  otf::OpenTypeFont readBack;
  WriteAndRead(d.Font(), readBack);
  EXPECT_EQ(Table<otf::HEADTable>("head")->GetMacStyle(), 0);
  const auto& os2 = Table<otf::OS2Table>("OS/2")->Fields();
  // Only the regular bit, 0x40, which goes with a macStyle of 0.
  EXPECT_EQ(os2.fsSelection, 0x40);
  EXPECT_EQ(os2.panose[2], 4);
  EXPECT_EQ(os2.fsType, 0);
  EXPECT_EQ(Name(0), "Generated by Quillamander 1.0");
  EXPECT_EQ(Table<otf::GPOSTable>("GPOS")->GetKernPairCount(), 0u);
}

// Raises the user's Cancel at the given advance.
class CancellingProgress : public ProgressService {
 public:
  // `at` counts from 1: with 3 the third call of Advance raises the Cancel.
  explicit CancellingProgress(int at) : at_(at) {}
  void SetMax(int, int32_t, bool) override {}
  void SetValue(int, int32_t) override {}
  void Advance(int, int32_t) override {
    // The failure leaves Advance and the writer at once and ends in the nearest TryWithFrame. A
    // Cancel carries no error number; the extra code is what marks it. Comparing with == raises it
    // once, so later progress calls during clean-up are not interrupted again.
    if (++count_ == at_) Failure(kErrNone, kExtraCancel);
  }

 private:
  int at_;
  int count_ = 0;
};

TEST_F(OpenTypeWriterTest, CancelStopsTheWriteAndLeavesTheFactoryEmpty) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {400, 0, ""});
  CancellingProgress progress(3);
  // The service is global while `progress` lives on this stack frame, so the previous one must be
  // put back before the test ends.
  ProgressService* previous = SetProgressService(&progress);
  HeapStream heap;
  otf::IOMStream stream(heap);
  bool cancelled = false;
  // Catches the failure raised inside the write, so control comes back here and the service below
  // is restored in either case. The handler notes whether it was the Cancel and not some other
  // failure.
  TryWithFrame([&] { WriteOpenTypeFont(stream, d.Font(), "Quillamander 1.0"); },
               [&](int16_t, int32_t extra) { cancelled = extra == kExtraCancel; });
  SetProgressService(previous);
  EXPECT_TRUE(cancelled);
  // The Cancel comes before the first byte reaches the stream, so no half-written font is left
  // behind.
  EXPECT_EQ(heap.Bytes().size(), 0u);
  EXPECT_EQ(otf::TableFactory::Instance().GetTable(bytes::Tag("head"), false), nullptr);
}

// Glyph names, widths, outlines, Unicode values, zones and kerning of a written font, as fontTools
// reads them.
const char* kDescribe = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
f = TTFont(sys.argv[1])
gs = f.getGlyphSet()
cff = f['CFF '].cff.topDictIndex[0]
out = []
for name in f.getGlyphOrder():
    pen = RecordingPen(); gs[name].draw(pen)
    # Contours as cycles of segments, each from its smallest rotation: the start point may move.
    contours, current = [], []
    for op, pts in pen.value:
        if op == 'moveTo': current, start = [], pts
        elif op in ('closePath', 'endPath'):
            if not current or current[-1][1][-1] != start[0]: current.append(('lineTo', start))
            contours.append(min(current[i:] + current[:i] for i in range(len(current))))
        else: current.append((op, pts))
    cs = cff.CharStrings[name]
    cs.decompile()
    # The width and stem hints: every token up to the last stem operator.
    program = cs.program
    stems = [i for i, t in enumerate(program) if t in ('hstem', 'vstem', 'hstemhm', 'vstemhm')]
    hints = program[:stems[-1] + 1] if stems else []
    # The charstring's own advance must be the hmtx one.
    assert cs.width == f['hmtx'][name][0], (name, cs.width, f['hmtx'][name][0])
    out.append((name, f['hmtx'][name][0], contours, hints))
out.append(sorted(f.getBestCmap().items()))
out.append(getattr(cff.Private, 'BlueValues', None))
pairs = []
for lookup in f['GPOS'].table.LookupList.Lookup:
    for st in lookup.SubTable:
        for i, first in enumerate(st.Coverage.glyphs):
            for rec in st.PairSet[i].PairValueRecord:
                pairs.append((first, rec.SecondGlyph, rec.Value1.XAdvance))
out.append(pairs)
open(sys.argv[2], 'w').write(repr(out))
)";

// The script writes its result into a text file instead of printing it. What the interpreter
// prints thus stays out of the description and serves only as the failure message. `name` keeps
// the files of several calls in one folder apart.
std::string Describe(const std::vector<uint8_t>& bytes, quill::testing::ScratchDir& dir, const char* name) {
  const std::string font = dir.Path(std::string(name) + ".otf"), text = dir.Path(std::string(name) + ".txt");
  quill::testing::WriteFileBytes(font, bytes);
  std::string output;
  EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", kDescribe, font, text}, &output), 0) << output;
  const std::vector<uint8_t> described = quill::testing::ReadFileBytes(text);
  return std::string(described.begin(), described.end());
}

TEST_F(OpenTypeWriterTest, ReadingBackKeepsGlyphsNamesWidthsOutlinesZonesAndKerning) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {400, 0, "Notice"});
  // Key 13 takes the alignment zone edges one call at a time, as bottom and top pairs in ascending
  // order: -15 to 0 and 700 to 715.
  d.receiver.SetIntValue(13, -15);
  d.receiver.SetIntValue(13, 0);
  d.receiver.SetIntValue(13, 700);
  d.receiver.SetIntValue(13, 715);
  otf::OpenTypeFont unused;
  const std::vector<uint8_t> first = WriteAndRead(d.Font(), unused);
  // Reading the first font back filled the factory. It has to be empty before ReadOpenTypeFont, or
  // tables of that read could stand in for the ones under test.
  otf::TableFactory::Destroy();

  HeapStream in;
  otf::IOMStream inStream(in);
  inStream.Write(first.data(), first.size());
  inStream.Seek(0);
  const ObjRef read = ReadOpenTypeFont(inStream);
  ASSERT_NE(read, kNullObject);
  HeapStream out;
  otf::IOMStream outStream(out);
  // Writing the document that was read gives a second file. Comparing the two files shows what was
  // lost on the way, without looking into the document itself.
  EXPECT_EQ(WriteOpenTypeFont(outStream, read, "Quillamander 1.0"), 0);
  auto view = out.Bytes();
  const std::vector<uint8_t> second(view.begin(), view.end());
  EXPECT_STREQ(TagDictGetCString(read, kTagName), "TimesNewRoman");  // "-Regular" and "Regular" cut off
  EXPECT_STREQ(TagDictGetCString(read, kTagFamilyName), "TimesNewRoman");
  FreeReceivedFonts(read);

  quill::testing::ScratchDir dir;
  const std::string before = Describe(first, dir, "first"), after = Describe(second, dir, "second");
  // Equal descriptions would also result if both files had lost their hints, so the first is
  // checked to contain one.
  EXPECT_NE(before.find("'hstem'"), std::string::npos) << before;
  EXPECT_EQ(before, after);
}

// A composite character is written with the outlines of its components placed where the
// component puts them, beside its own contours.
TEST_F(OpenTypeWriterTest, ComponentsAreWrittenAsTheOutlinesTheyPlace) {
  ReceiverDriver d(4, 1000);
  d.receiver.ReserveGlyphs(2);
  const uint32_t a = 'A', agrave = 0xC0;
  BoxGlyph(d, "A", &a, 600, 50);
  d.receiver.BeginGlyph("Agrave", &agrave, 1, 600, 0, 0, false);
  // Character 0 is A. Shifted by (100, 20) at scale 1, its box of 50 to 350 by 0 to 700 lands on
  // 150 to 450 by 20 to 720.
  d.receiver.AddComponent(0, 100, 20, 1.0, 1.0);
  d.receiver.MoveTo(200, 800, false);
  d.receiver.LineTo(300, 900);
  d.receiver.LineTo(350, 800);
  d.receiver.EndOutline();
  d.receiver.EndGlyph();
  otf::OpenTypeFont unused;
  const std::vector<uint8_t> bytes = WriteAndRead(d.Font(), unused);
  quill::testing::ScratchDir dir;
  const std::string font = dir.Path("composite.otf");
  quill::testing::WriteFileBytes(font, bytes);
  std::string output;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import RecordingPen
gs = TTFont(sys.argv[1]).getGlyphSet()
pen, bounds = RecordingPen(), BoundsPen(gs)
gs['Agrave'].draw(pen)
gs['Agrave'].draw(bounds)
print(sum(1 for op, _ in pen.value if op == 'moveTo'), *[round(v) for v in bounds.bounds])
)", font}, &output), 0) << output;
  // Two contours, then the bounds. The placed box gives left 150, bottom 20 and right 450; the
  // glyph's own triangle, which peaks at 900, gives the top.
  EXPECT_EQ(output, "2 150 20 450 900\n");
}

TEST(OpenTypeReaderRules, GlyphNames) {
  struct Case {
    const char* charsetName;
    uint32_t glyph, unicode;
    const char* expected;
  };
  // The namer remembers the names it gave out. A repeated name gets a running number from .002 on,
  // not its glyph number: glyph 7 becomes uni0041.002. Without a usable charset name the Unicode
  // value makes the name, with "uni" and four digits, or "u" above 0xFFFF. A .notdef at any glyph
  // but 0 does not count as usable, as the row for glyph 6 shows.
  GlyphNamer namer;
  // One namer for the whole table: names taken by earlier rows count.
  for (const Case& c : std::initializer_list<Case>{{".notdef", 0, 0, ".notdef"},
                                                  {"a", 1, 0x61, "a"},
                                                  {"a", 2, 0, "a.002"},
                                                  {"a", 3, 0, "a.003"},
                                                  {"", 4, 0x1F600, "u1F600"},
                                                  {"", 5, 0xE9, "uni00E9"},
                                                  {".notdef", 6, 0x41, "uni0041"},
                                                  {"", 7, 0x41, "uni0041.002"}}) {
    EXPECT_EQ(namer.Name(c.charsetName, c.glyph, c.unicode), c.expected) << c.charsetName << " " << c.glyph;
  }
}

TEST(OpenTypeReaderRules, StemWidthsFromTheStandardAndTheRunningSnapSums) {
  // StemSnapH 70, 10 as delta-coded operands: the absolute widths 70 and 80.
  EXPECT_EQ(StemPair(70, {70, 80}), std::make_pair(70.0, 80.0));
  // A standard width of 0 means none was given, so both widths come from the snap list. In the
  // case above, the 70 that repeats the standard width is not taken a second time.
  EXPECT_EQ(StemPair(0, {60, 90}), std::make_pair(60.0, 90.0));
  // The list holds nothing beyond the standard width, and the second width stays 0.
  EXPECT_EQ(StemPair(50, {50}), std::make_pair(50.0, 0.0));
}

// The Top DICT as fontTools reads it, one "key value" line per entry asked for.
const char* kTopDict = R"(
import sys
from fontTools.ttLib import TTFont
top = TTFont(sys.argv[1])['CFF '].cff.topDictIndex[0]
for key in ('version', 'Notice', 'Copyright', 'FullName', 'FamilyName', 'Weight', 'ItalicAngle', 'UnderlinePosition',
            'UnderlineThickness', 'UniqueID', 'FontBBox'):
    print(key, getattr(top, key, None))
)";

// Reads the font in the file back into a document font.
ObjRef ReadBack(const std::string& path) {
  // The file's bytes go through a memory stream, rewound before the read. The caller owns the font
  // that comes back and frees it with FreeReceivedFonts; kNullObject comes back for bytes that are
  // no OpenType font.
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  HeapStream heap;
  otf::IOMStream stream(heap);
  stream.Write(bytes.data(), bytes.size());
  stream.Seek(0);
  return ReadOpenTypeFont(stream);
}

// The Top DICT carries the font's names, version, unique identifier and box, and the same
// italic angle and underline as 'post'; reading the font back gives them to the document.
TEST_F(OpenTypeWriterTest, TopDictHoldsTheFontsNamesBoxAndLineValues) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {400, -12.5, "Some notice"});
  const ObjRef font = d.Font();
  TagDictPutString(font, kTagName, 0, "QuillSans-Italic");
  TagDictPutString(font, kTagStyleName, 0, "Italic");
  if (!TagKnown(font, kTagCopyright) || TagObject(font, kTagCopyright) == kNullObject)
    PutObject(font, kTagCopyright, kTagHandOver, NewDict(kClassLODict, 0));
  LODictPutString(TagObject(font, kTagCopyright), 2, "Copyright 2026 Quill Type");
  PutLong(font, kTagUniqueID, 0, 4012345);
  PutLong(font, kTagVersion, 0, 3);
  // A cap-height zone 60 units tall: the BlueScale of the font read back follows it.
  for (const int32_t edge : {-15, 0, 700, 760}) d.receiver.SetIntValue(13, edge);
  {
    // The braces end the unit scope before the font is written, so it covers just these two
    // conversions.
    const EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    PutReal(font, kTagUnderlinePosition, 0, InternalToFontUnits(DoubleToFixed(-120)));
    PutReal(font, kTagUnderlineThickness, 0, InternalToFontUnits(DoubleToFixed(60)));
  }
  quill::testing::ScratchDir dir;
  const std::string path = WriteToFile(font, dir, "top.otf");
  std::string output;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", kTopDict, path}, &output), 0) << output;
  // The Top DICT keeps the family as it was set, slash and hyphen included, unlike the name table.
  // Weight carries the style name "Italic" and not the number 400, and FontBBox is the union of
  // the glyph boxes.
  EXPECT_EQ(output,
            "version 3\nNotice Some notice\nCopyright Copyright 2026 Quill Type\nFullName QuillSans-Italic\n"
            "FamilyName Times/New-Roman\nWeight Italic\nItalicAngle -12.5\nUnderlinePosition -120\n"
            "UnderlineThickness 60\nUniqueID 4012345\nFontBBox [-20, 0, 400, 700]\n");

  const ObjRef read = ReadBack(path);
  ASSERT_NE(read, kNullObject);
  EXPECT_EQ(TagLong(read, kTagUniqueID), 4012345);
  // -12.5 is exact in binary fixed point, so the angle can be compared without a tolerance.
  EXPECT_DOUBLE_EQ(FixedToDouble(TagReal(read, kTagItalicAngle)), -12.5);
  EXPECT_STREQ(TagDictGetCString(read, kTagNotice), "Some notice");
  // The credits: the notice as the copyright record, the current year beside it.
  const ObjRef credits = TagObject(read, kTagCopyright);
  ASSERT_NE(credits, kNullObject);
  EXPECT_STREQ(LODictGetCString(credits, 2), "Some notice");
  const std::time_t now = std::time(nullptr);
  // A missing entry may come as a null pointer, from which a std::string must not be built. Empty
  // text takes its place and fails the comparison instead of crashing. tm_year counts from 1900,
  // hence the addition.
  EXPECT_EQ(std::string(LODictGetCString(credits, 1) ? LODictGetCString(credits, 1) : ""),
            std::to_string(std::localtime(&now)->tm_year + 1900));
  {
    const EmUnitScope units(TagReal(read, kTagEm), TagReal(read, kTagUserEm));
    EXPECT_EQ(FontToInternalUnitsRounded(TagReal(read, kTagUnderlinePosition)), -120);
    EXPECT_EQ(FontToInternalUnitsRounded(TagReal(read, kTagUnderlineThickness)), 60);
    // Here the document holds a height and not the file's fraction, so it is converted like the
    // underline values. The zones are 15 and 60 units tall, and the taller one counts.
    EXPECT_EQ(FontToInternalUnitsRounded(TagReal(read, kTagBlueScale)), 60);
  }
  EXPECT_STREQ(TagDictGetCString(read, kTagStyleName), "Italic");
  FreeReceivedFonts(read);
}

// Without name IDs 1, 2 and 6 the font's name, family and style come from the Top DICT's
// FullName, FamilyName and Weight; the font's box comes from FontBBox.
TEST_F(OpenTypeWriterTest, TopDictNamesStandInForMissingNameRecords) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {400, 0, "Notice"});
  TagDictPutString(d.Font(), kTagName, 0, "QuillSans-Bold");
  quill::testing::ScratchDir dir;
  const std::string path = WriteToFile(d.Font(), dir, "names.otf"), stripped = dir.Path("stripped.otf");
  std::string output;
  // recalcBBoxes=False keeps fontTools from replacing the FontBBox set here with the glyphs' real
  // box on saving. The em is doubled without scaling the outlines, so a reader that assumed 1000
  // units would get the box wrong.
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], recalcBBoxes=False)
for i in (1, 2, 6): f['name'].removeNames(nameID=i)
f['CFF '].cff.topDictIndex[0].Weight = 'Heavy'
f['CFF '].cff.topDictIndex[0].FontBBox = [-50, -250, 1200, 950]
f['head'].unitsPerEm = 2000
f.save(sys.argv[2])
)", path, stripped}, &output), 0) << output;
  const ObjRef read = ReadBack(stripped);
  ASSERT_NE(read, kNullObject);
  EXPECT_STREQ(TagDictGetCString(read, kTagName), "QuillSans-Bold");
  EXPECT_STREQ(TagDictGetCString(read, kTagFamilyName), "Times/New-Roman");
  // "Heavy" was set in the Top DICT alone, so it cannot have come from a name record.
  EXPECT_STREQ(TagDictGetCString(read, kTagStyleName), "Heavy");
  // The font's box is FontBBox as it stands in the file (not the glyphs' box), in font units
  // of a 2000-unit em.
  Rect box{};
  ASSERT_TRUE(TagDictGetRect(read, kTagBbox, box));
  const EmUnitScope units(TagReal(read, kTagEm), TagReal(read, kTagUserEm));
  // The rectangle keeps the file's order: `top` holds the lower edge, yMin = -250, and `bottom`
  // the upper one, yMax = 950.
  EXPECT_EQ(FontToInternalUnitsRounded(box.left), -50);
  EXPECT_EQ(FontToInternalUnitsRounded(box.top), -250);
  EXPECT_EQ(FontToInternalUnitsRounded(box.right), 1200);
  EXPECT_EQ(FontToInternalUnitsRounded(box.bottom), 950);
  FreeReceivedFonts(read);
}

// The character number of the glyph name in the font's encoding; -1 when none has it.
int32_t CodeOf(ObjRef font, const std::string& name) {
  // Searches the encoding from 0 upward, so a name that occurs more than once answers its lowest
  // number.
  const ObjRef encoding = TagObject(font, kTagEncoding);
  for (int32_t c = 0; c < EncodingVectorLength(encoding); ++c) {
    if (CharNameOrCode(font, c, false) == name) return c;
  }
  return -1;
}

// A class pair of GPOS kerning (made by fontTools' feature compiler over a written font)
// becomes one kerning class in each of the document's two lists, holding the characters of
// its glyphs; its glyph pairs become kerning pairs.
TEST_F(OpenTypeWriterTest, KerningClassPairsBecomeTheDocumentsKerningClasses) {
  ReceiverDriver d(4, 1000);
  MakeFont(d, {400, 0, "Notice"});
  quill::testing::ScratchDir dir;
  const std::string path = WriteToFile(d.Font(), dir, "plain.otf"), classed = dir.Path("classed.otf");
  std::string output;
  // The written GPOS is removed first, as its A-B pair of -50 would otherwise stand beside the
  // class pair. The feature then gives one class pair: A or B followed by ornament, -40.
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", R"(
import sys
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
del f['GPOS']
addOpenTypeFeaturesFromString(f, "@L = [A B]; @R = [ornament]; feature kern { pos @L @R -40; } kern;")
f.save(sys.argv[2])
)", path, classed}, &output), 0) << output;
  const ObjRef read = ReadBack(classed);
  ASSERT_NE(read, kNullObject);
  const ObjRef document = TagObject(read, kTagDocument);
  // The class lists hang on the document object when the font has one, and on the font itself
  // otherwise.
  const ObjRef owner = document != kNullObject ? document : read;
  const int32_t a = CodeOf(read, "A"), b = CodeOf(read, "B"), ornament = CodeOf(read, "ornament");
  // Fatal, because the numbers are cast to unsigned 16-bit values below, where a -1 for a missing
  // name would become 65535.
  ASSERT_TRUE(a >= 0 && b >= 0 && ornament >= 0);
  // Tag 33 holds the classes of the first character of a pair, tag 34 those of the second.
  const ObjRef firsts = TagObject(owner, 33), seconds = TagObject(owner, 34);
  ASSERT_NE(firsts, kNullObject);
  ASSERT_NE(seconds, kNullObject);
  ASSERT_EQ(MListSize(firsts), 1);
  ASSERT_EQ(MListSize(seconds), 1);
  const ObjRef left = MListAt(firsts, 0), right = MListAt(seconds, 0);
  EXPECT_TRUE(MEItemContains(left, static_cast<uint16_t>(a)));
  EXPECT_TRUE(MEItemContains(left, static_cast<uint16_t>(b)));
  EXPECT_FALSE(MEItemContains(left, static_cast<uint16_t>(ornament)));
  EXPECT_TRUE(MEItemContains(right, static_cast<uint16_t>(ornament)));
  EXPECT_FALSE(MEItemContains(right, static_cast<uint16_t>(a)));
  const ObjRef kerning = TagObject(read, kTagKernPairs);
  const EmUnitScope units(TagReal(read, kTagEm), TagReal(read, kTagUserEm));
  // The value of the class pair is also found under the single characters. B is asked for because
  // it is the second member of its class, which a reader that took just the first member would
  // miss.
  EXPECT_EQ(FontToInternalUnitsRounded(GetPair(kerning, static_cast<int16_t>(b), static_cast<uint16_t>(ornament))), -40);
  FreeReceivedFonts(read);
}

// With preference 10 off the font read ends in the program's default encoding (slot 0, the
// Unicode encoding); with it on it keeps the encoding in glyph order its characters were made
// in. A font with a character the default encoding has no code for (ornament) stays in glyph
// order either way: the characters re-encoding would have to place after the last Unicode
// value would be lost.
TEST_F(OpenTypeWriterTest, TheReadFontTakesTheDefaultEncodingUnlessPreference10KeepsGlyphOrder) {
  struct Case {
    bool ornament;
    intptr_t keepGlyphOrder;
    bool unicodeOrder;
  };
  // The three cases: every character has a Unicode code and re-encoding is allowed; the same font
  // with glyph order asked for; and a font whose ornament forces glyph order although the
  // preference is off.
  for (const Case& c : {Case{false, 0, true}, Case{false, 1, false}, Case{true, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << "ornament " << c.ornament << ", preference 10 " << c.keepGlyphOrder);
    ReceiverDriver d(4, 1000);
    d.receiver.ReserveGlyphs(3);
    const uint32_t a = 'A', b = 'B';
    BoxGlyph(d, "A", &a, 600, 50);
    BoxGlyph(d, "B", &b, 500, -20);
    if (c.ornament) BoxGlyph(d, "ornament", nullptr, 600, 100);
    quill::testing::ScratchDir dir;
    const std::string path = WriteToFile(d.Font(), dir, "encoded.otf");
    // Static, because the preference store takes plain functions and a lambda that captures a
    // local could not become one. The value is assigned separately, as a static's initializer runs
    // once and would keep the first case's value.
    static intptr_t preference10 = 0;
    preference10 = c.keepGlyphOrder;
    // Set before ReadBack, which is where the preference takes effect. Every other preference
    // answers 0.
    SetPreferenceStore({[](int n) -> intptr_t { return n == 10 ? preference10 : 0; }, [](int) -> void* { return nullptr; },
                        []() -> int16_t { return 0; }});
    const ObjRef read = ReadBack(path);
    ASSERT_NE(read, kNullObject);
    EXPECT_EQ(EncodingMatches(TagObject(read, kTagEncoding), 0), c.unicodeOrder);
    // In the Unicode encoding the characters sit at their code points, 65 and 66. In glyph order
    // they sit at 1 and 2, after .notdef.
    EXPECT_EQ(std::vector<int32_t>({CodeOf(read, "A"), CodeOf(read, "B")}),
              c.unicodeOrder ? std::vector<int32_t>({'A', 'B'}) : std::vector<int32_t>({1, 2}));
    if (c.ornament) {
      // Ornament is glyph 3 and keeps that number, which shows it was not lost.
      EXPECT_EQ(CodeOf(read, "ornament"), 3);
    }
    FreeReceivedFonts(read);
  }
}

TEST_F(OpenTypeWriterTest, BytesThatAreNoOpenTypeFontGiveNoDocumentFont) {
  HeapStream heap;
  otf::IOMStream stream(heap);
  // "true" is a version tag of TrueType fonts, not the one for fonts with CFF outlines, and
  // nothing but zero bytes follows it. The length is given as 8 because a string length would stop
  // at the first zero.
  stream.Write("true\0\0\0\0", 8);
  stream.Seek(0);
  // The refusal is a null answer and not a raised failure, so callers have to compare with
  // kNullObject before they use the font.
  EXPECT_EQ(ReadOpenTypeFont(stream), kNullObject);
}

}  // namespace
}  // namespace bridge
