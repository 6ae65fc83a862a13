// The dialogs of opening a font driven as a user drives them: the Multiple Master rows each
// font needs and no more, sliders and number fields that follow each other, "Custom font"
// checked by an axis and cleared by the master number, "Select all masters" taking over the
// list, the choice of outline sets, and what each dialog answers on OK, Open and Cancel.
#include "app/fontio/open_dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "app/fontio/font_signing.h"
#include "app/fontio/open_font_host.h"
#include "app/preferences/preferences.h"
#include "bytes/utf.h"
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
#include "ui/framework/dialogs/choose_font.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/work/command_centre.h"
#include "ui/framework/work/please_wait.h"
#include "ui/framework/work/progress_window.h"
#include "runtime/core/failure.h"
#include "tests/support/run_program.h"
#include "winapi/controls.h"
#include "winapi/controls/listview.h"
#include "winapi/dialog.h"
#include "winapi/controls/progress.h"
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

TEST_F(OpenDialogs, ThePasswordDialogShowsTheKeyFileAndAnswersTheTypedPassword) {
  signing::SecretText password;
  std::string shown_path;
  bool focused = false;
  EXPECT_TRUE(Scripted([&] { return AskPrivateKeyPassword("/keys/signer.pvk", password); },
                       {[&] {
                          shown_path = Text(5);
                          focused = GetFocus() == fw::DialogItemWindow(4);
                          Type(4, "s3cret");
                        },
                        [] { Click(1); }}));
  EXPECT_EQ(shown_path, "/keys/signer.pvk");
  EXPECT_TRUE(focused);
  EXPECT_STREQ(password.c_str(), "s3cret");

  EXPECT_FALSE(Scripted([&] { return AskPrivateKeyPassword("/keys/signer.pvk", password); },
                        {[] { Type(4, "typed"); }, [] { Click(2); }}));
  EXPECT_TRUE(password.empty());
}

TEST_F(OpenDialogs, SigningFailuresAreRaisedWithTheirCodeAndKeepTheFile) {
  quill::testing::ScratchDir dir;
  const std::string font = dir.Path("font.ttf");
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  quill::testing::WriteFileBytes(font, bytes);
  auto& record = app::preferences::TheRecord();
  record.fill(0);
  uint8_t* general = record.data() + app::preferences::kGeneralOffset;
  general[app::preferences::kSignFonts] = 1;
  EXPECT_TRUE(SigningRequested());
  const std::string missing = dir.Path("missing.cer");
  std::memcpy(general + app::preferences::kCertificatePath, missing.c_str(), missing.size() + 1);
  std::memcpy(general + app::preferences::kKeyPassword, "pw", 3);
  int16_t code = -1;
  TryWithFrame([&] { SignFontFile(kNullObject, font); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, 5000);
  EXPECT_EQ(quill::testing::ReadFileBytes(font), bytes);

  // With "ask every time", Cancel in the password dialog raises code 0.
  general[app::preferences::kAskPassword] = 1;
  code = -1;
  Scripted([&] {
    TryWithFrame([&] { SignFontFile(kNullObject, font); }, [&](int16_t c, int32_t) { code = c; });
    return 0;
  }, {[] { Click(2); }});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(quill::testing::ReadFileBytes(font), bytes);
  record.fill(0);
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

namespace fontio {
namespace {

LRESULT CALLBACK FrameStandIn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == fw::kPostedCommandMessage) {
    fw::Utils::RunPostedCommand(lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// Fonts read through the program's host under its "Please Wait" dialog, with a window that
// runs the commands the read posts as the main frame does.
class OpenUnderPleaseWait : public OpenDialogs {
 protected:
  void SetUp() override {
    OpenDialogs::SetUp();
    XformInitIdentities();
    RegisterHintClasses();
    InternTagNames();
    LoadEncodingLists();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FrameStandIn;
    wc.lpszClassName = u"OpenFrameStandIn";
    RegisterClassExW(&wc);
    frame_ = CreateWindowExW(0, u"OpenFrameStandIn", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                             nullptr, nullptr, nullptr);
    fw::Utils::SetCommandCentreWindow(frame_);
  }
  void TearDown() override {
    bridge::SetOpenFontHost(nullptr);
    fw::Utils::ResetCommandCentres();
    ResetDocManagerState();
    ResetEncodingLoader();
    OpenDialogs::TearDown();
  }
  // Opens the file through `host`; while the dialogs wait, each step in turn is offered the
  // active dialog until it answers that it acted. Answers the family names of the fonts.
  std::vector<std::string> Open(bridge::OpenFontHost& host, const std::string& path,
                                std::vector<std::function<bool(HWND)>> steps, int32_t* status) {
    bridge::SetOpenFontHost(&host);
    size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    winapi::headless::SetIdleHandler([&] {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      winapi::headless::AdvanceClock(10);
      const HWND dialog = GetActiveWindow();
      if (next < steps.size() && dialog != nullptr && steps[next](dialog)) ++next;
      return true;
    });
    *status = 1;
    const ObjRef result = bridge::OpenFontThroughLibrary(path.c_str(), status, 0);
    winapi::headless::SetIdleHandler({});
    EXPECT_EQ(next, steps.size()) << "every step acted";
    std::vector<std::string> families;
    for (int32_t i = 0; result != kNullObject && i < ArrayGetCount(result); ++i)
      families.push_back(TagDictGetCString(OidArrayGet(result, static_cast<uint16_t>(i)), kTagFamilyName));
    bridge::FreeReceivedFonts(result);
    return families;
  }
  // Two fonts of the public set in one collection, built with fontTools.
  std::string Collection(const std::string& name) {
    const std::string path = scratch_.Path(name);
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools.ttLib.ttCollection import TTCollection\n"
        "c = TTCollection()\n"
        "c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[2])]\n"
        "c.save(sys.argv[3])\n";
    std::string output;
    EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", script, std::string(kDejaVuDir) + "DejaVuSansMono.ttf",
                                          std::string(kDejaVuDir) + "DejaVuSerif.ttf", path},
                                         &output),
              0)
        << output;
    return path;
  }
  HWND frame_ = nullptr;
  quill::testing::ScratchDir scratch_;
};

bool IsChooseFont(HWND dialog) { return GetDlgItem(dialog, fw::kChooseFontSelectAll) != nullptr; }

// The rows of the Choose Font list as shown (sorted), each with its check mark.
std::vector<std::string> ChooserRows(HWND dialog) {
  const HWND list = GetDlgItem(dialog, fw::kChooseFontList);
  std::vector<std::string> rows;
  for (int i = 0; i < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++i) {
    char16_t text[128] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    const bool checked = (SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
                         INDEXTOSTATEIMAGEMASK(2);
    rows.push_back(bytes::Utf16ToUtf8(text) + (checked ? " [x]" : " [ ]"));
  }
  return rows;
}

// A collection opens the fonts checked in the Choose Font dialog, not every font; a .otc is
// read as a .ttc is; Cancel opens nothing.
TEST_F(OpenUnderPleaseWait, TheChooseFontDialogOpensOnlyTheFontsCheckedThere) {
  const std::string ttc = Collection("pair.ttc");
  const std::string otc = scratch_.Path("pair.otc");
  quill::testing::WriteFileBytes(otc, quill::testing::ReadFileBytes(ttc));
  for (const std::string& path : {ttc, otc}) {
    DialogOpenFontHost host;
    std::vector<std::string> shown;
    int32_t status = 1;
    const auto families = Open(host, path,
                               {[&](HWND d) {
                                 if (!IsChooseFont(d)) return false;
                                 shown = ChooserRows(d);
                                 // The check box of the first row (Sans Mono) is cleared.
                                 const HWND list = GetDlgItem(d, fw::kChooseFontList);
                                 RECT r{};
                                 SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
                                 winapi::headless::Click(list, 4, (r.top + r.bottom) / 2);
                                 return true;
                               },
                                [](HWND d) {
                                  SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                                  return true;
                                }},
                               &status);
    EXPECT_EQ(shown, (std::vector<std::string>{"DejaVu Sans Mono [x]", "DejaVu Serif [x]"})) << path;
    EXPECT_EQ(status, 0) << path;
    EXPECT_EQ(families, std::vector<std::string>{"DejaVu Serif"}) << path;
  }
  DialogOpenFontHost host;
  int32_t status = 1;
  EXPECT_TRUE(Open(host, ttc,
                   {[](HWND d) {
                     if (!IsChooseFont(d)) return false;
                     SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                     return true;
                   }},
                   &status)
                  .empty());
  EXPECT_EQ(status, 0);
}

// The program's host, except that every command waits for the main thread until the Stop
// button was pressed: the read cannot run past the first value of the bar before the press.
class PressingStop : public DialogOpenFontHost {
 public:
  void Post(std::function<void()> command, bool wait) override {
    DialogOpenFontHost::Post(std::move(command), wait || !pressed_.load());
  }
  void ProgressValue(int32_t value) override {
    DialogOpenFontHost::ProgressValue(value);
    if (pressed_.load()) return;
    const HWND dialog = GetActiveWindow();
    char16_t text[128] = {};
    GetDlgItemTextW(dialog, fw::kProgressTextItem, text, 128);
    seenText = bytes::Utf16ToUtf8(text);
    PBRANGE range{};
    SendMessageW(GetDlgItem(dialog, fw::kProgressBarItem), PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    seenMaximum = range.iHigh;
    const HWND stop = GetDlgItem(dialog, fw::kProgressStopCommand);
    RECT r{};
    GetClientRect(stop, &r);
    winapi::headless::Click(stop, r.right / 2, r.bottom / 2);
    winapi::headless::RunUntilIdle();
    pressed_.store(true);
  }
  std::string seenText;
  int seenMaximum = 0;

 private:
  std::atomic<bool> pressed_{false};
};

// Stop in the Please Wait dialog while a large font's glyphs are read ends the open with the
// user's Cancel and no document.
TEST_F(OpenUnderPleaseWait, StopInThePleaseWaitDialogCancelsTheRead) {
  PressingStop host;
  bridge::SetOpenFontHost(&host);
  const std::string path = std::string(kDejaVuDir) + "DejaVuSans.ttf";
  int32_t status = 1;
  ObjRef result = kNullObject;
  int16_t code = -1;
  int32_t extra = 0;
  winapi::headless::SetIdleHandler([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    winapi::headless::AdvanceClock(10);
    return true;
  });
  TryWithFrame([&] { result = bridge::OpenFontThroughLibrary(path.c_str(), &status, 0); },
               [&](int16_t c, int32_t e) {
                 code = c;
                 extra = e;
               });
  winapi::headless::SetIdleHandler({});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(extra, kExtraCancel);
  EXPECT_EQ(result, kNullObject);
  EXPECT_EQ(host.seenText, "Reading TrueType font...");
  EXPECT_EQ(host.seenMaximum, 6253) << "the bar counts the glyphs";
}

// The program's host, noting whether the application's own progress window is open as the
// read begins under the Please Wait dialog.
class WatchingProgressWindow : public DialogOpenFontHost {
 public:
  void RunReader(bridge::ProgressController& controller, const std::function<void()>& read) override {
    openDuringRead = fw::ProgressIsOpen();
    DialogOpenFontHost::RunReader(controller, read);
  }
  bool openDuringRead = true;
};

// The application's progress window, open when a command opens a font, gives way to the
// read's Please Wait dialog; it opens again only when the library could not read the file,
// for the program's own readers.
TEST_F(OpenUnderPleaseWait, TheApplicationsProgressWindowGivesWayToTheRead) {
  const std::string damaged = scratch_.Path("damaged.ttf");
  quill::testing::WriteFileBytes(damaged, std::vector<uint8_t>(64, 0));
  struct Case {
    std::string path;
    int32_t status;
    bool openAfter;
  };
  for (const Case& c : {Case{std::string(kDejaVuDir) + "DejaVuSansMono.ttf", 0, false}, Case{damaged, -3, true}}) {
    fw::ProgressOpen(fw::kPleaseWaitDialog, fw::kProgressMarqueeMode, 0, 0, 0, true, false);
    WatchingProgressWindow host;
    int32_t status = 1;
    Open(host, c.path, {}, &status);
    EXPECT_EQ(status, c.status) << c.path;
    EXPECT_FALSE(host.openDuringRead) << c.path;
    EXPECT_EQ(fw::ProgressIsOpen(), c.openAfter) << c.path;
    fw::ProgressClose();
  }
}

}  // namespace
}  // namespace fontio
