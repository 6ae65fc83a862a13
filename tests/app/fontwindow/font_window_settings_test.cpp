// The label mode a document shows and its correction, the selection-information list in the
// preferences, window titles, the toolbar's texts for the selection, and opening a glyph's
// outline window.
#include "app/fontwindow/font_window_settings.h"

#include <gtest/gtest.h>


#include "app/fontwindow/glyph_windows.h"
#include "app/preferences/preferences.h"
#include "model/document/tag_access.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/preferences.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "tests/app/fontwindow/dejavu_font.h"

namespace fontwindow {
namespace {

// Preferences are the program's record, read and written through its accessors.
class FontWindowSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::preferences::ResetPreferences();
    app::preferences::InstallPreferenceStore();
  }
  void TearDown() override {
    SetOutlineWindowOpener(nullptr);
    SetBitmapWindowOpener(nullptr);
    app::preferences::ResetPreferences();
  }
};

TEST_F(FontWindowSettingsTest, LabelModesOfDocumentsAreCorrectedAndStoredBack) {
  struct Case {
    std::optional<int32_t> tag;
    int32_t preference;
    int32_t shown;
    bool stored;  // the corrected mode went to the document and the preference
  };
  const Case cases[] = {
      {5, 1, 6, true}, {13, 1, 14, true}, {17, 1, 2, true}, {4, 1, 4, false},
      {std::nullopt, 9, 10, true}, {std::nullopt, 16, 16, false}, {std::nullopt, 0, 1, true},
  };
  for (const Case& c : cases) {
    const ObjRef document = NewTagDict();
    if (c.tag) PutLong(document, kTagFontWindowViewBy, 0, *c.tag);
    app::preferences::SetPref(kPrefLabelMode, c.preference);
    EXPECT_EQ(DocLabelMode(document), c.shown);
    EXPECT_EQ(app::preferences::GetPref(kPrefLabelMode), c.stored ? c.shown : c.preference);
    if (c.stored) {
      EXPECT_EQ(TagLong(document, kTagFontWindowViewBy), c.shown);
    }
    SendFree(document);
  }
  EXPECT_EQ(DocLabelMode(kNullObject), -1);
}

TEST_F(FontWindowSettingsTest, SelectionInfoListInThePreference) {
  const uint8_t never_set[4] = {255, 7, 0, 0};
  EXPECT_EQ(SelectionInfoListFromPreference(never_set, 4), (std::vector<int32_t>{1, 3}));  // Name, Unicode
  const uint8_t stored[6] = {2, 5, 0, 7, 0, 0};
  EXPECT_EQ(SelectionInfoListFromPreference(stored, 6), (std::vector<int32_t>{2, 5}));
  const uint8_t unterminated[3] = {1, 2, 3};
  EXPECT_EQ(SelectionInfoListFromPreference(unterminated, 3), (std::vector<int32_t>{1, 2, 3}));

  uint8_t bytes[kSelectionInfoPrefBytes];
  std::memset(bytes, 9, sizeof bytes);
  SelectionInfoListToPreference({1, 3, -1, 0, 10}, bytes, sizeof bytes);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 3);
  EXPECT_EQ(bytes[2], 10);
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[259], 0);  // the rest is cleared
  SelectionInfoListToPreference(std::vector<int32_t>(400, 4), bytes, sizeof bytes);
  EXPECT_EQ(bytes[258], 4);  // only the first 259 fit before the closing zero
  EXPECT_EQ(bytes[259], 0);
}

// A window opens with the document's own list, copied into preference 57; a document without
// one takes the preference's (Name and Unicode while it was never set) and keeps it.
TEST_F(FontWindowSettingsTest, ADocumentKeepsItsOwnListAndANewOneTakesThePreferences) {
  auto* preference = static_cast<uint8_t*>(GetPrefPtr(kPrefSelectionInfoList));
  ASSERT_NE(preference, nullptr);
  const auto preference_list = [&] { return SelectionInfoListFromPreference(preference, kSelectionInfoPrefBytes); };
  preference[0] = 255;

  const ObjRef fresh = NewTagDict();
  EXPECT_EQ(DocSelectionInfoList(fresh), std::nullopt);
  EXPECT_EQ(OpenSelectionInfoList(fresh), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(DocSelectionInfoList(fresh), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(preference_list(), (std::vector<int32_t>{1, 3})) << "the default is written into the preference";

  CollectSelectionInfoList(fresh, {10, 2, 7});
  EXPECT_EQ(DocSelectionInfoList(fresh), (std::vector<int32_t>{10, 2, 7}));
  EXPECT_EQ(preference_list(), (std::vector<int32_t>{10, 2, 7}));

  // Another document without a list now starts with the last list; one with its own keeps it.
  const ObjRef other = NewTagDict();
  EXPECT_EQ(OpenSelectionInfoList(other), (std::vector<int32_t>{10, 2, 7}));
  CollectSelectionInfoList(other, {5});
  EXPECT_EQ(OpenSelectionInfoList(fresh), (std::vector<int32_t>{10, 2, 7}));
  EXPECT_EQ(preference_list(), (std::vector<int32_t>{10, 2, 7}));

  // A list stored in an array of 32-bit values reads the same; anything else is no list.
  const ObjRef longs = NewTagDict();
  const ObjRef array = Instantiate(kClassULArray, 2);
  for (uint32_t mode : {4u, 9u}) ArrayAppendItem(array, &mode);
  PutObject(longs, kTagDocSelectionInfoArray, kTagHandOver, array);
  EXPECT_EQ(DocSelectionInfoList(longs), (std::vector<int32_t>{4, 9}));
  PutObject(longs, kTagDocSelectionInfoArray, kTagHandOver, NewTagDict());
  EXPECT_EQ(DocSelectionInfoList(longs), std::nullopt);
  for (ObjRef d : {fresh, other, longs}) SendFree(d);
}

TEST_F(FontWindowSettingsTest, WindowTitles) {
  EXPECT_EQ(FontWindowTitle(0, "Serif", "serif.qlm", "/", false), "Serif");
  EXPECT_EQ(FontWindowTitle(1, "Serif", "serif.qlm", "/", false), "serif.qlm");
  EXPECT_EQ(FontWindowTitle(2, "Serif", "serif.qlm", " / ", true), "Serif / serif.qlm (Read-Only)");
  EXPECT_EQ(FontWindowTitle(1, "Serif", "", "/", false), "Serif");  // no file: the font name
}

TEST_F(FontWindowSettingsTest, ToolbarTextsFollowTheSelection) {
  const auto made = testing::MakeDejaVuFont(32, 126, 256);
  ASSERT_NE(made.font, kNullObject);
  GridSelection selection(256);
  selection.SelectOnly(65);
  const std::vector<int32_t> modes{1, 3, 4, 6, 7};
  const ToolbarTexts one = SelectionToolbarTexts(made.font, selection, modes, "Selected %d of %d glyphs", made.glyphs);
  EXPECT_FALSE(one.counter_shown);
  EXPECT_EQ(one.items, (std::vector<std::string>{"A", "0041", "65", "A", "684"}));  // DejaVu's A is 1401 units of 2048

  selection.SelectRange(66, 67, true);
  const ToolbarTexts many = SelectionToolbarTexts(made.font, selection, modes, "Selected %d of %d glyphs", made.glyphs);
  EXPECT_TRUE(many.counter_shown);
  EXPECT_TRUE(many.items.empty());
  EXPECT_EQ(many.counter, "Selected 3 of 95 glyphs");

  selection.MouseDown(10, 1, 0);  // dragging out a range: nothing selected yet
  selection.MouseMoved(13);
  EXPECT_EQ(SelectionToolbarTexts(made.font, selection, modes, "Selected %d of %d glyphs", 95).counter,
            "Selected 4 of 95 glyphs");
  selection.SelectNone();
  selection.MouseUp();
  selection.SelectNone();
  EXPECT_EQ(SelectionToolbarTexts(made.font, selection, modes, "Selected %d of %d glyphs", 95).counter,
            "Selected 0 of 95 glyphs");
  Release(made.font);
}

TEST_F(FontWindowSettingsTest, OpeningAGlyphWindowGoesThroughTheInstalledOpenerOfItsKind) {
  using Open = ObjRef (*)(ObjRef, int32_t);
  using Install = void (*)(GlyphWindowOpener);
  const struct {
    Open open;
    Install install;
  } kinds[] = {{DoOpenOutlineChar, SetOutlineWindowOpener}, {DoOpenBitmapChar, SetBitmapWindowOpener}};
  for (const auto& kind : kinds) {
    int16_t code = 0;
    TryWithFrame([&] { kind.open(kNullObject, 65); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, kErrPendingService);
    int32_t opened = -1;
    kind.install([&](ObjRef, int32_t glyph) {
      opened = glyph;
      return kNullObject;
    });
    kind.open(kNullObject, 66);
    EXPECT_EQ(opened, 66);
    kind.install(nullptr);
  }
}

}  // namespace
}  // namespace fontwindow
