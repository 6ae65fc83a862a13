#include "model/document/document_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "model/document/font_document.h"
#include "runtime/core/failure.h"
#include "runtime/io/database.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/mfile.h"
#include "runtime/io/object_stream.h"
#include "runtime/io/text_stream.h"

namespace {

void RaiseWriteFailure(int error) {
  Failure(error == EACCES || error == EPERM || error == EROFS ? kErrFileAccessDenied : kErrShortWrite, 0);
}

}  // namespace

void QlmDocSave(ObjRef document, const std::string& path) {
  auto heap = std::make_shared<HeapStream>();
  // A document saved again is about as large as the last one saved: the room is taken once,
  // with a little to spare, instead of the bytes being copied at each step of growth.
  static int32_t lastSaved = 0;
  heap->Reserve(static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{lastSaved} + lastSaved / 8)));
  ObjectFilter filter;
  filter.FilerWrite(document, heap);
  lastSaved = heap->GetEnd();
  bytes::FileReplacement file(path);
  if (!file.ok()) return RaiseWriteFailure(file.error());
  const auto content = heap->Bytes();
  if (!file.Write(content.data(), content.size()) || !file.Commit()) return RaiseWriteFailure(file.error());
  if (IsKindOf(document, kClassQlmDoc)) {
    DocMakeDirty(document, false);
    DocMakeSaved(document);
  }
}

ObjRef QlmDocOpen(const std::string& path) {
  // The whole document is read before any of it is decoded. A file that cannot be opened fails
  // as missing or forbidden; one that opens but cannot be read through (a folder, a failing
  // device, more than the object stream's 32-bit positions address) fails as a short read.
  std::vector<uint8_t> content;
  bytes::ReadError error;
  if (!bytes::ReadWholeFile(path, &content, INT32_MAX, &error)) {
    if (error.opened) {
      Failure(kErrShortRead, 0);
    } else {
      Failure(error.cause == EACCES || error.cause == EPERM ? kErrFileAccessDenied : kErrFileNotFound, 0);
    }
    return kNullObject;
  }
  // The stream takes the read bytes themselves: the document is held once while decoded.
  std::shared_ptr<HeapStream> stream = HeapStream::Holding(std::move(content));
  ObjectFilter filter;
  const ObjRef root = filter.FilerRead(stream);
  if (root != kNullObject && !IsKindOf(root, kClassQlmDoc)) {
    Release(root);
    Failure(kErrDatabaseFormat, 0);
    return kNullObject;
  }
  return root;
}
