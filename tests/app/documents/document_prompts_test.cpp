// Save As and Open… through the program's own file dialogs, typed as a user types: a new
// document saved under a typed folder and name is a ".qlm" file that opens again with the same
// glyphs; a cancelled save writes nothing.
#include <filesystem>
#include <functional>
#include <vector>

#include "app/documents/app_commands.h"
#include "app/documents/app_facts.h"
#include "app/documents/document_prompts.h"
#include "app/documents/document_view.h"
#include "app/documents/documents.h"
#include "app/documents/file_commands.h"
#include "documents_test_env.h"
#include "model/document/fonts.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "tests/support/modal_script.h"
#include "winapi/headless.h"
#include "winapi/windows.h"

namespace app::documents::testing {
namespace {

// Typing into the window with the focus (the name box when a file dialog opens), then Return.
std::function<void()> TypeAndEnter(const std::string& text) {
  return [text] {
    const HWND focus = GetFocus();
    for (char c : text) SendMessageW(focus, WM_CHAR, static_cast<unsigned char>(c), 0);
    winapi::headless::PressKey(VK_RETURN);
  };
}

using Script = quill_test::ModalScript;

class DocumentPromptsTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    MakeFrameAndMenu();
    view = ObjectNew(kClassQKView);
  }
  void TearDown() override {
    ObjectFree(view);
    DocumentsTest::TearDown();
  }
  ObjRef NewDocumentWithGlyphs() {
    const ObjRef document = AppNewDocument();
    const ObjRef font = TagObject(document, kTagFont);
    for (int32_t code : {65, 66, 67}) {
      bool created = false;
      PutReal(FontGetChar(font, code, &created, true), kTagWidth, 0, (400 + code) * 65536);
    }
    DocMakeDirty(document, true);
    PostAppFact(Fact::kFont, font);
    return document;
  }
  ObjRef view = kNullObject;
};

TEST_F(DocumentPromptsTest, SaveAsThroughTheDialogWritesADocumentThatOpensAgain) {
  const ObjRef document = NewDocumentWithGlyphs();
  EXPECT_EQ(SaveAsInitialName(document), "Untitled.qlm");
  {
    // The folder typed first is opened; the name typed then gets the document extension.
    Script script({TypeAndEnter(folder), TypeAndEnter("Road")});
    Send(view, kMsgDoSaveAs);
  }
  const std::string path = folder + "/Road.qlm";
  ASSERT_EQ(DocumentPath(document), path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(DocIsDirty(document));
  Send(WindowOfDocument(document), kMsgMWinClose);
  ASSERT_EQ(MListSize(DocumentWindowList()), 0);

  {
    Script script({TypeAndEnter(path)});  // Open… takes the whole path typed
    AppOpenFont();
  }
  ASSERT_EQ(MListSize(DocumentWindowList()), 1);
  const ObjRef reopened = DocumentOfWindow(MListAt(DocumentWindowList(), 0));
  EXPECT_EQ(DocumentPath(reopened), path);
  const ObjRef font = TagObject(reopened, kTagFont);
  for (int32_t code : {65, 66, 67}) {
    bool created = false;
    const ObjRef glyph = FontGetChar(font, code, &created, false);
    ASSERT_NE(glyph, kNullObject) << code;
    EXPECT_EQ(TagReal(glyph, kTagWidth), (400 + code) * 65536) << code;
  }
  EXPECT_EQ(SaveAsInitialName(reopened), "Road.qlm");
}

TEST_F(DocumentPromptsTest, WithoutACurrentFontTheMainWindowsDocumentIsSaved) {
  const ObjRef document = NewDocumentWithGlyphs();
  PostAppFact(Fact::kFont, kNullObject);
  PostAppFact(Fact::kMainWindow, WindowOfDocument(document));
  {
    Script script({TypeAndEnter(folder + "/Main")});  // a typed path names the file's place
    Send(view, kMsgDoSaveAs);
  }
  EXPECT_EQ(DocumentPath(document), folder + "/Main.qlm");
  {
    Script script({TypeAndEnter(folder), TypeAndEnter("Other")});
    Send(view, kMsgDoSaveAs);
  }
  EXPECT_EQ(DocumentPath(document), folder + "/Other.qlm");
}

TEST_F(DocumentPromptsTest, ACancelledSaveWritesNothing) {
  const ObjRef document = NewDocumentWithGlyphs();
  {
    Script script({TypeAndEnter(folder), [] { winapi::headless::PressKey(VK_ESCAPE); }});
    Send(view, kMsgDoSave);  // no file yet: Save asks where
  }
  EXPECT_EQ(DocumentPath(document), "");
  EXPECT_TRUE(DocIsDirty(document));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace app::documents::testing
