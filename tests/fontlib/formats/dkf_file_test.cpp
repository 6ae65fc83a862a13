#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/dkf_glyph.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/outline/byte_buffer.h"
#include "tests/fontlib/formats/dkf_test_helpers.h"
#include "tests/fontlib/formats/recording_receiver.h"
#include "tests/fontlib/formats/t1_test_helpers.h"
#include "tests/support/test_files.h"

namespace fontlib {
namespace {

using test::DkfBytes;
using test::DkfPicture;
using test::ReadDkfBytes;

struct Record {
  int32_t tag;
  std::vector<uint8_t> content;
};

// The records of a file after its 44-byte header.
std::vector<Record> RecordsOf(const std::vector<uint8_t>& file) {
  std::vector<Record> out;
  bytes::Reader in(file.data(), file.size());
  in.Skip(kDkfHeaderSize);
  while (in.remaining() > 0) {
    uint16_t word = in.U16LE();
    uint32_t length = (word & 0x8000) ? in.U32LE() : in.U16LE();
    Record r{word & 0x7FFF, std::vector<uint8_t>(length)};
    if (!in.Bytes(r.content.data(), length)) break;
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<uint8_t> FileOf(const std::vector<Record>& records) {
  DKF_WRITER writer;
  writer.WriteHeader();
  for (const Record& r : records) writer.WriteRecord(r.tag, r.content.data(), static_cast<uint32_t>(r.content.size()));
  return writer.bytes();
}

std::vector<uint8_t> Coded(const std::function<void(ByteBuffer&)>& fill) {
  ByteBuffer b;
  b.Allocate(256);
  b.SetGrowing(true);
  fill(b);
  return std::vector<uint8_t>(b.Start(), b.Start() + b.GetSize());
}

// A one-master glyph record of `nodes` line nodes (a move first), with extra parts.
std::vector<uint8_t> GlyphRecord(const char* name, int32_t nodes, const std::function<void(ByteBuffer&)>& parts) {
  return Coded([&](ByteBuffer& b) {
    GLYPH g(1);
    g.SetName(name, 0);
    for (int32_t i = 0; i < nodes; ++i) {
      NODE* node = g.AppendNodeSpace(i == 0 ? kNodeMove : kNodeLine);
      node->SetPoint(1, SHORTPOINT(static_cast<int16_t>(i * 10), 0), 0, 0);
    }
    g.advances[0].x = 500;
    g.flags = 0;
    b.PutBytes(kDkfGlyphSignature, 4);
    b.PutByte(1);
    b.PutString(name);
    b.PutByte(8);
    g.WriteTo(b);
    b.PutByte(2);
    b.PutNumber(500);
    b.PutNumber(0);
    parts(b);
  });
}

std::vector<Record> Framed(std::vector<Record> body) {
  std::vector<Record> records = {{1, {}}, {4, {}}};
  for (Record& r : body) records.push_back(std::move(r));
  records.push_back({5, {}});
  records.push_back({2, {}});
  return records;
}

TEST(DkfFormat, HeaderFramingAndCreatorBytes) {
  DKF_WRITER header;
  header.WriteHeader();
  std::vector<uint8_t> expected = {0x1A, 0x4A, 0x56, 0x4B, 0x31, 0x30, 0x03, 0x00, 0x2C, 0x00, 0x00, 0x00};
  expected.resize(44, 0);
  EXPECT_EQ(header.bytes(), expected);

  // The short form up to 65535 content bytes, the long form (tag | 0x8000, u32) from 65536.
  for (uint32_t length : {65535u, 65536u}) {
    DKF_WRITER w;
    std::vector<uint8_t> content(length, 7);
    w.WriteRecord(1276, content.data(), length);
    const std::vector<uint8_t>& out = w.bytes();
    if (length < 0x10000) {
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 4), (std::vector<uint8_t>{0xFC, 0x04, 0xFF, 0xFF}));
      EXPECT_EQ(out.size(), 4u + length);
    } else {
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), (std::vector<uint8_t>{0xFC, 0x84, 0x00, 0x00, 0x01, 0x00}));
      EXPECT_EQ(out.size(), 6u + length);
    }
  }

  auto font = test::MakeRichDkfFont();
  std::vector<uint8_t> file = DkfBytes(font.get());
  const std::vector<uint8_t> creator = {0x0A, 0x00, 0x0B, 0x00, 0x01, 0x8C, 0x02, 0xFF, 0x05, 0x00, 0x03, 0x61, 0x03, 0x8B, 0x00};
  ASSERT_GT(file.size(), 52u + creator.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 52, file.begin() + 52 + 15), creator);
}

TEST(DkfFormat, NumberCodingLengths) {
  const struct {
    int32_t value;
    int32_t bytes;
  } cases[] = {{107, 1}, {108, 2}, {1131, 2}, {1132, 5}, {-107, 1}, {-108, 2}, {-1131, 2}, {-1132, 5}};
  for (const auto& c : cases) {
    std::vector<uint8_t> coded = Coded([&](ByteBuffer& b) { b.PutNumber(c.value); });
    EXPECT_EQ(static_cast<int32_t>(coded.size()), c.bytes) << c.value;
    ByteBuffer in;
    in.Attach(coded.data(), static_cast<int32_t>(coded.size()));
    EXPECT_EQ(in.GetNumber(), c.value);
  }
  const uint8_t five = 0x05;
  ByteBuffer in;
  in.Attach(&five, 1);
  EXPECT_EQ(in.GetNumber(), 5);
}

TEST(DkfFormat, RecordOrderOfAMinimalGlyphAndAnEncoding) {
  FONT font(1);
  font.encoding->Reset();
  font.encoding->SetName(65, "A");
  font.encoding->SetName(66, "Bee");
  auto* g = new GLYPH(1);
  g->SetName("A", 0);
  font.glyphs->Append(&g, 1);
  std::vector<Record> records = RecordsOf(DkfBytes(&font));
  std::vector<int32_t> tags;
  for (const Record& r : records) tags.push_back(r.tag);
  // The encoding group: exactly the named codes, in code order, each 2 + name bytes long.
  ASSERT_GE(records.size(), 7u);
  EXPECT_EQ((std::vector<int32_t>(tags.begin(), tags.begin() + 7)), (std::vector<int32_t>{1, 4, 10, 262, 1500, 1500, 1502}));
  EXPECT_EQ(records[4].content, (std::vector<uint8_t>{65, 0, 'A'}));
  EXPECT_EQ(records[5].content, (std::vector<uint8_t>{66, 0, 'B', 'e', 'e'}));
  // A glyph without hints, components, pairs or values: parts 1, 8, 2, 15, then 2023, 2010
  // (the default flag word is not 0) and 2027.
  auto at = std::find(tags.begin(), tags.end(), 2001);
  ASSERT_NE(at, tags.end());
  const std::vector<uint8_t>& glyph = records[at - tags.begin()].content;
  EXPECT_EQ(std::vector<uint8_t>(glyph.begin(), glyph.begin() + 4), (std::vector<uint8_t>{1, 9, 7, 1}));
  std::vector<uint8_t> expectedParts = Coded([](ByteBuffer& b) {
    b.PutBytes(kDkfGlyphSignature, 4);
    b.PutByte(1);
    b.PutString("A");
    b.PutByte(8);
    GLYPH(1).WriteTo(b);
    b.PutByte(2);
    b.PutNumber(0);
    b.PutNumber(0);
    b.PutByte(15);
  });
  EXPECT_EQ(glyph, expectedParts);
  EXPECT_EQ((std::vector<int32_t>(at + 1, tags.end())), (std::vector<int32_t>{2023, 2010, 2027, 5, 2}));
}

TEST(DkfFormat, RichFontRoundTripsFieldByFieldAndRewritesIdentically) {
  auto font = test::MakeRichDkfFont();
  // A vendor code's trailing spaces are not kept.
  auto trimmed = ReadDkfBytes(DkfBytes(font.get()));
  ASSERT_NE(trimmed, nullptr);
  EXPECT_EQ(std::string(trimmed->info.vendorCode, 4), std::string("AB\0\0", 4));
  std::memcpy(font->info.vendorCode, "AB\0\0", 4);

  std::vector<uint8_t> file = DkfBytes(font.get());
  ASSERT_FALSE(file.empty());
  auto reread = ReadDkfBytes(file);
  ASSERT_NE(reread, nullptr);
  // The empty slot between glyphs stays; the picture covers every part written.
  EXPECT_EQ(test::FirstDifference(DkfPicture(*font), DkfPicture(*reread)), "");
  EXPECT_EQ(test::FirstRecordDifference(DkfBytes(reread.get()), file), "");
}

TEST(DkfFormat, GlyphRecordEdgesWhenRead) {
  const std::vector<uint8_t> pairTwice = GlyphRecord("p", 2, [](ByteBuffer& b) {
    b.PutByte(6);
    b.PutNumber(2);
    b.PutNumber(1);
    b.PutNumber(-40);
    b.PutNumber(1);
    b.PutNumber(-90);
    b.PutByte(15);
  });
  // Links of a 10-node glyph: (3, 12) names no node and goes, (3, -1) stays.
  const std::vector<uint8_t> links = Coded([](ByteBuffer& b) {
    b.PutNumber(2);
    b.PutNumber(3);
    b.PutNumber(12);
    b.PutNumber(3);
    b.PutNumber(-1);
    b.PutNumber(0);
  });
  std::vector<uint8_t> manyValues;
  for (int i = 0; i < 65; ++i) {
    manyValues.push_back(static_cast<uint8_t>(0x20 + i));
    manyValues.push_back(0);
  }
  auto file = FileOf(Framed({
      {2001, GlyphRecord("ten", 10, [](ByteBuffer& b) {
         b.PutByte(3);
         b.PutNumber(0);
         b.PutNumber(0);
         b.PutNumber(0);
         b.PutByte(7);  // an unknown part code ends the record, keeping what was read
         b.PutByte(99);
       })},
      {2008, links},
      {1253, {0x00, 0x00, 0x01, 0x00}},
      {1250, {0x41, 0x00}},
      {2001, pairTwice},
      {1250, manyValues},
      {2001, GlyphRecord("c", 2, [](ByteBuffer& b) {
         b.PutByte(5);
         b.PutNumber(2);
         b.PutNumber(500);  // no such glyph: dropped when the font is complete
         b.PutNumber(0);
         b.PutNumber(0);
         b.PutBytes(std::vector<uint8_t>(16, 0).data(), 16);
         b.PutNumber(0);
         b.PutNumber(0);
         b.PutNumber(0);
         b.PutBytes(std::vector<uint8_t>(16, 0).data(), 16);
         b.PutByte(15);
       })},
      {2006, {}},
      {2006, {}},
  }));
  auto font = ReadDkfBytes(file);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GlyphCount(), 3);  // the trailing empty slots go
  GLYPH* ten = font->GetGlyph(0);
  EXPECT_EQ(ten->nodeCount, 10);
  ASSERT_NE(ten->hints, nullptr);
  ASSERT_NE(ten->hints->horizontalLinks, nullptr);
  ASSERT_EQ(ten->hints->horizontalLinks->count, 1);
  EXPECT_EQ(ten->hints->horizontalLinks->data[0].second, -1);
  EXPECT_EQ(ten->hints->verticalLinks, nullptr);
  ASSERT_EQ(ten->GetUnicodeCount(), 2);
  EXPECT_EQ(ten->GetUnicode(0), 0x10000u);  // in record order, as written
  EXPECT_EQ(ten->GetUnicode(1), 0x41u);
  GLYPH* pair = font->GetGlyph(1);
  ASSERT_EQ(pair->firstPairs.count, 1);
  EXPECT_EQ(pair->firstValues->data[0], -40);
  // A record of 65 values reads (the glyph keeps what its list holds) instead of failing.
  EXPECT_EQ(pair->GetUnicodeCount(), kMaxUnicodes);
  GLYPH* component = font->GetGlyph(2);
  ASSERT_NE(component->components, nullptr);
  ASSERT_EQ(component->components->count, 1);
  EXPECT_EQ(component->components->data[0].glyph, 0);
}

TEST(DkfFormat, DamagedAndUnusualFiles) {
  auto font = test::MakeRichDkfFont();
  const std::vector<uint8_t> file = DkfBytes(font.get());
  std::vector<Record> records = RecordsOf(file);
  auto withRecords = [&](const std::function<void(std::vector<Record>&)>& change) {
    std::vector<Record> copy = records;
    change(copy);
    return FileOf(copy);
  };
  auto replaceFirst = [](std::vector<Record>& rs, int32_t tag, std::vector<uint8_t> content) {
    for (Record& r : rs) {
      if (r.tag == tag) {
        r.content = std::move(content);
        return;
      }
    }
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool reads;
  } cases[] = {
      {"truncated inside a glyph", std::vector<uint8_t>(file.begin(), file.begin() + file.size() * 3 / 4), false},
      {"no end records", withRecords([](auto& rs) { rs.resize(rs.size() - 2); }), false},
      {"end of font only", withRecords([](auto& rs) { rs.pop_back(); }), true},
      {"content in record 1", withRecords([](auto& rs) { rs[0].content = {1}; }), false},
      {"master count 0", withRecords([&](auto& rs) { replaceFirst(rs, 1503, {0, 0}); }), false},
      {"master count 17", withRecords([&](auto& rs) { replaceFirst(rs, 1503, {17, 0}); }), false},
      {"a flag word of 3 bytes", withRecords([&](auto& rs) { replaceFirst(rs, 2010, {1, 2, 3}); }), false},
      {"an empty slot with content", withRecords([&](auto& rs) { replaceFirst(rs, 2006, {0}); }), false},
      {"a companion before any glyph",
       withRecords([](auto& rs) { rs.insert(rs.begin() + 3, Record{2023, {0x8B}}); }), false},
      {"a wrong glyph signature", withRecords([&](auto& rs) {
         for (Record& r : rs)
           if (r.tag == 2001) r.content[1] = 8;
       }),
       false},
      {"anchor values for a glyph without anchors", withRecords([](auto& rs) {
         // After the glyph that follows the empty slot.
         auto slot = std::find_if(rs.begin(), rs.end(), [](const Record& r) { return r.tag == 2006; });
         rs.insert(slot + 2, Record{2020, {0x8B}});
       }),
       false},
      {"an unknown record", withRecords([](auto& rs) { rs.insert(rs.begin() + 3, Record{1999, {1, 2, 3}}); }), true},
      {"a stem count beyond the record", withRecords([&](auto& rs) {
         replaceFirst(rs, 2001, GlyphRecord("x", 1, [](ByteBuffer& b) {
                        b.PutByte(3);
                        b.PutNumber(0x7FFFFFFF);
                      }));
       }),
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadDkfBytes(c.bytes) != nullptr, c.reads) << c.name;
  }
  // A header that points past 64 bytes is read from there.
  std::vector<uint8_t> longHeader(file.begin(), file.begin() + 44);
  longHeader[8] = 64;
  longHeader.resize(64, 0);
  longHeader.insert(longHeader.end(), file.begin() + 44, file.end());
  EXPECT_NE(ReadDkfBytes(longHeader), nullptr);
  std::vector<uint8_t> wrongRevision = file;
  wrongRevision[6] = 4;
  EXPECT_EQ(ReadDkfBytes(wrongRevision), nullptr);
  int32_t failed = 0;
  FONT target(0);
  const std::vector<uint8_t> cut(file.begin(), file.begin() + file.size() * 3 / 4);
  EXPECT_EQ(ReadDkfFile(cut, 1, &target, "", &failed), 0);
  EXPECT_NE(failed, 0);
}

TEST(DkfFormat, FontDistanceAndZoneTriplesAreBoundedWhenRead) {
  auto font = test::MakeRichDkfFont();
  font->info.unitsPerEm = 1000;
  const std::vector<Record> records = RecordsOf(DkfBytes(font.get()));
  const struct {
    int16_t distance;
    int32_t zone;
    int16_t distanceRead;
    int32_t zoneTriplesRead;
  } cases[] = {
      {4999, 0, 4999, 1},
      {-4999, 0, -4999, 1},
      {6000, 0, 0, 1},
      {-5000, 0, 0, 1},
      {100, 1, 100, 0},  // the font has one zone: index 1 names none
  };
  for (const auto& c : cases) {
    std::vector<Record> copy = records;
    for (Record& r : copy) {
      if (r.tag == 2032) r.content = {static_cast<uint8_t>(c.distance), static_cast<uint8_t>(c.distance >> 8)};
      if (r.tag == 1273) {
        r.content = Coded([&](ByteBuffer& b) {
          b.PutNumber(1);
          b.PutNumber(c.zone);
          b.PutNumber(2);
          b.PutNumber(3);
        });
      }
    }
    auto reread = ReadDkfBytes(FileOf(copy));
    ASSERT_NE(reread, nullptr) << c.distance;
    EXPECT_EQ(reread->distanceValue, c.distanceRead);
    EXPECT_EQ(reread->ttInfo.zoneTriples.count, c.zoneTriplesRead) << c.zone;
  }
}

TEST(DkfFormat, ReadingCompletesTheFont) {
  auto font = test::MakeRichDkfFont();
  // A TrueType block with no programs or triples, kept at another units per em.
  font->info.unitsPerEm = 1000;
  font->ttInfo.fpgm.clear();
  font->ttInfo.cvt.clear();
  font->ttInfo.triples.Clear();
  font->ttInfo.unitsPerEm = 2048;
  font->ttInfo.winAscent = 2048;
  // Weights that are no point of the design space (their sum is not 1).
  font->info.weights.x[0] = 0.6;
  font->info.weights.x[1] = 0.6;
  // A one-master mask in a two-master glyph.
  GLYPH* a = font->GetGlyph(0);
  a->FreeMask();
  a->mask = new CONTOUR(1);
  a->mask->AppendNodeSpace(kNodeMove)->SetPoint(1, SHORTPOINT(3, 4), 0, 0);

  auto reread = ReadDkfBytes(DkfBytes(font.get()));
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->ttInfo.unitsPerEm, 1000);
  EXPECT_EQ(reread->ttInfo.winAscent, 1000);
  EXPECT_NEAR(reread->info.weights.x[0], 0.4, 1e-9);
  EXPECT_NEAR(reread->info.weights.x[1], 0.6, 1e-9);
  const CONTOUR* mask = reread->GetGlyph(0)->mask;
  ASSERT_NE(mask, nullptr);
  ASSERT_EQ(mask->masters, 2);
  for (int m = 0; m < 2; ++m) {
    const SHORTPOINT p = mask->GetNode(0)->Point(2, m, 0);
    EXPECT_EQ(p.x, 3) << m;
    EXPECT_EQ(p.y, 4) << m;
  }

  // With a font program the block keeps its own units per em.
  font->ttInfo.fpgm = {0xB0, 0x01};
  auto kept = ReadDkfBytes(DkfBytes(font.get()));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ttInfo.unitsPerEm, 2048);
  EXPECT_EQ(kept->ttInfo.winAscent, 2048);
}

TEST(DkfFormat, OldStyleGlyphsAndTheKerningList) {
  auto le16 = [](int32_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
  auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Raw nodes: flags, then x and y of each point (one master).
  const std::vector<uint8_t> nodes = cat({le16(0x11), le16(1), le16(2), le16(0x01), le16(3), le16(4)});
  std::vector<uint8_t> component(324, 0);
  component[0] = 5;  // master 0's dx
  component[64 + 7] = 0x3F;
  component[64 + 6] = 0xF0;  // x scale 1.0
  component[72 + 7] = 0x3F;
  component[72 + 6] = 0xF0;  // y scale 1.0
  auto oldGlyph = [&](const std::vector<uint8_t>& rawNodes) {
    return std::vector<Record>{{1236, {}},         {1235, le16(1)},  {1232, {'o', 'l', 'd'}}, {1238, rawNodes},
                               {1237, le16(500)},  {1242, cat({le16(10), le16(80)})},        {1251, component},
                               {1520, cat({le16(255), le16(0), le16(0)})},                    {1231, {}}};
  };
  auto fileWith = [&](const std::vector<uint8_t>& rawNodes) {
    std::vector<Record> body = oldGlyph(rawNodes);
    body.push_back({272, {}});
    std::vector<uint8_t> file = FileOf(Framed(body));
    // The kerning pair: a header of 4 bytes followed by glyph, partner and one value.
    const std::vector<uint8_t> pair = {0x82, 0x05, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE2, 0xFF, 0x10, 0x02, 0, 0};
    file.insert(file.end() - 8, pair.begin(), pair.end());
    return file;
  };
  auto font = ReadDkfBytes(fileWith(nodes));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GlyphCount(), 1);
  GLYPH* g = font->GetGlyph(0);
  EXPECT_STREQ(g->GetName(), "old");
  ASSERT_EQ(g->nodeCount, 2);
  EXPECT_EQ(g->GetNode(1)->Point(1, 0, 0).y, 4);
  EXPECT_EQ(g->advances[0].x, 500);
  ASSERT_NE(g->hints, nullptr);
  EXPECT_EQ(g->hints->horizontal->count, 1);
  EXPECT_EQ(g->hints->program.count, 1);
  ASSERT_NE(g->components, nullptr);
  EXPECT_EQ(g->components->data[0].offsets[0].x, 5);
  ASSERT_EQ(g->firstPairs.count, 1);
  EXPECT_EQ(g->firstValues->data[0], -30);
  // A raw node of no known type, or one whose points run past the record, fails the file.
  EXPECT_EQ(ReadDkfBytes(fileWith(cat({le16(0x99), le16(1), le16(2)}))), nullptr);
  EXPECT_EQ(ReadDkfBytes(fileWith(cat({le16(0x23), le16(1), le16(2)}))), nullptr);
}

TEST(DkfFormat, KindFiveFileByHand) {
  auto le16 = [](int32_t v) { return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; };
  auto entry = [](int16_t x, int16_t y, uint8_t flags) {
    return std::vector<uint8_t>{static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
                                static_cast<uint8_t>(y >> 8), flags};
  };
  std::vector<uint8_t> calling = entry(100, 0, 0x10);  // move to (100, 0)
  std::vector<uint8_t> call = entry(7, 0, 0x50);       // then run program 7 from there
  calling.insert(calling.end(), call.begin(), call.end());
  std::vector<Record> body = {
      {261, {}}, {1305, {}}, {1300, le16(7)}, {1201, entry(10, 20, 0x10)}, {1306, {}}, {517, {}},
      {259, {}}, {1230, {}}, {1200, le16(65)}, {1232, {'A'}}, {1201, calling},
      {1250, {'6', '5', ',', ' ', '6', '6'}}, {1217, le16(600)},
      {1223, {0, 0, 8, 0, 1, 0, 0, 0, 0xFE, 0xFF, 8, 0, 0, 0, 0, 0, 0x81, 0}}, {1203, le16(300)}, {1231, {}},
      {1230, {}}, {1200, le16(66)}, {1232, {'B'}}, {1231, {}}, {515, {}},
      {1400, {65, 0, 66, 0, 50, 0}},
  };
  std::vector<uint8_t> file = {0xFF, 0x4E, 0x56, 0x53, 0x0A, 0x0D, 0x01, 0x00, 44, 0, 0, 0};
  file.resize(44, 0);
  std::vector<uint8_t> records = FileOf(Framed(body));
  file.insert(file.end(), records.begin() + 44, records.end());
  auto font = ReadDkfBytes(file, 5);
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GlyphCount(), 2);
  GLYPH* a = font->GetGlyph(0);
  EXPECT_STREQ(a->GetName(), "A");
  ASSERT_EQ(a->nodeCount, 2);
  EXPECT_EQ(a->GetNode(1)->GetType(), kNodeMove);
  EXPECT_EQ(a->GetNode(1)->Point(1, 0, 0).x, 110);
  EXPECT_EQ(a->GetNode(1)->Point(1, 0, 0).y, 20);
  ASSERT_EQ(a->GetUnicodeCount(), 2);
  EXPECT_EQ(a->GetUnicode(0), 65u);
  EXPECT_EQ(a->GetUnicode(1), 66u);
  EXPECT_EQ(a->advances[0].x, 600);
  EXPECT_EQ(a->bitmap.width, 8);
  EXPECT_EQ(a->bitmap.height, 1);
  EXPECT_EQ(a->bitmap.data[0], 0x81);
  EXPECT_EQ(a->bitmapBox.min.y, -2);
  ASSERT_NE(a->guides, nullptr);
  EXPECT_EQ(a->guides->horizontal->data[0].position, 300);
  ASSERT_EQ(a->FindKerningPair(1), 0);
  EXPECT_EQ(a->firstValues->data[0], -50);

  // Exchanged line-end bytes, a program calling itself, a glyph number above 639.
  std::vector<uint8_t> swapped = file;
  std::swap(swapped[4], swapped[5]);
  EXPECT_EQ(ReadDkfBytes(swapped, 5), nullptr);
  std::vector<Record> selfCall = body;
  selfCall[3].content = entry(7, 0, 0x50);
  std::vector<uint8_t> looping = FileOf(Framed(selfCall));
  std::vector<uint8_t> loopingFile(file.begin(), file.begin() + 44);
  loopingFile.insert(loopingFile.end(), looping.begin() + 44, looping.end());
  EXPECT_EQ(ReadDkfBytes(loopingFile, 5), nullptr);
  std::vector<Record> bigNumber = body;
  bigNumber[8].content = le16(640);  // the first glyph's number
  std::vector<uint8_t> big = FileOf(Framed(bigNumber));
  std::vector<uint8_t> bigFile(file.begin(), file.begin() + 44);
  bigFile.insert(bigFile.end(), big.begin() + 44, big.end());
  EXPECT_EQ(ReadDkfBytes(bigFile, 5), nullptr);
}

TEST(DkfFormat, WrittenFileOpensThroughTheReadEntry) {
  quill::testing::ScratchDir dir;
  auto font = test::MakeRichDkfFont();
  const std::string path = dir.Path("rich.dkf");
  ASSERT_EQ(WriteDkfFile(font.get(), path), 0);
  testing::RecordingReceiver receiver;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, path.c_str(), 0, nullptr, &receiver), 0);
  EXPECT_TRUE(receiver.Has("BeginFileKind 1"));
  EXPECT_FALSE(receiver.calls.empty());
  // A truncated copy fails as a whole.
  std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  bytes.resize(bytes.size() / 2);
  const std::string cut = dir.Path("cut.dkf");
  quill::testing::WriteFileBytes(cut, bytes);
  testing::RecordingReceiver failed;
  EXPECT_EQ(ReadFontFileByKind(kReadFromPath, cut.c_str(), 0, nullptr, &failed), -3);
  // A write to a folder that does not exist leaves nothing behind.
  EXPECT_EQ(WriteDkfFile(font.get(), dir.Path("missing/x.dkf")), -3);
}

}  // namespace
}  // namespace fontlib
