#include "app/documents/bridge_reader.h"

#include <unistd.h>

#include "bridge/library_open.h"
#include "runtime/core/failure.h"
#include "runtime/io/database.h"

namespace app::documents {
namespace {

constexpr int32_t kLibraryUnreadable = -3;
constexpr int16_t kErrFileNotFound = 2;
constexpr int16_t kErrFileAccessDenied = 5;

}  // namespace

ObjRef ReadFontThroughBridge(ObjRef, const std::string& path) {
  int32_t status = 0;
  const ObjRef fonts = bridge::OpenFontThroughLibrary(path.c_str(), &status, 0);
  if (fonts != kNullObject) return fonts;
  if (status == kLibraryUnreadable) Failure(::access(path.c_str(), F_OK) != 0 ? kErrFileNotFound : kErrFileAccessDenied, 0);
  if (status != 0) Failure(kErrDatabaseFormat, status);
  return kNullObject;
}

}  // namespace app::documents
