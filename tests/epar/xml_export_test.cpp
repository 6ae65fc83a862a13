#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "epar/safe_save.h"
#include "epar/vocabulary.h"
#include "epar/xml_export.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using namespace epar::testing;

std::string exportToText(Document* doc) {
  auto stream = IOMStream::newMemoryStream();
  auto filter = XMLFilter::newXMLFilter(SmartPtr<IOStream>(stream));
  EPARXMLExporter::newEPARXMLExporter()->exportDocument(filter.get(), doc);
  return std::string(reinterpret_cast<const char*>(stream->buffer()), stream->contentSize());
}

TEST(XmlExportTest, DocumentGivesTheTabIndentedLines) {
  auto doc = Document::newDocument(1);
  doc->addSection(section(kPermission, kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "T"));
  doc->addSection(section(kInformation, kInformationKind_FULL_EULA_URL, 9, 9));  // values never shown
  EXPECT_EQ(exportToText(doc.get()),
            "<epar version=\"1\">\n"
            "\t<permissions count=\"1\">\n"
            "\t\t<permission kind=\"Bundle\" value1=\"ALLOWED_COND\" value2=\"0\">\n"
            "\t\t\t<string languageID=\"1033\" value=\"T\"/>\n"
            "\t\t</permission>\n"
            "\t</permissions>\n"
            "\t<informations count=\"1\">\n"
            "\t\t<information kind=\"FULL_EULA_URL\"/>\n"
            "\t</informations>\n"
            "</epar>\n");
}

TEST(XmlExportTest, EmptyDocumentIsTwoLinesAndNullsWriteNothing) {
  EXPECT_EQ(exportToText(Document::newDocument(1).get()), "<epar version=\"1\">\n</epar>\n");
  EXPECT_EQ(exportToText(nullptr), "");
}

TEST(XmlExportTest, CodesOutsideTheTablesAreNumbersAndValue2IsSigned) {
  auto doc = Document::newDocument(1);
  doc->addSection(section(kPermission, 14, 0, 0));
  doc->addSection(section(kRecommendation, kRecommendationKind_Bold, 37, 0xFFFFFFFF));
  doc->addSection(section(kRecommendation, kRecommendationKind_Scaling,
                          kRecommendationValue_SCALING_TEXT_POINTS_OPTIMAL, 20u << 16));
  doc->addSection(section(kInformation, 0, 0, 0));
  const std::string xml = exportToText(doc.get());
  EXPECT_NE(xml.find("<permission kind=\"14\" value1=\"0\" value2=\"0\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<recommendation kind=\"Bold\" value1=\"37\" value2=\"-1\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("value1=\"SCALING_TEXT_POINTS_OPTIMAL\" value2=\"1310720\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<information kind=\"0\"/>"), std::string::npos) << xml;
  // Informations come before recommendations.
  EXPECT_LT(xml.find("<informations"), xml.find("<recommendations"));
}

TEST(XmlExportTest, TextsAreEscapedAndTheFileIsWellFormed) {
  auto doc = Document::newDocument(1);
  auto info = section(kInformation, kInformationKind_FULL_EULA_URL, 0, 0,
                      "a \"quoted\" & <tagged> text\twith\nbreaks\x01 and \xEF\xBF\xBF end");
  info->setString(1031, UString::newUString(u"Gr\u00FC\u00DFe \U0001F600", false));
  doc->addSection(info);
  const std::string xml = exportToText(doc.get());
  EXPECT_NE(xml.find("value=\"a &quot;quoted&quot; &amp; &lt;tagged> text&#9;with&#10;breaks\xEF\xBF\xBD and "
                     "\xEF\xBF\xBD end\""),
            std::string::npos)
      << xml;
  EXPECT_LT(xml.find("languageID=\"1031\""), xml.find("languageID=\"1033\""));

  quill::testing::ScratchDir folder;
  const std::string path = folder.Path("licence.xml");
  auto pathText = UString::newUString(path.c_str(), false);
  ASSERT_EQ(exportXml(pathText.get(), doc.get()), 0);
  const auto bytes = quill::testing::ReadFileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), xml);
  const auto lint = quill::testing::RunProgram({"xmllint", "--noout", path});
  EXPECT_EQ(lint.status, 0) << lint.output;
}

TEST(XmlExportTest, UnwritablePathGivesNine) {
  auto doc = Document::newDocument(1);
  auto missing = UString::newUString("/nonexistent-folder/x.xml", false);
  EXPECT_EQ(exportXml(missing.get(), doc.get()), 9);
  EXPECT_EQ(exportXml(nullptr, doc.get()), 9);
}

TEST(SafeSaveTest, UncommittedSaveLeavesNoTraceAndCommitReplacesTheTarget) {
  quill::testing::ScratchDir folder;
  const std::string target = folder.Path("target.txt");
  quill::testing::WriteFileBytes(target, {'o', 'l', 'd'});
  {
    SafeSave save(target);
    ASSERT_TRUE(save.stream());
    save.stream()->writeString("abandoned");
  }
  EXPECT_EQ(quill::testing::ReadFileBytes(target), (std::vector<unsigned char>{'o', 'l', 'd'}));
  {
    SafeSave save(target);
    save.stream()->writeString("new");
    EXPECT_TRUE(save.commit());
    EXPECT_FALSE(save.commit());
  }
  EXPECT_EQ(quill::testing::ReadFileBytes(target), (std::vector<unsigned char>{'n', 'e', 'w'}));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);
  SafeSave nowhere(folder.Path("missing/target.txt"));
  EXPECT_FALSE(nowhere.stream());
  EXPECT_FALSE(nowhere.commit());
}

TEST(SafeSaveTest, TheNextSaveRemovesWhatAnInterruptedOneLeft) {
  quill::testing::ScratchDir folder;
  const std::string target = folder.Path("meta.xml");
  // Left by a save whose process is gone (no process id reaches 999999999).
  const std::string leftover = folder.Path(".meta.xml.999999999.partial-Q1w2E3");
  quill::testing::WriteFileBytes(leftover, {'j', 'u', 'n', 'k'});
  SafeSave save(target);
  ASSERT_TRUE(save.stream());
  save.stream()->writeString("<xml/>");
  ASSERT_TRUE(save.commit());
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_EQ(quill::testing::ReadFileBytes(target), (std::vector<unsigned char>{'<', 'x', 'm', 'l', '/', '>'}));
}

}  // namespace
}  // namespace epar
