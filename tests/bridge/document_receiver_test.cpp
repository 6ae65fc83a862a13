// The document receiver's font-level operations: units, names first-wins, values, blue zones,
// stem snaps, the encoding, the glyph count limit and the end of a font.
#include "bridge/document_receiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/received_encoding_names.h"
#include "model/document/encodings.h"
#include "model/document/kerning.h"
#include "model/document/tag_values.h"
#include "model/hints/blue_zones.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "runtime/core/message_numbers.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/receiver_driver.h"
#include "tests/model/document/kerning_layout.h"

namespace bridge {
namespace {

using testing::Real;
using testing::ReceiverDriver;

constexpr uint16_t kTagFontVersion = 106;
constexpr uint16_t kTagCreationDate = 109;
constexpr uint16_t kTagStylingLinkValue = 105;
constexpr uint16_t kTagOs2WidthClass = 102;

class DocumentReceiver : public testing::BridgeTest {};

TEST_F(DocumentReceiver, ValuesAreScaledTo125UnitsPerEm) {
  ReceiverDriver d(4, 2048);
  ZT2QlmTransfer& r = d.receiver;
  r.SetIntValue(2, 1638);
  r.SetIntValue(3, -410);
  r.SetValue(4, 100);
  r.SetValue(5, -12.5);
  r.SetIntValue(6, 700);
  r.SetIntValue(10, -500);
  r.SetIntValue(21, 5);
  r.SetValue(24, 3.9);
  r.SetValue(7, 1000000);  // beyond the range: clamped
  const ObjRef font = d.Font();
  EXPECT_EQ(Real(font, kTagUserEm), 2048.0);
  EXPECT_EQ(Real(font, kTagEm), 125.0);
  EXPECT_EQ(Real(font, kTagAscent), 99.9755859375);
  EXPECT_EQ(Real(font, kTagDescent), 410.0 * 125 / 2048);
  EXPECT_NEAR(Real(font, kTagLeading), 100.0 * 125 / 2048, 1.0 / 65536);
  // The italic angle is kept in degrees.
  EXPECT_EQ(Real(font, kTagItalicAngle), -12.5);
  EXPECT_EQ(TagLong(font, kTagWeight), 700);
  EXPECT_EQ(Real(font, kTagSaveZoneBottom), 500.0 * 125 / 2048);
  EXPECT_EQ(TagLong(font, kTagOs2WidthClass), 5);
  EXPECT_EQ(TagLong(font, kTagFontVersion), 3);
  EXPECT_EQ(Real(font, kTagUnderlinePosition), 32767.0);
}

TEST_F(DocumentReceiver, TheFirstTextForADestinationWins) {
  ReceiverDriver d;
  ZT2QlmTransfer& r = d.receiver;
  r.SetName(24, "First Family");
  r.SetName(24, "Second Family");
  r.SetName(0, "(c) someone");
  r.SetName(0, "(c) someone else");
  r.SetName(3, "unique id");  // ignored
  r.SetName(29, "First-Regular");
  r.SetName(9, nullptr);
  const ObjRef font = d.Font();
  EXPECT_STREQ(TagDictGetCString(font, kTagFamilyName), "First Family");
  EXPECT_STREQ(TagDictGetCString(font, 101), "First-Regular");
  EXPECT_STREQ(TagDictGetCString(font, kTagName), "Test Font");
  const ObjRef copyright = TagObject(font, kTagCopyright);
  ASSERT_NE(copyright, kNullObject);
  EXPECT_STREQ(LODictGetCString(copyright, 2), "(c) someone");
  EXPECT_FALSE(Send(copyright, kMsgLODictKnown, 4));
}

TEST_F(DocumentReceiver, BlueValuesPairIntoZonesAndStemSnapsStopAtTwo) {
  ReceiverDriver d;
  ZT2QlmTransfer& r = d.receiver;
  for (int v : {-15, 0, 500, 515}) r.SetIntValue(13, v);
  for (int v : {-250, -235}) r.SetIntValue(14, v);
  r.SetIntValue(14, -300);  // a zone whose top is still missing
  for (int v : {80, 90, 100}) r.SetIntValue(19, v);
  r.SetIntValue(20, 70);
  const ObjRef zones = TagObject(d.Font(), kTagYZones);
  ASSERT_EQ(ArrayGetCount(zones), 4);
  struct Expected {
    uint32_t kind;
    double low, high;
  };
  const Expected expected[] = {{2, -15 * 0.125, 0}, {1, 500 * 0.125, 515 * 0.125}, {0, -250 * 0.125, -235 * 0.125},
                               {0, -300 * 0.125, -1}};
  for (int i = 0; i < 4; ++i) {
    const BlueZoneRecord z = BlueZoneAt(zones, i);
    EXPECT_EQ(z.kind, expected[i].kind) << i;
    EXPECT_EQ(FixedToDouble(z.low), expected[i].low) << i;
    EXPECT_EQ(FixedToDouble(z.high), expected[i].high) << i;
  }
  EXPECT_TRUE(BlueZonesGetFlags(zones) & kZonesFixed);
  const ObjRef snapsH = TagObject(d.Font(), kTagUserStemSnapH);
  const ObjRef snapsV = TagObject(d.Font(), kTagUserStemSnapV);
  EXPECT_EQ(ArrayGetCount(snapsH), 2);
  EXPECT_EQ(ArrayGetCount(snapsV), 1);
  Fixed second = 0;
  ArrayGetItem(snapsH, 1, &second);
  EXPECT_EQ(FixedToDouble(second), 90 * 0.125);
}

TEST_F(DocumentReceiver, FlagsAndCreationDate) {
  struct Case {
    uint64_t seconds;  // since 1904-01-01, sent as low and high halves
    int32_t high;
    uint32_t low;      // the start of that day
  };
  const Case cases[] = {
      {0, 0, 0},
      {10 * 86400 + 3600, 0, 10 * 86400},
      {(uint64_t{1} << 32) + 82000, 1, 63104},
  };
  for (const Case& c : cases) {
    ReceiverDriver d;
    ZT2QlmTransfer& r = d.receiver;
    r.SetFlag(1, 8);
    r.SetFlag(3, 0xFFFF);
    r.SetValue(22, static_cast<double>(c.seconds & 0xFFFFFFFF));
    r.SetValue(23, static_cast<double>(c.seconds >> 32));
    r.ReserveGlyphs(0);
    r.EndFont();
    FixedPoint date{};
    ASSERT_TRUE(TagDictGetPoint(d.Font(), kTagCreationDate, date));
    EXPECT_EQ(date.x, c.high) << c.seconds;
    EXPECT_EQ(static_cast<uint32_t>(date.y), c.low) << c.seconds;
    EXPECT_EQ(TagLong(d.Font(), kTagEmbedding), 8);
    EXPECT_EQ(TagLong(d.Font(), kTagStylingLinkValue), 0x221);
    // A TrueType file's hints are the instructions' business.
    EXPECT_EQ(TagLong(d.Font(), kTagHintingOptions), 3);
  }
}

TEST_F(DocumentReceiver, FileKindsOutsideTheCaptionTableAreRefused) {
  ZT2QlmTransfer r;
  for (int32_t kind : {1, 2, 3, 4, 7, 10}) EXPECT_TRUE(r.BeginFileKind(kind)) << kind;
  for (int32_t kind : {-1, 5, 11, 12, 17}) EXPECT_FALSE(r.BeginFileKind(kind)) << kind;
}

// The encoding's names answer by name atom whether they are read as atoms or, with a name of
// another class among them, through the encoding's lookup; forgotten, they are read again.
TEST_F(DocumentReceiver, ReceivedEncodingNamesAnswerForEveryKindOfEncoding) {
  for (bool plainStringAmongThem : {false, true}) {
    SCOPED_TRACE(plainStringAmongThem ? "a plain string among the names" : "name atoms only");
    const ObjRef encoding = Retain(ObjectNew(kClassPSArray));  // held as a font holds its encoding
    ArrayEnsureIndex(encoding, 255);
    const ObjRef a = MakeName("A"), b = MakeName("B"), c = MakeName("C");
    EncodingVectorPut(encoding, 65, a);
    EncodingVectorPut(encoding, 200, b);
    EncodingVectorPut(encoding, 66, b);
    if (plainStringAmongThem) EncodingVectorPut(encoding, 90, NewMString(kClassMString, "Z"));
    ReceivedEncodingNames names;
    EXPECT_TRUE(names.Holds(encoding, a));
    EXPECT_TRUE(names.Holds(encoding, b));
    EXPECT_FALSE(names.Holds(encoding, c));
    EncodingVectorPut(encoding, 67, c);
    EXPECT_FALSE(names.Holds(encoding, c));  // read once, until forgotten
    names.Forget();
    EXPECT_TRUE(names.Holds(encoding, c));
    ReceivedEncodingNames moved = std::move(names);
    EXPECT_TRUE(moved.Holds(encoding, a));
    moved.Forget();
    for (ObjRef name : {a, b, c}) Release(name);
    Release(encoding);
  }
}

TEST_F(DocumentReceiver, EncodingEntriesOfReceivedGlyphsRenumberTheCharacters) {
  ReceiverDriver d;
  ZT2QlmTransfer& r = d.receiver;
  r.SetEncodingId(0);
  r.ReserveGlyphs(2);
  const uint32_t a = 0x41, b = 0x42;
  r.BeginGlyph("A", &a, 1, 600, 0, 0, false);
  r.EndGlyph();
  r.BeginGlyph("B", &b, 1, 700, 0, 0, false);
  r.EndGlyph();
  r.SetEncoding(65, "A");
  r.SetEncoding(66, "B");
  r.SetEncoding(67, "C");    // not received: dropped
  r.SetEncoding(300, "A");   // out of range: ignored
  r.AddKerningPair(0, 1, -50);
  r.EndFont();
  const ObjRef font = d.Font();
  const ObjRef chars = TagObject(font, kTagChars);
  ASSERT_TRUE(Send(chars, kMsgLODictKnown, 65));
  ASSERT_TRUE(Send(chars, kMsgLODictKnown, 66));
  EXPECT_EQ(TagLong(static_cast<ObjRef>(Send(chars, kMsgLODictGet, 66)), kTagUnicode), 0x42);
  EXPECT_EQ(FixedToDouble(GetPair(TagObject(font, kTagKernPairs), 65, 66)), -50 * 0.125);
  const ObjRef original = TagObject(font, kTagOriginalEncoding);
  char name[kNameBufferSize];
  GetNameString(EncodingVectorGet(original, 65), name);
  EXPECT_STREQ(name, "A");
  EXPECT_EQ(EncodingVectorGet(original, 67), kNullObject);
}

// The pairs a font receives end in its tables as putting each pair as it arrives would leave
// them, to the letter: the last amount of a pair decides and an amount 0 takes the pair out,
// whatever the order; a table that holds pairs already keeps them.
TEST_F(DocumentReceiver, ReceivedPairsFillTheTablesAsPutsInArrivalOrder) {
  struct Pair {
    int32_t left, right, value;
  };
  struct Case {
    const char* what;
    std::vector<Pair> held;  // in the table before the font's pairs arrive
    std::vector<Pair> pairs;
  };
  const Case cases[] = {
      {"pair order", {}, {{0, 1, -50}, {0, 7, 20}, {1, 0, 10}, {1, 3, -5}, {40, 2, 30}}},
      {"right characters out of order", {}, {{3, 9, -50}, {3, 1, 20}, {3, 4, 10}, {5, 2, 7}, {2, 8, 1}}},
      {"a pair twice: the last decides", {}, {{3, 9, -50}, {3, 1, 20}, {3, 9, 40}, {4, 4, 1}, {3, 1, -20}}},
      {"amount 0 takes a pair out", {}, {{3, 9, -50}, {3, 9, 0}, {3, 1, 0}, {3, 1, 60}, {2, 2, 0}}},
      {"negative characters", {}, {{-2, 5, -50}, {7, -1, 20}, {-2, -3, 10}, {0, 0, 3}}},
      {"a table with pairs", {{3, 9, 80}, {5, 5, 8}}, {{3, 9, 0}, {3, 1, 20}, {5, 5, 16}, {1, 1, 2}}},
      {"amounts 0 alone", {}, {{1, 2, 0}, {3, 4, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReceiverDriver d;
    ZT2QlmTransfer& r = d.receiver;
    const ObjRef font = d.Font();
    std::vector<ObjRef> expected;
    for (const uint16_t tag : {kTagKernPairs, kTagVertKernPairs}) {
      const ObjRef table = TagObject(font, tag);
      const ObjRef one_by_one = Retain(NewKerning());
      for (const Pair& p : c.held) {
        PutPair(table, p.left, p.right, DoubleToFixed(p.value * 0.125));
        PutPair(one_by_one, p.left, p.right, DoubleToFixed(p.value * 0.125));
      }
      for (const Pair& p : c.pairs) {
        PutPair(one_by_one, static_cast<int16_t>(p.left), static_cast<int16_t>(p.right), DoubleToFixed(p.value * 0.125));
        if (tag == kTagKernPairs) r.AddKerningPair(p.left, p.right, p.value);
        else r.AddVerticalKerningPair(p.left, p.right, p.value);
      }
      expected.push_back(one_by_one);
    }
    // The next font takes the first one's pairs to its tables as they are, without renumbering.
    r.NewFont("Second");
    EXPECT_EQ(TableLayout(TagObject(font, kTagKernPairs)), TableLayout(expected[0]));
    EXPECT_EQ(TableLayout(TagObject(font, kTagVertKernPairs)), TableLayout(expected[1]));
    for (const ObjRef table : expected) Release(table);
  }
}

TEST_F(DocumentReceiver, GlyphCountLimit) {
  {
    ReceiverDriver d;
    EXPECT_TRUE(d.receiver.ReserveGlyphs(32767));
  }
  const long before = LiveSinceStart();
  {
    ZT2QlmTransfer r;
    r.BeginFileKind(4);
    r.ListFonts(1, "Big");
    r.WantsFont(0);
    r.NewFont("Big");
    EXPECT_FALSE(r.ReserveGlyphs(32768));
    // The refused font went with its document and left the result list.
    EXPECT_EQ(ArrayGetCount(r.GetResult()), 0);
    FreeReceivedFonts(r.GetResult());
    r.Reset();
  }
  EXPECT_EQ(LiveSinceStart(), before);
}

}  // namespace
}  // namespace bridge
