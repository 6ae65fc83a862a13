/*
 * Keeps the table of open document windows and runs the work around it: making, opening, saving,
 * reverting and closing documents. Opening reads a file into a document, hands each font read to
 * ShowOpenedFont, and that shows the font's document in a window from the installed maker or the
 * plain default. AttachDocumentToWindow gives the table its own reference to the document, and
 * ForgetWindowDocument or ResetDocuments gives it back. Closing and reverting look the document up
 * by window, and cancelling a close travels as a failure with code kErrNone, so callers must let
 * it pass. InstallDocumentMethods has to run before saves and the open-file check can reach this
 * table.
 */
#include "app/documents/documents.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "app/documents/command_texts.h"
#include "app/documents/document_window.h"
#include "app/documents/file_commands.h"
#include "app/documents/main_menu.h"
#include "app/documents/recent_files.h"
#include "app/fontio/font_rw.h"
#include "app/fontio/save_services.h"
#include "bytes/whole_file.h"
#include "model/bitmaps/display_strike.h"
#include "model/document/document_file.h"
#include "model/document/font_autoinfo.h"
#include "model/document/font_document.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/dict.h"
#include "runtime/core/atom.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/database.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/app/application.h"
#include "ui/framework/windows/mdi_client.h"
#include "ui/framework/windows/window.h"
#include "winapi/mdi.h"
#include "winapi/user.h"

namespace app::documents {
namespace {

constexpr uint16_t kTagFile = 21;
constexpr uint16_t kTagImportedFile = 116;
constexpr uint16_t kTagTempFile = 64;
constexpr uint16_t kFileEntryFlags = kTagTransient | kTagHandOver;  // never written with the document

// The save alert's third button. Its middle button is Cancel, so that the Cancel identifier
// (and with it Escape and the close box) never means Don't Save.
constexpr int kAnswerDontSave = 7;  // No

// The one state shared by the functions below. Each entry of the map owns one reference to its
// document, so whoever adds, replaces or erases an entry must retain or release to match.
struct DocumentState {
  FontFileReader reader = nullptr;
  DocumentWindowMaker maker = nullptr;
  std::map<ObjRef, ObjRef> documents;  // window -> document (retained)
  ObjRef reverting = kNullObject;      // the document whose file is being read again
};

DocumentState& DocumentsState() {
  static DocumentState state;
  return state;
}

// The document being reverted is left out: its file is read again while its window still
// shows it, and that file must not count as open already.
void WalkOpenDocuments(OpenDocumentRoutine routine, void* data) {
  // The walk runs over a copy of the map, so a routine that attaches or forgets a window does not
  // upset the iteration. A document attached to two windows is handed to the routine twice.
  const auto windows = DocumentsState().documents;
  const ObjRef reverting = DocumentsState().reverting;
  for (const auto& [window, document] : windows) {
    if (document != reverting) routine(document, data);
  }
}

ObjRef FileEntry(const std::string& path) { return NewFileObject(NewMFile(path, nullptr)); }

// Answers an empty path when the entry is absent, null or not a file object. Callers rely on that
// to tell "no such file" from a real path, and OpenDocumentFile stores a null entry to get this
// answer.
std::string FilePathOf(ObjRef document, uint16_t tag) {
  if (!TagKnown(document, tag)) return {};
  const ObjRef file = TagObject(document, tag);
  if (file == kNullObject || !IsKindOf(file, kClassMFile)) return {};
  return MFileGetPathname(*FileOfObject(file));
}

std::string FontName(ObjRef document) {
  const ObjRef font = TagObject(document, kTagFont);
  if (font == kNullObject) return {};
  // The family name is preferred and the plain name is the fallback; an empty string counts as
  // missing, so the search goes on to the next tag.
  for (uint16_t tag : {kTagFamilyName, kTagName}) {
    if (const char* text = TagDictGetCString(font, tag); text && *text) return text;
  }
  return {};
}

bool FileExists(const std::string& path) { return !path.empty() && PathExists(path.c_str()); }

// The default window of a document until the font window installs its own: a plain document
// window of the MDI client, titled with the font's name.
ObjRef PlainDocumentWindow(ObjRef document) {
  const ObjRef window = NewDocumentWindow(kClassQKWindow, 1);
  // The attachment takes its own reference, so the window keeps the document alive after the code
  // that made it lets go.
  AttachDocumentToWindow(window, document);
  return window;
}

// Creates the native window by sending WM_MDICREATE to the MDI client and stores the handle in the
// window object. Without a client window no message is sent, and the null handle ends in the same
// failure as a refused creation.
intptr_t MakeDocumentWindow(uint32_t self, MessageArgs) {
  HWND client = ui::framework::MDIClientWindowHandle();
  constexpr int kWidth = 480, kHeight = 360;  // the client cascades the position
  MDICREATESTRUCTW create{u"MDOCUMENT", u"", nullptr, CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight, 0, 0};
  HWND hwnd = client ? reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, LPARAM(&create))) : nullptr;
  if (!hwnd) Failure(kErrNotEnoughMemory, 0);
  ui::framework::SetWindowHandleField(self, hwnd);
  return 0;
}

void TitleWindow(ObjRef window, ObjRef document) {
  std::string title = FontName(document);
  if (title.empty()) title = Localized("Untitled");
  SetWindowTitle(window, title);
}

// Shows a font read into its document: fresh caches, the source remembered, clean state.
ObjRef ShowOpenedFont(ObjRef font, const std::string& path) {
  const ObjRef document = TagObject(font, kTagDocument);
  FontBuildNames(font, false);
  bitmaps::FontViewVisitGlyphBitmaps(font, false);
  // Cached screen images may date from before this font was read, so an existing cache list is
  // emptied before the window first draws.
  if (TagKnown(document, kTagScreenCache)) {
    if (const ObjRef cache = TagObject(document, kTagScreenCache)) MListDelAll(cache);
  }
  // The source is recorded before the window is shown. BringOpenFileForward finds a document by
  // this entry when it has no file of its own.
  PutObject(document, kTagImportedFile, kFileEntryFlags, FileEntry(path));
  ShowDocumentWindow(document);
  if (DocIsSaved(document)) DocMakeSaved(document);
  if (const ObjRef menu = ui::framework::MenuBar()) {
    const ObjRef pairs = TagObject(font, kTagKernPairs);
    int32_t count = pairs != kNullObject ? DictGetCount(pairs) : 0;
    // Vertical pairs are looked at just when there are no horizontal ones. With 0 horizontal and
    // 12 vertical pairs the count becomes 12 and the clear kerning item is enabled; with 0 of both
    // the menu is left as it is.
    if (count == 0 && TagKnown(font, kTagVertKernPairs)) {
      if (const ObjRef vertical = TagObject(font, kTagVertKernPairs)) count = DictGetCount(vertical);
    }
    if (count > 0) MenuEnableList(menu, kEnableState, {kItemClearKerning});
  }
  return font;
}

// The window of a document already showing the file comes to the front (where it is, as large
// as it is).
void BringOpenFileForward(const std::string& path) {
  for (const auto& [window, document] : DocumentsState().documents) {
    const std::string own = FilePathOf(document, kTagFile);
    // The document's own file decides when it has one, and the imported path is compared only when
    // it has none. A document imported from one file and saved to another therefore answers to the
    // saved one.
    if ((own.empty() ? FilePathOf(document, kTagImportedFile) : own) == path) Send(window, kMsgMWinOrderFront);
  }
}

// A file taken for a document by its name alone that does not begin as one (neither packed
// nor plain) is refused from its first bytes, as reading it whole would refuse it.
void RefuseWhatBeginsAsNoDocument(const std::string& path) {
  std::vector<uint8_t> head;
  // An unreadable file or one shorter than eight bytes passes here without a failure, so that the
  // reader that follows reports the more exact reason.
  if (!bytes::ReadFileHead(path, &head, 8) || head.size() < 8) return;  // the reader says why
  uint8_t plain[8];
  ComplementSignature("Qlm4", plain);
  // Refusal needs both tests to miss: the head matches neither packed signature and also differs
  // from the eight bytes built for a plain document.
  if (MatchAltHeader(head.data(), {"Cff1", "Cff2"}) == 0 && !std::equal(head.begin(), head.end(), plain))
    Failure(kErrDatabaseFormat, 0);
}

// A file that is open already (failure -49) brings its window forward; the failure goes on.
ObjRef ReadFontFile(ObjRef document, const std::string& path) {
  ObjRef read = kNullObject;
  TryWithFrame(
      [&] {
        // An installed reader takes precedence over the font reader chain. The handler below
        // raises the failure again, so the return after it is reached only when the read
        // succeeded.
        read = (DocumentsState().reader ? DocumentsState().reader : fontio::OpenFontIntoDocument)(
            document, path);
      },
      [&](int16_t code, int32_t extra) {
        if (code == kErrFileBusy) BringOpenFileForward(path);
        Failure(code, extra);
      });
  return read;
}

}  // namespace

std::string UntitledFamilyName() {
  const std::string base = Localized("Untitled");
  std::string name = base;
  // With "Untitled" and "Untitled 2" open, the loop tries "Untitled", then "Untitled 2", and stops
  // at "Untitled 3". Each try is built from the base, so numbers do not pile up as in "Untitled 2
  // 3".
  for (int n = 2; IsFontFamilyOpen(name); ++n) name = base + " " + std::to_string(n);
  return name;
}

ObjRef NewUntitledDocument() {
  // This reference keeps the document alive until a window has attached it. It is released on both
  // ways out, so the caller gets a document held by its window and owns no reference itself.
  const ObjRef document = Retain(ObjRef(SendToClass(kClassQlmDoc, kMsgNew)));
  ObjRef window = kNullObject;
  WithCleanupOnFailure(
      [&] {
        const ObjRef font = TagObject(document, kTagFont);
        TagDictPutString(font, kTagFamilyName, 0, UntitledFamilyName());
        FontBuildNames(font, true);
        window = ShowDocumentWindow(document);
      },
      [&] {
        // The window is still null when ShowDocumentWindow itself failed, since that function
        // closes its own window; closing it here covers a failure after it was assigned.
        if (window != kNullObject) Send(window, kMsgMWinClose);
        Release(document);
      });
  Release(document);
  return document;
}

void SetFontFileReader(FontFileReader reader) {
  DocumentsState().reader = reader;
}

// Looks at the content first, then at the name. A packed file is recognised whatever it is called,
// while a plain one needs the extension in upper or lower case, so "Test.QLM" counts too.
bool IsDocumentFile(const std::string& path) {
  std::vector<uint8_t> header;
  if (bytes::ReadFileHead(path, &header, 8) && header.size() == 8 && MatchAltHeader(header.data(), {"Cff1", "Cff2"}) != 0) {
    return true;
  }
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && strcasecmp(path.c_str() + dot, ".qlm") == 0;
}

ObjRef OpenDocumentFile(const std::string& path) {
  ObjRef result = kNullObject;
  ObjRef held = kNullObject;  // the document this function still owns
  WithCleanupOnFailure(
      [&] {
        if (IsDocumentFile(path)) {
          // The name alone may have brought the file here, so its first bytes are checked before
          // the whole document is read.
          RefuseWhatBeginsAsNoDocument(path);
          held = QlmDocOpen(path);
          PutObject(held, kTagFile, kFileEntryFlags, FileEntry(path));
          DocMakeSaved(held);
          result = ShowOpenedFont(TagObject(held, kTagFont), path);
          // ShowOpenedFont recorded the path as an imported source, but this document has the path
          // as its own file. Clearing the entry keeps ImportedFilePath empty for it.
          PutObject(held, kTagImportedFile, kFileEntryFlags, kNullObject);
          // Comes last because the entries written above and the work of showing the font may have
          // marked the document as changed.
          DocMakeDirty(held, false);
        } else {
          held = Retain(ObjRef(SendToClass(kClassQlmDoc, kMsgNew)));
          ObjRef read = ReadFontFile(held, path);
          if (read != kNullObject && IsKindOf(read, kClassOidArray) && ArrayGetCount(read) == 0) {
            Release(read);  // an empty list: nothing was read
            read = kNullObject;
          }
          // Nothing was read: this leaves only the inner routine, so the recent files stay
          // unchanged, the held document is released below and the answer is null.
          if (read == kNullObject) return;
          if (IsKindOf(read, kClassOidArray)) {
            // The array belongs to this function and is released whether showing its fonts
            // succeeds or fails. The list in the next branch is only read and not released here.
            WithCleanupOnFailure(
                [&] {
                  for (int32_t i = 0; i < ArrayGetCount(read); ++i) {
                    if (const ObjRef font = OidArrayGet(read, uint16_t(i))) result = ShowOpenedFont(font, path);
                  }
                },
                [&] { Release(read); });
            Release(read);
          } else if (IsKindOf(read, kClassMList)) {
            for (int32_t i = 0; i < MListSize(read); ++i) {
              if (const ObjRef font = MListAt(read, i)) result = ShowOpenedFont(font, path);
            }
          } else {
            result = ShowOpenedFont(read, path);
          }
        }
        // Reached only after the fonts were shown without a failure, so a file that fails to open
        // is not added to the recent files here.
        TheRecentFiles().Append(path);
        UpdateRecentFilesMenu(ui::framework::MenuBar());
      },
      [&] {
        UpdateRecentFilesMenu(ui::framework::MenuBar());
        if (held != kNullObject) Release(held);
      });
  // Drops this function's own reference. A document that was shown lives on through its window's
  // entry; one that was not shown has nothing in the table to hold it.
  if (held != kNullObject) Release(held);
  return result;
}

void SetDocumentWindowMaker(DocumentWindowMaker maker) {
  DocumentsState().maker = maker;
}

ObjRef ShowDocumentWindow(ObjRef document) {
  // The maker runs outside the cleanup, because until it returns there is no window to close. Once
  // there is one, a failure in titling it or bringing it forward closes it again.
  const ObjRef window =
      DocumentsState().maker ? DocumentsState().maker(document) : PlainDocumentWindow(document);
  WithCleanupOnFailure(
      [&] {
        TitleWindow(window, document);
        Send(window, kMsgMWinOrderFront);
      },
      [&] { Send(window, kMsgMWinClose); });
  return window;
}

void AttachDocumentToWindow(ObjRef window, ObjRef document) {
  auto& documents = DocumentsState().documents;
  // The new document is retained before the old one is released, so attaching the same document to
  // the same window again cannot drop its last reference in between.
  Retain(document);
  if (auto found = documents.find(window); found != documents.end()) Release(found->second);
  documents[window] = document;
}

ObjRef DocumentOfWindow(ObjRef window) {
  const ObjRef top = WinGetTopParent(window, 0);
  // The window itself is tried first, then the top of its tree, so a view inside a document window
  // also leads to the document.
  for (ObjRef w : {window, top}) {
    if (auto found = DocumentsState().documents.find(w); found != DocumentsState().documents.end())
      return found->second;
  }
  return kNullObject;
}

ObjRef WindowOfDocument(ObjRef document) {
  // When several windows show the document, the first in the map's order is the answer.
  for (const auto& [window, shown] : DocumentsState().documents) {
    if (shown == document) return window;
  }
  return kNullObject;
}

std::string DocumentPath(ObjRef document) { return FilePathOf(document, kTagFile); }
std::string ImportedFilePath(ObjRef document) { return FilePathOf(document, kTagImportedFile); }

void SaveDocument(ObjRef document) { fontio::FontWriteDB(TagObject(document, kTagFont), false); }

void SaveDocumentAs(ObjRef document, const std::string& path) {
  // The file is chosen already: the database writer's dialog answers it.
  const fontio::SaveServices installed = fontio::CurrentSaveServices();
  // Only the choice of file is replaced; the other services, such as the one that updates the
  // recent files, stay as installed.
  fontio::SaveServices chosen = installed;
  chosen.choose_file = [&path](ObjRef) { return path; };
  fontio::SetSaveServices(chosen);
  // The routine holds a reference to the caller's path, so the installed services must be back
  // before this function returns, after a failure as well as after success.
  WithCleanupOnFailure([&] { fontio::FontWriteDB(TagObject(document, kTagFont), true); },
                       [&] { fontio::SetSaveServices(installed); });
  fontio::SetSaveServices(installed);
}

ObjRef RevertDocumentWindow(ObjRef window) {
  const ObjRef document = DocumentOfWindow(window);
  if (document == kNullObject) return kNullObject;
  std::string path = DocumentPath(document);
  // A document with no file of its own goes back to the font file it was imported from; with
  // neither path there is nothing to revert to.
  if (path.empty()) path = FilePathOf(document, kTagImportedFile);
  if (path.empty()) return kNullObject;
  if (!FileExists(path)) {
    ShowAlert(0x24, {"Close", {}, {}}, "Cannot revert to saved file.",
              FillPlaceholders("The file does not exist on the path stored as a source:\n%@", {path}), {});
    return kNullObject;
  }
  const std::string name = FontName(document);
  if (!AnsweredFirstButton(ShowAlert(0x24, {"Revert", "Cancel", {}}, "Revert to last version saved?",
                                     "Your current changes will be lost.", {name}))) {
    return kNullObject;
  }
  // The file is read before the window goes: a file that cannot be read leaves the document
  // and its changes where they were.
  const ObjRef top = WinGetTopParent(window, 0);
  ObjRef font = kNullObject;
  // Set only while the file is opened and cleared on both ways out. Left set, it would hide this
  // document from every later walk of the open documents.
  DocumentsState().reverting = document;
  WithCleanupOnFailure([&] { font = OpenDocumentFile(path); },
                       [] { DocumentsState().reverting = kNullObject; });
  DocumentsState().reverting = kNullObject;
  if (font == kNullObject) return kNullObject;
  // The user has already agreed to lose the changes, so the document is marked clean before its
  // old window is told to close.
  DocMakeDirty(document, false);
  Send(top, kMsgMWinClose);
  return WindowOfDocument(TagObject(font, kTagDocument));
}

// Returning normally means the window may close; a failure means it must stay. A window without a
// document, or with an unchanged one, passes without a question.
void AskToSaveChanges(ObjRef window) {
  const ObjRef document = DocumentOfWindow(window);
  if (document != kNullObject && DocIsDirty(document)) {
    Send(window, kMsgMWinOrderFront);
    // The dots announce that a file dialog follows, which is the case for a document not saved
    // before.
    const char* save = DocIsSaved(document) ? "Save" : "Save...";
    const int answer = ShowAlert(36, {save, "Cancel", "Don't Save"},
                                 "Do you want to save the changes you made in the document \"%@\"?",
                                 "Your changes will be lost if you don't save them.", {FontName(document)});
    if (AnsweredFirstButton(answer)) {
      // The handler swallows the failure after reporting it, so this flag is what remembers that
      // the save did not finish. The cancel failure raised afterwards keeps the window open
      // without a second report.
      bool saved = false;
      TryWithFrame(
          [&] {
            SaveDocument(document);
            saved = true;
          },
          [](int16_t code, int32_t extra) {
            // A cancelled save dialog arrives as kErrNone and is not reported, since the user
            // caused it.
            if (code != kErrNone && ui::framework::TheApp()) Send(ui::framework::TheApp(), kMsgMAppNotify, code, extra);
          });
      if (!saved) Failure(kErrNone, 0);
    } else if (answer == kAnswerDontSave) {
      const std::string temporary = FilePathOf(document, kTagTempFile);
      if (FileExists(temporary)) std::remove(temporary.c_str());
      DocMakeDirty(document, false);  // answered: closing asks no more
    } else {
      Failure(kErrNone, 0);
    }
  }
}

void CloseDocumentWindow(ObjRef window) {
  // A cancel or a failed save leaves through a failure here, so the close message below is not
  // sent.
  AskToSaveChanges(window);
  Send(window, kMsgMWinClose);
}

void ForgetWindowDocument(ObjRef window) {
  auto& documents = DocumentsState().documents;
  if (auto found = documents.find(window); found != documents.end()) {
    const ObjRef document = found->second;
    // The entry goes before the reference does, so the table does not lead to a document that the
    // release may free.
    documents.erase(found);
    Release(document);
  }
}

void InstallDocumentMethods() {
  DefineMethod(kClassQKWindow, kMsg_MWinMakeWindow, MakeDocumentWindow);
  SetOpenDocumentWalker(WalkOpenDocuments);
  // A save asks for its file through the documents' save dialog and puts the file at the top
  // of the recent files; until the font window installs its own, the plain window's title
  // follows the font.
  fontio::SetSaveServices({AskSavePath, [](const std::string& path) {
                             TheRecentFiles().Append(path);
                             UpdateRecentFilesMenu(ui::framework::MenuBar());
                           }});
  fontio::SetSaveWindowRefresher([](ObjRef document, const fontio::WindowRefresh& how) {
    // Only a title change matters to the plain window; other kinds of refresh leave the window
    // null and do nothing.
    const ObjRef window = how.title ? WindowOfDocument(document) : kNullObject;
    if (window != kNullObject) TitleWindow(window, document);
  });
}

void ResetDocuments() {
  // The references must be given back before the state is replaced, since dropping the map does
  // not release them. The new state also forgets the installed reader and window maker.
  for (auto& [window, document] : DocumentsState().documents) Release(document);
  DocumentsState() = DocumentState{};
  SetOpenDocumentWalker(nullptr);
  fontio::SetSaveServices({});
  fontio::SetSaveWindowRefresher({});
}

}  // namespace app::documents
