#include "app/shell/resource_lists.h"

#include <gtest/gtest.h>

#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "model/document/encodings.h"
#include "model/document/list_text.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"

namespace app::shell {
namespace {

class ResourceListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterDocumentClasses();
    InternTagNames();
    InstallResourceLists();
  }
  void TearDown() override {
    RemoveResourceLists();
    ResetEncodingLoader();
    ShutdownCollections();
  }
};

// The model finds the program's LIST resources by their names, and its built-in lists still
// answer where the program has no such resource.
TEST_F(ResourceListsTest, ListResourcesAnswerBeforeTheBuiltInLists) {
  EXPECT_EQ(ListItemCount("Shell Test List"), 3);
  EXPECT_EQ(ListItemText("Shell Test List", 2), "second");
  EXPECT_EQ(ListItemText("Shell Test List", 4), "");
  EXPECT_GT(ListItemCount("Unicode"), 1000);
  RemoveResourceLists();
  EXPECT_EQ(ListItemCount("Shell Test List"), 0);
}

// The group list's encoding is read from its "enc" resource: its name and its codes.
TEST_F(ResourceListsTest, TheGroupListLoadsItsEncodingsFromEncResources) {
  ResetEncodingLoader();
  LoadEncodingLists();
  EXPECT_EQ(EncodingSlotName(0), "Shell Test");
  EXPECT_EQ(EncodingNameOfCode(0, 65), FindMName(kClassMName, "A"));
  EXPECT_EQ(EncodingNameOfCode(0, 66), FindMName(kClassMName, "B"));
}

}  // namespace
}  // namespace app::shell
