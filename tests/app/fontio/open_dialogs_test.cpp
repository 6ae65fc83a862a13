// The dialogs of opening a font driven as a user drives them: the Multiple Master rows each
// font needs and no more, sliders and number fields that follow each other, "Custom font"
// checked by an axis and cleared by the master number, "Select all masters" taking over the
// list, the choice of outline sets, and what each dialog answers on OK, Open and Cancel.
#include "app/fontio/open_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/fontio/open_font_host.h"
#include "bridge/library_open.h"
#include "bridge/received_fonts.h"
#include "model/document/doc_manager.h"
#include "model/document/encoding_loader.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/hints/hints.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/xform.h"
#include "tests/fontlib/formats/t1_assembled.h"
#include "runtime/core/preferences.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "winapi/controls/trackbar.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace fontio {
namespace {
namespace fw = ui::framework;

class OpenDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCollectionClasses();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    // Dialogs remember where they were shown in the preferences.
    PreferenceStore store;
    store.get = [](int) -> intptr_t { return 0; };
    store.get_ptr = [](int number) -> void* { return number == fw::kPrefWindowPositions ? positions_ : nullptr; };
    store.get_short47 = [] { return int16_t{0}; };
    SetPreferenceStore(store);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    fw::ResetFrameworkState();
    winapi::headless::Reset();
    SetPreferenceStore({});
    ShutdownCollections();
  }
  static inline int16_t positions_[fw::kRememberedPositions * 3] = {};

  // Runs `dialog` with the steps as input: each runs when the dialog waits; after the last the
  // dialog is cancelled as a user would.
  template <class Dialog>
  auto Scripted(Dialog&& dialog, std::vector<std::function<void()>> steps) {
    size_t next = 0;
    winapi::headless::SetIdleHandler([&] {
      if (next >= steps.size()) return false;
      steps[next++]();
      winapi::headless::RunUntilIdle();
      return true;
    });
    const auto answer = dialog();
    winapi::headless::SetIdleHandler({});
    return answer;
  }
};

void Type(int16_t item, const std::string& text) {
  fw::FocusDialogItem(item);
  fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text);
}
void Click(int16_t item) {
  const HWND control = fw::DialogItemWindow(item);
  RECT r;
  GetClientRect(control, &r);
  winapi::headless::Click(control, 4, r.bottom / 2);
  winapi::headless::RunUntilIdle();
}
void Slide(int16_t item, int32_t position) {
  const HWND control = fw::DialogItemWindow(item);
  SendMessageW(control, TBM_SETPOS, TRUE, position);
  SendMessageW(GetParent(control), WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(control));
}
std::string Text(int16_t item) { return fw::GetWindowTextUTF8(fw::DialogItemWindow(item)); }
bool Shown(int16_t item) { return fw::DialogItemVisible(item); }
bool Enabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != 0; }

MMInstanceSetup TwoAxes() {
  MMInstanceSetup setup;
  setup.masterCount = 4;
  setup.axisCount = 2;
  setup.axes[0].name = "Weight";
  setup.axes[0].designMin = 100, setup.axes[0].designMax = 900, setup.axes[0].designValue = 100;
  setup.axes[1].name = "An axis name of 25 chars.";
  setup.axes[1].designMin = 50, setup.axes[1].designMax = 150, setup.axes[1].designValue = 50;
  return setup;
}

TEST_F(OpenDialogs, TheInstanceDialogShowsTheFontsAxesAndAnswersTheMasterOrTheDesign) {
  const MMInstanceSetup setup = TwoAxes();
  MMInstanceChoice choice;
  // A master by number.
  ASSERT_TRUE(Scripted([&] { return RunMMInstanceDialog(setup, choice); },
                       {[] {
                          EXPECT_EQ(Text(5), " 4");
                          EXPECT_EQ(Text(3), "1");
                          EXPECT_EQ(Text(10), std::string(14, ' ') + "Weight");  // 20 wide
                          EXPECT_EQ(Text(15), "An axis name of 25 chars.");    // its own width
                          EXPECT_EQ(Text(14), "100");
                          EXPECT_EQ(Text(13), "900");
                          EXPECT_TRUE(Shown(16));
                          for (int16_t item = 20; item <= 29; ++item) EXPECT_FALSE(Shown(item)) << item;
                          EXPECT_EQ(fw::GetCheckBox(9), 0);
                          Type(3, "3");
                        },
                        [] { Click(1); }}));
  EXPECT_EQ(choice.master, 3);
  EXPECT_FALSE(choice.custom);

  // An axis moved checks "Custom font"; the master number typed clears it again; the field
  // typed moves the slider.
  ASSERT_TRUE(Scripted([&] { return RunMMInstanceDialog(setup, choice); },
                       {[] {
                          Slide(11, 500);
                          EXPECT_EQ(Text(12), "500");
                          EXPECT_EQ(fw::GetCheckBox(9), 1);
                          Type(3, "2");
                          EXPECT_EQ(fw::GetCheckBox(9), 0);
                          Type(17, "120");
                          EXPECT_EQ(fw::GetSliderValue(16), 120);
                          EXPECT_EQ(fw::GetCheckBox(9), 1);
                        },
                        [] { Click(1); }}));
  EXPECT_EQ(choice.master, 2);
  EXPECT_TRUE(choice.custom);
  EXPECT_EQ(choice.designValues[0], 500);
  EXPECT_EQ(choice.designValues[1], 120);

  // Cancel answers false and leaves the choice alone.
  choice = MMInstanceChoice{};
  EXPECT_FALSE(Scripted([&] { return RunMMInstanceDialog(setup, choice); }, {[] { Type(3, "4"); }}));
  EXPECT_EQ(choice.master, 1);
}

MMOpenRequest ThreeMasters() {
  MMOpenRequest request;
  request.masterCount = 3;
  request.masterNames = {"Light", "Regular", "Black"};
  request.axisCount = 1;
  request.axisNames[0] = "Weight";
  request.designMin[0] = 200, request.designMax[0] = 800, request.designValue[0] = 1000;  // above: the maximum
  return request;
}

TEST_F(OpenDialogs, TheMastersDialogAnswersCheckedMastersAnIntermediateDesignOrAll) {
  MMOpenRequest request = ThreeMasters();
  const std::vector<const char*> names = {"Light", "Regular", "Black"};
  // Masters checked one by one in the list.
  ASSERT_TRUE(Scripted([&] { return ChooseMMMasters(request, true); },
                       {[&] {
                          EXPECT_EQ(Text(10), "Weight");
                          EXPECT_EQ(Text(12), "800");
                          EXPECT_FALSE(Shown(15));
                          EXPECT_TRUE(Enabled(30));
                          EXPECT_FALSE(Enabled(12));  // the axis rows wait for "Open intermediate design"
                          const int32_t states[] = {1, 0, 1};
                          fw::SetCheckListItems(30, names.data(), states, 3);
                        },
                        [] { Click(1); }}));
  EXPECT_EQ(request.allMasters, 0);
  EXPECT_EQ(request.intermediateDesign, 0);
  EXPECT_EQ(request.masterSelected[0], 1);
  EXPECT_EQ(request.masterSelected[1], 0);
  EXPECT_EQ(request.masterSelected[2], 1);

  // An intermediate design: the list gives way to the axis rows.
  request = ThreeMasters();
  ASSERT_TRUE(Scripted([&] { return ChooseMMMasters(request, true); },
                       {[] {
                          Click(9);
                          EXPECT_FALSE(Enabled(30));
                          EXPECT_TRUE(Enabled(12));
                          Slide(11, 450);
                          EXPECT_EQ(fw::GetCheckBox(9), 1);  // no check box follows an axis here
                        },
                        [] { Click(1); }}));
  EXPECT_EQ(request.intermediateDesign, 1);
  EXPECT_EQ(request.designValue[0], 450);

  // "Select all masters" checks every row and disables the rest; nothing else is read.
  request = ThreeMasters();
  ASSERT_TRUE(Scripted([&] { return ChooseMMMasters(request, true); },
                       {[&] {
                          Click(50);
                          EXPECT_FALSE(Enabled(30));
                          EXPECT_FALSE(Enabled(9));
                          EXPECT_FALSE(Enabled(12));
                          int32_t states[3] = {};
                          fw::GetCheckListStates(30, names.data(), 3, states);
                          EXPECT_EQ(states[0] + states[1] + states[2], 3);
                        },
                        [] { Click(1); }}));
  EXPECT_EQ(request.allMasters, 1);
  EXPECT_EQ(request.masterSelected[0], 0);

  // Not allowed: "Select all masters" is disabled. Cancel leaves the request untouched.
  request = ThreeMasters();
  EXPECT_FALSE(Scripted([&] { return ChooseMMMasters(request, false); }, {[] {
                          EXPECT_FALSE(Enabled(50));
                          Click(9);
                        }}));
  EXPECT_EQ(request.intermediateDesign, 0);
  EXPECT_EQ(request.designValue[0], 1000);
}

TEST_F(OpenDialogs, TheOutlineSetIsLowResolutionUnlessHighIsChecked) {
  EXPECT_EQ(Scripted([] { return ChooseGlyphOutlines(); }, {[] { Click(1); }}), GlyphOutlines::kLowResolution);
  EXPECT_EQ(Scripted([] { return ChooseGlyphOutlines(); }, {[] { Click(7); }, [] { Click(1); }}),
            GlyphOutlines::kHighResolution);
  EXPECT_EQ(Scripted([] { return ChooseGlyphOutlines(); }, {[] { Click(7); }}), GlyphOutlines::kCancel);
}

// A Multiple Master font read through the font library: the program's host shows the masters
// dialog on the main thread while the reader waits, and the documents made are the masters
// checked there or the one intermediate design asked for.
class OpenMultipleMaster : public OpenDialogs {
 protected:
  void SetUp() override {
    OpenDialogs::SetUp();
    XformInitIdentities();
    RegisterHintClasses();
    InternTagNames();
    LoadEncodingLists();
    bridge::SetOpenFontHost(&ProgramOpenFontHost());
    const std::vector<uint8_t> bytes = fontlib::test::Assembled(fontlib::test::TwoMasterSource(), "-b");
    path_ = scratch_.Path("TinyMM.pfb");
    quill::testing::WriteFileBytes(path_, bytes);
  }
  void TearDown() override {
    bridge::SetOpenFontHost(nullptr);
    ResetDocManagerState();
    ResetEncodingLoader();
    OpenDialogs::TearDown();
  }
  // The fonts opened, each as its PostScript name and the advance of A in font units.
  std::vector<std::string> Open(std::vector<std::function<void()>> steps) {
    int32_t status = 1;
    const ObjRef result = Scripted([&] { return bridge::OpenFontThroughLibrary(path_.c_str(), &status, 0); }, steps);
    EXPECT_EQ(status, 0);
    std::vector<std::string> fonts;
    for (int32_t i = 0; result != kNullObject && i < ArrayGetCount(result); ++i) {
      const ObjRef font = OidArrayGet(result, static_cast<uint16_t>(i));
      const ObjRef a = FontGetChar(font, 65, nullptr, false);
      const double advance = a != kNullObject ? TagReal(a, kTagWidth) / 65536.0 * 1000 / 125 : -1;
      fonts.push_back(std::string(TagDictGetCString(font, kTagPostScriptFontName)) + " " + std::to_string(advance));
    }
    bridge::FreeReceivedFonts(result);
    return fonts;
  }
  quill::testing::ScratchDir scratch_;
  std::string path_;
};

TEST_F(OpenMultipleMaster, TheMastersDialogChoosesTheDocumentsMade) {
  const std::vector<const char*> names = {"Tiny_100 wt", "Tiny_900 wt"};
  // The bold master checked.
  EXPECT_EQ(Open({[&] {
                    EXPECT_EQ(Text(10), "Weight");
                    EXPECT_EQ(Text(12), "700");  // the font's current design
                    const int32_t bold[] = {0, 1};
                    fw::SetCheckListItems(30, names.data(), bold, 2);
                  },
                  [] { Click(1); }}),
            (std::vector<std::string>{"Tiny_900_wt 650.000000"}));
  // Every master.
  EXPECT_EQ(Open({[] { Click(50); }, [] { Click(1); }}),
            (std::vector<std::string>{"Tiny_100_wt 600.000000", "Tiny_900_wt 650.000000"}));
  // An intermediate design halfway along the axis.
  EXPECT_EQ(Open({[] {
                    Click(9);
                    Slide(11, 500);
                  },
                  [] { Click(1); }}),
            (std::vector<std::string>{"Tiny_500_wt 625.000000"}));
}

TEST_F(OpenMultipleMaster, CancellingTheMastersDialogOpensNothing) {
  int32_t status = 1;
  ObjRef result = kNullObject;
  Scripted([&] { return result = bridge::OpenFontThroughLibrary(path_.c_str(), &status, 0); }, {[] { Click(9); }});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(result, kNullObject);
}

}  // namespace
}  // namespace fontio
