// The open, save and folder prompts with their hooks, driven through the window layer's file
// dialog as a user drives them: the name rules, the bitmap-size hook of a bitmap font export
// with its child template, the extension that follows the file type, the point-size field, the
// metrics import choices, and the prompts behind the file objects' MFilePrompt calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework_test_env.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/mfile.h"
#include "ui/framework/file_dialogs/file_dialog_hooks.h"
#include "ui/framework/file_dialogs/file_name_rules.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "tests/support/modal_script.h"
#include "winapi/headless.h"

namespace fs = std::filesystem;
using namespace ui::framework;

namespace {

// Control ids within the dialog itself. The template's controls have small ids of their own and
// are looked up in HookWindow() instead.
constexpr int kNameBox = 1148;
constexpr int kTypeCombo = 1136;

using Script = quill_test::ModalScript;

// Looked up afresh on each call, so it has to be called while a step runs. Before the dialog
// opens, the active window is the fixture's owner_.
HWND Dialog() { return GetActiveWindow(); }
// The child window of the dialog that holds the template's controls.
HWND HookWindow() {
  // The template window is told from the ordinary controls by two marks: it has children of its
  // own and its control id is 0. Without a match the result is null.
  for (HWND w = GetWindow(Dialog(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetWindow(w, GW_CHILD) != nullptr && GetDlgCtrlID(w) == 0) return w;
  }
  return nullptr;
}
std::string Text(HWND hwnd) {
  // WM_GETTEXT fills at most 511 characters plus the terminator. Returning c_str() cuts the string
  // at that terminator; otherwise the 512-byte padding would make every comparison fail.
  std::string text(512, '\0');
  SendMessageA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.c_str();
}
std::string NameBox() { return Text(GetDlgItem(Dialog(), kNameBox)); }
// Returns a step for a Script instead of pressing the key at once. A modifier is held down around
// the key press and released after it.
std::function<void()> Key(int key, int modifier = 0) {
  return [=] {
    if (modifier != 0) winapi::headless::KeyDown(modifier);
    winapi::headless::PressKey(key);
    if (modifier != 0) winapi::headless::KeyUp(modifier);
  };
}
// The target is a function because the control does not exist yet when the script is put together;
// it is resolved when the step runs. The old text is cleared in one go, but the new text arrives
// as single WM_CHAR messages, so the control can refuse characters as it does for a real user.
std::function<void()> TypeInto(std::function<HWND()> target, const std::string& text) {
  return [=] {
    const HWND control = target();
    SetFocus(control);
    SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    // The cast keeps a byte above 127 from being sign-extended into a huge wParam.
    for (char c : text) SendMessageW(control, WM_CHAR, static_cast<unsigned char>(c), 0);
  };
}
// Returns its argument unchanged; it only marks a step that reads the dialog rather than driving
// it.
std::function<void()> Look(std::function<void()> look) { return look; }
// The index counts from 0. CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a
// user's choice would cause is sent by hand; without it the dialog would not learn of the new
// type.
std::function<void()> ChooseType(int index) {
  return [=] {
    const HWND combo = GetDlgItem(Dialog(), kTypeCombo);
    SendMessageW(combo, CB_SETCURSEL, index, 0);
    SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(kTypeCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  };
}

// Gives each test an empty temporary folder as the current folder and an active owner window.
// Relative names typed into a dialog therefore resolve to paths that In() can predict.
class FileDialogsTest : public ui::framework::testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    ResetFileDialogState();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/file-dialogs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(folder_);  // the dialogs start in the current folder
    owner_ = CreateWindowExW(0, u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    SetActiveWindow(owner_);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    // The current folder is restored before the temporary one is deleted, so the process is not
    // left standing in a folder that is gone.
    fs::current_path(previous_);
    fs::remove_all(folder_);
    // Takes out what InstallFilePrompts put in. FilePromptsRunTheDialogsOnceInstalled expects to
    // start without handlers, whichever tests ran before it.
    SetFilePromptHandlers({});
    FrameworkTest::TearDown();
  }
  void Touch(const std::string& name) { std::ofstream(folder_ / name) << name; }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_, previous_;
  HWND owner_ = nullptr;
};

TEST(FileNameRules, ExtensionsFiltersAndSizes) {
  const std::string database = FilterFromText("Quillamander Font Files (*.qlm)\\*.qlm\\");
  // The length is given because the string holds nulls: 31 characters of description, a null, 5 of
  // pattern and a null make 38. Without it the literal would end at the first null.
  EXPECT_EQ(database, std::string("Quillamander Font Files (*.qlm)\0*.qlm\0", 38));
  const std::string metrics = FilterFromText("Own (*.met)|*.met|AFM (*.afm)|*.afm|PFM (*.pfm)|*.pfm|");
  // Filter entries count from 1, so 3 is the PFM entry and 4 lies past the end, which gives an
  // empty extension.
  EXPECT_EQ(ExtensionOfFilterEntry(metrics, 3), "pfm");
  EXPECT_EQ(ExtensionOfFilterEntry(metrics, 4), "");

  // One call of ApplyChosenExtension. An extension found in the filter is kept whatever its case,
  // and the entry moves to it: Font.afm under entry 3 changes the entry to 2. An unknown one such
  // as .v2 is replaced by that of the entry, and a missing one is added. The dot in "/d.x/Font"
  // belongs to the folder and does not count as an extension.
  struct Case {
    const char* path;
    const std::string& filter;
    int entry;
    const char* result;
    int entryAfter;
  };
  for (const Case& c : {Case{"/d/Font.QLM", database, 1, "/d/Font.QLM", 1}, Case{"/d/Font.v2", database, 1, "/d/Font.qlm", 1},
                        Case{"/d/Font", database, 1, "/d/Font.qlm", 1}, Case{"/d/Font.afm", metrics, 3, "/d/Font.afm", 2},
                        Case{"/d.x/Font", metrics, 2, "/d.x/Font.afm", 2}}) {
    int entry = c.entry;
    EXPECT_EQ(ApplyChosenExtension(c.path, c.filter, &entry), c.result) << c.path;
    EXPECT_EQ(entry, c.entryAfter) << c.path;
  }

  std::string name = "Font.bdf";
  // An empty old size means that there is none to replace, so the new one goes in front of the
  // extension.
  EXPECT_EQ(ReplaceSizeInFileName(name, "", "12", 260), 1);
  EXPECT_EQ(name, "Font12.bdf");
  EXPECT_EQ(ReplaceSizeInFileName(name, "12", "24", 260), 1);
  EXPECT_EQ(name, "Font24.bdf");
  name = "Fonty.bdf";  // edited: no longer ends in the old size
  EXPECT_EQ(ReplaceSizeInFileName(name, "24", "12", 260), 1);
  EXPECT_EQ(name, "Fonty12.bdf");
  name = std::string(258, 'x') + ".b";
  // The name already has 258 + 2 = 260 characters, and three more would exceed the limit of 260.
  // The call reports -1 and leaves the name untouched.
  EXPECT_EQ(ReplaceSizeInFileName(name, "", "123", 260), -1);
  EXPECT_EQ(name.size(), 260u);

  EXPECT_FALSE(IsValidPointSize(0x8000));      // 0.5
  EXPECT_FALSE(IsValidPointSize(0x3200290));   // 800.01
  // Sizes are 16.16 fixed point, so these two are exactly 1 and 800; both limits are valid.
  EXPECT_TRUE(IsValidPointSize(0x10000));
  EXPECT_TRUE(IsValidPointSize(0x3200000));
}

TEST_F(FileDialogsTest, CatalogueFiltersFallBackToTheirKey) {
  EXPECT_EQ(FileFilterFromCatalog("EPS Files (*.eps)|*.eps|"), std::string("EPS Files (*.eps)\0*.eps\0", 24));
  // An empty key yields no filter at all rather than an empty one.
  EXPECT_EQ(FileFilterFromCatalog(""), std::nullopt);
}

// The bitmap font export's save dialog: a hook with a child template, whose notifications come
// in order and which writes the chosen size into the name and the caller's array.
std::vector<std::string>* heard = nullptr;
// Notes each message and then passes it on, so the dialog still gets the real hook's answer. A
// hook is a plain function pointer and cannot capture anything, hence the global heard, which must
// be set before the dialog opens.
UINT_PTR ListeningBitmapSizesHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) heard->push_back("INITDIALOG");
  if (message == WM_NOTIFY) {
    const UINT code = reinterpret_cast<const OFNOTIFYA*>(lParam)->hdr.code;
    heard->push_back(code == CDN_INITDONE       ? "INITDONE"
                     : code == CDN_FOLDERCHANGE ? "FOLDERCHANGE"
                     : code == CDN_SELCHANGE    ? "SELCHANGE"
                     : code == CDN_FILEOK       ? "FILEOK"
                                                : "other");
  }
  return BitmapSizesHook(hook, message, wParam, lParam);
}

TEST_F(FileDialogsTest, BitmapFontExportWritesTheChosenSizeIntoTheName) {
  std::vector<std::string> events, names;
  heard = &events;
  int16_t sizes[] = {2, 12, 24};
  char file[260] = "Font.bdf";
  const std::string filter = FilterFromText("BDF Files (*.bdf)|*.bdf|");
  OPENFILENAMEA record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner_;
  // The filter ends in one null, and c_str() supplies the second one that closes the list.
  record.lpstrFilter = filter.c_str();
  record.lpstrFile = file;
  record.nMaxFile = sizeof(file);
  // lpfnHook and lpTemplateName are ignored unless OFN_ENABLEHOOK and OFN_ENABLETEMPLATE are set.
  record.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_OVERWRITEPROMPT;
  record.lpfnHook = ListeningBitmapSizesHook;
  record.lpTemplateName = MAKEINTRESOURCEA(2980);
  // This is how the hook reaches the array, so sizes must outlive the dialog. The choice comes
  // back in sizes[1], which goes from 12 to 24.
  record.lCustData = reinterpret_cast<LPARAM>(sizes);
  RECT sizeRow{}, typeRow{};
  auto combo = [] { return GetDlgItem(HookWindow(), 2984); };
  // The steps are laid down beforehand because GetSaveFileNameA returns only when the dialog has
  // closed. While the size list is open, Return accepts the entry and closes the list; only the
  // last Return, with the list closed, presses the save button.
  Script script({
      Look([&] {
        names.push_back(NameBox());
        GetWindowRect(GetDlgItem(Dialog(), kTypeCombo), &typeRow);
        GetWindowRect(combo(), &sizeRow);
      }),
      [&] { SetFocus(combo()); }, Key(VK_F4), Key(VK_RETURN),  // 12, closed up
      Look([&] { names.push_back(NameBox()); }),
      Key(VK_F4), Key(VK_DOWN), Key(VK_RETURN),  // 24
      Look([&] { names.push_back(NameBox()); }),
      Key(VK_RETURN, 0),
  });
  ASSERT_TRUE(GetSaveFileNameA(&record));
  // heard points at a local vector, so it is cleared once no more notifications can come.
  heard = nullptr;
  EXPECT_EQ(events, (std::vector<std::string>{"INITDIALOG", "INITDONE", "FOLDERCHANGE", "FILEOK"}));
  EXPECT_EQ(names, (std::vector<std::string>{"Font.bdf", "Font12.bdf", "Font24.bdf"}));
  EXPECT_EQ(std::string(file), In("Font24.bdf"));
  EXPECT_EQ(sizes[1], 24);
  // The template's row lies one row below the file-type row, in its columns.
  EXPECT_EQ(sizeRow.left, typeRow.left);
  EXPECT_EQ(sizeRow.right, typeRow.right);
  EXPECT_GT(sizeRow.top, typeRow.bottom);
}

TEST_F(FileDialogsTest, SaveDatabaseGivesTheNameTheDocumentExtension) {
  // Only the corrected name collides: Font.v2 does not exist but Font.qlm does. The question
  // therefore has to be asked after the extension has been replaced.
  Touch("Font.qlm");
  struct Case {
    const char* typed;
    std::vector<std::function<void()>> answers;
    const char* chosen;  // null: nothing chosen
  };
  const std::vector<Case> cases = {
      {"Fresh.v2", {}, "Fresh.qlm"},
      {"Other.QLM", {}, "Other.QLM"},
      {"Font.v2", {Key('N')}, nullptr},  // becomes an existing file: asked again, not replaced
      {"Font.v2", {Key('Y')}, "Font.qlm"},
  };
  for (const Case& c : cases) {
    std::vector<std::function<void()>> steps = {TypeInto([] { return GetDlgItem(Dialog(), kNameBox); }, c.typed),
                                                Key(VK_RETURN)};
    // The answers follow the Return, since the question appears only once the name has been
    // accepted.
    steps.insert(steps.end(), c.answers.begin(), c.answers.end());
    Script script(steps);
    const FileRef file = PromptSaveDatabaseAs("Untitled");
    EXPECT_EQ(file != nullptr, c.chosen != nullptr) << c.typed;
    // Guards the dereference when the expectation above has already failed.
    if (file != nullptr && c.chosen != nullptr) {
      EXPECT_EQ(MFileGetPathname(*file), In(c.chosen)) << c.typed;
    }
  }
}

TEST_F(FileDialogsTest, MetricsExportExtensionFollowsTheTypeAndOffersThreeChoices) {
  // The first service supplies the proposed file name according to the kind it is asked for.
  SetFilePromptServices({[](ObjRef, int32_t, int32_t kind) { return std::string(kind == 4 ? "Font.afm" : "Font.met"); },
                         nullptr, nullptr});
  InstallFilePrompts();
  MetricsExportOptions options;
  int16_t type = 0, include = 0;
  std::vector<std::string> seen;
  Script script({
      Look([&] {
        seen.push_back(NameBox());
        seen.push_back(std::to_string(SendDlgItemMessageW(HookWindow(), 1, CB_GETCOUNT, 0, 0)));
      }),
      ChooseType(2),  // PFM
      Look([&] { seen.push_back(NameBox()); }),
      [&] {
        const HWND choice = GetDlgItem(HookWindow(), 1);
        // No CBN_SELCHANGE is sent here, so the result depends on the choice being read from the
        // control when the dialog is accepted.
        SendMessageW(choice, CB_SETCURSEL, 0, 0);
      },
      Key(VK_RETURN),
  });
  const FileRef file = PromptExportMetrics(kNullObject, options, &type, &include, false);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"Font.afm", "3", "Font.pfm"}));
  EXPECT_EQ(MFileGetPathname(*file), In("Font.pfm"));
  // Both results count from 1 while the combos count from 0: type index 2 comes back as 3 and
  // choice index 0 as 1.
  EXPECT_EQ(type, 3);
  EXPECT_EQ(include, 1);

  // A cancelled dialog leaves the choices as they were.
  Script cancel({Key(VK_ESCAPE)});
  EXPECT_EQ(PromptExportMetrics(kNullObject, options, &type, &include, true), nullptr);
  // The accepted dialog above stored 3 and 1 in options as well as in the two output variables.
  EXPECT_EQ(options.fileType, 3);
  EXPECT_EQ(options.include, 1);
}

TEST_F(FileDialogsTest, GraphicExportPointSizeDecidesWhetherOkMayBePressed) {
  SetFilePromptServices({[](ObjRef, int32_t, int32_t) { return std::string("Sans.eps"); }, nullptr, nullptr});
  InstallFilePrompts();
  GraphicExportOptions options;
  std::vector<std::string> seen;
  auto size = [] { return GetDlgItem(HookWindow(), 2); };
  // Builds two steps for one input: type it, then note what the field really holds and whether OK
  // is enabled. The second step must come after the typing, as the button's state follows the
  // text.
  auto okState = [&](const char* typed) {
    return std::vector<std::function<void()>>{
        TypeInto(size, typed),
        Look([&, typed] {
          seen.push_back(std::string(typed) + "=" + Text(size()) + (IsWindowEnabled(GetDlgItem(Dialog(), IDOK)) ? " on" : " off"));
        })};
  };
  std::vector<std::function<void()>> steps = {Look([&] {
    // Adds " sample" only if control 5 is enabled; the expected "Sans.eps 96" thus also states
    // that it is disabled here.
    seen.push_back(NameBox() + " " + Text(size()) + (IsWindowEnabled(GetDlgItem(HookWindow(), 5)) ? " sample" : ""));
  })};
  // The first two lie just outside the range of 1 to 800 and the next two on its limits. In "7x2"
  // the field refuses the letter, which leaves a valid 72.
  for (const char* typed : {"0.5", "800.01", "800", "1", "7x2"}) {
    auto more = okState(typed);
    steps.insert(steps.end(), more.begin(), more.end());
  }
  Script script(steps);
  PromptExportGraphic(options, false, kNullObject);  // cancelled at the end: nothing generated
  EXPECT_EQ(seen, (std::vector<std::string>{"Sans.eps 96", "0.5=0.5 off", "800.01=800.01 off", "800=800 on",
                                            "1=1 on", "7x2=72 on"}));
}

TEST_F(FileDialogsTest, ImportMetricsMovesOffAscentDescentForPfmFiles) {
  Touch("a.pfm");
  Touch("b.afm");
  MetricsImportOptions options;
  // Choices count from 1 here and from 0 in the combo, so 4 preselects index 3, the first value
  // seen.
  options.include = 4;
  int16_t include = 0;
  auto choice = [] { return static_cast<int>(SendDlgItemMessageW(HookWindow(), 1, CB_GETCURSEL, 0, 0)); };
  // Selects by position in the file list, where a.pfm is 0 and b.afm is 1. LB_SETCURSEL does not
  // notify the parent either, so LBN_SELCHANGE is sent by hand.
  auto chooseFile = [](int index) {
    return [index] {
      const HWND files = GetDlgItem(Dialog(), 1120);
      SendMessageW(files, LB_SETCURSEL, index, 0);
      SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(1120, LBN_SELCHANGE), reinterpret_cast<LPARAM>(files));
    };
  };
  std::vector<int> seen;
  Script script({
      Look([&] { seen.push_back(choice()); }),
      chooseFile(0),  // a.pfm
      Look([&] { seen.push_back(choice()); }),
      [&] {  // choosing ascent and descent gives way
        const HWND box = GetDlgItem(HookWindow(), 1);
        SendMessageW(box, CB_SETCURSEL, 3, 0);
        // The notification gives the hook its chance to object: index 3 has just been set, yet the
        // next look finds 2 again.
        SendMessageW(HookWindow(), WM_COMMAND, MAKEWPARAM(1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
      },
      Look([&] { seen.push_back(choice()); }),
      chooseFile(1),  // b.afm: ascent and descent may be chosen again
      [&] { SendDlgItemMessageW(HookWindow(), 1, CB_SETCURSEL, 3, 0); },
      Key(VK_RETURN),
  });
  ASSERT_NE(PromptImportMetrics(&include, options, true), nullptr);
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 2}));
  // With b.afm selected, index 3 stays and is returned as 4.
  EXPECT_EQ(include, 4);
}

TEST_F(FileDialogsTest, FilePromptsRunTheDialogsOnceInstalled) {
  Touch("notes.txt");
  int16_t failure = 0;  // no dialog yet: the missing service is named
  // Must run before InstallFilePrompts, because afterwards the same call would open a dialog
  // instead of failing.
  TryWithFrame([] { PromptOpenTextFile(); }, [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, kErrPendingService);
  InstallFilePrompts();
  Script script({TypeInto([] { return GetDlgItem(Dialog(), kNameBox); }, "notes.txt"), Key(VK_RETURN)});
  const FileRef file = PromptOpenTextFile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(MFileGetPathname(*file), In("notes.txt"));
}

TEST_F(FileDialogsTest, OutputFolderStartsAtTheGivenFolderWithoutItsSeparator) {
  fs::create_directory(folder_ / "Fonts");
  InstallFilePrompts();
  std::string shown;
  Script script({Look([&] { shown = Text(GetDlgItem(Dialog(), 101)); }), Key(VK_RETURN)});
  // The folder is passed with a trailing slash, shown without it and returned with it. The
  // temporary string lives until the end of this statement, so its c_str() is valid throughout the
  // call.
  const DirRef chosen = PromptOutputFolder(owner_, (In("Fonts") + "/").c_str());
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(shown, In("Fonts"));
  EXPECT_EQ(chosen->Path(), In("Fonts") + "/");
}

}  // namespace
