// The open and save dialogs, the folder browser and the print dialog, driven as a user drives
// them: keys and typed names over a temporary tree, the record they fill, the questions they
// ask, and the notifications a hook hears; the print dialog's destination, page and copies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "winapi/commdlg_names.h"
#include "winapi/controls/combobox.h"
#include "winapi/print.h"
#include "winapi_test_support.h"

using namespace winapi_test;
namespace fs = std::filesystem;

namespace {

// The script steps look this identifier up in the active window, so finding it also tells that a
// message box, and not the file dialog, is in front.
constexpr WORD kMessageTextId = 0xFFFF;  // the text of a message box

// Joins the items of a list box with commas, such as "..,fonts", so that a whole list can be
// compared as one string.
std::string Items(HWND list) {
  std::string all;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so the buffer has one
    // character more; the resize below drops it again.
    std::u16string text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.size() - 1);
    all += (all.empty() ? "" : ",") + winapi::detail::Utf16ToUtf8(text);
  }
  return all;
}

// Looked up afresh on each call, because the dialog does not exist yet when a script is written.
// While a message box is up, this is the message box, and Control() searches that instead.
HWND Dialog() { return GetActiveWindow(); }
HWND Control(int id) { return GetDlgItem(Dialog(), id); }

// Typed into the window with the focus, character by character, as the keyboard would.
std::function<void()> TypeChars(const std::string& text) {
  // The text is captured by value: the step runs inside the modal call, after the argument it was
  // made from may be gone.
  return [text] {
    // The focus is read when the step runs and once for the whole text, so a Focus() step placed
    // before it decides where the characters go.
    const HWND focus = GetFocus();
    for (char16_t c : winapi::detail::Utf8ToUtf16(text)) SendMessageW(focus, WM_CHAR, c, 0);
  };
}
std::function<void()> Focus(int id) {
  return [id] { SetFocus(Control(id)); };
}
// Empties the name box and gives it the focus, so that the next name typed does not join one left
// there by a refusal.
std::function<void()> ClearName() {
  return [] { SetDlgItemTextW(Dialog(), cmb13, u""); SetFocus(Control(cmb13)); };
}
// Returns the step unchanged; the name marks, in a script, a step that reads the dialog rather
// than drives it.
std::function<void()> Look(std::function<void()> look) { return look; }

// Gives each test a fresh folder tree and an active owner window, and holds the strings that the
// records point into.
class FileDialogTest : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    // A writable array, since mkdtemp puts the generated name in place of the X's.
    char pattern[] = "/tmp/commdlg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The names cover the cases the filters must tell apart: an extension no font filter takes, a
    // dot file, an upper-case extension, and folders two deep.
    for (const char* name : {"a.otf", "b.ttf", "notes.txt", ".hidden.otf", "fonts/c.otf", "fonts/d.OTF",
                             "fonts/e.ttf", "fonts/deep/f.otf"}) {
      fs::create_directories(fs::path(root_ / name).parent_path());
      std::ofstream(root_ / name) << name;
    }
    owner_ = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
    SetActiveWindow(owner_);
    // All zeros, so the dialog starts with no name offered, and 512 bytes leave ample room for the
    // paths used here.
    file_.assign(512, '\0');
  }
  void TearDown() override {
    fs::remove_all(root_);
    WinapiTest::TearDown();
  }
  // The record points into file_ and root_dir_ and owns neither, so it is usable while the fixture
  // lives and those strings are not reallocated.
  OPENFILENAMEA Record(DWORD flags) {
    OPENFILENAMEA r{};
    r.lStructSize = sizeof(r);
    r.hwndOwner = owner_;
    // Pairs of label and patterns, each ended by a null. The literal's own terminator adds the
    // second null that ends the list. nFilterIndex counts these pairs from 1.
    r.lpstrFilter = "Fonts (*.otf;*.ttf)\0*.otf;*.ttf\0OpenType (*.otf)\0*.otf\0All files (*.*)\0*.*\0";
    r.nFilterIndex = 1;
    r.lpstrFile = file_.data();
    r.nMaxFile = static_cast<DWORD>(file_.size());
    // Kept in a member because string() returns a temporary, whose c_str() would dangle once the
    // record is returned.
    root_dir_ = root_.string();
    r.lpstrInitialDir = root_dir_.c_str();
    r.Flags = flags;
    return r;
  }
  std::string Root() const { return root_.string(); }
  fs::path root_;
  std::string root_dir_;
  std::string file_;
  HWND owner_ = nullptr;
};

TEST_F(FileDialogTest, BrowsesIntoAFolderFiltersAndChoosesTwoFiles) {
  // Multiple selection is what later changes the form of the result: a folder followed by bare
  // names, instead of one path.
  OPENFILENAMEA r = Record(OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  std::vector<std::string> seen;
  InputScript script({
      Look([&] {
        // Two entries are recorded per look: the folder shown, then its subfolders and files as
        // "folders | files".
        seen.push_back(TextOf(Control(stc1)));
        seen.push_back(Items(Control(lst2)) + " | " + Items(Control(lst1)));
      }),
      Focus(lst2), Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN),  // "..", then "fonts", opened
      Look([&] {
        seen.push_back(TextOf(Control(stc1)));
        seen.push_back(Items(Control(lst2)) + " | " + Items(Control(lst1)));
      }),
      Focus(cmb1), Press(VK_DOWN),  // OpenType only
      Look([&] { seen.push_back(Items(Control(lst1))); }),
      Focus(lst1), Press(VK_DOWN), Press(VK_DOWN, {VK_SHIFT}),
      Look([&] { seen.push_back(TextOf(Control(cmb13))); }),
      Press(VK_RETURN),
  });
  // The call is modal, so the script's steps run inside it, and `seen` is complete when it
  // returns.
  ASSERT_TRUE(GetOpenFileNameA(&r));
  const std::string fonts = Root() + "/fonts";
  // In the root, notes.txt fails the filter and .hidden.otf is not listed. In fonts, d.OTF passes
  // "*.otf" whatever its case, and e.ttf goes once the filter is OpenType. The two chosen names
  // appear quoted in the name box.
  EXPECT_EQ(seen, (std::vector<std::string>{Root(), "..,fonts | a.otf,b.ttf", fonts, "..,deep | c.otf,d.OTF,e.ttf",
                                            "c.otf,d.OTF", "\"c.otf\" \"d.OTF\""}));
  // The buffer holds the folder, then each name, with nulls between and two at the end. The 14
  // characters are 1 + 5 + 1 + 5 + 2, and the explicit length keeps the string from stopping at
  // its first null.
  EXPECT_EQ(std::string(r.lpstrFile, fonts.size() + 14), fonts + std::string("\0c.otf\0d.OTF\0\0", 14));
  // Steps over the folder and the null after it, to the first character of "c.otf".
  EXPECT_EQ(r.nFileOffset, fonts.size() + 1);
  // The record started at 1; the filter picked in the dialog is written back.
  EXPECT_EQ(r.nFilterIndex, 2u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // The modal call must leave the owner usable again.
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(FileDialogTest, CancelLeavesTheRecordAlone) {
  OPENFILENAMEA r = Record(OFN_FILEMUSTEXIST);
  // A file is selected before Escape, so the checks show that a selection alone does not reach the
  // record.
  InputScript script({Focus(lst1), Press(VK_DOWN), Press(VK_ESCAPE)});
  EXPECT_FALSE(GetOpenFileNameA(&r));
  // Zero together with a FALSE result tells a cancelled dialog from one that failed.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(r.lpstrFile[0], '\0');
  EXPECT_EQ(r.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, OpenTakesATypedPathAndRefusesAMissingFile) {
  OPENFILENAMEA r = Record(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  std::string refusal;
  InputScript script({
      TypeChars("nothere.otf"), Press(VK_RETURN),
      Look([&] { refusal = TextOf(GetDlgItem(GetActiveWindow(), kMessageTextId)); }),
      Press(VK_RETURN),  // the message goes; the dialog stays
      ClearName(), TypeChars(Root() + "/fonts/deep/f.otf"), Press(VK_RETURN),
  });
  ASSERT_TRUE(GetOpenFileNameA(&r));
  EXPECT_EQ(refusal, "nothere.otf\nFile not found.\nCheck the file name and try again.");
  EXPECT_STREQ(r.lpstrFile, (Root() + "/fonts/deep/f.otf").c_str());
  // Both offsets count from the start of lpstrFile: one to the name after the last slash, the
  // other to the extension after its dot.
  EXPECT_STREQ(r.lpstrFile + r.nFileOffset, "f.otf");
  EXPECT_STREQ(r.lpstrFile + r.nFileExtension, "otf");
}

// A dialog that names no folder of its own starts where the last file was chosen, in an open
// or a save; one that names a folder starts there; a cancelled dialog changes nothing.
TEST_F(FileDialogTest, ADialogWithoutAFolderStartsInTheFolderOfTheLastFileChosen) {
  // Runs one dialog and returns the folder it showed first. The record is taken by value, so a
  // filter index or offset written by one run does not reach the next.
  const auto shown_by = [&](OPENFILENAMEA r, bool save, std::vector<std::function<void()>> steps) {
    std::string shown;
    // Put ahead of the caller's steps, since those may open another folder or close the dialog.
    steps.insert(steps.begin(), [&shown] { shown = TextOf(Control(stc1)); });
    InputScript script(steps);
    // Clears the path left by the run before; otherwise it would be offered as the name and could
    // decide the folder. The pointer is then set again for the refilled string.
    file_.assign(512, '\0');
    r.lpstrFile = file_.data();
    if (save) GetSaveFileNameA(&r);
    else GetOpenFileNameA(&r);
    return shown;
  };
  OPENFILENAMEA open = Record(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  // The order of these calls matters, as each relies on the folder remembered from those before.
  // This one chooses fonts/deep/f.otf, so the next starts in fonts/deep; its cancel keeps that for
  // the save, which chooses in fonts and so moves the folder there.
  EXPECT_EQ(shown_by(open, false, {TypeChars("fonts/deep/f.otf"), Press(VK_RETURN)}), Root());
  OPENFILENAMEA bare = open;
  bare.lpstrInitialDir = nullptr;
  EXPECT_EQ(shown_by(bare, false, {Press(VK_ESCAPE)}), Root() + "/fonts/deep");
  EXPECT_EQ(shown_by(bare, true, {TypeChars(Root() + "/fonts/kept.otf"), Press(VK_RETURN)}), Root() + "/fonts/deep");
  EXPECT_EQ(shown_by(bare, false, {Press(VK_ESCAPE)}), Root() + "/fonts");
  // A folder named in the record wins over the remembered one, which is fonts by now.
  EXPECT_EQ(shown_by(open, false, {Press(VK_ESCAPE)}), Root());
}

TEST_F(FileDialogTest, SaveTakesATypedPathAndAsksBeforeReplacing) {
  struct Case {
    std::string typed;
    std::vector<std::function<void()>> answers;  // to the message boxes, in order
    const char* chosen;                          // relative to the root; null: cancelled
    int questions;
    const char* shown;                           // the folder shown afterwards, relative to the root
  };
  // Each row starts from the root with an empty buffer. `shown` is compared only in rows that
  // choose nothing, so its value in the others has no effect.
  const std::vector<Case> cases = {
      {"fonts/x.qlm", {}, "fonts/x.qlm", 0, nullptr},  // a path relative to the folder shown
      {"fonts/deep/x", {}, "fonts/deep/x.qlm", 0, nullptr},
      {Root() + "/fonts/y.qlm", {}, "fonts/y.qlm", 0, nullptr},  // an absolute path
      {"missing/x.qlm", {Press(VK_RETURN)}, nullptr, 1, ""},   // refused: no such folder
      {"..", {}, nullptr, 0, nullptr},                      // opens the parent folder
      {"fonts", {}, nullptr, 0, "/fonts"},                  // a folder's name opens it
      {"fonts/deep", {}, nullptr, 0, "/fonts/deep"},
      {"a.otf", {Press('N')}, nullptr, 1, ""},              // not replaced: the dialog stays
      {"a.otf", {Press('Y')}, "a.otf", 1, ""},
      {"New", {}, "New.qlm", 0, ""},                        // the default extension joins a bare name
  };
  for (const Case& c : cases) {
    // The row before may have left a path here, which would be offered as the name.
    file_.assign(512, '\0');
    OPENFILENAMEA r = Record(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    r.lpstrDefExt = "qlm";
    int questions = 0;
    std::string shown;
    std::vector<std::function<void()>> steps = {TypeChars(c.typed), Press(VK_RETURN)};
    for (const auto& answer : c.answers) {
      // Runs just before the answer and counts a question only if a message box is really in
      // front, so an answer sent to the dialog itself is not counted.
      steps.push_back([&questions] { questions += GetDlgItem(GetActiveWindow(), kMessageTextId) != nullptr; });
      steps.push_back(answer);
    }
    // Reached while the dialog is still open, this records where a refused or folder name has left
    // it.
    steps.push_back([&shown] { shown = TextOf(Control(stc1)); });
    InputScript script(steps);
    const BOOL chosen = GetSaveFileNameA(&r);
    EXPECT_EQ(chosen != FALSE, c.chosen != nullptr) << c.typed;
    if (c.chosen != nullptr) {
      EXPECT_EQ(std::string(r.lpstrFile), Root() + "/" + c.chosen) << c.typed;
    }
    if (c.chosen == nullptr) {
      // A null `shown` stands for the parent of the root, where ".." leads; an empty one stands
      // for the root itself.
      EXPECT_EQ(shown, c.shown ? Root() + c.shown : root_.parent_path().string()) << c.typed;
    }
    EXPECT_EQ(questions, c.questions) << c.typed;
    // Holds even after the row that answers Yes to replacing a.otf: the dialog hands back a path
    // and leaves the file to its caller.
    EXPECT_TRUE(fs::exists(root_ / "a.otf"));  // a dialog never writes
  }
}

TEST_F(FileDialogTest, ASmallBufferGivesTheSizeNeeded) {
  OPENFILENAMEA r = Record(0);
  char small[8] = {};
  r.lpstrFile = small;
  r.nMaxFile = sizeof(small);
  InputScript script({TypeChars("a.otf"), Press(VK_RETURN)});
  EXPECT_FALSE(GetOpenFileNameA(&r));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  // The size needed is put at the start of the buffer. The root has 19 characters, "/a.otf" has 6
  // and the terminator 1, which makes 26; that fits in the one byte read here.
  EXPECT_EQ(static_cast<unsigned char>(small[0]), Root().size() + 7);
}

// A hook records the notifications it hears; it refuses the first name offered.
struct HookLog {
  std::vector<std::string> events;
  bool refuseNext = true;
  HWND parentSeen = nullptr;
};
// The hook is a plain function and cannot capture, so the test lends it the log through this
// pointer while the dialog runs.
HookLog* hookLog = nullptr;

std::string NotificationName(UINT code) {
  switch (code) {
    case CDN_INITDONE: return "INITDONE";
    case CDN_SELCHANGE: return "SELCHANGE";
    case CDN_FOLDERCHANGE: return "FOLDERCHANGE";
    case CDN_TYPECHANGE: return "TYPECHANGE";
    case CDN_FILEOK: return "FILEOK";
    default: return "other";
  }
}

// Writes one line per event: the notification's name, the text of the name box, and what the event
// adds to it. The window passed in is the template's child window; the dialog itself is its
// parent.
UINT_PTR RecordingHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // At WM_INITDIALOG a hook gets the caller's record in lParam, so lCustData can be read from
    // it.
    const auto* r = reinterpret_cast<OPENFILENAMEA*>(lParam);
    hookLog->events.push_back("INITDIALOG " + std::to_string(r->lCustData));
    hookLog->parentSeen = GetParent(hook);
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  const auto* n = reinterpret_cast<OFNOTIFYA*>(lParam);
  std::string event = NotificationName(n->hdr.code);
  char spec[64] = {};
  // CDM_GETSPEC goes to the parent, which owns the name box. With nothing typed or selected `spec`
  // stays empty, and the event ends in a space.
  SendMessageA(GetParent(hook), CDM_GETSPEC, sizeof(spec), reinterpret_cast<LPARAM>(spec));
  event += std::string(" ") + spec;
  if (n->hdr.code == CDN_TYPECHANGE) event += " " + std::to_string(n->lpOFN->nFilterIndex);
  if (n->hdr.code == CDN_FILEOK) {
    // The record is already filled in when CDN_FILEOK arrives, so the bare name can be read at its
    // offset.
    event += std::string(" ") + (n->lpOFN->lpstrFile + n->lpOFN->nFileOffset);
    if (hookLog->refuseNext) {
      hookLog->refuseNext = false;
      // A refusal takes both halves: a nonzero DWLP_MSGRESULT and TRUE returned. With FALSE the
      // dialog would not look at the result and would close.
      SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);
      hookLog->events.push_back(event + " refused");
      return TRUE;
    }
  }
  hookLog->events.push_back(event);
  return FALSE;
}

TEST_F(FileDialogTest, AHookWithAChildTemplateHearsTheNotificationsInOrder) {
  HookLog log;
  hookLog = &log;
  OPENFILENAMEA r = Record(OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST);
  r.lpfnHook = RecordingHook;
  r.lpTemplateName = MAKEINTRESOURCEA(320);
  // Any recognisable number will do; it should come back in the hook's first event.
  r.lCustData = 42;
  RECT childRow{}, typeRow{};
  InputScript script({
      Look([&] {
        GetWindowRect(Control(cmb1), &typeRow);
        // The template's child window has no identifier known here, so it is found as the child of
        // the dialog that contains control 3.
        for (HWND w = GetWindow(Dialog(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
          if (GetDlgItem(w, 3) != nullptr) GetWindowRect(GetDlgItem(w, 3), &childRow);
        }
      }),
      Focus(lst1), Press(VK_DOWN),     // a.otf
      Focus(cmb1), Press(VK_DOWN),     // OpenType
      Press(VK_RETURN),                // refused by the hook
      Press(VK_RETURN),                // accepted
  });
  ASSERT_TRUE(GetOpenFileNameA(&r));
  hookLog = nullptr;
  // The filter change keeps a.otf in the name box, so the later events still carry it. The second
  // CDN_FILEOK comes from the second Enter, which shows that the refusal left the dialog open.
  EXPECT_EQ(log.events, (std::vector<std::string>{"INITDIALOG 42", "INITDONE ", "FOLDERCHANGE ", "SELCHANGE a.otf",
                                                  "TYPECHANGE a.otf 2", "FILEOK a.otf a.otf refused",
                                                  "FILEOK a.otf a.otf"}));
  EXPECT_NE(log.parentSeen, nullptr);
  // Screen coordinates, with y growing downwards. If control 3 were not found, childRow would stay
  // zero and this would fail.
  EXPECT_GT(childRow.top, typeRow.bottom);  // the template's row lies below the standard controls
  EXPECT_STREQ(r.lpstrFile, (Root() + "/a.otf").c_str());
}

TEST_F(FileDialogTest, WideCallsTakeAndGiveWideText) {
  OPENFILENAMEW r{};
  std::u16string file(300, u'\0');
  const std::u16string folder = winapi::detail::Utf8ToUtf16(Root());
  r.lStructSize = sizeof(r);
  r.hwndOwner = owner_;
  r.lpstrFilter = u"Fonts\0*.otf;*.ttf\0";
  r.lpstrFile = file.data();
  r.nMaxFile = static_cast<DWORD>(file.size());
  r.lpstrInitialDir = folder.c_str();
  r.lpstrDefExt = u"qlm";
  // The bytes are UTF-8 for a name of three characters, two of them accented, so bytes and wide
  // characters differ in number.
  InputScript script({TypeChars("\xC3\xA9t\xC3\xA9"), Press(VK_RETURN)});
  ASSERT_TRUE(GetSaveFileNameW(&r));
  EXPECT_EQ(std::u16string(r.lpstrFile), folder + u"/\u00E9t\u00E9.qlm");
  EXPECT_EQ(r.nFileOffset, folder.size() + 1);
  // Offsets count wide characters: the slash, three letters and the dot make 5. Counted in UTF-8
  // bytes, it would be 7.
  EXPECT_EQ(r.nFileExtension, folder.size() + 5);
}

// No script is set up, because each call has to fail before a dialog opens.
TEST_F(FileDialogTest, RecordsThatCannotBeUsedAreRefusedWithTheirError) {
  OPENFILENAMEA bad = Record(0);
  bad.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
  // The hook flag is set while lpfnHook is still null from Record().
  OPENFILENAMEA noHook = Record(OFN_ENABLEHOOK);
  EXPECT_FALSE(GetOpenFileNameA(&noHook));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_NOHOOK);
  OPENFILENAMEA noTemplate = Record(OFN_ENABLETEMPLATE | OFN_ENABLEHOOK);
  // A valid hook is given so that the missing template is the one thing wrong with the record.
  noTemplate.lpfnHook = RecordingHook;
  noTemplate.lpTemplateName = MAKEINTRESOURCEA(9999);
  EXPECT_FALSE(GetOpenFileNameA(&noTemplate));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

// The browser passes BROWSEINFO's lParam back as `data`, here the path to start in. TRUE says that
// it is a path string and not an item list. The message has to wait for BFFM_INITIALIZED, when the
// window is ready for it.
int SelectOnInit(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

TEST_F(FileDialogTest, FolderBrowserStartsAtTheCallersFolderAndOpensFolders) {
  const std::string start = Root() + "/fonts";
  char name[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner_;
  info.pszDisplayName = name;
  info.lpszTitle = "Select output directory:";
  info.ulFlags = 0x4A;
  info.lpfn = SelectOnInit;
  // Points into `start`, which must outlive both browser calls below.
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  std::string shown;
  InputScript script({
      Look([&] { shown = TextOf(GetDlgItem(Dialog(), 101)); }),
      [] { SetFocus(GetDlgItem(Dialog(), 102)); }, Press(VK_DOWN), Press(VK_DOWN), Press(VK_RIGHT),  // deep
      [] { SendMessageW(GetDlgItem(Dialog(), IDOK), BM_CLICK, 0, 0); },
  });
  // Right opens deep instead of merely selecting it, so OK returns the folder now open.
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  ASSERT_NE(chosen, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
  // The item list belongs to the caller, who frees it once the path has been copied out.
  CoTaskMemFree(chosen);
  EXPECT_EQ(shown, start);
  EXPECT_EQ(std::string(path), start + "/deep");
  EXPECT_STREQ(name, "deep");

  InputScript cancel({Press(VK_ESCAPE)});
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
}

// Enter while the folder list has the focus is OK: it chooses the folder selected there and
// ends the dialog, as a click on OK does, rather than opening that folder.
TEST_F(FileDialogTest, FolderBrowserEnterInTheListChoosesTheSelectedFolder) {
  const std::string start = Root() + "/fonts";
  BROWSEINFOA info{};
  info.hwndOwner = owner_;
  info.lpszTitle = "Select output directory:";
  info.lpfn = SelectOnInit;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  // Both ways of accepting run the same steps, so any difference between Enter and a click shows
  // up under its label.
  for (const auto& [ok, label] : {std::pair{Press(VK_RETURN), "Enter"},
                                  std::pair{std::function<void()>([] { SendMessageW(Control(IDOK), BM_CLICK, 0, 0); }),
                                            "a click on OK"}}) {
    InputScript script({[] { SetFocus(Control(102)); }, Press(VK_DOWN), Press(VK_DOWN), ok,
                        Press(VK_ESCAPE)});  // only reached when the dialog stayed open
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    ASSERT_NE(chosen, nullptr) << label;
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
    CoTaskMemFree(chosen);
    EXPECT_EQ(std::string(path), start + "/deep") << label;
    // Focus, two Downs and the accepting step make 4. A count of 5 would mean that the dialog
    // stayed open and took the Escape.
    EXPECT_EQ(script.done(), 4u) << label;
  }
}

TEST(FileDialogNames, OneComponentAndPathsAndFilters) {
  using namespace winapi::commdlg;
  // A leading dot, inner spaces, three dots and non-ASCII letters are all allowed; only "." and
  // ".." are special as names.
  for (const char* good : {"a", "a.qlm", "a b", ".x", "...", "\xC3\xA9"}) EXPECT_TRUE(IsOneComponent(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "/a", "a/"}) EXPECT_FALSE(IsOneComponent(bad)) << bad;
  // One more than the 255 bytes a Linux file name may have.
  EXPECT_FALSE(IsOneComponent(std::string(256, 'x')));
  // The explicit length keeps the null inside the string; without it the name would be just "a"
  // and pass.
  EXPECT_FALSE(IsOneComponent(std::string("a\0b", 3)));

  EXPECT_EQ(NormalizePath("/a/b", "../c/./d"), "/a/c/d");
  // A second path that starts with a slash replaces the base, and ".." at the root stays at the
  // root.
  EXPECT_EQ(NormalizePath("/a", "/../../x"), "/x");
  EXPECT_EQ(NormalizePath("/", ".."), "/");
  EXPECT_EQ(SplitNameList("\"a b.otf\" \"c.otf\""), (std::vector<std::string>{"a b.otf", "c.otf"}));
  // Without quotes the text is one name: the outer spaces go and the inner one stays.
  EXPECT_EQ(SplitNameList("  plain name "), (std::vector<std::string>{"plain name"}));

  // The 26 characters end right after "*.*", without its null, so the last pattern has to be
  // closed by the end of the string. The space after the semicolon is not part of "*.TTF".
  const auto filters = ParseFilterList(std::string("Fonts\0*.otf; *.TTF\0All\0*.*\0", 26));
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.otf", "*.TTF"}));
  EXPECT_TRUE(MatchesPatterns("A.ttf", filters[0].patterns));
  // A pattern must match the whole name, not just a part of it.
  EXPECT_FALSE(MatchesPatterns("a.ttf.bak", filters[0].patterns));
  // "*.*" takes every name, even one without a dot.
  EXPECT_TRUE(MatchesPatterns("README", filters[1].patterns));
  EXPECT_EQ(ParseFilterList(std::string("Lonely", 6)).size(), 1u);  // no pattern, no overrun
}

std::function<void()> ClickOn(int id) {
  return [id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
}

// The print dialog's items.
constexpr int kPdf = 101, kPostScript = 102, kPath = 103, kPaper = 105, kLandscape = 107, kCopies = 108;

// Needs no file tree: the tests check the choices handed back and print nothing.
class PrintDialogTest : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    owner_ = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
    SetActiveWindow(owner_);
  }
  HWND owner_ = nullptr;
};

TEST_F(PrintDialogTest, TheChoicesComeBackAndThePathKeepsTheDestinationsExtension) {
  PrintChoice choice;
  choice.path = "/tmp/old.pdf";
  std::string offered;
  bool path_focused = false;
  InputScript script({
      [&] {
        // Read before any typing, while the box still holds the path passed in.
        offered = TextOf(Control(kPath));
        path_focused = GetFocus() == Control(kPath);
      },
      TypeChars("/tmp/proof.pdf"),
      ClickOn(kPostScript),
      [] { SendMessageW(Control(kPaper), CB_SETCURSEL, 2, 0); },  // A4
      ClickOn(kLandscape),
      [] { SetDlgItemTextW(Dialog(), kCopies, u"2"); },
      ClickOn(IDOK),
  });
  // With false the destination and path are offered along with the page; SetUpOffersThePageOnly
  // passes true.
  ASSERT_TRUE(RunPrintFileDialog(choice, false));
  EXPECT_EQ(offered, "/tmp/old.pdf");
  EXPECT_TRUE(path_focused) << "typing replaces the path offered";
  EXPECT_EQ(choice.destination, PrintChoice::kPostScriptFile);
  // The typed name ended in .pdf; choosing PostScript afterwards changed just the extension.
  EXPECT_EQ(choice.path, "/tmp/proof.ps");
  // A4 in points, 1/72 inch. The sides are not swapped for landscape, which is reported separately
  // in its own flag.
  EXPECT_EQ(choice.paperWidth, 595);
  EXPECT_EQ(choice.paperHeight, 842);
  EXPECT_TRUE(choice.landscape);
  EXPECT_EQ(choice.copies, 2);
}

TEST_F(PrintDialogTest, OkNeedsAPathAndCancelChangesNothing) {
  PrintChoice choice;
  bool still_open = false;
  InputScript script({
      ClickOn(IDOK),
      [&] { still_open = Control(kPath) != nullptr; },
      ClickOn(IDCANCEL),
  });
  EXPECT_FALSE(RunPrintFileDialog(choice, false));
  EXPECT_TRUE(still_open) << "no path: OK does nothing";
  EXPECT_TRUE(choice.path.empty());
}

TEST_F(PrintDialogTest, SetUpOffersThePageOnly) {
  PrintChoice choice;
  // Both start as true, so the checks below cannot pass unless the step has run and found the
  // controls disabled.
  bool destination_enabled = true, path_enabled = true;
  InputScript script({
      [&] {
        destination_enabled = IsWindowEnabled(Control(kPdf)) != 0;
        path_enabled = IsWindowEnabled(Control(kPath)) != 0;
      },
      ClickOn(kLandscape),
      ClickOn(IDOK),
  });
  ASSERT_TRUE(RunPrintFileDialog(choice, true));
  EXPECT_FALSE(destination_enabled);
  EXPECT_FALSE(path_enabled);
  EXPECT_TRUE(choice.landscape);
  // OK is accepted with an empty path here, unlike in the full dialog, since no destination is
  // being chosen.
  EXPECT_TRUE(choice.path.empty());
}

}  // namespace
