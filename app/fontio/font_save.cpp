// Saving a document in its database file. The whole graph is written to a temporary file
// made in the target's folder, which replaces the target only once it is complete and
// flushed: a failed save never touches the old file.
#include <string>

#include "app/fontio/font_rw.h"
#include "model/document/document_file.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"

namespace fontio {
namespace {

constexpr uint16_t kTagFile = 21;
constexpr uint16_t kTagScreenCache = 58;
constexpr uint16_t kTagPostScriptFontName = 101;
constexpr uint32_t kWriteAccess = 2;

ObjRef DocumentFile(ObjRef document) {
  return TagKnown(document, kTagFile) ? TagObject(document, kTagFile) : kNullObject;
}

}  // namespace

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
  if (DocumentFile(document) == kNullObject || saveAs) {
    const FileRef picked = MFilePromptSave(nullptr);
    if (!picked) Failure(kErrNone, 0);
    const ObjRef file = Retain(NewFileObject(picked));
    const bool busy = FindOpenDocumentForFile(file, document) != kNullObject;
    if (!busy) PutObject(document, kTagFile, kTagTransient, file);
    Release(file);
    if (busy) Failure(kErrFileBusy, 0);
  }
  return MFileGetPathname(*FileOfObject(DocumentFile(document)));
}

void FontWriteDB(ObjRef font, bool saveAs) {
  const ObjRef document = TagObject(font, kTagDocument);
  if (const ObjRef file = DocumentFile(document)) {
    const MFile& target = *FileOfObject(file);
    if (MFileExists(target) && !MFileAccessCheck(target, kWriteAccess)) saveAs = true;
  }
  const std::string path = OpenForWrite(font, saveAs);
  Send(document, kMsgTrimDict, 0);
  if (const ObjRef cache = TagKnown(document, kTagScreenCache) ? TagObject(document, kTagScreenCache) : kNullObject)
    MListDelAll(cache);
  if (const ObjRef encoding = TagObject(font, kTagEncoding))
    PutObject(font, kTagOriginalEncoding, kTagHandOver, static_cast<ObjRef>(Send(encoding, kMsgClone)));
  QlmDocSave(document, path);
}

}  // namespace fontio
