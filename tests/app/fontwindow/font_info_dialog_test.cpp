// The font information dialog as a user drives it over a font of an open document: what OK
// writes and when the document becomes dirty, the corrections and alerts of OK, the UPM
// change with retained coordinates and the strikes rendered again after it, the encoding
// that follows the glyph repertoire, the dimension calculators, the credits rebuilt from the
// version, and the recommendations written into the font's licence metadata.
#include "app/fontwindow/font_info_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/documents/app_facts.h"
#include "app/documents/info_commands.h"
#include "app/fontwindow/font_recommendations.h"
#include "bridge/licence_metadata.h"
#include "bytes/text_conversion.h"
#include "documents_test_env.h"
#include "epar/epar_table.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/document.h"
#include "model/document/encodings.h"
#include "runtime/core/atom.h"
#include "model/document/font_autoinfo.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/naming_tables.h"
#include "model/document/style_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/path_bounds.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/edit/edit_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/work/alerts.h"
#include "winapi/controls/button.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/tab.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;
namespace ef = edit_fixture;

// The preference values the dialog reads. They are static because the functions handed to the
// preference store capture nothing; they therefore outlive a test, and SetUp must put them back.
struct Prefs {
  static inline int16_t line_spacing = 0;
  static inline intptr_t remember = 1;
  static inline uint8_t state_block[8] = {};
};

// The main instructions of the alerts shown since SetUp cleared the list, in order.
std::vector<std::string>& Alerts() {
  static std::vector<std::string> shown;
  return shown;
}
// Takes the place of the system's task dialog: it notes the text and answers OK at once, since a
// real alert would wait for a user who is not there.
HRESULT RecordAlert(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
  Alerts().push_back(c->pszMainInstruction != nullptr ? bytes::WideToUtf8(c->pszMainInstruction) : "");
  if (button != nullptr) *button = IDOK;
  return S_OK;
}

// Runs the waiting messages until none is left, so that the next check sees what an action led to
// and not a state halfway.
void Settle() { winapi::headless::RunUntilIdle(); }
void Click(int16_t item) {
  SendMessageW(fw::DialogItemWindow(item), BM_CLICK, 0, 0);
  Settle();
}
// Typing: the field's text changes and the field tells its dialog, as an edit control does.
void Type(int16_t item, const std::string& text) {
  const HWND field = fw::DialogItemWindow(item);
  fw::SetWindowTextUTF8(field, text);
  SendMessageW(GetParent(field), WM_COMMAND, MAKEWPARAM(item, EN_CHANGE), reinterpret_cast<LPARAM>(field));
  Settle();
}
std::string Text(int16_t item) { return fw::ReadDialogItemText(item); }
// Entries count from 1 here and from 0 in the combo box. CB_SETCURSEL does not notify the parent,
// so the selection message is sent by hand; without it the dialog would not learn of the choice.
void Choose(int16_t popup, int entry) {
  const HWND combo = fw::DialogItemWindow(popup);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry - 1), 0);
  SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(popup, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  Settle();
}
bool Shown(int16_t item) { return fw::DialogItemVisible(item); }
// As a click on a tab: the control changes its page, then tells the dialog.
void Page(int page) {
  const HWND tabs = fw::DialogItemWindow(4);
  SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(page - 1), 0);
  // The tab control likewise sends no notification for a page set by message, so the one a click
  // would cause is built here.
  NMHDR header{tabs, 4, TCN_SELCHANGE};
  SendMessageW(GetParent(tabs), WM_NOTIFY, 4, reinterpret_cast<LPARAM>(&header));
  Settle();
}
int SelectedPage() { return fw::GetSelectedTab(4); }

constexpr int16_t kOk = 1, kCancel = 2;

// Each test gets a new document whose font has known metrics and one outline, scripted input in
// place of a user and recorded alerts in place of shown ones. The dialog state is a member, so
// several runs within one test share it while the next test starts afresh.
class FontInfoDialogTest : public app::documents::testing::DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    Prefs::line_spacing = 0;
    Prefs::remember = 1;
    std::memset(Prefs::state_block, 0, sizeof Prefs::state_block);
    // Only the preferences named here have values; every other number reads as 0 or null.
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefRememberValues ? Prefs::remember : 0; },
                        [](int n) -> void* { return n == 36 ? Prefs::state_block : nullptr; },
                        []() -> int16_t { return Prefs::line_spacing; }});
    document = NewDoc(kClassQlmDoc, kNullObject);
    font = TagObject(document, kTagFont);
    // Both ems start equal, so a value typed into a field and the value stored for it are the same
    // number until a test changes the UPM.
    PutReal(font, kTagEm, 0, ef::U(1000));
    PutReal(font, kTagUserEm, 0, ef::U(1000));
    PutReal(font, kTagAscent, 0, ef::U(800));
    PutReal(font, kTagDescent, 0, ef::U(200));
    PutReal(font, kTagLeading, 0, ef::U(200));
    PutLong(font, kTagAutocalculateFontDimensions, 0, 0);
    PutLong(font, kTagBuildCreditsAutomaticaly, 0, 0);
    TagDictPutString(font, kTagFamilyName, 0, "Test Sans");
    FontBuildNames(font, true);
    // Set once more after the names are built, so both automatic settings are off at the start of
    // each test whatever the building left in them.
    PutLong(font, kTagAutocalculateFontDimensions, 0, 0);
    PutLong(font, kTagBuildCreditsAutomaticaly, 0, 0);
    const ObjRef glyph = FontGetChar(font, 'A', nullptr, true);
    MListInsLast(CompPathList(ef::Outline(glyph)), ef::Square(100, 0, 300, 700));
    // Filling the font may have marked the document as changed. The flag is cleared last, so that
    // a dirty document in a test can only come from the dialog.
    DocMakeDirty(document, false);
    Alerts().clear();
    fw::SetTaskDialogEntry(&RecordAlert);
    state = FontInfoState{};
  }
  // The hooks and the dialog manager are reset while the font still exists, then the document is
  // freed, and the base fixture ends last because the objects above depend on what it set up.
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::SetTaskDialogEntry(nullptr);
    fw::ResetDialogManager();
    SendFree(document);
    ReleaseNamingTables();
    ResetEmUnitScales();
    SetPreferenceStore({});
    DocumentsTest::TearDown();
  }
  // The dialog is modal, so its call returns only when it closes; the steps therefore have to be
  // queued beforehand and run inside it. The result is true after OK and false after Cancel. When
  // OK corrects a field the dialog stays open, and the next step goes on from there.
  bool Run(std::vector<std::function<void()>> steps) {
    quill_test::ModalScript script(std::move(steps));
    return RunFontInfoDialog(font, state, true);
  }
  std::string Str(uint16_t tag) const {
    const char* text = TagDictGetCString(font, tag);
    return text != nullptr ? text : "";
  }
  // Reads a stored metric as the dialog would show it. The conversion depends on the em scales in
  // force, so the scope must live until the value has been converted.
  double StoredShown(uint16_t tag) const {
    EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    return FontToInternalUnitsRounded(TagReal(font, tag));
  }
  ObjRef document = kNullObject, font = kNullObject;
  FontInfoState state;
};

TEST_F(FontInfoDialogTest, OkWithoutAChangeKeepsTheDocumentCleanAndOneNameChangeDirtiesIt) {
  EXPECT_TRUE(Run({[] { Click(kOk); }}));
  EXPECT_FALSE(DocIsDirty(document)) << "nothing changed";
  EXPECT_EQ(Str(kTagFamilyName), "Test Sans");

  EXPECT_TRUE(Run({[] {
    EXPECT_EQ(Text(6200), "Test Sans");
    Type(6200, "Other Sans");
    Click(kOk);
  }}));
  EXPECT_TRUE(DocIsDirty(document));
  EXPECT_EQ(Str(kTagFamilyName), "Other Sans");

  // The run before left the document dirty; without clearing the flag the check after Cancel could
  // not tell who set it.
  DocMakeDirty(document, false);
  EXPECT_FALSE(Run({[] {
    Type(6200, "Cancelled Sans");
    Click(kCancel);
  }}));
  EXPECT_EQ(Str(kTagFamilyName), "Other Sans") << "Cancel writes nothing";
  EXPECT_FALSE(DocIsDirty(document));
}

TEST_F(FontInfoDialogTest, AnOutOfRangeUpmIsReplacedAndItsPageShown) {
  EXPECT_TRUE(Run({[] {
                     // Starts on another page, so that finding page 2 afterwards proves the
                     // correction moved there.
                     fw::SelectDialogTab(4, 1);
                     Type(300, "9000");
                     Click(kOk);
                   },
                   [] {
                     EXPECT_EQ(Alerts(), std::vector<std::string>{"Value has been substituted."});
                     EXPECT_EQ(Text(300), "8000");
                     EXPECT_EQ(SelectedPage(), 2) << "the Dimensions page is shown";
                     // The first OK only corrected the field. This second one accepts 8000 and
                     // closes the dialog, after which the font holds it.
                     Click(kOk);
                   }}));
  EXPECT_EQ(TagReal(font, kTagUserEm), ef::U(8000));
}

// The UPM is raised to its lowest value, 100, and the version field lowered to its highest, 999.
// Two corrections make one alert, worded in the plural. The fields lie on different pages, and the
// version's page 4 wins over page 2 although the UPM was typed first.
TEST_F(FontInfoDialogTest, TwoBadFieldsShowTheFirstByPriority) {
  EXPECT_TRUE(Run({[] {
                     Type(300, "50");
                     Type(508, "5000");
                     Click(kOk);
                   },
                   [] {
                     EXPECT_EQ(Alerts(), std::vector<std::string>{"Values have been substituted."});
                     EXPECT_EQ(Text(300), "100");
                     EXPECT_EQ(Text(508), "999");
                     EXPECT_EQ(SelectedPage(), 4) << "the version's page comes first";
                     Click(kOk);
                   }}));
}

// A missing name has its own alert text, unlike a number out of range. The substitute is put into
// the field first and reaches the font only with the second OK.
TEST_F(FontInfoDialogTest, AnEmptyFamilyIsFilledAndReported) {
  EXPECT_TRUE(Run({[] {
                     Type(6200, "");
                     Click(kOk);
                   },
                   [] {
                     EXPECT_EQ(Alerts(), std::vector<std::string>{"Typographic family name is missing"});
                     EXPECT_EQ(Text(6200), "Untitled");
                     Click(kOk);
                   }}));
  EXPECT_EQ(Str(kTagFamilyName), "Untitled");
}

// Retained coordinates keep their numbers while the em doubles from 1000 to 2000, so each covers
// half the share of the em it did. The model stores lengths against its own em, which is why the
// stored box halves.
TEST_F(FontInfoDialogTest, ADoubledUpmWithRetainedCoordinatesHalvesTheOutlines) {
  const ObjRef glyph = FontGetChar(font, 'A', nullptr, false);
  Rect before{};
  PathGetBBox(ef::Outline(glyph), before);
  EXPECT_TRUE(Run({[] {
    Click(323);  // retain path coordinates
    Type(300, "2000");
    Click(kOk);
  }}));
  Rect after{};
  PathGetBBox(ef::Outline(glyph), after);
  EXPECT_EQ(after.right, before.right / 2);
  EXPECT_EQ(after.bottom, before.bottom / 2);
  EXPECT_EQ(TagReal(font, kTagUserEm), ef::U(2000));
  EXPECT_EQ(StoredShown(kTagAscent), 800) << "the ascender reads the same in the new units";
}

// A new em brings the stored strikes up to date as Recalculate Bitmaps does: every size is
// rendered again from the outlines, for every glyph, keeping the glyph shapes. An OK that
// keeps the metrics leaves them alone.
TEST_F(FontInfoDialogTest, ANewEmRendersEveryStoredStrikeAgain) {
  // Asked for with the larger size first, while the request checked below lists the sizes in
  // ascending order.
  for (int32_t size : {24, 12}) QlmDocGetBMFont(document, kTagBitmapFonts, size, true, kBMFontExact);
  // Static because the replacement method captures nothing and can reach only static data; cleared
  // because it would keep its contents if the test ran again.
  static std::vector<bitmaps::StrikeUpdateRequest> requests;
  requests.clear();
  // Puts a recording method in place of the strike generator for the length of the test. The
  // member is initialised before the constructor's body, so the installed method is saved before
  // it is replaced. The destructor puts it back even when a failed ASSERT leaves the test early;
  // otherwise later tests would render nothing.
  struct Generator {
    Method installed = LookupMethod(kClassBMFontGenerator, kMsgGenerateFont);
    Generator() {
      DefineMethod(kClassBMFontGenerator, kMsgGenerateFont, [](uint32_t, MessageArgs a) -> intptr_t {
        // Copied, because the caller's request need not live beyond this call.
        requests.push_back(*a.Ptr<bitmaps::StrikeUpdateRequest>(1));
        return 0;
      });
    }
    ~Generator() { DefineMethod(kClassBMFontGenerator, kMsgGenerateFont, installed); }
  } recorded;
  // An OK without a change comes first: if it rendered too, the single request expected later
  // would prove nothing.
  EXPECT_TRUE(Run({[] { Click(kOk); }}));
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(Run({[] {
    Type(300, "2000");
    Click(kOk);
  }}));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].sizes, (std::vector<int16_t>{12, 24}));
  EXPECT_EQ(requests[0].flags, 0u) << "all glyphs, their shapes kept";
}

// A new glyph repertoire resizes the font's encoding with it (a font of 256 codes, as a
// Windows font opens): a larger one grows the encoding to the new count, a smaller one cuts
// the codes added beyond it.
TEST_F(FontInfoDialogTest, ANewGlyphRepertoireResizesTheEncoding) {
  const ObjRef encoding = ObjectNew(kClassPSArray);
  // Making index 255 valid gives the array its 256 entries.
  ArrayEnsureIndex(encoding, 255);
  PutObject(font, kTagEncoding, kTagHandOver, encoding);
  // A clone, so that resizing the font's encoding cannot change the original one through a shared
  // array.
  PutObject(font, kTagOriginalEncoding, kTagHandOver, static_cast<ObjRef>(Send(encoding, kMsgClone)));
  PutLong(font, kTagMaxChars, 0, 256);
  // Each run starts from the result of the one before: 256 grows to 600, is cut to 300 and then
  // returns to 256. The slot count and the encoding's length must agree after every run.
  for (const char* typed : {"600", "300", "256"}) {
    EXPECT_TRUE(Run({[&] {
      fw::SelectDialogTab(4, 3);
      Type(400, typed);
      Click(kOk);
    }}));
    EXPECT_EQ(TagLong(font, kTagMaxChars), std::stoi(typed));
    EXPECT_EQ(EncodingVectorLength(TagObject(font, kTagEncoding)), std::stoi(typed));
  }
}

// The counterpart of retained coordinates: the outline keeps its share of the em. In the new units
// its numbers double, but the stored box stays the same, so the path must not be touched.
TEST_F(FontInfoDialogTest, ScalingAllGlyphsLeavesTheOutlinesAlone) {
  const ObjRef glyph = FontGetChar(font, 'A', nullptr, false);
  Rect before{}, after{};
  PathGetBBox(ef::Outline(glyph), before);
  EXPECT_TRUE(Run({[] {
    Click(324);
    Type(300, "2000");
    Click(kOk);
  }}));
  PathGetBBox(ef::Outline(glyph), after);
  EXPECT_EQ(after.right, before.right);
}

// The warning depends on ascender and descender filling the UPM. 800 + 200 = 1000 is quiet; a
// descender of -250 makes 1050 and shows it. The calculator then takes 1000 - 250 = 750 for the
// ascender, and the warning goes away. The descender is stored as a positive 200 but shown and
// typed as a negative number.
TEST_F(FontInfoDialogTest, TheUpmWarningAndTheAscenderCalc) {
  Run({[] {
    fw::SelectDialogTab(4, 2);
    EXPECT_EQ(Text(304), "800");
    EXPECT_EQ(Text(306), "-200");
    EXPECT_FALSE(Shown(325));
    Type(306, "-250");
    EXPECT_TRUE(Shown(325));
    Click(305);
    EXPECT_EQ(Text(304), "750");
    EXPECT_FALSE(Shown(325));
    // One button fills both fields checked below.
    Click(321);
    EXPECT_EQ(Text(320), "-100");
    EXPECT_EQ(Text(322), "50");
    Click(kCancel);
  }});
}

TEST_F(FontInfoDialogTest, CjkCalcAllGivesTheIdeographicProportions) {
  // This preference selects the CJK layout of the page. It is set before the dialog opens, as the
  // visible items are checked straight away.
  Prefs::line_spacing = 2;
  Run({[] {
    fw::SelectDialogTab(4, 2);
    EXPECT_TRUE(Shown(300));
    EXPECT_FALSE(Shown(326)) << "no line height in CJK mode";
    EXPECT_FALSE(Shown(305));
    EXPECT_EQ(Text(302), "Calculate all values");
    Type(300, "1000");
    Click(303);
    // For a UPM of 1000 the ascender and descender fill the em exactly: 880 + 120 = 1000.
    const std::pair<int16_t, const char*> expected[] = {{304, "880"}, {306, "-120"}, {308, "500"}, {310, "1000"},
                                                        {312, "-200"}, {314, "800"}, {316, "500"}};
    for (const auto& [item, value] : expected) EXPECT_EQ(Text(item), value) << item;
    Click(kCancel);
  }});
}

// The credit text is rebuilt while the version is typed, before OK. The minor number is padded to
// two digits, so 2 and 5 read "2.05". The blank at the end of the expected text keeps a longer
// number such as 2.051 from matching.
TEST_F(FontInfoDialogTest, BuildingCreditsFollowsTheVersion) {
  EXPECT_TRUE(Run({[] {
    Click(516);  // build other credits automatically
    Type(506, "2");
    Type(508, "5");
    EXPECT_EQ(Text(511).rfind("Version 2.05 ", 0), 0u) << Text(511);
    Click(kOk);
  }}));
  EXPECT_EQ(Str(kTagFontVersionRecord).rfind("Version 2.05 ", 0), 0u);
  // The major number is in the upper 16 bits and the minor number in the lower as a plain integer,
  // so this is 0x00020005 and not 2.05 as a fixed-point fraction.
  EXPECT_EQ(TagReal(font, kTagFontVersion), (2 << 16) | 5);
}

// The popup's order is not that of the stored values: entry 3 is stored as 0, which in OpenType
// allows installing, and entry 1 as 4, preview and print. Entry 3 also disables item 603. The
// second run shows that an earlier choice is replaced and not merged with the new one.
TEST_F(FontInfoDialogTest, EmbeddingChoicesAreStoredAsFsType) {
  EXPECT_TRUE(Run({[] {
    Choose(602, 3);
    EXPECT_FALSE(IsWindowEnabled(fw::DialogItemWindow(603)));
    Click(kOk);
  }}));
  EXPECT_EQ(TagLong(font, kTagEmbedding), 0);
  EXPECT_TRUE(Run({[] {
    Choose(602, 1);
    Click(kOk);
  }}));
  EXPECT_EQ(TagLong(font, kTagEmbedding), 4);
}

TEST_F(FontInfoDialogTest, RecommendationsAreWrittenIntoTheLicenceMetadata) {
  EXPECT_TRUE(Run({[] {
    Choose(720, 2);  // Bold: not recommended
    Choose(750, 3);  // Letter space: recommended
    Type(751, "-10");
    Type(753, "50");
    Click(kOk);
  }}));
  // Loaded anew from the font, so the checks see what OK stored and not what the dialog held in
  // memory.
  const auto metadata = LoadFontLicenceDocument(font);
  ASSERT_TRUE(metadata);
  EXPECT_EQ(RecommendationState(metadata.get(), 2), 2);
  // The section number is 0x20000 plus the number of the recommendation. Bold, number 2, needs one
  // section; letter space, number 8, gets two because two values were typed for it.
  EXPECT_EQ(metadata->sectionList(0x20002).size(), 1u);
  ASSERT_EQ(metadata->sectionList(0x20008).size(), 2u);
  // Values are 16.16 fixed point, and the negative one must keep its sign.
  EXPECT_EQ(GetRecommendationValue(metadata.get(), 8, 10).value, -10 << 16);
  EXPECT_EQ(GetRecommendationValue(metadata.get(), 8, 9).value, 50 << 16);
}

// Metadata the font took from its file (the bridge's form of the entry) survives OK, beside a
// recommendation the dialog adds to it.
TEST_F(FontInfoDialogTest, LicenceMetadataFromTheFontFileSurvivesOk) {
  auto fromFile = epar::Document::newDocument(epar::EPARTable::kVersion);
  constexpr uint32_t kSectionFromFile = 0x10001;  // a permission the dialog does not show
  auto users = epar::Section::newSection(kSectionFromFile);
  users->setValue1(28);
  users->setValue2(5);
  fromFile->addSection(users);
  // Stored before the dialog runs, as if the font had just been opened with it.
  bridge::StoreFontEpar(fromFile, font);
  EXPECT_TRUE(Run({[] {
    Choose(720, 2);  // Bold: not recommended
    Click(kOk);
  }}));
  // Read back through the bridge, the way the entry was written, so the test also fails if OK
  // stored it in a form the bridge cannot load.
  auto kept = epar::Document::newDocument(epar::EPARTable::kVersion);
  bridge::LoadFontEpar(kept, font);
  ASSERT_EQ(kept->sectionList(kSectionFromFile).size(), 1u) << "the file's metadata was lost";
  EXPECT_EQ(kept->sectionList(kSectionFromFile).front()->value2(), 5u);
  EXPECT_EQ(RecommendationState(kept.get(), 2), 2);
}

bool ItemEnabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != FALSE; }

TEST_F(FontInfoDialogTest, DependentNamesFollowTheDesignWhileBuiltAutomatically) {
  Run({[] {
    // The box is turned off first because the names can only be typed while they are not built
    // automatically. "Hand Made" then shows that turning it on replaces a typed name.
    if (fw::GetCheckBox(6207) == 1) Click(6207);
    Type(6211, "Hand Made");
    Click(6207);  // on: the dependent names are built
    EXPECT_FALSE(ItemEnabled(6211));
    EXPECT_NE(Text(6211), "Hand Made");
    // Table rows count from 0 and popup entries from 1.
    Choose(6204, WeightRowOfName("Bold") + 1);
    EXPECT_NE(Text(6211).find("Bold"), std::string::npos) << Text(6211);
    EXPECT_NE(Text(6212).find("Bold"), std::string::npos) << Text(6212);
    EXPECT_EQ(fw::GetPopupSelection(6210), 3) << "styling link Bold";
    // Taken after Bold and before Italic. Weight may change the group name, but the slope is
    // carried by the styling link alone, which moves from entry 3 to 4.
    const std::string bold_group = Text(6209);
    Choose(6205, SlopeRowOfName("Italic") + 1);
    EXPECT_EQ(fw::GetPopupSelection(6210), 4) << "styling link Bold Italic";
    EXPECT_EQ(Text(6209), bold_group) << "the slope leaves the group name";

    if (fw::GetCheckBox(6202) == 1) Click(6202);
    Type(6201, "Hand");
    Click(6202);  // Auto: the style name is built and the field disabled
    EXPECT_FALSE(ItemEnabled(6201));
    EXPECT_NE(Text(6201), "Hand");
    Click(kCancel);
  }});
}

// Item 6005 switches to Easy mode and 6006 back to Advanced. On the way in, box 108 sums up the
// four boxes: all alike, or 2 for mixed. On the way out a mixed box leaves each of them as it was,
// while a checked one turns all four on.
TEST_F(FontInfoDialogTest, TheEasyBoxStandsForTheFourAutomaticBoxes) {
  Run({[] {
    const int16_t boxes[] = {6202, 6207, 302, 516};
    // Every box is turned off first, so that the two clicks that follow give exactly two of four
    // whatever the dialog opened with.
    for (int16_t box : boxes) {
      if (fw::GetCheckBox(box) == 1) Click(box);
    }
    Click(6202);
    Click(6207);
    Click(6005);
    EXPECT_EQ(fw::GetCheckBox(108), 2) << "two of four: mixed";
    Click(6006);
    EXPECT_EQ(fw::GetCheckBox(6202), 1);
    EXPECT_EQ(fw::GetCheckBox(302), 0) << "a mixed box changes nothing";
    Click(6005);
    // Sets the state without a click; the four boxes take it over only when the mode changes.
    fw::SetCheckBox(108, 1);
    Click(6006);
    for (int16_t box : boxes) EXPECT_EQ(fw::GetCheckBox(box), 1) << box;
    Click(kCancel);
  }});
}

// The failure is raised inside the modal dialog and must pass out through it to the frame here. On
// the way the dialog has to close and the typed name be dropped, or a dead dialog would stay on
// the screen with half its changes written.
TEST_F(FontInfoDialogTest, AMissingLicenceEditorClosesTheDialogAndIsReported) {
  int16_t code = 0;
  TryWithFrame(
      [&] {
        Run({[] {
          Type(6200, "Not Kept");
          Click(605);  // Advanced Licensing...
        }});
      },
      [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService);
  EXPECT_EQ(Str(kTagFamilyName), "Test Sans") << "nothing is written";
  EXPECT_FALSE(fw::DialogIsOpen());
}

TEST_F(FontInfoDialogTest, ThePageLeftOnIsRemembered) {
  EXPECT_TRUE(Run({[] {
    Page(2);
    Click(kOk);
  }}));
  // The state object passed to both runs carries page and mode from one to the next.
  EXPECT_EQ(state.page, 2);
  EXPECT_EQ(state.mode, kFontInfoAdvanced);
  Run({[] {
    EXPECT_EQ(SelectedPage(), 2) << "opens on the page left last";
    EXPECT_TRUE(Shown(300));
    Click(kCancel);
  }});
}

// The mode is remembered even when the dialog is cancelled, unlike the font's values.
TEST_F(FontInfoDialogTest, TheRememberedModeAndPageComeBack) {
  Run({[] {
    Click(6005);  // Easy
    EXPECT_TRUE(Shown(100));
    EXPECT_FALSE(Shown(4));
    EXPECT_EQ(Text(100), "Test Sans");
    Click(kCancel);
  }});
  EXPECT_EQ(state.mode, kFontInfoEasy);
  Run({[] {
    EXPECT_TRUE(Shown(100)) << "opens in Easy mode";
    // The field is hidden in Easy mode but still checked by OK. The dialog has to leave Easy mode
    // to show the page the corrected field is on.
    Type(300, "9000");  // the invalid UPM of Easy mode: switched to Advanced first
    Click(kOk);
  },
       [] {
         EXPECT_FALSE(Shown(100));
         EXPECT_EQ(SelectedPage(), 2);
         Click(kCancel);
       }});
}

TEST_F(FontInfoDialogTest, TheViewCommandRunsTheDialogOrNamesTheMissingService) {
  // With no runner installed the command has nothing to call and must fail with the pending
  // service code, not do nothing.
  app::documents::SetFontInfoRunner({});
  // The command takes its font from this posted fact, not from its argument, which is null here.
  app::documents::PostAppFact(app::documents::Fact::kFont, font);
  int16_t code = 0;
  TryWithFrame([] { app::documents::DoFontInfo(kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService);
  InstallFontInfoDialog();
  // The script is set up before the command, because the command returns only once the dialog has
  // closed.
  quill_test::ModalScript script({[] {
    Type(6200, "Through The Menu");
    Click(kOk);
  }});
  app::documents::DoFontInfo(kNullObject);
  EXPECT_EQ(Str(kTagFamilyName), "Through The Menu");
  // Cleared so that the code left by the first failure cannot satisfy the check below.
  code = 0;
  TryWithFrame([&] { app::documents::DoEULAInfo(kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPendingService) << "the licence editor is not built yet";
  // The fact, the runner and the editor are shared by the whole program. They are emptied here,
  // since TearDown frees the font and a later command would otherwise find it.
  app::documents::PostAppFact(app::documents::Fact::kFont, kNullObject);
  app::documents::SetFontInfoRunner({});
  app::documents::SetLicenceEditor({});
}

}  // namespace
}  // namespace fontwindow
