// Open metrics window from a document view hands the metrics window class the selected glyphs,
// at most the first 100 in selection order; without a metrics window class it names the
// missing service.
#include <gtest/gtest.h>

#include <vector>

#include "app/documents/app_facts.h"
#include "app/documents/window_commands.h"
#include "documents_test_env.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/framework_object.h"

namespace app::documents::testing {
namespace {

std::vector<ObjRef> handed;

intptr_t FakeNewMetricsWin(uint32_t, MessageArgs a) {
  handed.clear();
  const ObjRef list = a.Obj(1);
  for (int32_t i = 0; i < MListSize(list); ++i) handed.push_back(MListAt(list, i));
  return 0;  // no window to bring forward
}

class NewMetricsTest : public DocumentsTest {
 protected:
  void Select(int count) {
    glyphs_ = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    for (int i = 0; i < count; ++i) MListInsLast(glyphs_, NewMString(kClassMString, std::to_string(i)));
    PostAppFact(Fact::kCharSelection, glyphs_);
  }
  void TearDown() override {
    PostAppFact(Fact::kCharSelection, kNullObject);
    Release(glyphs_);
    DocumentsTest::TearDown();
  }
  ObjRef glyphs_ = kNullObject;
};

TEST_F(NewMetricsTest, WithoutTheMetricsWindowTheMissingServiceIsNamed) {
  Select(2);
  const ObjRef view = ui::framework::NewFrameworkObject(kClassQKView);
  int16_t code = 0;
  TryWithFrame([&] { DoNewMetrics(view); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
  SendFree(view);
}

TEST_F(NewMetricsTest, TheMetricsWindowGetsAtMostTheFirstHundredGlyphs) {
  DefineMethod(kClassMetricsWin, kMsgNewMetricsWin, FakeNewMetricsWin);
  const ObjRef view = ui::framework::NewFrameworkObject(kClassQKView);
  for (int count : {3, 100, 150}) {
    Select(count);
    DoNewMetrics(view);
    const int kept = count < kMetricsWindowGlyphLimit ? count : kMetricsWindowGlyphLimit;
    ASSERT_EQ(int(handed.size()), kept) << count;
    for (int i = 0; i < kept; ++i) EXPECT_EQ(handed[i], MListAt(glyphs_, i)) << count << " at " << i;
    EXPECT_EQ(MListSize(glyphs_), count) << "the selection itself stays whole";
    PostAppFact(Fact::kCharSelection, kNullObject);
    Release(glyphs_);
    glyphs_ = kNullObject;
  }
  SendFree(view);
}

}  // namespace
}  // namespace app::documents::testing
