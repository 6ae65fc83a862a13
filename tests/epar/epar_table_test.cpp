/*
 * Checks the binary form of the licence table in both directions: documents are built in memory,
 * written to a stream and compared byte by byte, and byte arrays are parsed back into documents. A
 * hand-laid 44-byte example serves as the base, and the parsing tests patch single bytes of a
 * copy, so the offsets they use refer to that layout. Multi-byte values are big-endian. Writing
 * goes through a small helper that returns the stream's whole content, including any padding to a
 * multiple of four.
 */
#include <gtest/gtest.h>

#include <vector>

#include "epar/epar_table.h"
#include "epar/vocabulary.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using namespace epar::testing;

// Layout: an 18-byte header, one 10-byte permission record at 18, one set entry at 28, one text
// record at 32 and the text storage at 40. Bytes 14 to 17 hold that 40 (0x28), and the record's
// last two bytes, 26 and 27, name set 0. The text record holds language 0x0409, a length of 2
// UTF-16 units and offset 0 into the storage.
const Bytes kExample = {0x00, 0x01, 0x00, 0x12, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                        0x00, 0x00, 0x28, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
                        0x00, 0x00, 0x04, 0x09, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62};

// Uses EXPECT because ASSERT cannot appear in a function that returns a value. After a failed
// write the caller still gets whatever the stream holds.
Bytes writeTable(const SmartPtr<Document>& doc) {
  auto stream = IOMStream::newMemoryStream();
  auto table = EPARTable::newEPARTable(doc);
  EXPECT_TRUE(table->write(*stream));
  return Bytes(stream->buffer(), stream->buffer() + stream->contentSize());
}

TEST(EparTableTest, WorkedExampleWritesFortyFourBytesAndReadsBack) {
  auto doc = Document::newDocument(1);
  auto bundle = section(kPermission, kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0);
  bundle->setString(kPrimaryLanguage, UString::newUString("ab", false));
  doc->addSection(bundle);
  Bytes written = writeTable(doc);
  ASSERT_EQ(written.size(), 44u);  // already a multiple of 4: no padding
  EXPECT_EQ(written, kExample);

  auto back = EPARTable::parse(kExample);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->version(), 1);
  ASSERT_EQ(back->sectionTotal(), 1u);
  // The id joins the category in the high half with the kind in the low half, so 0x10001 is kind 1
  // of the permissions. The second argument picks among sections with the same id.
  auto s = back->section(0x10001, 0);
  EXPECT_EQ(s->value1(), kPermissionValue_ALLOWED_COND);
  EXPECT_EQ(std::u16string(s->string(kPrimaryLanguage)->utf16()), u"ab");
  EXPECT_EQ(writeTable(back), kExample);
}

TEST(EparTableTest, EmptyDocumentIsEighteenBytesPaddedToTwenty) {
  Bytes written = writeTable(Document::newDocument(1));
  // With no records and no texts, only the version and the header size are non-zero. The storage
  // offset stays 0 as well, and two zero bytes bring 18 up to 20.
  Bytes expected(20, 0);
  expected[1] = 1;
  expected[3] = 18;
  EXPECT_EQ(written, expected);
}

TEST(EparTableTest, CategoriesAreWrittenPermissionsInformationsRecommendationsAndReadBackIntoPlace) {
  auto doc = Document::newDocument(1);
  // Added in the reverse of the written order, so the byte checks below show that the category and
  // not the order of adding decides the place of a record.
  doc->addSection(section(kRecommendation, kRecommendationKind_Bold, kRecommendationValue_BOLD_MAXIMUM, 0x140000));
  doc->addSection(section(kInformation, kInformationKind_FULL_EULA_URL, 0, 0));
  doc->addSection(section(kPermission, kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 5));
  doc->addSection(section(kPermission, kPermissionKind_Sharing, kPermissionValue_NONE, 0));
  Bytes b = writeTable(doc);
  // Header counts P, R, I; no texts, so no string tables.
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 18), (Bytes{0, 2, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Records: two permissions (10 bytes each), the information (4), the recommendation (10).
  EXPECT_EQ(Bytes(b.begin() + 18, b.begin() + 28), (Bytes{0, 4, 0, 28, 0, 0, 0, 5, 0xFF, 0xFF}));
  // The records start at 18, 28, 38 and 42. An information record carries just its kind and its
  // set index, hence 4 bytes; 0xFFFF as set index means the section has no texts.
  EXPECT_EQ(Bytes(b.begin() + 38, b.begin() + 42), (Bytes{0, 1, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(b.begin() + 42, b.begin() + 52), (Bytes{0, 2, 0, 3, 0, 0x14, 0, 0, 0xFF, 0xFF}));
  EXPECT_EQ(b.size(), 52u);

  auto back = EPARTable::parse(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->categorySectionCount(kPermission), 2u);
  // Within one category the order of adding is kept, so the sharing permission, added second, is
  // found at index 1.
  EXPECT_EQ(back->categorySection(kPermission, 1)->kind(), kPermissionKind_Sharing);
  EXPECT_EQ(back->categorySection(kRecommendation, 0)->value2(), 0x140000u);
  EXPECT_EQ(back->categorySection(kInformation, 0)->kind(), kInformationKind_FULL_EULA_URL);
}

TEST(EparTableTest, PrimaryLanguageTextComesFirstInItsSet) {
  auto doc = Document::newDocument(1);
  auto info = section(kInformation, kInformationKind_FULL_EULA_URL, 0, 0);
  info->setString(1036, UString::newUString("fr", false));
  info->setString(1033, UString::newUString("en", false));
  info->setString(1031, UString::newUString("", false));
  doc->addSection(info);
  Bytes b = writeTable(doc);
  // Set table at 22, records at 26: 1033, then 1031 and 1036 ascending.
  EXPECT_EQ(Bytes(b.begin() + 22, b.begin() + 26), (Bytes{0, 3, 0, 0}));
  // A text record is language, length and storage offset. Lengths count UTF-16 units but offsets
  // count bytes: "en" has length 2 and fills bytes 0 to 3, so the next text starts at 4.
  EXPECT_EQ(Bytes(b.begin() + 26, b.begin() + 34), (Bytes{0x04, 0x09, 0, 2, 0, 0, 0, 0}));
  // The empty text takes no storage, so 1031 and the following 1036 both carry offset 4.
  EXPECT_EQ(Bytes(b.begin() + 34, b.begin() + 42), (Bytes{0x04, 0x07, 0, 0, 0, 0, 0, 4}));
  EXPECT_EQ(Bytes(b.begin() + 42, b.begin() + 50), (Bytes{0x04, 0x0C, 0, 2, 0, 0, 0, 4}));

  auto back = EPARTable::parse(b);
  ASSERT_TRUE(back);
  auto s = back->section(info->id(), 0);
  ASSERT_TRUE(s->string(1031));  // the zero-length text is kept as an empty text
  EXPECT_EQ(s->string(1031)->length(), 0u);
  EXPECT_STREQ(s->string(1036)->utf8(), "fr");
}

TEST(EparTableTest, WrongVersionOrHeaderSizeIsRejected) {
  // The pairs give version 2, header size 20 and version 0; both fields must match exactly, so a
  // larger header is refused too.
  for (auto [offset, value] : {std::pair{1, 2}, std::pair{3, 20}, std::pair{1, 0}}) {
    Bytes b = kExample;
    b[offset] = static_cast<std::uint8_t>(value);
    EXPECT_FALSE(EPARTable::parse(b)) << "byte " << offset << " = " << value;
  }
  // Input shorter than the header yields no document, even when it ends inside the header size
  // field.
  EXPECT_FALSE(EPARTable::parse(Bytes{0, 1, 0}));
  EXPECT_FALSE(EPARTable::parse(Bytes{}));
}

// Damage behind a valid header does not fail the parse: a text that cannot be reached is dropped
// while its section stays. Each case changes one byte of the example. With a permission count of
// 255, for instance, bytes 28 to 37 pass as a second record, and a third would need bytes 38 to 47
// of a 44-byte table, so reading stops at two.
TEST(EparTableTest, HostileCountsIndicesAndOffsetsStayWithinTheData) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint8_t value;
    std::size_t sections;
    bool hasText;
  };
  const Case cases[] = {
      {"string set index past the sets", 27, 0x05, 1, false},
      {"text offset past the storage", 39, 0x40, 1, false},
      {"text length past the storage", 35, 0xFF, 1, false},
      {"storage offset past the table", 17, 0xF0, 1, false},
      // The set table is then placed past the data; the string tables are read as a record.
      {"permission count larger than the records", 5, 0xFF, 2, false},
      // The set table swallows the string records.
      {"string set count larger than the table", 11, 0x90, 1, false},
  };
  for (const Case& c : cases) {
    Bytes b = kExample;
    b[c.offset] = c.value;
    auto doc = EPARTable::parse(b);
    ASSERT_TRUE(doc) << c.what;
    EXPECT_EQ(doc->sectionTotal(), c.sections) << c.what;
    // Guards the index below, since section 0 exists only when a record was read.
    if (doc->sectionTotal()) {
      EXPECT_EQ(bool(doc->categorySection(kPermission, 0)->string(kPrimaryLanguage)), c.hasText) << c.what;
    }
  }
  // A table cut short keeps the records it could read.
  auto cut = EPARTable::parse(Bytes(kExample.begin(), kExample.begin() + 24));
  // At 24 bytes the header is complete but the 10-byte record from 18 is not, so the document
  // exists without sections.
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->sectionTotal(), 0u);
}

TEST(EparTableTest, SectionsSharingOneSetShareTexts) {
  Bytes b = kExample;
  b[5] = 2;  // two permissions, both naming set 0
  // Kind 13 with set index 0 in its last two bytes. It goes in at 28, right behind the first
  // record, which pushes the set table, the text record and the storage back by 10 bytes.
  Bytes second = {0x00, 0x0D, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  b.insert(b.begin() + 28, second.begin(), second.end());
  b[17] += 10;  // storage moved by the inserted record
  auto doc = EPARTable::parse(b);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->categorySectionCount(kPermission), 2u);
  // Compares pointers, not contents: both sections must hold the very same text object.
  EXPECT_EQ(doc->categorySection(kPermission, 0)->string(kPrimaryLanguage).get(),
            doc->categorySection(kPermission, 1)->string(kPrimaryLanguage).get());
}

TEST(EparTableTest, WriteWithoutDocumentWritesNothing) {
  auto stream = IOMStream::newMemoryStream();
  EXPECT_FALSE(EPARTable::newEPARTable()->write(*stream));
  EXPECT_EQ(stream->contentSize(), 0u);
}

TEST(EparTableTest, TextLongerThanTheFormatHoldsIsRefused) {
  auto doc = Document::newDocument(1);
  auto info = section(kInformation, kInformationKind_FULL_EULA_URL, 0, 0);
  // A text record stores its length in 16 bits, so 65535 units is the limit and 70000 cannot be
  // expressed. The empty stream below shows that the refusal comes before the first byte goes out.
  info->setString(kPrimaryLanguage, UString::newUString(std::string(70000, 'x').c_str(), false));
  doc->addSection(info);
  auto stream = IOMStream::newMemoryStream();
  EXPECT_FALSE(EPARTable::newEPARTable(doc)->write(*stream));
  EXPECT_EQ(stream->contentSize(), 0u);
}

}  // namespace
}  // namespace epar
