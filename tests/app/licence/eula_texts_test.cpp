// The warning's texts, word for word, from small documents: who the font is licensed for,
// the permissions' sentences, the EULA paragraph and the title with its copyright word.
#include "app/licence/eula_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/epar/epar_test_helpers.h"

namespace licence {
namespace {

using epar::Document;
using epar::SmartPtr;
using epar::testing::permission;
using epar::testing::section;

constexpr std::uint16_t kUnits = epar::kPermissionKind_LicensingUnits;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// AppendLicensedFor adds to the caller's string, so each call here starts from an empty one. The
// same document can then be measured again after more sections are added.
std::string LicensedFor(const SmartPtr<Document>& doc) {
  std::string text;
  AppendLicensedFor(text, *doc);
  return text;
}

TEST(EulaTexts, LicensedForListsUnitsAndTheSite) {
  auto doc = Document::newDocument(1);
  // Without units or a site nothing is appended, not even the closing blank line.
  EXPECT_EQ(LicensedFor(doc), "");
  doc->addSection(permission(kUnits, 28, 5));      // users
  doc->addSection(permission(kUnits, 26, kNone));  // printers: not listed
  doc->addSection(permission(kUnits, 25, 1));      // device
  // Users were added before the device, yet the device comes first, so the list doesn't follow the
  // order of adding. The count also picks the form: "1 device", "5 users".
  EXPECT_EQ(LicensedFor(doc), "This font is licensed for 1 device, 5 users.\n\n");

  doc->addSection(permission(epar::kPermissionKind_Site, 18, 0, "1 Main Street"));
  EXPECT_EQ(LicensedFor(doc), "This font is licensed for 1 device, 5 users at 1 Main Street.\n\n");
  doc->addSection(permission(epar::kPermissionKind_Site, 22, 0, "Example Ltd"));
  // The street address is still in the document. The text of the 22 section replaces it after "at"
  // instead of joining it.
  EXPECT_EQ(LicensedFor(doc), "This font is licensed for 1 device, 5 users at Example Ltd.\n\n");

  // With no units before it, the site follows "for" directly and "at" is dropped.
  auto siteOnly = Document::newDocument(1);
  siteOnly->addSection(permission(epar::kPermissionKind_Site, 22, 0, "Example Ltd"));
  EXPECT_EQ(LicensedFor(siteOnly), "This font is licensed for Example Ltd.\n\n");
}

TEST(EulaTexts, FontWarningSentencesInOrder) {
  auto doc = Document::newDocument(1);
  // The two leading line breaks stay even with no sentences above them. A missing EULA address
  // leaves two spaces where its brackets would stand, and the upgrade clause goes entirely.
  EXPECT_EQ(BuildFontWarningText(*doc), "\n\nPlease consult the full EULA  for details.\n");
  doc->addSection(permission(kUnits, 28, 5));
  // Video is added before Document but printed after it.
  doc->addSection(permission(9, 6));  // Video embedding: Editable
  doc->addSection(permission(8, 6));  // Document embedding: Editable
  doc->addSection(permission(10, 1)); // Application: a value without a name
  doc->addSection(permission(epar::kPermissionKind_Conversion, 3, 0, "TrueType"));
  doc->addSection(permission(epar::kPermissionKind_Conversion, 4, 0, "Type 1"));
  doc->addSection(permission(epar::kPermissionKind_Conversion, 2));  // no text: the list ends
  // CFF has both a value and a text, but it comes after the textless entry and so never reaches
  // the expected text. The order of adding matters here.
  doc->addSection(permission(epar::kPermissionKind_Conversion, 1, 0, "CFF"));
  // The values choose the wording: 1 gives "may", 2 "may not", 3 "may with conditions" and 4 "may
  // not with conditions". Transfer is added before modifications and sharing but printed last.
  doc->addSection(permission(epar::kPermissionKind_LicenseTransfer, 1));
  doc->addSection(permission(epar::kPermissionKind_Modifications, 2));
  doc->addSection(permission(epar::kPermissionKind_Sharing, 3));
  doc->addSection(section(epar::kInformation, epar::kInformationKind_FULL_EULA_URL, 0, 0, "https://example.com/eula"));
  doc->addSection(
      section(epar::kInformation, epar::kInformationKind_LICENSE_UPGRADE_URL, 0, 0, "https://example.com/up"));
  EXPECT_EQ(BuildFontWarningText(*doc),
            "This font is licensed for 5 users.\n\n"
            "Editable embedding is allowed for Document.\n"
            "Editable embedding is allowed for Video.\n"
            "\n"
            "This font may with conditions be converted to TrueType.\n"
            "This font may not with conditions be converted to Type 1.\n"
            "\n"
            "This font may not be modified.\n"
            "This font may with conditions be shared.\n"
            "The license for this font may be transferred.\n"
            "\n"
            "Please consult the full EULA (https://example.com/eula) for details and (https://example.com/up) for "
            "license upgrade information.\n");
  // From the same document the glyph text keeps one permission sentence, worded "edited" instead
  // of "modified", above the same EULA paragraph.
  EXPECT_EQ(BuildGlyphWarningText(*doc),
            "This font may not be edited.\n\n"
            "Please consult the full EULA (https://example.com/eula) for details and (https://example.com/up) for "
            "license upgrade information.\n");
}

TEST(EulaTexts, TitleNamesTheCopyrightUnlessTheNoticeDoes) {
  EXPECT_EQ(BuildFontWarningTitle("Sample Sans", ""), "Sample Sans");
  EXPECT_EQ(BuildFontWarningTitle("Sample Sans", "(c) 2026 Example"), "Sample Sans, copyright (c) 2026 Example");
  // The notice's own word counts even in capitals, so none is inserted. The comma is then followed
  // by two spaces.
  EXPECT_EQ(BuildFontWarningTitle("Sample Sans", "COPYRIGHT 2026 Example"), "Sample Sans,  COPYRIGHT 2026 Example");
  // 7 lies outside the values 1 to 4 used above and reads like 1.
  EXPECT_EQ(PermissionPhrase(7), "may");
  EXPECT_EQ(LicensingUnitName(29), "workstation");
  // A value without a name gives an empty string, not a placeholder.
  EXPECT_EQ(EmbeddingValueName(3), "");
}

}  // namespace
}  // namespace licence
