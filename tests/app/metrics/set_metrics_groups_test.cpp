// Set Metrics' groups of a real font opened into a document: the letters and digits are found
// by their codes, whether or not the encoding the groups are read through is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/documents/set_metrics.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"

namespace app::metrics {
namespace {

class SetMetricsGroups : public bridge::testing::BridgeTest {};

TEST_F(SetMetricsGroups, LettersAndDigitsOfATrueTypeFontAreFound) {
  const bridge::testing::OneFont opened = bridge::testing::OpenOneFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_NE(opened.font, kNullObject);
  struct Group {
    int group;
    char first, last;
  };
  const Group groups[] = {{documents::kGroupUpper, 'A', 'Z'}, {documents::kGroupLower, 'a', 'z'},
                          {documents::kGroupDigits, '0', '9'}};
  for (const Group& g : groups) {
    documents::SetMetricsSettings settings;
    for (auto& on : settings.groups) on = 0;
    settings.groups[g.group] = 1;
    const std::vector<ObjRef> glyphs = documents::SetMetricsGlyphs(opened.font, settings, kNullObject, kNullObject);
    std::vector<int32_t> found, expected;
    for (const ObjRef glyph : glyphs) found.push_back(TagLong(glyph, kTagCharNum));
    for (char c = g.first; c <= g.last; ++c) expected.push_back(FontGetCharNumByUnicode(opened.font, c));
    EXPECT_EQ(found, expected) << g.first << "-" << g.last;
  }
  bridge::FreeReceivedFonts(opened.fonts);
}

}  // namespace
}  // namespace app::metrics
