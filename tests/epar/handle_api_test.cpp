// The handle interface: selectors by id and by category, who owns which reference, the codes
// for sections and texts that are not there, passwords needed for every change of a locked
// document, and the embedding popup's fsType mapping.
#include "epar/handle_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epar/manager.h"
#include "tests/epar/epar_test_helpers.h"

namespace epar {
namespace {

using testing::section;
using testing::text;

// A section id holds the category in its upper 16 bits and the kind in its lower 16.
// Recommendation is category 2 and Decompose kind 5, so this is the 0x00020005 written out below.
// A selector with a zero lower half, such as 0x00020000, covers the whole category.
constexpr std::uint32_t kDecompose = (kRecommendation << 16) | kRecommendationKind_Decompose;
constexpr std::uint32_t kBold = (kRecommendation << 16) | kRecommendationKind_Bold;

// A document of recommendations Bold, Decompose (value1 1), Bold, Decompose (value1 2) and
// one permission, as a handle the caller owns.
DocumentHandle Sample() {
  // The checks here are EXPECT, since gtest's ASSERT macros return without a value and can't be
  // used in a function that returns a handle.
  DocumentHandle doc = nullptr;
  EXPECT_EQ(EparNewDocument(&doc), 0);
  // The handle is the Document's own address behind an untyped pointer, so the cast opens the C++
  // interface to the test.
  auto* d = static_cast<Document*>(doc);
  d->addSection(section(kRecommendation, kRecommendationKind_Bold, 1, 0));
  d->addSection(section(kRecommendation, kRecommendationKind_Decompose, 1, 0));
  d->addSection(section(kRecommendation, kRecommendationKind_Bold, 2, 0));
  d->addSection(section(kRecommendation, kRecommendationKind_Decompose, 2, 0));
  d->addSection(testing::permission(kPermissionKind_Sharing, kPermissionValue_ALLOWED_COND, 0, "Company"));
  return doc;
}

TEST(HandleApi, SelectorsNameAnIdOrACategory) {
  DocumentHandle doc = Sample();
  std::uint32_t count = 0;
  EXPECT_EQ(EparCountSections(doc, 0x00020000, &count), 0);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(EparCountSections(doc, kDecompose, &count), 0);
  EXPECT_EQ(count, 2u);
  SectionHandle s = nullptr;
  std::uint32_t id = 0;
  std::uint16_t value1 = 0;
  // The index counts from zero over the matching sections in the order they were added: Bold 1,
  // Decompose 1, Bold 2, Decompose 2. Index 2 is therefore the second Bold.
  ASSERT_EQ(EparGetSection(doc, &s, 0x00020000, 2), 0);  // the third recommendation of any kind
  EparGetSectionId(s, &id);
  EparGetValue1(s, &value1);
  EXPECT_EQ(id, kBold);
  EXPECT_EQ(value1, 2);
  ASSERT_EQ(EparGetSection(doc, &s, 0x00020005, 0), 0);  // the first Decompose
  EparGetValue1(s, &value1);
  EXPECT_EQ(value1, 1);
  EXPECT_EQ(EparGetSection(doc, &s, 0x00020005, 2), kHandleNoSection);
  // The last argument is matched against value1 and is not an index: index 2 has just failed for
  // this same id, yet a Decompose with value1 2 is found.
  ASSERT_EQ(EparFindSection(doc, &s, kDecompose, 2), 0);
  EXPECT_EQ(EparFindSection(doc, &s, kDecompose, 9), kHandleNoSection);
  EXPECT_EQ(EparGetSection(nullptr, &s, 0, 0), kHandleMissing);

  std::vector<std::uint32_t> walked;
  // The lambda captures nothing so that it can serve as a plain function pointer; the vector
  // reaches it through the data argument. Returning false ends the walk, which happens once three
  // ids are stored.
  auto collect = [](DocumentHandle, SectionHandle section, void* data) {
    std::uint32_t sectionId = 0;
    EparGetSectionId(section, &sectionId);
    static_cast<std::vector<std::uint32_t>*>(data)->push_back(sectionId);
    return static_cast<std::vector<std::uint32_t>*>(data)->size() < 3;
  };
  // Selector 0 matches all five sections. A walk cut short by the procedure still counts as
  // success.
  EXPECT_EQ(EparForEachSection(doc, 0, collect, &walked), 0);
  EXPECT_EQ(walked, (std::vector<std::uint32_t>{kBold, kDecompose, kBold}));  // stopped by the procedure
  walked.clear();
  EXPECT_EQ(EparForEachSection(doc, 0x00010000, collect, &walked), 0);
  EXPECT_EQ(walked.size(), 1u);
  EXPECT_EQ(EparRemoveSections(doc, kBold), 0);
  EXPECT_EQ(EparCountSections(doc, 0x00020000, &count), 0);
  EXPECT_EQ(count, 2u);
  // Release takes the handle's address and clears it, so a second release reports a missing handle
  // instead of giving up a reference twice.
  EXPECT_EQ(EparReleaseDocument(&doc), 0);
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(EparReleaseDocument(&doc), kHandleMissing);
}

TEST(HandleApi, NewSectionsAddedAndReleasedLiveOnInTheDocument) {
  DocumentHandle doc = nullptr;
  ASSERT_EQ(EparNewDocument(&doc), 0);
  SectionHandle s = nullptr;
  ASSERT_EQ(EparNewSection(kBold, &s), 0);
  // The raw pointer outlives s, which release sets to null. It stays usable just as long as the
  // document holds its reference.
  auto* held = static_cast<Section*>(s);
  EXPECT_EQ(held->refCount(), 1u);
  EXPECT_EQ(EparAddSection(doc, s), 0);
  EXPECT_EQ(EparAddSection(doc, s), kHandleAlreadyAdded);
  std::uint32_t count = 0;
  EparCountSections(doc, kBold, &count);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(EparReleaseSection(&s), 0);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(held->refCount(), 1u);  // the document's own
  EXPECT_EQ(EparSetText(held, u"Twenty percent", 1033), 0);
  char16_t buffer[8];
  // The size counts char16_t units with the terminator, so 8 units leave room for the 7 characters
  // "Twenty ".
  EXPECT_EQ(EparGetText(held, buffer, 8, 1033), 0);
  EXPECT_EQ(std::u16string(buffer), u"Twenty ");  // cut to fit, terminated
  EXPECT_EQ(EparGetText(held, buffer, 8, 1036), kHandleMissing);
  EXPECT_EQ(EparRemoveText(held, 1036), kHandleNoText);
  EXPECT_EQ(EparRemoveText(held, 1033), 0);
  // The document held the last reference, so held must not be used after this call.
  EXPECT_EQ(EparRemoveSection(doc, held), 0);
  SectionHandle other = nullptr;
  EparNewSection(kBold, &other);
  EXPECT_EQ(EparRemoveSection(doc, other), kHandleNoSection);
  EparReleaseSection(&other);
  EparReleaseDocument(&doc);
}

TEST(HandleApi, MemoryRoundTripAndTheLock) {
  DocumentHandle doc = Sample();
  EXPECT_EQ(EparChangePassword(doc, u"first", nullptr), 0);
  std::uint8_t* bytes = nullptr;
  std::uint32_t length = 0;
  EXPECT_EQ(EparExportMemory(&bytes, doc, nullptr, &length), kWrongPassword);
  ASSERT_EQ(EparExportMemory(&bytes, doc, u"first", &length), 0);
  DocumentHandle back = nullptr;
  ASSERT_EQ(EparReadMemory(bytes, length, &back), 0);
  // The buffer is freed before the sections are counted, so the document read from it must not
  // depend on those bytes.
  EXPECT_EQ(EparFreeBuffer(&bytes, length), 0);
  EXPECT_EQ(bytes, nullptr);
  std::uint32_t count = 0;
  EparCountSections(back, 0x00020000, &count);
  EXPECT_EQ(count, 4u);
  // A locked document needs its current password to change the lock, also to remove it.
  EXPECT_EQ(EparChangePassword(doc, u"second", nullptr), kWrongPassword);
  EXPECT_EQ(EparChangePassword(doc, nullptr, u"wrong"), kWrongPassword);
  EXPECT_EQ(EparChangePassword(doc, u"second", u"first"), 0);
  char16_t digest[32];
  EXPECT_EQ(EparPasswordDigest(u"abc", digest, 32), 0);
  EXPECT_EQ(std::u16string(digest), std::u16string(testing::manager().hashPassword(text("abc").get())->utf16()));
  EXPECT_EQ(EparPasswordDigest(u"abc", nullptr, 32), kHandleMissing);
  EparReleaseDocument(&back);
  EparReleaseDocument(&doc);
}

// Where several bits are set, the stricter one decides: 0x000A gives entry 4 as 0x0002 does, and
// 0x000C gives entry 1 as 0x0004 does. 0x0100 alone also gives entry 1, unlike 0x0000.
TEST(Embedding, PopupEntriesAndFsTypeBits) {
  struct Case {
    std::uint16_t fsType;
    int entry;
  };
  for (const Case& c : {Case{0x000C, 1}, Case{0x0100, 1}, Case{0x0000, 3}, Case{0x0002, 4}, Case{0x000A, 4},
                        Case{0x0004, 1}, Case{0x0008, 2}}) {
    EXPECT_EQ(FsTypeToEmbedding(c.fsType), c.entry) << std::hex << c.fsType;
  }
  EXPECT_EQ(EmbeddingToFsType(1), 4);
  EXPECT_EQ(EmbeddingToFsType(2), 8);
  EXPECT_EQ(EmbeddingToFsType(3), 0);
  EXPECT_EQ(EmbeddingToFsType(4), 2);
  // An entry outside the popup gives 0, the same as entry 3, so the result alone can't tell the
  // two apart.
  EXPECT_EQ(EmbeddingToFsType(9), 0);
  std::uint32_t low = 1, high = 1;
  GetEparValueRange(0x00010004, kPermissionValue_UNIT_USERS, &low, &high);
  EXPECT_EQ(high, 64000u);
  // No rule exists for this id. The earlier query left nonzero numbers behind, so the zeros show
  // that both outputs are written.
  GetEparValueRange(0x00070001, 0, &low, &high);
  EXPECT_EQ(low, 0u);
  EXPECT_EQ(high, 0u);
}

}  // namespace
}  // namespace epar
