// Files, folders and file streams.
//
// `MDirectory` holds a folder's path, always ending in the separator unless empty; `MFile`
// holds a directory (shared) and a leaf name; `MFileStream` is the byte stream over a C
// runtime file opened for an `MFile`. Paths are POSIX paths: "/" is the one separator, and
// this is the only place that knows it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/io/stream.h"

inline constexpr char kPathSeparator = '/';

// Failure codes of file operations.
inline constexpr int16_t kErrFileAccessDenied = 5;
inline constexpr int16_t kErrFileNotFound = 2;
inline constexpr int16_t kErrFileNoRoom = 8;

class MDirectory;
class MFile;
using DirRef = std::shared_ptr<MDirectory>;
using FileRef = std::shared_ptr<MFile>;

class MDirectory {
 public:
  explicit MDirectory(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The process's current directory.
DirRef NewMDirCurrent();
// The parent's path (given a trailing separator) followed by the text, with a trailing
// separator added unless the result is empty. The parent is prefixed even when the text is
// itself absolute.
DirRef NewMDir(const MDirectory* parent, std::string_view path);
// Calls back for every entry of the folder ("." and ".." included) with its name and
// whether it is a folder. A failure raised by the callback ends that call only.
using MDirEachCallback = std::function<void(const MDirectory&, const char* name, bool is_dir)>;
void MDirEach(const MDirectory& dir, const MDirEachCallback& callback);
std::string MDirGetName(const MDirectory& dir);
// Makes the folder the current directory; raises the folder's error when that fails.
void MDirSetCurrent(const MDirectory& dir);
// -1, 0 or 1 from a byte-wise comparison of the paths.
int32_t MDirCompare(const MDirectory& a, const MDirectory& b);

class MFile {
 public:
  MFile(DirRef dir, std::string name) : dir_(std::move(dir)), name_(std::move(name)) {}
  const DirRef& Directory() const { return dir_; }
  const std::string& Name() const { return name_; }
  void SetDirectory(DirRef dir) { dir_ = std::move(dir); }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  DirRef dir_;
  std::string name_;
};

// Splits the text at its last separator: the part before becomes a directory under `dir`
// (or the text's own folder when it is absolute and no directory is given); without a
// separator the file lies in `dir`, or in the current directory when none is given.
FileRef NewMFile(std::string_view path, const DirRef& dir);
// Creates the file when it does not exist; an existing file is left alone. Nothing is
// reported.
void MFileCreate(const MFile& file);
// Deletes the file; raises the failure of the system error (2 not found, 5 access denied…).
void MFileDelete(const MFile& file);
// Whether something exists at the file's path; never creates or renames anything. A path
// that cannot exist (a missing folder, a file used as a folder, a name too long) is false;
// a folder that may not be searched raises failure 5.
bool MFileExists(const MFile& file);
const DirRef& MFileGetDirectory(const MFile& file);
// The last component of the file's name.
std::string MFileGetName(const MFile& file);
// The file's size in bytes; 0 when it cannot be read.
int64_t MFileGetSize(const MFile& file);
std::string MFileGetPathname(const MFile& file);
bool MFileIsSameFile(const MFile& a, const MFile& b);
// Opens the file with a C runtime mode; access denied raises failure 5, anything else -108.
FILE* MFileOpenCFile(const MFile& file, const char* mode);
// Renames the file (raises -108 on failure) and takes the new path as its directory and name.
void MFileRename(MFile& file, std::string_view new_path);
void MFileSetName(MFile& file, std::string_view name);
// Whether the current user may read (mask bit 0x80000000 or 1) and write (0x40000000 or 2)
// the file.
bool MFileAccessCheck(const MFile& file, uint32_t access_mask);
int32_t MFileCompare(const MFile& a, const MFile& b);
bool PathExists(const char* path);

// Dialogs of the platform layer that choose files and folders; none when cancelled. The
// records are the window layer's (an open or save dialog record, a folder browser record); the
// dialogs that run them are installed by the window framework at start-up, and until then
// each prompt raises failure -4 naming the missing dialog.
FileRef MFilePromptOpen(void* open_dialog_record);
FileRef MFilePromptSave(void* save_dialog_record);
DirRef MFilePromptSaveDir(void* folder_browse_record);
struct FilePromptHandlers {
  std::function<FileRef(void*)> open;
  std::function<FileRef(void*)> save;
  std::function<DirRef(void*)> saveDir;
};
void SetFilePromptHandlers(FilePromptHandlers handlers);

class MFileStream : public MStream {
 public:
  explicit MFileStream(FileRef file) : file_(std::move(file)) {}
  ~MFileStream() override;
  MFileStream(const MFileStream&) = delete;
  MFileStream& operator=(const MFileStream&) = delete;

  // Mode 0 "rb", 1 "wb", 2 "rb+" (creating the file when it does not exist), other "r".
  void Open(uint16_t mode) override;
  // Closes the file; raises kErrShortWrite when buffered data could not be written.
  void Close() override;
  int32_t GetEnd() override;
  int32_t GetPosition() override;
  bool Read(int32_t& count, void* buffer) override;
  int32_t SetPosition(int32_t position) override;
  int32_t Write(int32_t& count, const void* data) override;

  const FileRef& File() const { return file_; }
  bool IsOpen() const { return open_; }

 private:
  FileRef file_;
  FILE* handle_ = nullptr;
  bool open_ = false;
};

std::shared_ptr<MFileStream> NewMFileStream(FileRef file);
// The path of the file a stream reads or writes; empty for a stream of no file.
std::string MStreamFilePath(const MStream& stream);
