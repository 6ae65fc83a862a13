// Default export names and the include modes of a metrics import.
#include "app/documents/file_commands.h"

#include "documents_test_env.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"

namespace app::documents::testing {
namespace {

TEST_F(DocumentsTest, ExportNamesFollowThePostScriptName) {
  const ObjRef font = NewDict(kClassTagDict, 0);
  TagDictPutString(font, kTagName, 0, "MyFont-Bold");
  EXPECT_EQ(ExportDefaultName(font, ".epar"), "MyFont-Bold.epar");
  EXPECT_EQ(ExportDefaultName(kNullObject, ".epar"), "Untitled.epar");
  EXPECT_EQ(ExportDefaultName(kNullObject, ".fea"), "Untitled.fea");
  SendFree(font);
}

TEST(MetricsImport, IncludeModes) {
  const struct {
    int32_t choice;
    bool pfm;
    int32_t mode;
  } cases[] = {{1, false, 2}, {2, false, 1}, {3, false, 3}, {4, false, 16}, {4, true, 3}, {1, true, 2}};
  for (const auto& c : cases) EXPECT_EQ(ImportMetricsMode(c.choice, c.pfm), c.mode) << c.choice << c.pfm;
}

}  // namespace
}  // namespace app::documents::testing
