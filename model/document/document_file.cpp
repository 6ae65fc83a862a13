#include "model/document/document_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "bytes/safe_replace.h"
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
  ObjectFilter filter;
  filter.FilerWrite(document, heap);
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
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) {
    Failure(errno == EACCES ? kErrFileAccessDenied : kErrFileNotFound, 0);
    return kNullObject;
  }
  auto heap = std::make_shared<HeapStream>();
  std::vector<uint8_t> chunk(1 << 16);
  for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0;) {
    auto count = static_cast<int32_t>(n);
    heap->Write(count, chunk.data());
  }
  heap->SetPosition(0);
  ObjectFilter filter;
  const ObjRef root = filter.FilerRead(heap);
  if (root != kNullObject && !IsKindOf(root, kClassQlmDoc)) {
    Release(root);
    Failure(kErrDatabaseFormat, 0);
    return kNullObject;
  }
  return root;
}
