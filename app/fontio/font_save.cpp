// Saving a document in its database file. The whole graph is written to a temporary file
// made in the target's folder, which replaces the target only once it is complete and
// flushed: a failed save never touches the old file.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/fontio/font_rw.h"
#include "app/fontio/save_failure.h"
#include "app/fontio/save_services.h"
#include "bytes/safe_replace.h"
#include "model/bitmaps/display_strike.h"
#include "model/document/font_autoinfo.h"
#include "model/document/font_document.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/work/progress_window.h"

namespace fontio {
namespace {

constexpr uint16_t kTagFile = 21;
constexpr uint16_t kTagTempFile = 64;
constexpr uint16_t kFileEntryFlags = kTagTransient | kTagHandOver;  // never written with the document
constexpr int16_t kProgressDialog = 146;

struct SaveState {
  SaveServices services;
  WindowRefresher refresher;
};

SaveState& SaveHooks() {
  static SaveState state;
  return state;
}

ObjRef FileEntry(ObjRef document, uint16_t tag) {
  return TagKnown(document, tag) ? TagObject(document, tag) : kNullObject;
}

std::string PathOfEntry(ObjRef document, uint16_t tag) {
  const ObjRef file = FileEntry(document, tag);
  return file != kNullObject ? MFileGetPathname(*FileOfObject(file)) : std::string();
}

// A file that exists and may not be written: one this user may not write, or one whose mode
// lets no one write it (which the system's superuser could still write over).
bool IsReadOnlyFile(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return false;
  return access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0;
}

std::string ChooseFile(ObjRef document) {
  if (SaveHooks().services.choose_file) return SaveHooks().services.choose_file(document);
  const FileRef picked = MFilePromptSave(nullptr);
  return picked ? MFileGetPathname(*picked) : std::string();
}

// The progress window of a save, shown at once with a running bar, and the busy cursor; a
// save goes on without them where no window can be shown.
class SaveProgress {
 public:
  SaveProgress() {
    open_ = TryWithFrame(
        [] {
          ui::framework::ProgressOpen(kProgressDialog, ui::framework::kProgressMarqueeMode, 0, 0, 0, true, false);
          ui::framework::ProgressSetTextKey(u"Writing Quillamander database...");
        },
        [](int16_t, int32_t) {});
  }
  ~SaveProgress() {
    if (open_) ui::framework::ProgressClose();
    ui::framework::SetBusyCursor(false);
  }
  SaveProgress(const SaveProgress&) = delete;
  SaveProgress& operator=(const SaveProgress&) = delete;

 private:
  bool open_ = false;
};

// Writes the document's graph to `path` through a temporary file beside it, which the
// document's `tempfile` names while it is written.
void WriteDatabaseFile(ObjRef document, const std::string& path) {
  // A file chosen over one that may not be written is refused, not replaced.
  if (IsReadOnlyFile(path)) Failure(kErrFileAccessDenied, 0);
  auto heap = std::make_shared<HeapStream>();
  FontWrite(document, heap);
  bytes::FileReplacement file(path);
  if (!file.ok()) return RaiseSaveFailure(file.error(), path);
  PutObject(document, kTagTempFile, kFileEntryFlags, NewFileObject(NewMFile(file.temporaryPath(), nullptr)));
  const auto content = heap->Bytes();
  const bool written = file.Write(content.data(), content.size()) && file.Commit();
  RemoveTag(document, kTagTempFile);
  if (!written) RaiseSaveFailure(file.error(), path);
}

// Everything before the graph is written: the document trimmed, the glyphs' cached
// renderings let go and the display caches emptied, the encoding the font was saved with
// kept as its original one.
void PrepareForWriting(ObjRef document, ObjRef font) {
  Send(document, kMsgTrimDict, 0);
  bitmaps::FontViewVisitGlyphBitmaps(font, true);
  if (const ObjRef cache = FileEntry(document, kTagScreenCache)) MListDelAll(cache);
  if (const ObjRef encoding = TagObject(font, kTagEncoding))
    PutObject(font, kTagOriginalEncoding, kTagHandOver, static_cast<ObjRef>(Send(encoding, kMsgClone)));
}

}  // namespace

void SetSaveServices(SaveServices services) {
  SaveHooks().services = std::move(services);
}
const SaveServices& CurrentSaveServices() {
  return SaveHooks().services;
}
void SetSaveWindowRefresher(WindowRefresher refresher) {
  SaveHooks().refresher = std::move(refresher);
}

void RefreshDocumentWindow(ObjRef document, const WindowRefresh& how) {
  if (SaveHooks().refresher) SaveHooks().refresher(document, how);
}

std::string SuggestedDatabaseName(ObjRef font) {
  std::string name;
  if (!TagDictCopyString(font, kTagPostScriptFontName, &name) || name.empty()) TagDictCopyString(font, kTagName, &name);
  // Font data never adds a folder to the path: separators and control characters go.
  std::string component;
  for (char c : name)
    if (c != '/' && static_cast<unsigned char>(c) >= 0x20) component.push_back(c);
  while (!component.empty() && component.front() == '.') component.erase(component.begin());
  if (component.empty()) component = "Untitled";
  return component + ".qlm";
}

std::string OpenForWrite(ObjRef font, bool saveAs) {
  const ObjRef document = TagObject(font, kTagDocument);
  if (FileEntry(document, kTagFile) == kNullObject || saveAs) {
    const std::string path = ChooseFile(document);
    if (path.empty()) Failure(kErrNone, 0);
    const ObjRef file = Retain(NewFileObject(NewMFile(path, nullptr)));
    const bool busy = FindOpenDocumentForFile(file, document) != kNullObject;
    if (!busy) PutObject(document, kTagFile, kFileEntryFlags, file);
    Release(file);
    if (busy) Failure(kErrFileBusy, 0);
    RefreshDocumentWindow(document, {.title = true});
  }
  // What an earlier save left behind goes.
  if (const std::string left = PathOfEntry(document, kTagTempFile); !left.empty()) {
    unlink(left.c_str());
    RemoveTag(document, kTagTempFile);
  }
  return PathOfEntry(document, kTagFile);
}

void FontWriteDB(ObjRef font, bool saveAs) {
  const ObjRef document = TagObject(font, kTagDocument);
  if (IsReadOnlyFile(PathOfEntry(document, kTagFile))) saveAs = true;
  FontAutocalcDimensions(font);
  // A save that fails leaves the document with the file it had: a new name chosen for it
  // names no file that holds it.
  const ObjRef previous = Retain(FileEntry(document, kTagFile));
  std::string path;
  WithCleanupOnFailure(
      [&] {
        path = OpenForWrite(font, saveAs);
        SaveProgress progress;
        WithCleanupOnFailure(
            [&] {
              PrepareForWriting(document, font);
              WriteDatabaseFile(document, path);
            },
            [&] {
              if (FileEntry(document, kTagFile) != previous) {
                PutObject(document, kTagFile, kFileEntryFlags, previous);
                RefreshDocumentWindow(document, {.title = true, .invalidate = true});
              } else {
                RefreshDocumentWindow(document, {.invalidate = true});
              }
            });
        DocMakeDirty(document, false);
        DocMakeSaved(document);
        RefreshDocumentWindow(document, {.title = true, .invalidate = true});
      },
      [&] { Release(previous); });
  Release(previous);
  if (SaveHooks().services.add_recent) SaveHooks().services.add_recent(path);
}

}  // namespace fontio
