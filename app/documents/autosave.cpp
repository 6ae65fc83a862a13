#include "app/documents/autosave.h"

#include <sys/stat.h>

#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"

namespace app::documents {
namespace {

constexpr uint16_t kTagTempFile = 64;
constexpr int16_t kErrFileAccessDenied = 5;

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string AutosaveName(const std::string& name) {
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  return base + " (Autosaved)." + extension;
}

std::string AutosavePath(const std::string& documentPath) {
  const size_t slash = documentPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : documentPath.substr(0, slash + 1);
  return folder + AutosaveName(documentPath.substr(slash == std::string::npos ? 0 : slash + 1));
}

bool AutosaveDocument(ObjRef document) {
  const std::string path = DocumentPath(document);
  if (path.empty() || !PathExists(path.c_str()) || !DocIsDirty(document) || TagObject(document, kTagFont) == kNullObject) {
    return false;
  }
  std::string target;
  if (TagKnown(document, kTagTempFile) && TagObject(document, kTagTempFile) != kNullObject) {
    target = MFileGetPathname(*FileOfObject(TagObject(document, kTagTempFile)));
  } else {
    target = AutosavePath(path);
    PutObject(document, kTagTempFile, kTagTransient | kTagHandOver, NewFileObject(NewMFile(target, nullptr)));
  }
  if (IsSymbolicLink(target)) Failure(kErrFileAccessDenied, 0);
  // Writing marks the document clean; an autosave copy leaves its changes unsaved. (It was
  // saved before: it has a file of its own.)
  WithCleanupOnFailure([&] { QlmDocSave(document, target); }, [&] { DocMakeDirty(document, true); });
  DocMakeDirty(document, true);
  return true;
}

void AutosaveAll() {
  EachWindow(
      kClassQKWindow,
      [](ObjRef window, void*) {
        if (const ObjRef document = DocumentOfWindow(window); document != kNullObject && WinGetParent(window) == window) {
          AutosaveDocument(document);
        }
      },
      nullptr);
}

}  // namespace app::documents
