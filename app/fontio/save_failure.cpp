/*
 * Turns the errno of a failed save into a failure code and raises it. A dangling link is tested
 * for first, then a fixed table is searched, with a short write as the fallback. The errno travels
 * as an argument because the link test makes system calls of its own, which can overwrite the
 * global one.
 */
#include "app/fontio/save_failure.h"

#include <sys/stat.h>

#include <cerrno>

#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "runtime/io/text_stream.h"

namespace fontio {
namespace {

constexpr int kSaveTheDocument = 2;

struct SaveFailureRow {
  int error;
  int16_t code;
};

constexpr SaveFailureRow kSaveFailures[] = {
    {EACCES, kErrFileAccessDenied}, {EPERM, kErrFileAccessDenied}, {EROFS, kErrFileAccessDenied},
    {ENOSPC, kErrDiskFull},         {EDQUOT, kErrDiskFull},         {EFBIG, kErrFileTooLarge},
    {EISDIR, kErrFolderInTheWay},   {ELOOP, kErrLinkLoop},          {ENAMETOOLONG, kErrNameTooLong},
    {ENOENT, kErrFolderNotFound},   {ENOTDIR, kErrFolderNotFound},
};

// A link whose file cannot be made: the place it points to does not exist.
bool IsDanglingLink(const std::string& path) {
  struct stat info {};
  // lstat examines the link itself, stat follows it; st_mode has to be tested before stat reuses
  // the buffer.
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && stat(path.c_str(), &info) != 0;
}

}  // namespace

int16_t SaveFailureCode(int error, const std::string& path) {
  // Must precede the table, which would answer kErrFolderNotFound for both errors.
  if ((error == ENOENT || error == ENOTDIR) && IsDanglingLink(path)) return kErrDanglingLink;
  for (const SaveFailureRow& row : kSaveFailures)
    if (row.error == error) return row.code;
  return kErrShortWrite;
}

void RaiseSaveFailure(int error, const std::string& path) {
  const int16_t code = SaveFailureCode(error, path);
  Failure(code, code == kErrFileAccessDenied ? 0 : FailureOperation(kSaveTheDocument));
}

}  // namespace fontio
