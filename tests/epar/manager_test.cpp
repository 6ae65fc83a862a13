/*
 * Checks the manager's services on documents: validating sections, giving value ranges, choosing
 * the section in force, preparing an export, locking with a password, and passing documents
 * through memory. They build on each other: an export first checks the password and the sections,
 * and the lock is itself a section of the document. Sections are compared by address, so the tests
 * also show that the manager hands back the document's own sections and not copies. The manager is
 * shared by the tests, while each test builds its own document.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "epar/epar_table.h"
#include "epar/manager.h"
#include "epar/vocabulary.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using namespace epar::testing;

// A permission is judged by its kind, value1, value2 and text together. The same value1 can pass
// for one kind and fail for another: EMBED_DISPLAY is valid for video embedding but not for
// document embedding.
TEST(ValidationTest, PermissionRules) {
  struct Case {
    const char* what;
    SmartPtr<Section> section;
    bool valid;
  };
  // The arguments are kind, value1, value2 and text. Leaving the text out differs from giving an
  // empty one: a bundle condition passes with "" and fails without a text. Several rules may exist
  // for one kind and value1, and a failed one doesn't end the search: link source 1 passes by the
  // second row, 3 by the third, and 4 by none. Licensing units take 1 to 64000, or 0xFFFFFFFF for
  // unlimited, and no text.
  const Case cases[] = {
      {"units 0", permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 0), false},
      {"units 1", permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 1), true},
      {"units 64000", permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 64000), true},
      {"units unlimited", permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_SERVERS, 0xFFFFFFFF), true},
      {"units 64001", permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 64001), false},
      {"units with text", permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 5, "x"), false},
      {"bundle without text", permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND), false},
      {"bundle with text", permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "fonts"), true},
      {"bundle with empty text", permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, ""), true},
      {"bundle NONE has no row", permission(kPermissionKind_Bundle, kPermissionValue_NONE), false},
      {"compression NONE with text", permission(kPermissionKind_Compression, kPermissionValue_NONE, 0, "t"), false},
      {"compression NONE", permission(kPermissionKind_Compression, kPermissionValue_NONE), true},
      {"compression NONE value2 1", permission(kPermissionKind_Compression, kPermissionValue_NONE, 1), false},
      {"link source 3 (third row)", permission(kPermissionKind_Link, kPermissionValue_LINK_SOURCE, 3), true},
      {"link source 1 (second row)", permission(kPermissionKind_Link, kPermissionValue_LINK_SOURCE, 1), true},
      {"link source 4", permission(kPermissionKind_Link, kPermissionValue_LINK_SOURCE, 4), false},
      {"link method 2", permission(kPermissionKind_Link, kPermissionValue_LINK_METHOD, 2), true},
      {"meter hour 100", permission(kPermissionKind_Meter, kPermissionValue_METER_HOUR, 100), true},
      {"meter hour 101", permission(kPermissionKind_Meter, kPermissionValue_METER_HOUR, 101), false},
      {"meter use 99000000", permission(kPermissionKind_Meter, kPermissionValue_METER_USE, 99000000), true},
      {"site without text", permission(kPermissionKind_Site, kPermissionValue_SITE_WAN), false},
      {"video embedding display", permission(kPermissionKind_VideoEmbedding, kPermissionValue_EMBED_DISPLAY), true},
      {"document embedding display", permission(kPermissionKind_DocumentEmbedding, kPermissionValue_EMBED_DISPLAY),
       false},
      {"sharing disallowed", permission(kPermissionKind_Sharing, kPermissionValue_DISALLOWED_COND, 0, "a"), true},
      {"kind 0", permission(0, kPermissionValue_ALL), false},
  };
  for (const Case& c : cases) EXPECT_EQ(manager().isValidPermission(*c.section), c.valid) << c.what;
}

TEST(ValidationTest, InformationNeedsAPrimaryTextAndDocumentStopsAtTheFirstFailure) {
  auto empty = section(kInformation, kInformationKind_FULL_EULA_URL, 0, 0, "");
  auto german = section(kInformation, kInformationKind_FULL_EULA_URL, 0, 0);
  // 1031 is German, so this section has a text but none in the primary language. What counts is
  // that a primary text exists; the one above is empty and still passes.
  german->setString(1031, text("de"));
  EXPECT_TRUE(manager().isValidInformation(*empty));
  EXPECT_FALSE(manager().isValidInformation(*german));

  auto doc = Document::newDocument(1);
  doc->addSection(empty);
  doc->addSection(permission(kPermissionKind_Compression, kPermissionValue_ALL));
  doc->addSection(section(kRecommendation, kRecommendationKind_Bold, kRecommendationValue_BOLD_MAXIMUM, 0xFFFFFFFF));
  EXPECT_TRUE(manager().validate(doc.get()));  // recommendations are not checked
  // The document was valid up to here, so one bad section is enough to turn the whole document
  // down.
  doc->addSection(german);
  EXPECT_FALSE(manager().validate(doc.get()));
  EXPECT_FALSE(manager().validate(nullptr));
}

TEST(ValidationTest, ValueRangesComeFromTheFirstMatchingRule) {
  // Both start at 9, a number none of the queries gives, so a range that isn't written would show.
  std::uint32_t minimum = 9, maximum = 9;
  manager().valueRange(sectionId(kPermission, kPermissionKind_LicensingUnits), kPermissionValue_UNIT_USERS, minimum,
                       maximum);
  EXPECT_EQ(minimum, 1u);
  // The range ends at 64000, although validation also takes 0xFFFFFFFF as unlimited for servers.
  // One pair of numbers can't express both, and the first rule decides.
  EXPECT_EQ(maximum, 64000u);
  manager().valueRange(sectionId(kRecommendation, kRecommendationKind_LetterSpace),
                       kRecommendationValue_LTRSPACE_MINIMUM, minimum, maximum);
  // The number is signed 16.16 fixed point: 0xFFCE is -50, so the range runs from -50 to 0.
  // Compared as unsigned numbers, the minimum would be greater than the maximum.
  EXPECT_EQ(minimum, 0xFFCE0000u);
  EXPECT_EQ(maximum, 0u);
  manager().valueRange(sectionId(kRecommendation, kRecommendationKind_Stroke), kRecommendationValue_STROKE, minimum,
                       maximum);
  // In 16.16 fixed point 0x1999 is just under 0.1 and 100 << 16 is 100, so a stroke runs from
  // about 0.1 to 100.
  EXPECT_EQ(minimum, 0x1999u);
  EXPECT_EQ(maximum, 100u << 16);
  manager().valueRange(sectionId(kRecommendation, kRecommendationKind_Overscale),
                       kRecommendationValue_OVERSCALE_UPM_PER_PIXEL_MAXIMUM, minimum, maximum);
  // 0x8000 is one half in 16.16 fixed point.
  EXPECT_EQ(minimum, 0x8000u);
  manager().valueRange(sectionId(kInformation, 1), 0, minimum, maximum);
  // An id without a range gives 0 for both ends, so a caller can't tell it from a real range of
  // just 0.
  EXPECT_EQ(minimum, 0u);
  EXPECT_EQ(maximum, 0u);
  manager().valueRange(sectionId(kRecommendation, kRecommendationKind_Blinking), 2, minimum, maximum);
  EXPECT_EQ(maximum, 0u);
}

// The section in force is found by walking the sections of an id in document order and letting a
// later one replace the choice so far if it is stricter. The test adds the sections one at a time
// and asks again after each, so the order of the additions is part of what it checks.
TEST(SelectionTest, ConditionChooser) {
  auto doc = Document::newDocument(1);
  auto all = permission(kPermissionKind_Sharing, kPermissionValue_ALL);
  auto allowed = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND, 0, "friends");
  auto otherAllowed = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND, 0, "family");
  auto disallowed = permission(kPermissionKind_Sharing, kPermissionValue_DISALLOWED_COND, 0, "friends");
  // The id is built from category and kind and leaves the value out, so all the Sharing sections
  // here share it.
  const std::uint32_t id = all->id();
  doc->addSection(all);
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, 0).get(), all.get());
  doc->addSection(allowed);
  // A permission with a condition is narrower than ALL and replaces it.
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, 0).get(), allowed.get());
  doc->addSection(otherAllowed);  // a condition does not replace a condition
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, 0).get(), allowed.get());
  doc->addSection(disallowed);  // but a refusal replaces a permission of the same text
  // The choice so far is the permission for "friends", and the refusal carries the same text. The
  // text "family" in between plays no part.
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, 0).get(), disallowed.get());
  auto none = permission(kPermissionKind_Sharing, kPermissionValue_NONE);
  doc->addSection(none);
  // NONE replaces even a refusal with a condition.
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, 0).get(), none.get());
  EXPECT_FALSE(manager().effectiveSection(doc.get(), sectionId(kPermission, kPermissionKind_Conversion), 0));
}

TEST(SelectionTest, UnitsChooserPrefersTheSmallestNumber) {
  auto doc = Document::newDocument(1);
  auto unlimited = permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 0xFFFFFFFF);
  auto devices = permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_DEVICES, 2);
  auto ten = permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 10);
  auto five = permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 5);
  auto twenty = permission(kPermissionKind_LicensingUnits, kPermissionValue_UNIT_USERS, 20);
  // The order matters: the unlimited section comes first and is the one given when no unit
  // matches, and twenty comes after five to show that a larger number doesn't replace a smaller
  // one.
  for (const auto& s : {unlimited, devices, ten, five, twenty}) doc->addSection(s);
  const std::uint32_t id = unlimited->id();
  // Among the user sections the choice goes from 0xFFFFFFFF to 10 to 5, and 20 is passed over.
  // Unlimited needs no case of its own, being the largest unsigned number. The device section has
  // the smaller number 2 but is of another unit.
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, kPermissionValue_UNIT_USERS).get(), five.get());
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, kPermissionValue_UNIT_DEVICES).get(), devices.get());
  // Nothing of the unit: the first section of the id.
  EXPECT_EQ(manager().effectiveSection(doc.get(), id, kPermissionValue_UNIT_PRINTERS).get(), unlimited.get());
}

TEST(PrepareForExportTest, KeepsOneSectionPerTextPreferringRefusals) {
  auto doc = Document::newDocument(1);
  auto allowed = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND, 0, "same");
  auto disallowed = permission(kPermissionKind_Sharing, kPermissionValue_DISALLOWED_COND, 0, "same");
  auto earlier = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND, 0, "a text");
  auto untexted = permission(kPermissionKind_Sharing, kPermissionValue_ALL);
  auto bundleA = permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "b");
  auto bundleB = permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "a");
  // Sharing holds the text "same" twice and one section without a text, so it has to be reduced.
  // The two bundle sections have different texts and leave nothing to reduce.
  for (const auto& s : {allowed, disallowed, earlier, untexted, bundleA, bundleB}) doc->addSection(s);

  auto out = manager().prepareForExport(doc.get());
  const std::uint32_t sharing = allowed->id();
  // Of the four Sharing sections two remain: one for "a text" and one for "same". The section
  // without a text is dropped.
  ASSERT_EQ(out->sectionCount(sharing), 2u);
  EXPECT_EQ(out->section(sharing, 0).get(), earlier.get());  // "a text" < "same"
  EXPECT_EQ(out->section(sharing, 1).get(), disallowed.get());
  // Asked on the full document, the chooser gives the same refusal that the export keeps for
  // "same".
  EXPECT_EQ(manager().effectiveSection(doc.get(), sharing, 0).get(), disallowed.get());
  // Distinct texts: the id stays as it was, in its own order.
  EXPECT_EQ(out->section(bundleA->id(), 0).get(), bundleA.get());
  // The preparation builds a new document around the same section objects. The source keeps its
  // six sections and their order, so an export doesn't change what the caller holds.
  EXPECT_EQ(doc->sectionTotal(), 6u);
  EXPECT_EQ(doc->section(sharing, 0).get(), allowed.get());
}

TEST(PasswordTest, HashIsTheShortDigestOfTheUtf16LittleEndianBytes) {
  // "ab" as UTF-16LE is 61 00 62 00.
  auto digest = manager().hashPassword(text("ab").get());
  ASSERT_TRUE(digest);
  EXPECT_EQ(digest->length(), 16u);
  // An empty password and a null one have no digest at all, so they can't be stored as a lock.
  EXPECT_FALSE(manager().hashPassword(text("").get()));
  EXPECT_FALSE(manager().hashPassword(nullptr));
  // The digest is taken over the UTF-16 form, so it doesn't matter whether the string was made
  // from narrow or wide characters.
  auto same = manager().hashPassword(UString::newUString(u"ab", false).get());
  EXPECT_TRUE(digest->equals(same.get()));
}

// The lock is a section with the id kPasswordId whose primary text is the digest of the password.
// Each check hashes what was typed and compares it with that text.
TEST(PasswordTest, LockNeedsTheTypedPasswordForEveryChange) {
  auto doc = Document::newDocument(1);
  // Without a lock, a null and an empty password both pass, so callers needn't ask first whether
  // the document is locked.
  EXPECT_TRUE(manager().checkPassword(doc.get(), nullptr));
  EXPECT_TRUE(manager().checkPassword(doc.get(), text("").get()));
  EXPECT_FALSE(manager().isLocked(doc.get()));

  // The second argument is the new password and the third the current one, which may be null while
  // there is no lock.
  ASSERT_EQ(manager().setPassword(doc.get(), text("secret").get(), nullptr), kOk);
  EXPECT_TRUE(manager().isLocked(doc.get()));
  ASSERT_EQ(doc->sectionCount(kPasswordId), 1u);
  SmartPtr<UString> stored = doc->section(kPasswordId, 0)->string(kPrimaryLanguage);
  EXPECT_TRUE(stored->equals(manager().hashPassword(text("secret").get()).get()));

  EXPECT_TRUE(manager().checkPassword(doc.get(), text("secret").get()));
  EXPECT_FALSE(manager().checkPassword(doc.get(), text("wrong").get()));
  EXPECT_FALSE(manager().checkPassword(doc.get(), nullptr));
  // The digest can be read from the document. It is hashed like any typed text and so doesn't
  // match itself.
  EXPECT_FALSE(manager().checkPassword(doc.get(), stored.get()));  // the digest is not the password

  EXPECT_EQ(manager().setPassword(doc.get(), text("other").get(), nullptr), kWrongPassword);
  // A null new password is refused as well: removing the lock takes the current password just as
  // changing it does.
  EXPECT_EQ(manager().setPassword(doc.get(), nullptr, nullptr), kWrongPassword);
  EXPECT_EQ(manager().setPassword(doc.get(), text("other").get(), stored.get()), kWrongPassword);
  EXPECT_EQ(manager().setPassword(doc.get(), text("other").get(), text("secret").get()), kOk);
  // The change replaces the stored digest. A second password section would leave it open which one
  // counts.
  EXPECT_EQ(doc->sectionCount(kPasswordId), 1u);
  EXPECT_TRUE(manager().checkPassword(doc.get(), text("other").get()));

  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  // The old password stopped working with the change, so the export is refused before the new one
  // is tried.
  EXPECT_EQ(manager().exportToMemory(&bytes, doc.get(), text("secret").get(), &size), kWrongPassword);
  ASSERT_EQ(manager().exportToMemory(&bytes, doc.get(), text("other").get(), &size), kOk);
  EXPECT_EQ(manager().freeBuffer(&bytes, size), kOk);

  // An empty new password with the right current one takes the section away altogether, not just
  // its text.
  EXPECT_EQ(manager().setPassword(doc.get(), text("").get(), text("other").get()), kOk);
  EXPECT_FALSE(manager().isLocked(doc.get()));
  EXPECT_EQ(doc->sectionCount(kPasswordId), 0u);
  EXPECT_TRUE(manager().validate(doc.get()));
  EXPECT_EQ(manager().setPassword(nullptr, nullptr, nullptr), kMissingInput);
}

TEST(PasswordTest, EmptyNewPasswordOnAnUnlockedDocumentRemovesTheText) {
  auto doc = Document::newDocument(1);
  // A password section with an empty text doesn't lock the document. Clearing it therefore needs
  // no current password, and the section must still go.
  doc->addSection(section(kInformation, kInformationKind_PASSWORD, 0, 0, ""));
  EXPECT_FALSE(manager().isLocked(doc.get()));
  EXPECT_EQ(manager().setPassword(doc.get(), text("").get(), nullptr), kOk);
  EXPECT_FALSE(doc->section(kPasswordId, 0));
}

TEST(MemoryServicesTest, ExportAndImportThroughMemory) {
  auto doc = Document::newDocument(1);
  doc->addSection(permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "ab"));
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(manager().exportToMemory(&bytes, doc.get(), nullptr, &size), kOk);
  // The exact size ties the test to the written layout, so a change of the format shows up here.
  EXPECT_EQ(size, 44u);
  SmartPtr<Document> back;
  EXPECT_EQ(manager().importFromMemory(bytes, size, back), kOk);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->sectionTotal(), 1u);
  EXPECT_EQ(manager().freeBuffer(&bytes, size), kOk);
  EXPECT_EQ(bytes, nullptr);
  // Freeing clears the pointer, so the second call finds nothing to free and reports it.
  EXPECT_EQ(manager().freeBuffer(&bytes, size), kMissingInput);

  EXPECT_EQ(manager().exportToMemory(nullptr, doc.get(), nullptr, &size), kMissingInput);
  // A bundle condition needs a text. Export validates the document before writing, so this one
  // section stops it.
  doc->addSection(permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND));  // no text: invalid
  EXPECT_EQ(manager().exportToMemory(&bytes, doc.get(), nullptr, &size), kInvalidDocument);
  EXPECT_EQ(manager().importFromMemory(nullptr, 0, back), kMissingInput);
  const std::uint8_t junk[] = {1, 2, 3, 4};
  // The second holder keeps the earlier document alive, so the address compared below can't belong
  // to a new one. An import that fails must leave the caller's holder as it was.
  SmartPtr<Document> untouched = back;
  EXPECT_EQ(manager().importFromMemory(junk, 4, back), kNotFontNorTable);
  EXPECT_EQ(back.get(), untouched.get());
}

TEST(MemoryServicesTest, CreateAndDropDocuments) {
  SmartPtr<Document> holder;
  // An empty holder has nothing to drop, and that is reported as missing input.
  EXPECT_EQ(manager().dropDocument(holder), kMissingInput);
  EXPECT_EQ(manager().createDocument(holder), kOk);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->version(), 1);
  holder->addRef();  // the reference a caller holds outside any holder
  // One reference belongs to the holder and one was added by hand. The drop must accept this count
  // and leave the holder empty.
  EXPECT_EQ(holder->refCount(), 2u);
  EXPECT_EQ(manager().dropDocument(holder), kOk);
  EXPECT_FALSE(holder);
}

}  // namespace
}  // namespace epar
