// The texts kept beside the current document's classes: found by the class's place in its
// list, kept at that place with empty texts before it, and normalised by the glyph-text
// parser when the class model simplifies a class.
#include "app/metrics/equivalence_item_texts.h"

#include <gtest/gtest.h>

#include "app/documents/app_facts.h"
#include "glyph_command_fixture.h"
#include "model/document/metric_equivalence.h"
#include "model/document/tag_access.h"
#include "named_glyph_font.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"

namespace app::metrics {
namespace {

class EquivalenceItemTextsTest : public app::documents::testing::GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    testing::NameGlyphs(glyph.font, {{'A', "A"}, {'V', "V"}, {'W', "W"}, {0xC0, "Agrave"}});
    document = Retain(ObjectNew(kClassTagDict));
    PutObject(glyph.font, kTagDocument, kTagBackReference, document);
    app::documents::PostAppFact(app::documents::Fact::kFont, glyph.font);
    InstallEquivalenceItemTexts();
  }
  void TearDown() override {
    SetMetricEquTextService({});
    app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
    RemoveTag(glyph.font, kTagDocument);
    Release(document);
    GlyphCommandTest::TearDown();
  }
  ObjRef AddClass(uint16_t tag) {
    if (!TagKnown(document, tag)) PutObject(document, tag, kTagHandOver, NewMList(kClassMList, kClassMEItem));
    const ObjRef item = NewMetricEqu(kClassMEItem, 0, 0, 0);
    MListInsLast(TagObject(document, tag), item);
    return item;
  }
  ObjRef document = kNullObject;
};

TEST_F(EquivalenceItemTextsTest, TextsSitBesideTheirClassAndAreNormalised) {
  const ObjRef metric0 = AddClass(43), metric1 = AddClass(43), second_side = AddClass(34);
  const ObjRef stray = Retain(NewMetricEqu(kClassMEItem, 0, 0, 0));
  EXPECT_EQ(MetricEquItemText(metric1), "");
  MetricEquSetItemText(metric1, "V W");
  EXPECT_EQ(MListSize(TagObject(document, 120)), 2) << "an empty text is added before it";
  EXPECT_EQ(MetricEquItemText(metric0), "");
  EXPECT_EQ(MetricEquItemText(metric1), "V W");
  MetricEquSetItemText(second_side, "/Agrave A");
  EXPECT_EQ(MetricEquItemText(second_side), "/Agrave A");
  EXPECT_FALSE(TagKnown(document, 118)) << "the first letters keep no text";
  MetricEquSetItemText(stray, "A");
  EXPECT_EQ(MetricEquItemText(stray), "");

  // Simplifying keeps only what names a glyph, without spaces.
  MetricEquSetItemText(metric0, "A ? /Agrave  V");
  MEItemSimplify(metric0);
  EXPECT_EQ(MetricEquItemText(metric0), "A/AgraveV");
  Release(stray);
}

}  // namespace
}  // namespace app::metrics
