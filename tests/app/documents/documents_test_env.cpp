/*
 * Builds the process-wide state that the document tests run on, takes it down again, and gives the
 * tests small helpers for files and menus. SetUp registers the classes and initialises the
 * framework state before it creates the application object, which it then hands to the facts and
 * the framework. TearDown works the other way: windows, menu and frame go while the application
 * still exists, then the application is detached and freed and the shared state reset.
 * MakeFrameAndMenu is a separate step for a test to call before Enabled or ItemText, as both read
 * the menu it stores.
 */
#include "documents_test_env.h"

#include <filesystem>
#include <fstream>

#include "app/documents/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/documents/document_window.h"
#include "app/documents/documents_context.h"
#include "runtime/collections/mlist.h"
#include "app/documents/main_menu.h"
#include "model/document/doc_manager.h"
#include "model/document/document.h"
#include "model/document/encoding_loader.h"
#include "model/document/unicode_names.h"
#include "model/hints/hints.h"
#include "runtime/core/preferences.h"
#include "postscript/executive.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/alert.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/app/application.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/menus/menu.h"
#include "ui/framework/menus/menu_table.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"
#include "winapi/headless.h"

namespace app::documents::testing {
namespace {

}  // namespace


// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, so a test can't tell it from an empty file here.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// text can be read back as soon as this returns.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void DocumentsTest::SetUp() {
  XformInitIdentities();
  RegisterCollectionClasses();
  RegisterDocumentClasses();
  RegisterHintClasses();
  InternTagNames();
  // Preferences read as zero or null, so results don't depend on stored settings; a derived
  // fixture can install its own store after this.
  SetPreferenceStore({[](int) -> intptr_t { return 0; }, [](int) -> void* { return nullptr; },
                      []() -> int16_t { return 0; }});
  LoadEncodingLists();
  ui::framework::RegisterFrameworkClasses();
  RegisterDocumentCommandClasses();
  winapi::headless::UseHeadless();
  ui::framework::ResetFrameworkState();
  ui::framework::InitFrameworkState();
  RegisterPostScriptClasses();
  facts::InstallApplicationFactMethods();
  app = ObjRef(SendToClass(kClassZeruApp, kMsgNew));
  facts::AttachApplicationBlackBoards(app);
  facts::SetFactApplication(app);
  ui::framework::SetTheApp(app);
  // Answers an alert with 1 at once, so that code raising one goes on without a user.
  SetAlertPresenter([](const AlertRequest&) { return 1; });
  // mkdtemp writes the unique suffix into this array, so it can't be a string literal.
  char pattern[] = "/tmp/quill-documents-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder = pattern;
}

void DocumentsTest::TearDown() {
  // Windows are freed from the end until the list is empty, which relies on a freed window leaving
  // this same list.
  const ObjRef windows = DocumentWindowList();
  while (MListSize(windows) > 0) Send(MListAt(windows, MListSize(windows) - 1), kMsgFree);
  ResetDocumentsContext();
  ui::framework::SetMenuBar(kNullObject);
  // Both stay null in a test that never called MakeFrameAndMenu. The menu bar is cleared first so
  // that the framework doesn't keep a freed menu.
  if (menu) Send(menu, kMsgFree);
  if (frame) Send(frame, kMsgFree);
  ui::framework::SetTheApp(kNullObject);
  facts::SetFactApplication(kNullObject);
  facts::DetachApplicationBlackBoards(app);
  Send(app, kMsgFree);
  facts::ResetApplicationFacts();
  facts::ResetFactNames();
  facts::ResetRequestPools();
  ui::framework::ResetFrameworkState();
  SetAlertPresenter({});
  SetPreferenceStore({});
  winapi::headless::Reset();
  std::error_code ignored;
  // A test may have taken away the folder's permissions, which would stop its contents from being
  // removed. Errors go to the error code, so cleaning up doesn't fail the test.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(folder, ignored);
}

void DocumentsTest::MakeFrameAndMenu() {
  ASSERT_TRUE(ui::framework::RegisterWindowClasses(nullptr));
  frame = ui::framework::NewMWindow(kClassQKMainWindow, 0);
  ui::framework::SetMainFrameObject(frame);
  menu = NewMainMenu();
  ui::framework::SetMenuBar(menu);
}

// A number that the menu doesn't hold counts as disabled, so false alone doesn't prove that the
// element exists.
bool DocumentsTest::Enabled(uint16_t number) const {
  const auto index = ui::framework::FindElement(menu, number);
  return index && (ui::framework::LoadElement(menu, *index).state & ui::framework::kElementEnabled);
}

std::string DocumentsTest::ItemText(uint16_t number, int16_t index) const {
  return ui::framework::MenuItemText(menu, number, index);
}

}  // namespace app::documents::testing

namespace {

// Frees the runtime's and the document model's process-wide objects once every test has run,
// so that the leak checker reports only what a test itself lost.
class DocumentsEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    ResetDocManagerState();
    ShutdownPostScript();
    ResetEncodingLoader();
    UnicodeDatabaseRelease();
    ShutdownCollections();
  }
};
// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so the pointer must not be deleted here.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new DocumentsEnvironment);

}  // namespace
