// File services over real fonts: the licence table goes into a copy of an installed font and
// everything else stays as it was, judged by our reader and by outside tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "epar/epar_table.h"
#include "epar/manager.h"
#include "epar/vocabulary.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using namespace epar::testing;

// The installed font is only read. Exports go to a copy in the scratch folder.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Table bytes by tag, read straight from the directory (independent of the code under test).
std::map<std::string, Bytes> tablesOf(const Bytes& font) {
  // An sfnt directory starts at byte 12 with 16 bytes per entry: tag, checksum, offset and length.
  // Offsets count from the start of the file, and the length leaves out padding. The input must be
  // a well-formed font, as nothing here checks the ranges.
  std::map<std::string, Bytes> tables;
  const std::size_t count = (font[4] << 8) | font[5];
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 12 + 16 * i;
    const std::string tag(font.begin() + entry, font.begin() + entry + 4);
    const std::uint32_t offset = be32(font, entry + 8), length = be32(font, entry + 12);
    tables[tag] = Bytes(font.begin() + offset, font.begin() + offset + length);
  }
  return tables;
}

// Covers the three categories, a section without text, one with two languages and a URL whose "&"
// needs escaping in XML. Each call builds a new document, so a test may lock or change its own.
SmartPtr<Document> sampleDocument() {
  auto doc = Document::newDocument(1);
  auto units = Section::newSection(kPermission, kPermissionKind_LicensingUnits);
  units->setValue1(kPermissionValue_UNIT_USERS);
  units->setValue2(5);
  doc->addSection(units);
  auto sharing = Section::newSection(kPermission, kPermissionKind_Sharing);
  sharing->setValue1(kPermissionValue_ALLOWED_COND);
  sharing->setString(kPrimaryLanguage, text("Within the licensee's company"));
  sharing->setString(1031, text("Innerhalb der Firma des Lizenznehmers"));
  doc->addSection(sharing);
  auto eula = Section::newSection(kInformation, kInformationKind_FULL_EULA_URL);
  eula->setString(kPrimaryLanguage, text("https://example.com/eula?a=1&b=2"));
  doc->addSection(eula);
  auto bold = Section::newSection(kRecommendation, kRecommendationKind_Bold);
  bold->setValue1(kRecommendationValue_BOLD_MAXIMUM);
  bold->setValue2(10u << 16);
  doc->addSection(bold);
  return doc;
}

// The export allocates the buffer, so the bytes are copied out before freeBuffer takes it back. It
// passes no password and therefore suits unlocked documents. If the export fails and leaves the
// pointer null and the size 0, the result is empty.
Bytes bareBytes(Document* doc) {
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  EXPECT_EQ(manager().exportToMemory(&bytes, doc, nullptr, &size), kOk);
  Bytes out(bytes, bytes + size);
  manager().freeBuffer(&bytes, size);
  return out;
}

// Sorted because directory iteration has no defined order. Comparing the full listing also reveals
// temporary files left behind by an export.
std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Gives every test its own writable copy of the font and keeps the untouched bytes in original_
// for comparison.
class FileServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = quill::testing::ReadFileBytes(kDejaVu);
    // A failed ASSERT in SetUp keeps the test body from running, so a missing font shows up as
    // this one message.
    ASSERT_GT(original_.size(), 1000u) << "fonts-dejavu-core is needed";
    fontPath_ = folder_.Path("DejaVuSans.ttf");
    quill::testing::WriteFileBytes(fontPath_, original_);
  }
  quill::testing::ScratchDir folder_;
  std::string fontPath_;
  Bytes original_;
};

TEST_F(FileServicesTest, ImportResults) {
  SmartPtr<Document> holder;
  // A proper font without the table has its own result, which lets callers tell it apart from an
  // unreadable path and from a file that is neither font nor table.
  EXPECT_EQ(manager().importFromFile(text(fontPath_).get(), holder), kFontWithoutEpar);
  EXPECT_EQ(manager().importFromFile(text(folder_.Path("missing.epar")).get(), holder), kFileFailure);
  EXPECT_EQ(manager().importFromFile(text("").get(), holder), kFileFailure);
  EXPECT_EQ(manager().importFromFile(nullptr, holder), kMissingInput);
  const std::string notes = folder_.Path("notes.txt");
  quill::testing::WriteFileBytes(notes, Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(manager().importFromFile(text(notes).get(), holder), kNotFontNorTable);
  // The same font bytes give a different result from memory than from a file: the memory import
  // does not look inside fonts and takes them for a malformed table.
  EXPECT_EQ(manager().importFromMemory(original_.data(), static_cast<std::uint32_t>(original_.size()), holder),
            kNotFontNorTable);
  // None of the failed imports above may have put a document into the holder.
  EXPECT_FALSE(holder);
}

TEST_F(FileServicesTest, ExportToANewPathWritesABareTable) {
  auto doc = sampleDocument();
  const std::string path = folder_.Path("licence.epar");
  ASSERT_EQ(manager().exportToFile(text(path).get(), doc.get(), nullptr), kOk);
  const Bytes written = quill::testing::ReadFileBytes(path);
  EXPECT_EQ(written.size() % 4, 0u);
  // A path that does not exist yet gets the same bytes as the memory export, with no font around
  // them.
  EXPECT_EQ(written, bareBytes(doc.get()));
  SmartPtr<Document> back;
  ASSERT_EQ(manager().importFromFile(text(path).get(), back), kOk);
  EXPECT_EQ(bareBytes(back.get()), written);

  // Exporting again replaces the bare file.
  auto smaller = Document::newDocument(1);
  // The empty document is much shorter than the sample, so a size of 20 (18 bytes of header plus
  // padding) shows that no tail of the old file remains.
  ASSERT_EQ(manager().exportToFile(text(path).get(), smaller.get(), nullptr), kOk);
  EXPECT_EQ(quill::testing::ReadFileBytes(path).size(), 20u);
  EXPECT_EQ(folderEntries(folder_.path()), (std::vector<std::string>{"DejaVuSans.ttf", "licence.epar"}));
}

TEST_F(FileServicesTest, ExportIntoARealFontKeepsEveryOtherTable) {
  auto doc = sampleDocument();
  ASSERT_EQ(manager().exportToFile(text(fontPath_).get(), doc.get(), nullptr), kOk);
  const Bytes written = quill::testing::ReadFileBytes(fontPath_);
  EXPECT_EQ(written.size() % 4, 0u);
  // The checkSumAdjustment field in head is chosen so that all words of a finished font add up to
  // 0xB1B0AFBA. Any byte changed after that step would break the sum.
  EXPECT_EQ(wordSum(written), 0xB1B0AFBAu);

  auto before = tablesOf(original_);
  auto after = tablesOf(written);
  ASSERT_EQ(after.size(), before.size() + 1);
  for (const auto& [tag, bytes] : before) {
    ASSERT_TRUE(after.count(tag)) << tag;
    if (tag == "head") {
      ASSERT_EQ(after[tag].size(), bytes.size());
      // The adjustment depends on the whole file, so bytes 8 to 11 of head must be free to change
      // when a table is added. The rest of head has to stay as it was.
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i >= 8 && i < 12) continue;  // checkSumAdjustment
        EXPECT_EQ(after[tag][i], bytes[i]) << "head byte " << i;
      }
    } else {
      EXPECT_TRUE(after[tag] == bytes) << tag << " changed";
    }
  }
  Bytes bare = bareBytes(doc.get());
  // The memory export pads to a multiple of four, but the directory records the true length. For
  // an empty document that is 20 against 18 bytes.
  bare.resize(after["EPAR"].size());  // the table's length leaves out the padding
  EXPECT_EQ(after["EPAR"], bare);

  SmartPtr<Document> back;
  ASSERT_EQ(manager().importFromFile(text(fontPath_).get(), back), kOk);
  EXPECT_EQ(bareBytes(back.get()), bareBytes(doc.get()));

  // A second export replaces the table rather than adding one.
  ASSERT_EQ(manager().exportToFile(text(fontPath_).get(), Document::newDocument(1).get(), nullptr), kOk);
  const Bytes again = quill::testing::ReadFileBytes(fontPath_);
  EXPECT_EQ(tablesOf(again).size(), before.size() + 1);
  EXPECT_EQ(tablesOf(again)["EPAR"].size(), 18u);
  EXPECT_EQ(wordSum(again), 0xB1B0AFBAu);
  ASSERT_EQ(manager().exportToFile(text(fontPath_).get(), doc.get(), nullptr), kOk);
  // Going from the sample to an empty document and back gives the first result byte for byte, so
  // the output does not depend on which licence table was there before.
  EXPECT_EQ(quill::testing::ReadFileBytes(fontPath_), written);
  EXPECT_EQ(folderEntries(folder_.path()), std::vector<std::string>{"DejaVuSans.ttf"});
}

TEST_F(FileServicesTest, OutsideToolsAcceptTheRewrittenFont) {
  ASSERT_EQ(manager().exportToFile(text(fontPath_).get(), sampleDocument().get(), nullptr), kOk);
  // With checkChecksums=2 fontTools raises an error on a wrong checksum instead of logging it. The
  // script compares raw table data and leaves out head, whose adjustment differs.
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "new = TTFont(sys.argv[1], checkChecksums=2, lazy=True)\n"
      "old = TTFont(sys.argv[2], lazy=True)\n"
      "assert 'EPAR' in new.reader.keys(), 'no EPAR'\n"
      "for tag in old.reader.keys():\n"
      "    if tag != 'head':\n"
      "        assert new.reader[tag] == old.reader[tag], tag\n"
      "print('ok')\n";
  auto fontTools = quill::testing::RunProgram({"/usr/bin/python3", "-c", script, fontPath_, kDejaVu});
  EXPECT_EQ(fontTools.status, 0) << fontTools.output;
  auto listing = quill::testing::RunProgram({"/usr/bin/python3", "-m", "fontTools.ttx", "-l", fontPath_});
  EXPECT_EQ(listing.status, 0) << listing.output;
  EXPECT_NE(listing.output.find("EPAR"), std::string::npos) << listing.output;
  // Exit status 0 means that the sanitizer accepted the font and could write its own copy.
  auto ots = quill::testing::RunProgram({"ots-sanitize", fontPath_, folder_.Path("sanitized.ttf")});
  EXPECT_EQ(ots.status, 0) << ots.output;
}

// Every case must return its own code, leave the target's bytes unchanged and leave no extra file
// in the folder. The cases cover targets that cannot be rewritten as well as documents that may
// not be exported.
TEST_F(FileServicesTest, FailedExportsLeaveTheFileAlone) {
  struct Case {
    const char* what;
    Bytes content;
    SmartPtr<Document> document;
    const char* password;
    int expected;
  };
  Bytes badChecksum = original_;
  // Entries have the checksum at offset 4, so this flips one bit in the third entry, at byte 48.
  // The table data is intact, but it no longer matches its entry.
  badChecksum[12 + 16 * 2 + 4] ^= 0x01;  // directory checksum of one table
  Bytes noTables = original_;
  noTables[4] = noTables[5] = 0;
  // A collection header of 16 bytes: tag, version 1.0, one font, and an offset of 16, which is the
  // end of the data.
  Bytes collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  auto invalid = Document::newDocument(1);
  invalid->addSection(Section::newSection(kInformation, kInformationKind_FULL_EULA_URL));  // no text
  auto locked = sampleDocument();
  ASSERT_EQ(manager().setPassword(locked.get(), text("key").get(), nullptr), kOk);
  const Case cases[] = {
      {"font with a bad table checksum", badChecksum, sampleDocument(), nullptr, kFileFailure},
      {"font with no tables", noTables, sampleDocument(), nullptr, kFileFailure},
      {"font collection", collection, sampleDocument(), nullptr, kFileFailure},
      {"invalid document", original_, invalid, nullptr, kInvalidDocument},
      {"locked document without password", original_, locked, nullptr, kWrongPassword},
      {"locked document with its digest", original_, locked, "digest", kWrongPassword},
  };
  for (const Case& c : cases) {
    quill::testing::WriteFileBytes(fontPath_, c.content);
    SmartPtr<UString> password;
    // The marker "digest" is swapped for the text stored in the document's own password section.
    // Whoever can read the document can read that text, so it must not work as the password.
    if (c.password) password = std::string(c.password) == "digest"
                                   ? c.document->section(kPasswordId, 0)->string(kPrimaryLanguage)
                                   : text(c.password);
    EXPECT_EQ(manager().exportToFile(text(fontPath_).get(), c.document.get(), password.get()), c.expected) << c.what;
    // Compared inside EXPECT_TRUE so that a mismatch reports the case name and not the contents of
    // a whole font.
    EXPECT_TRUE(quill::testing::ReadFileBytes(fontPath_) == c.content) << c.what;
    EXPECT_EQ(folderEntries(folder_.path()), std::vector<std::string>{"DejaVuSans.ttf"}) << c.what;
  }
  quill::testing::WriteFileBytes(fontPath_, original_);
  EXPECT_EQ(manager().exportToFile(text(fontPath_).get(), locked.get(), text("key").get()), kOk);
  EXPECT_EQ(manager().exportToFile(text(folder_.Path("no/such/folder.epar")).get(), locked.get(), text("key").get()),
            kFileFailure);
  // The document is locked and no password is given, yet the answer is the missing path: null
  // inputs are reported ahead of the password check.
  EXPECT_EQ(manager().exportToFile(nullptr, locked.get(), nullptr), kMissingInput);
  EXPECT_EQ(manager().exportToFile(text(fontPath_).get(), nullptr, nullptr), kMissingInput);
}

TEST_F(FileServicesTest, ExportKeepsTheFilePermissions) {
  // The mode is 0640. An export that replaces the file with a new one has to carry this mode over,
  // or the default for new files would show. The mask below limits the comparison to the read,
  // write and execute bits.
  std::filesystem::permissions(fontPath_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                              std::filesystem::perms::group_read);
  ASSERT_EQ(manager().exportToFile(text(fontPath_).get(), sampleDocument().get(), nullptr), kOk);
  EXPECT_EQ(std::filesystem::status(fontPath_).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

TEST_F(FileServicesTest, XmlOfARealExportIsWellFormed) {
  const std::string path = folder_.Path("licence.xml");
  ASSERT_EQ(manager().exportXml(text(path).get(), sampleDocument().get()), kOk);
  // With --noout xmllint only parses, so status 0 means well-formed. The "&" in the sample URL
  // would fail here if it were written unescaped.
  auto lint = quill::testing::RunProgram({"xmllint", "--noout", path});
  EXPECT_EQ(lint.status, 0) << lint.output;
}

}  // namespace
}  // namespace epar
