// A font's licence metadata between files and the document font: the font's "EPAR" entry
// holds exactly the document's sections (texts only where not empty), import keeps what the
// font had when the file carries no metadata, export writes stored (even locked) metadata into
// a font whose other tables stay byte for byte, and never damages a font it cannot read.
#include "bridge/licence_metadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/open_host.h"
#include "epar/handle_api.h"
#include "epar/manager.h"
#include "fontlib/font/name_table.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/epar/epar_test_helpers.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace bridge {
namespace {

using epar::Document;
using epar::Section;
using epar::SmartPtr;
namespace et = epar::testing;

const std::string kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class LicenceMetadataTest : public testing::BridgeTest {
 protected:
  void SetUp() override {
    testing::BridgeTest::SetUp();
    font_ = Retain(NewTagDict());
  }
  void TearDown() override {
    Release(font_);
    EXPECT_EQ(LiveSinceStart(), 0) << "objects of the entry left alive";
    testing::BridgeTest::TearDown();
  }
  ObjRef font_ = kNullObject;
};

SmartPtr<Document> Sample() {
  auto doc = Document::newDocument(1);
  doc->addSection(et::permission(epar::kPermissionKind_LicensingUnits, epar::kPermissionValue_UNIT_USERS, 5));
  auto sharing = et::permission(epar::kPermissionKind_Sharing, epar::kPermissionValue_ALLOWED_COND, 0,
                                  "Within the company");
  sharing->setString(1036, et::text("Dans l'entreprise"));
  doc->addSection(sharing);
  doc->addSection(et::section(epar::kInformation, epar::kInformationKind_FULL_EULA_URL, 0, 0, "https://example.com/eula"));
  return doc;
}

// Every section as one line: id, values and texts by language.
std::vector<std::string> Lines(const Document& doc) {
  std::vector<std::string> lines;
  SmartPtr<Document::SectionEnumerator> all = doc.allSections();
  for (SmartPtr<Section> s = all->next(); s; s = all->next()) {
    std::string line = std::to_string(s->id()) + " " + std::to_string(s->value1()) + " " + std::to_string(s->value2());
    for (const auto& [language, text] : s->stringMap()) line += " " + std::to_string(language) + "=" + text->utf8();
    lines.push_back(line);
  }
  return lines;
}

ObjRef Member(ObjRef dict, uint32_t key) {
  uint32_t value = 0;
  return FlatDictFind(dict, DictKindOf(dict), key, &value) ? ObjRef(value) : kNullObject;
}

TEST_F(LicenceMetadataTest, TheEntryHoldsTheSectionsAndReadsBackInOrder) {
  SmartPtr<Document> doc = Sample();
  auto french = Section::newSection(epar::kInformation, epar::kInformationKind_LICENSE_UPGRADE_URL);
  french->setString(1036, et::text("https://example.com/cgl"));
  doc->addSection(french);
  doc->addSection(Section::newSection(epar::kInformation, epar::kInformationKind_PASSWORD));  // no text
  StoreFontEpar(doc, font_);
  ASSERT_TRUE(TagKnown(font_, kTagEpar));
  const ObjRef entry = TagObject(font_, kTagEpar);
  for (uint32_t key : {1u, 2u, 3u}) EXPECT_EQ(DictGetCount(Member(entry, key)), 5) << key;
  // Only the sections with texts have a text dictionary: the sharing (two languages), the
  // EULA address and the upgrade address (French only).
  const ObjRef texts = Member(entry, 4);
  ASSERT_EQ(DictGetCount(texts), 3);
  EXPECT_EQ(Member(texts, 0), kNullObject);
  EXPECT_EQ(DictGetCount(Member(texts, 1)), 2);
  EXPECT_EQ(DictGetCount(Member(texts, 3)), 1);
  EXPECT_EQ(Member(texts, 4), kNullObject);

  SmartPtr<Document> back = Document::newDocument(1);
  LoadFontEpar(back, font_);
  EXPECT_EQ(Lines(*back), Lines(*doc));

  // The same through handles: the document stays the caller's.
  void* handle = nullptr;
  ASSERT_EQ(epar::EparNewDocument(&handle), 0);
  LoadFontEparHandle(font_, handle);
  EXPECT_EQ(Lines(*static_cast<Document*>(handle)), Lines(*doc));
  static_cast<Document*>(handle)->removeSections(doc->section(0x00010004, 0)->id());
  StoreFontEparHandle(handle, font_);
  EXPECT_EQ(static_cast<Document*>(handle)->refCount(), 1u);
  epar::EparReleaseDocument(&handle);
  SmartPtr<Document> fewer = Document::newDocument(1);
  LoadFontEpar(fewer, font_);
  EXPECT_EQ(fewer->sectionTotal(), 4u);

  // A document without sections takes the entry away; loading then adds nothing.
  StoreFontEpar(Document::newDocument(1), font_);
  EXPECT_FALSE(TagKnown(font_, kTagEpar));
  SmartPtr<Document> none = Document::newDocument(1);
  LoadFontEpar(none, font_);
  EXPECT_EQ(none->sectionTotal(), 0u);
}

TEST_F(LicenceMetadataTest, ImportReplacesTheEntryOnlyFromAFileWithMetadata) {
  quill::testing::ScratchDir dir;
  const std::string eparFile = dir.Path("licence.epar");
  ASSERT_EQ(et::manager().exportToFile(et::text(eparFile).get(), Sample().get(), nullptr), epar::kOk);
  EXPECT_EQ(ImportEPAR(font_, eparFile), epar::kOk);
  SmartPtr<Document> imported = Document::newDocument(1);
  LoadFontEpar(imported, font_);
  EXPECT_EQ(Lines(*imported), Lines(*Sample()));

  // A font without metadata, and a file that does not exist, leave the entry as it was.
  EXPECT_EQ(ImportEPAR(font_, kDejaVuSansFile), epar::kFontWithoutEpar);
  EXPECT_EQ(ImportEPAR(font_, dir.Path("missing.epar")), epar::kFileFailure);
  SmartPtr<Document> kept = Document::newDocument(1);
  LoadFontEpar(kept, font_);
  EXPECT_EQ(Lines(*kept), Lines(*Sample()));
}

TEST_F(LicenceMetadataTest, ExportWritesStoredMetadataIntoAFontAndReadsBackEqual) {
  quill::testing::ScratchDir dir;
  const std::string target = dir.Path("font.ttf");
  quill::testing::WriteFileBytes(target, quill::testing::ReadFileBytes(kDejaVuSansFile));
  EXPECT_EQ(ExportEPAR(font_, target), epar::kOk);  // no metadata: nothing written
  EXPECT_EQ(quill::testing::ReadFileBytes(target), quill::testing::ReadFileBytes(kDejaVuSansFile));

  // Locked metadata as the font stores it is written without asking for the password.
  SmartPtr<Document> locked = Sample();
  ASSERT_EQ(et::manager().setPassword(locked.get(), et::text("secret").get(), nullptr), epar::kOk);
  StoreFontEpar(locked, font_);
  ASSERT_EQ(ExportEPAR(font_, target), epar::kOk);
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "new = TTFont(sys.argv[1], checkChecksums=2, lazy=True)\n"
      "old = TTFont(sys.argv[2], lazy=True)\n"
      "assert 'EPAR' in new.reader.keys(), 'no EPAR'\n"
      "for tag in old.reader.keys():\n"
      "    if tag != 'head':\n"
      "        assert new.reader[tag] == old.reader[tag], tag\n";
  auto judged = quill::testing::RunProgram({"/usr/bin/python3", "-c", script, target, kDejaVuSansFile});
  EXPECT_EQ(judged.status, 0) << judged.output;

  const ObjRef other = Retain(NewTagDict());
  EXPECT_EQ(ImportEPAR(other, target), epar::kOk);
  SmartPtr<Document> back = Document::newDocument(1);
  LoadFontEpar(back, other);
  Release(other);
  EXPECT_EQ(Lines(*back), Lines(*locked));

  // A font the metadata reader cannot read is left exactly as it was.
  std::vector<uint8_t> damaged = quill::testing::ReadFileBytes(kDejaVuSansFile);
  damaged[12 + 16 * 2 + 4] ^= 0x01;
  const std::string broken = dir.Path("broken.ttf");
  quill::testing::WriteFileBytes(broken, damaged);
  EXPECT_EQ(ExportEPAR(font_, broken), epar::kFileFailure);
  EXPECT_EQ(quill::testing::ReadFileBytes(broken), damaged);
}

class MappingHost : public ThreadOpenFontHost {
 public:
  std::string GlyphNameMappingPath() override { return QUILL_STANDARD_NAM; }
};

TEST_F(LicenceMetadataTest, AnOpenedTrueTypeFontTakesItsFilesMetadata) {
  quill::testing::ScratchDir dir;
  const std::string target = dir.Path("font.ttf");
  quill::testing::WriteFileBytes(target, quill::testing::ReadFileBytes(kDejaVuSansFile));
  ASSERT_EQ(et::manager().exportToFile(et::text(target).get(), Sample().get(), nullptr), epar::kOk);
  MappingHost host;
  SetOpenFontHost(&host);
  fontlib::ShutdownLibrary();
  testing::OneFont opened = testing::OpenOneFont(target);
  ASSERT_NE(opened.font, kNullObject);
  SmartPtr<Document> read = Document::newDocument(1);
  LoadFontEpar(read, opened.font);
  EXPECT_EQ(Lines(*read), Lines(*Sample()));
  FreeReceivedFonts(opened.fonts);

  // Without metadata in the file the font has no entry.
  testing::OneFont plain = testing::OpenOneFont(kDejaVuSansFile);
  ASSERT_NE(plain.font, kNullObject);
  EXPECT_FALSE(TagKnown(plain.font, kTagEpar));
  FreeReceivedFonts(plain.fonts);
  SetOpenFontHost(nullptr);
  fontlib::ShutdownLibrary();
}

// A host whose warning reads the file's metadata before the read, then takes the metadata
// out of the file: the fonts read take what the warning read, the file's metadata being read
// once for the open.
class ReadOnceHost : public MappingHost {
 public:
  void PrepareLicenceWarning(OpenedFileLicence& licence) override {
    sawMetadata = static_cast<bool>(licence.Metadata());
    quill::testing::WriteFileBytes(licence.Path(), quill::testing::ReadFileBytes(kDejaVuSansFile));
  }
  bool sawMetadata = false;
};

TEST_F(LicenceMetadataTest, TheWarningAndTheOpenedFontShareOneReadOfTheFilesMetadata) {
  quill::testing::ScratchDir dir;
  const std::string target = dir.Path("font.ttf");
  quill::testing::WriteFileBytes(target, quill::testing::ReadFileBytes(kDejaVuSansFile));
  ASSERT_EQ(et::manager().exportToFile(et::text(target).get(), Sample().get(), nullptr), epar::kOk);
  ReadOnceHost host;
  SetOpenFontHost(&host);
  fontlib::ShutdownLibrary();
  testing::OneFont opened = testing::OpenOneFont(target);
  EXPECT_TRUE(host.sawMetadata);
  ASSERT_NE(opened.font, kNullObject);
  SmartPtr<Document> read = Document::newDocument(1);
  LoadFontEpar(read, opened.font);
  EXPECT_EQ(Lines(*read), Lines(*Sample()));
  FreeReceivedFonts(opened.fonts);
  SetOpenFontHost(nullptr);
  fontlib::ShutdownLibrary();
}

// The open's metadata is found exactly where reading the whole file finds it: fonts with and
// without the table, a bare table, a font whose directory the file cuts short or whose
// directory lists nothing, a Type 1 font, a missing file; files that cannot hold metadata are
// answered from their first bytes.
TEST_F(LicenceMetadataTest, TheOpensMetadataIsThereExactlyWhenTheWholeFileReadFindsIt) {
  quill::testing::ScratchDir dir;
  const std::vector<uint8_t> plain = quill::testing::ReadFileBytes(kDejaVuSansFile);
  const std::string withTable = dir.Path("with.ttf"), bare = dir.Path("licence.epar");
  quill::testing::WriteFileBytes(withTable, plain);
  ASSERT_EQ(et::manager().exportToFile(et::text(withTable).get(), Sample().get(), nullptr), epar::kOk);
  ASSERT_EQ(et::manager().exportToFile(et::text(bare).get(), Sample().get(), nullptr), epar::kOk);
  const std::vector<uint8_t> licensed = quill::testing::ReadFileBytes(withTable);
  std::vector<uint8_t> noTables(plain.begin(), plain.begin() + 12);
  noTables[4] = noTables[5] = 0;
  const std::string cutDirectory = dir.Path("cut.ttf"), cutLicensed = dir.Path("cut-licensed.ttf"),
                    empty = dir.Path("empty.ttf"), tiny = dir.Path("tiny.ttf");
  quill::testing::WriteFileBytes(cutDirectory, std::vector<uint8_t>(plain.begin(), plain.begin() + 40));
  quill::testing::WriteFileBytes(cutLicensed, std::vector<uint8_t>(licensed.begin(), licensed.begin() + licensed.size() / 2));
  quill::testing::WriteFileBytes(empty, noTables);
  quill::testing::WriteFileBytes(tiny, std::vector<uint8_t>(plain.begin(), plain.begin() + 6));
  const std::string files[] = {kDejaVuSansFile, withTable, bare, cutDirectory, cutLicensed, empty, tiny,
                               "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", dir.Path("missing.ttf")};
  for (const std::string& path : files) {
    SmartPtr<Document> whole;
    const bool found = et::manager().importFromFile(et::text(path).get(), whole) == epar::kOk;
    OpenedFileLicence licence(path);
    EXPECT_EQ(static_cast<bool>(licence.Metadata()), found) << path;
    if (found && licence.Metadata()) EXPECT_EQ(Lines(*licence.Metadata()), Lines(*whole)) << path;
  }
}

TEST_F(LicenceMetadataTest, TheRemoteCopysAddressIsReadNotFetched) {
  SmartPtr<Document> doc = Sample();
  EXPECT_EQ(RemoteEparAddress(*doc), "");
  doc->addSection(et::section(epar::kInformation, epar::kInformationKind_REMOTE_EPAR_URL, 0, 0,
                                "https://example.com/licence.epar"));
  EXPECT_EQ(RemoteEparAddress(*doc), "https://example.com/licence.epar");
}

}  // namespace
}  // namespace bridge
