// Files, folders and file streams on POSIX.
#include "runtime/io/mfile.h"

#include "runtime/io/io_context.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/text_stream.h"

namespace {

// System errors reported by file deletion, as the failure codes the reports know.
struct ErrnoFailure {
  int error;
  int16_t code;
};
constexpr ErrnoFailure kDeleteFailures[] = {
    {ENOENT, 2},  {ENOTDIR, 3}, {EACCES, 5},     {EPERM, 5}, {EISDIR, 5},
    {EBUSY, 32},  {EROFS, 19},  {ENAMETOOLONG, 206},
};
constexpr int16_t kGeneralFailure = 31;

// Serves MDirSetCurrent as well as MFileDelete. EACCES, EPERM and EISDIR share code 5, and an
// error without a row, such as EIO, gives kGeneralFailure.
int16_t DeleteFailureCode(int error) {
  for (const ErrnoFailure& row : kDeleteFailures) {
    if (row.error == error) return row.code;
  }
  return kGeneralFailure;
}

// Access mask bits: generic and specific read and write rights.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kGenericAll = 0x10000000u;
constexpr uint32_t kReadRights = 0x120089u;
constexpr uint32_t kWriteRights = 0x120116u;

std::string CurrentDirectoryPath() {
  std::vector<char> buffer(PATH_MAX);
  // ERANGE means the path did not fit, so the buffer doubles and the call is repeated; other
  // errors are raised.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) FailOSError(kErrNotEnoughMemory);
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Hands errno back through error at once, before a later library call can change it. On success
// error is 0.
FILE* OpenWithErrno(const MFile& file, const char* mode, int& error) {
  std::string path = MFileGetPathname(file);
  errno = 0;
  FILE* f = std::fopen(path.c_str(), mode);
  error = f == nullptr ? errno : 0;
  return f;
}

// Only the two permission errors are told apart; the rest, a missing file included, are raised as
// kErrNotEnoughMemory.
void RaiseOpenFailure(int error) {
  Failure(error == EACCES || error == EPERM ? kErrFileAccessDenied : kErrNotEnoughMemory, 0);
}

// Reduces the comparison to -1, 0 or 1. The order is by byte value, so it depends on case and not
// on the locale.
int32_t CompareBytes(const std::string& a, const std::string& b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void RequireHandle(FILE* handle) {
  if (handle == nullptr) Failure(kErrNotEnoughMemory, 0);
}

}  // namespace

DirRef NewMDirCurrent() { return NewMDir(nullptr, CurrentDirectoryPath()); }

// Keeps the rule that a path which is not empty ends in a separator, so that names can simply be
// appended. Parent "/a" with "b" gives "/a/b/". With no parent and an empty path the result stays
// empty, which stands for the current folder.
DirRef NewMDir(const MDirectory* parent, std::string_view path) {
  std::string result;
  if (parent != nullptr) {
    result = parent->Path();
    if (!result.empty() && result.back() != kPathSeparator) result += kPathSeparator;
  }
  result += path;
  if (!result.empty() && result.back() != kPathSeparator) result += kPathSeparator;
  return std::make_shared<MDirectory>(std::move(result));
}

void MDirEach(const MDirectory& dir, const MDirEachCallback& callback) {
  std::string path = dir.Path().empty() ? "." : dir.Path();
  DIR* listing = opendir(path.c_str());
  if (listing == nullptr) return;
  // The listing includes the entries "." and "..", so a callback that descends into folders must
  // skip them.
  while (dirent* entry = readdir(listing)) {
    bool is_dir = false;
    if (entry->d_type == DT_DIR) {
      is_dir = true;
    } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // Some file systems do not give the type, and a link has to be followed to learn what it
      // leads to. A link to a folder therefore counts as a folder, and a broken link does not.
      struct stat info;
      std::string full = dir.Path() + entry->d_name;
      is_dir = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    const char* name = entry->d_name;
    // The empty handler drops a failure raised by the callback, so that the walk continues and
    // closedir is reached. The name belongs to the listing and may be overwritten by the next
    // readdir; a callback that keeps it must copy it.
    TryWithFrame([&] { callback(dir, name, is_dir); }, [](int16_t, int32_t) {});
  }
  closedir(listing);
}

std::string MDirGetName(const MDirectory& dir) { return dir.Path(); }

void MDirSetCurrent(const MDirectory& dir) {
  // An empty path is not replaced by "." here as in MDirEach: chdir rejects it with ENOENT, which
  // is raised as code 2.
  if (chdir(dir.Path().c_str()) != 0) Failure(DeleteFailureCode(errno), 0);
}

int32_t MDirCompare(const MDirectory& a, const MDirectory& b) {
  return CompareBytes(a.Path(), b.Path());
}

// Splits at the last separator: "sub/a.txt" in folder "/x/" becomes folder "/x/sub/" and name
// "a.txt".
FileRef NewMFile(std::string_view path, const DirRef& dir) {
  size_t cut = path.rfind(kPathSeparator);
  if (cut != std::string_view::npos) {
    // The folder part keeps its separator, so that a file at the root stays there.
    DirRef folder = NewMDir(dir.get(), path.substr(0, cut + 1));
    return std::make_shared<MFile>(std::move(folder), std::string(path.substr(cut + 1)));
  }
  // A bare name without a folder is tied to the current directory of this moment, so a later
  // MDirSetCurrent does not move it.
  DirRef folder = dir != nullptr ? dir : NewMDirCurrent();
  return std::make_shared<MFile>(std::move(folder), std::string(path));
}

void MFileCreate(const MFile& file) {
  std::string path = MFileGetPathname(file);
  // O_EXCL makes the call fail on an existing file, whose contents thus stay as they are. No
  // failure is reported, so the caller cannot tell whether a file was made.
  int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
  if (fd >= 0) close(fd);
}

void MFileDelete(const MFile& file) {
  std::string path = MFileGetPathname(file);
  if (unlink(path.c_str()) != 0) Failure(DeleteFailureCode(errno), 0);
}

bool MFileExists(const MFile& file) {
  std::string path = MFileGetPathname(file);
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return true;
  // Only errors showing that the path leads nowhere mean false. A refused search raises a failure,
  // as the answer is unknown, and other errors count as existing.
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return false;
    case EACCES:
      Failure(kErrFileAccessDenied, 0);
      return false;
    default:
      return true;
  }
}

const DirRef& MFileGetDirectory(const MFile& file) { return file.Directory(); }

std::string MFileGetName(const MFile& file) {
  const std::string& name = file.Name();
  size_t cut = name.rfind(kPathSeparator);
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

int64_t MFileGetSize(const MFile& file) {
  std::string path = MFileGetPathname(file);
  struct stat info;
  // A file that cannot be examined also gives 0, so 0 alone does not show that an empty file
  // exists.
  if (stat(path.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size);
}

std::string MFileGetPathname(const MFile& file) {
  // Plain joining is enough because NewMDir ends folder paths with a separator. The file must have
  // a folder, as the pointer is not tested.
  return MDirGetName(*file.Directory()) + file.Name();
}

std::string MStreamFilePath(const MStream& stream) {
  const auto* file_stream = dynamic_cast<const MFileStream*>(&stream);
  return file_stream != nullptr && file_stream->File() != nullptr ? MFileGetPathname(*file_stream->File()) : std::string();
}

bool MFileIsSameFile(const MFile& a, const MFile& b) {
  // Compares the spelling only: two links to one file, or "/a/b" and "/a/./b", count as different.
  return MFileGetPathname(a) == MFileGetPathname(b);
}

FILE* MFileOpenCFile(const MFile& file, const char* mode) {
  int error = 0;
  FILE* f = OpenWithErrno(file, mode, error);
  if (f == nullptr) RaiseOpenFailure(error);
  return f;
}

void MFileRename(MFile& file, std::string_view new_path) {
  std::string from = MFileGetPathname(file);
  std::string to(new_path);
  // The object changes only after the rename has succeeded, so after a failure it still names the
  // old file. On POSIX an existing file at the new path is replaced.
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    Failure(kErrNotEnoughMemory, 0);
    return;
  }
  size_t cut = new_path.rfind(kPathSeparator);
  if (cut != std::string_view::npos) {
    file.SetDirectory(NewMDir(nullptr, new_path.substr(0, cut + 1)));
    MFileSetName(file, new_path.substr(cut + 1));
  } else {
    MFileSetName(file, new_path);
  }
}

void MFileSetName(MFile& file, std::string_view name) { file.SetName(std::string(name)); }

bool MFileAccessCheck(const MFile& file, uint32_t access_mask) {
  int mode = 0;
  if (access_mask & (kGenericRead | kGenericAll | kReadRights)) mode |= R_OK;
  if (access_mask & (kGenericWrite | kGenericAll | kWriteRights)) mode |= W_OK;
  std::string path = MFileGetPathname(file);
  // A mask with none of the known rights only asks whether the path exists. All the rights
  // collected in mode must be granted for true.
  return access(path.c_str(), mode == 0 ? F_OK : mode) == 0;
}

int32_t MFileCompare(const MFile& a, const MFile& b) {
  return CompareBytes(MFileGetPathname(a), MFileGetPathname(b));
}

bool PathExists(const char* path) {
  struct stat info;
  // Any stat error means false here, whereas MFileExists raises a failure or answers true for some
  // of them.
  return path != nullptr && stat(path, &info) == 0;
}

void SetFilePromptHandlers(FilePromptHandlers handlers) { Io().file_prompts = std::move(handlers); }

// With no dialog installed, this and the two prompts below report the pending service and return
// null, so callers must be ready for null.
FileRef MFilePromptOpen(void* record) {
  if (Io().file_prompts.open) return Io().file_prompts.open(record);
  PendingService("open-file dialog", "file dialogs of the window framework (ui/framework)");
  return nullptr;
}

FileRef MFilePromptSave(void* record) {
  if (Io().file_prompts.save) return Io().file_prompts.save(record);
  PendingService("save-file dialog", "file dialogs of the window framework (ui/framework)");
  return nullptr;
}

DirRef MFilePromptSaveDir(void* record) {
  if (Io().file_prompts.saveDir) return Io().file_prompts.saveDir(record);
  PendingService("folder-browse dialog", "file dialogs of the window framework (ui/framework)");
  return nullptr;
}

std::shared_ptr<MFileStream> NewMFileStream(FileRef file) {
  return std::make_shared<MFileStream>(std::move(file));
}

MFileStream::~MFileStream() {
  // Streams are closed by their users; one that was not is closed quietly here so that the
  // handle is not lost.
  if (handle_ != nullptr) std::fclose(handle_);
}

void MFileStream::Open(uint16_t mode) {
  // "wb" empties an existing file, while "rb+" keeps its contents and needs the file to exist. A
  // mode other than these three opens for reading.
  const char* c_mode = mode == kStreamRead    ? "rb"
                       : mode == kStreamWrite ? "wb"
                       : mode == kStreamUpdate ? "rb+"
                                               : "r";
  int error = 0;
  FILE* f = OpenWithErrno(*file_, c_mode, error);
  // Update mode creates the file only when it does not exist; any other failure (a lock,
  // too many open files, an I/O error) must not truncate an existing file.
  if (f == nullptr && mode == kStreamUpdate && error == ENOENT) {
    f = OpenWithErrno(*file_, "wb+", error);
  }
  if (f == nullptr) {
    RaiseOpenFailure(error);
    return;
  }
  // The earlier handle is closed only once the new one is open, so a failed Open leaves the stream
  // as it was.
  if (handle_ != nullptr) std::fclose(handle_);
  handle_ = f;
  open_ = true;
}

void MFileStream::Close() {
  open_ = false;
  if (handle_ == nullptr) return;
  FILE* f = handle_;
  // Cleared before fclose, which gives up the handle even when it fails; otherwise the destructor
  // would close it a second time. Buffered bytes are flushed here, so a full disk may first show
  // at this point.
  handle_ = nullptr;
  if (std::fclose(f) != 0) Failure(kErrShortWrite, 0);
}

int32_t MFileStream::GetEnd() {
  if (handle_ == nullptr) return 0;
  // Finds the end by seeking there, then returns to the saved position so that the caller's next
  // transfer is not disturbed.
  off_t saved = ftello(handle_);
  if (saved < 0 || fseeko(handle_, 0, SEEK_END) != 0) return 0;
  off_t end = ftello(handle_);
  fseeko(handle_, saved, SEEK_SET);
  return end < 0 ? 0 : static_cast<int32_t>(end);
}

int32_t MFileStream::GetPosition() {
  RequireHandle(handle_);
  if (handle_ == nullptr) return 0;
  return static_cast<int32_t>(ftello(handle_));
}

bool MFileStream::Read(int32_t& count, void* buffer) {
  RequireHandle(handle_);
  if (handle_ == nullptr || count <= 0) {
    count = 0;
    // A request for nothing on an open file returns false, where HeapStream returns true.
    return handle_ == nullptr;
  }
  size_t got = std::fread(buffer, 1, size_t(count), handle_);
  count = static_cast<int32_t>(got);
  if (std::ferror(handle_)) {
    // The error mark would otherwise stay set and make later reads look failed too. count still
    // tells how many bytes arrived before the error.
    std::clearerr(handle_);
    return true;
  }
  return got == 0;
}

int32_t MFileStream::SetPosition(int32_t position) {
  RequireHandle(handle_);
  if (handle_ == nullptr) return -1;
  // Zero means success. A position beyond the end is accepted, not clamped as in HeapStream. In
  // update mode, stdio also needs such a seek between a read and a following write.
  return fseeko(handle_, static_cast<off_t>(position), SEEK_SET);
}

int32_t MFileStream::Write(int32_t& count, const void* data) {
  RequireHandle(handle_);
  // Null data is a failure even when count is zero.
  if (data == nullptr) Failure(kErrNotEnoughMemory, 0);
  if (handle_ == nullptr || data == nullptr || count <= 0) {
    count = 0;
    return 0;
  }
  size_t put = std::fwrite(data, 1, size_t(count), handle_);
  // A short write raises nothing here; the caller sees it only in the reduced count.
  if (put < size_t(count)) std::clearerr(handle_);
  count = static_cast<int32_t>(put);
  return count;
}
