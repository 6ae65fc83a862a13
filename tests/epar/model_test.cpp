#include <gtest/gtest.h>

#include "epar/document.h"
#include "epar/vocabulary.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using namespace epar::testing;

struct Probe : Object {
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }
  bool* destroyed_;
};

TEST(ObjectTest, ReleaseOnUnreferencedObjectDestroysIt) {
  bool destroyed = false;
  (new Probe(&destroyed))->release();
  EXPECT_TRUE(destroyed);
}

TEST(ObjectTest, SmartPtrCountsReferencesAndIgnoresSelfAssignment) {
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  {
    SmartPtr<Object> a(probe);
    SmartPtr<Object> b = a;
    EXPECT_EQ(probe->refCount(), 2u);
    b = a;
    b = probe;
    EXPECT_EQ(probe->refCount(), 2u);
    b = nullptr;
    EXPECT_EQ(probe->refCount(), 1u);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

TEST(UStringTest, ConvertsBetweenFormsAndCountsUtf16Units) {
  auto s = text("a\xE2\x82\xAC" "b");  // a, euro sign, b
  EXPECT_EQ(s->length(), 3u);
  EXPECT_EQ(std::u16string(s->utf16()), u"a\u20ACb");
  auto wide = UString::newUString(u"x\U0001F600", false);
  EXPECT_EQ(wide->length(), 3u);
  EXPECT_STREQ(wide->utf8(), "x\xF0\x9F\x98\x80");
  EXPECT_EQ(UString::newUString()->utf8(), nullptr);
}

TEST(UStringTest, MalformedUtf8BecomesReplacementCharacter) {
  auto s = text("a\xC3(\xFF");
  EXPECT_EQ(std::u16string(s->utf16()), u"a\uFFFD(\uFFFD");
}

TEST(UStringTest, CompareFollowsCodeUnitDifferenceAndNullEqualsEmpty) {
  EXPECT_EQ(compareText(u"abc", u"abd"), 1);
  EXPECT_EQ(compareText(u"abd", u"abc"), -1);
  EXPECT_EQ(compareText(nullptr, u""), 0);
  EXPECT_EQ(compareText(nullptr, u"b"), u'b');
  EXPECT_EQ(compareText(u"b", nullptr), u'b');
  EXPECT_TRUE(UString::newUString(u"", false)->equals(u""));
  EXPECT_TRUE(text("same")->equals(text("same").get()));
}

TEST(UStringTest, TextHelpersRespectLimits) {
  char16_t buffer[6];
  fillText(buffer, u'z', 6);
  copyText(u"abcdefgh", buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  appendText(buffer, u"XYZ", 5);
  EXPECT_EQ(std::u16string(buffer), u"abcXY");
  appendText(buffer, u"Q", 5);
  EXPECT_EQ(std::u16string(buffer), u"abcXY");
  EXPECT_EQ(textLength(nullptr), 0u);
  EXPECT_EQ(copyText(nullptr, buffer, 3), buffer);
}

TEST(SectionTest, StringsAreKeptInAscendingLanguageOrder) {
  auto s = Section::newSection(kInformation, kInformationKind_FULL_EULA_URL);
  EXPECT_EQ(s->id(), 0x30001u);
  s->setString(1033, text("en"));
  s->setString(1031, text("de"));
  auto e = s->strings();
  EXPECT_EQ(e->count(), 2u);
  EXPECT_EQ(e->next().first, 1031);
  EXPECT_EQ(e->next().first, 1033);
  auto end = e->next();
  EXPECT_EQ(end.first, 0);
  EXPECT_FALSE(end.second);
  s->setString(1031, SmartPtr<UString>());
  EXPECT_FALSE(s->string(1031));
  EXPECT_TRUE(s->removeString(1033));
  EXPECT_FALSE(s->removeString(1033));
  EXPECT_FALSE(s->hasStrings());
}

TEST(DocumentTest, GroupsFollowAddAndRemove) {
  auto doc = Document::newDocument(1);
  auto a = permission(kPermissionKind_Sharing, kPermissionValue_ALL);
  auto b = permission(kPermissionKind_Sharing, kPermissionValue_NONE);
  auto c = Section::newSection(kInformation, kInformationKind_PASSWORD);
  EXPECT_TRUE(doc->addSection(a));
  EXPECT_FALSE(doc->addSection(a));
  EXPECT_TRUE(doc->addSection(b));
  EXPECT_TRUE(doc->addSection(c));
  EXPECT_EQ(doc->sectionTotal(), 3u);
  EXPECT_EQ(doc->sectionCount(a->id()), 2u);
  EXPECT_EQ(doc->categorySectionCount(kPermission), 2u);
  EXPECT_EQ(doc->section(a->id(), 1).get(), b.get());
  EXPECT_FALSE(doc->section(a->id(), 2));
  EXPECT_EQ(doc->categorySection(kInformation, 0).get(), c.get());

  EXPECT_TRUE(doc->removeSectionAt(a->id(), 0));
  EXPECT_EQ(doc->section(a->id(), 0).get(), b.get());
  EXPECT_TRUE(doc->removeSection(b));
  EXPECT_FALSE(doc->removeSection(b));
  EXPECT_EQ(doc->sectionCount(a->id()), 0u);
  EXPECT_FALSE(doc->sections(a->id()));
  EXPECT_FALSE(doc->categorySections(kPermission));
  EXPECT_TRUE(doc->removeCategorySectionAt(kInformation, 0));
  EXPECT_EQ(doc->sectionTotal(), 0u);
  EXPECT_EQ(doc->allSections()->count(), 0u);
}

TEST(DocumentTest, ReplacedEntryKeepsItsPlaceAndCanBeRemovedThroughTheReplacement) {
  auto doc = Document::newDocument(1);
  auto first = permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "one");
  auto second = permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "two");
  doc->addSection(first);
  doc->addSection(second);
  auto replacement = permission(kPermissionKind_Bundle, kPermissionValue_ALLOWED_COND, 0, "new");
  EXPECT_TRUE(doc->replaceSectionAt(replacement, 0));
  EXPECT_FALSE(doc->replaceSectionAt(replacement, 1));  // already an entry elsewhere
  EXPECT_FALSE(doc->replaceSectionAt(second, 2));
  EXPECT_EQ(doc->section(replacement->id(), 0).get(), replacement.get());
  EXPECT_EQ(doc->allSections()->next().get(), replacement.get());
  EXPECT_FALSE(doc->removeSection(first));
  EXPECT_TRUE(doc->addSection(first));  // no longer an entry, so it may come back
  EXPECT_TRUE(doc->removeSection(replacement));
  EXPECT_EQ(doc->section(first->id(), 0).get(), second.get());
}

TEST(DocumentTest, FindSectionMatchesValueAndPrimaryText) {
  auto doc = Document::newDocument(1);
  auto plain = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND);
  auto withText = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND, 0, "friends");
  auto other = permission(kPermissionKind_Sharing, kPermissionValue_DISALLOWED_COND, 0, "friends");
  for (const auto& s : {plain, withText, other}) doc->addSection(s);
  const std::uint32_t id = plain->id();
  EXPECT_EQ(doc->findSection(id, 0, nullptr).get(), plain.get());
  EXPECT_EQ(doc->findSection(id, 0, text("friends").get()).get(), withText.get());
  EXPECT_EQ(doc->findSection(id, kPermissionValue_DISALLOWED_COND, text("friends").get()).get(), other.get());
  EXPECT_FALSE(doc->findSection(id, kPermissionValue_NONE, nullptr));
  EXPECT_FALSE(doc->findSection(id, 0, text("strangers").get()));
}

TEST(DocumentTest, LanguagesInOrderOfFirstAppearance) {
  auto doc = Document::newDocument(1);
  auto a = permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND);
  a->setString(1036, text("fr"));
  a->setString(1033, text("en"));
  auto b = Section::newSection(kInformation, kInformationKind_FULL_EULA_URL);
  b->setString(1031, text("de"));
  b->setString(1033, text("en"));
  doc->addSection(a);
  doc->addSection(b);
  std::vector<std::uint16_t> all;
  for (auto e = doc->languages(0); auto v = e->next();) all.push_back(v->value());
  EXPECT_EQ(all, (std::vector<std::uint16_t>{1033, 1036, 1031}));
  EXPECT_EQ(doc->languages(b->id())->count(), 2u);
  EXPECT_EQ(doc->languages(0x10001)->count(), 0u);
}

TEST(DocumentTest, CloneSharesSectionsButNotContainers) {
  auto doc = Document::newDocument(1);
  auto s = permission(kPermissionKind_Sharing, kPermissionValue_ALL);
  doc->addSection(s);
  auto copy = doc->clone();
  EXPECT_EQ(copy->version(), 1);
  copy->section(s->id(), 0)->setValue2(7);
  EXPECT_EQ(s->value2(), 7u);
  copy->removeSections(s->id());
  EXPECT_EQ(copy->sectionTotal(), 0u);
  EXPECT_EQ(doc->sectionCount(s->id()), 1u);
  EXPECT_TRUE(copy->addSection(Section::newSection(kInformation, 1)));
  EXPECT_EQ(doc->sectionTotal(), 1u);
}

TEST(VocabularyTest, NamesByCodeWithNoNameOutsideTheTables) {
  EXPECT_STREQ(kindName(kPermission, 12), "License transfer");
  EXPECT_STREQ(kindName(kRecommendation, 18), "Blinking");
  EXPECT_STREQ(kindName(kInformation, 4), "PASSWORD");
  EXPECT_STREQ(valueName(kPermission, 29), "UNIT_WORKSTATIONS");
  EXPECT_STREQ(valueName(kRecommendation, 36), "XY_SCALING_X_LARGER");
  EXPECT_EQ(kindName(kPermission, 0), nullptr);
  EXPECT_EQ(kindName(kPermission, 14), nullptr);
  EXPECT_EQ(valueName(kPermission, 30), nullptr);
  EXPECT_EQ(valueName(kRecommendation, 37), nullptr);
  EXPECT_EQ(valueName(kInformation, 1), nullptr);
  EXPECT_EQ(kindName(4, 1), nullptr);
  EXPECT_STREQ(categoryPlural(kInformation), "informations");
}

}  // namespace
}  // namespace epar
