// MacBinary files: a 128-byte header, the data fork and the resource fork, each fork padded
// with zeros to a multiple of 128 bytes. CMacFile checks and decodes the header and hands out
// the two forks, each read on first use; in update state it writes both forks and a fresh
// header with its CRC when closed. The file is read whole into memory and an update replaces
// it in one step when it is closed, so the original is never left half written.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>

#include "mac/mac_stream.h"
#include "mac/resource_fork.h"

namespace mac {

inline constexpr std::int32_t kMacBinaryHeaderSize = 128;
inline constexpr std::size_t kMacBinaryMaxName = 63;

// CRC-16/XMODEM (polynomial 0x1021, initial value 0) of the header's first 124 bytes.
std::uint16_t MacBinaryCrc(std::span<const std::uint8_t> bytes);
// Seconds from Mac time (since 1904-01-01, local time) to C time: the epoch difference plus
// the local zone's current offset from UTC.
std::int64_t MacTimeOffset();

class CMacFile {
 public:
  enum State : std::int32_t { kClosed = 0, kReading = 1, kUpdating = 2 };

  CMacFile();
  virtual ~CMacFile();
  CMacFile(const CMacFile&) = delete;
  CMacFile& operator=(const CMacFile&) = delete;

  virtual std::string GetName() const;
  // Names longer than 63 bytes keep their first 63; a name ends at a zero byte, and ':' and
  // '\\' (which a header may not hold) become '-'.
  virtual void SetName(const std::string& name);
  // Throws MacFileError: kMacFileUnavailable when the file cannot be read, kMacFileMalformed
  // when its header is refused. A file that does not open leaves the object closed.
  virtual void Open(const std::string& path);
  virtual void OpenUpdate(const std::string& path);
  virtual void Create(const std::string& path, std::uint32_t creator, std::uint32_t type);
  // In update state writes both forks and the header and replaces the file; false when that
  // could not be done (the file on disk is then as it was).
  virtual bool Close();
  virtual CMacFork* GetResourceFork();
  virtual CMacFork* NewResourceFork(bool raw);
  virtual void SaveResourceFork();
  virtual CMacFork* ResourceForkObject() { return resourceFork_.get(); }
  virtual CDataFork* GetDataFork();
  virtual CDataFork* NewDataFork();
  virtual void SaveDataFork();
  virtual std::uint32_t GetType() const { return type_; }
  virtual void SetType(std::uint32_t type) { type_ = type; }
  virtual std::uint32_t GetCreator() const { return creator_; }
  virtual void SetCreator(std::uint32_t creator) { creator_ = creator; }
  virtual bool IsWritable() const { return state_ == kUpdating; }

  // The caller owns the fork handed over; a file in update state keeps its fork on disk.
  std::unique_ptr<CDataFork> TakeDataFork() { return std::move(dataFork_); }
  std::unique_ptr<CMacFork> TakeResourceFork() { return std::move(resourceFork_); }

  State GetState() const { return state_; }
  std::int32_t ResourceStart() const { return resourceStart_; }
  std::uint32_t DataForkLength() const { return dataForkLength_; }
  std::uint32_t ResourceForkLength() const { return resourceForkLength_; }
  std::time_t CreationDate() const { return created_; }
  std::time_t ModificationDate() const { return modified_; }

 private:
  void OpenIn(const std::string& path, State state);
  // Drops the stream and the forks without writing anything: the closed state.
  void Abandon();
  void KeepTakenForks();
  void ReadMacBinaryHeader();
  void WriteMacBinaryHeader();
  void PadTo128(std::int32_t start, std::int32_t length);

  MacStream stream_;
  std::string path_;
  // The header as read (file byte order); the fields below override their bytes when it is
  // written again.
  std::array<std::uint8_t, kMacBinaryHeaderSize> header_{};
  std::uint32_t type_ = 0;
  std::uint32_t creator_ = 0;
  std::uint32_t dataForkLength_ = 0;
  std::uint32_t resourceForkLength_ = 0;
  std::time_t created_ = 0;
  std::time_t modified_ = 0;
  std::int32_t resourceStart_ = kMacBinaryHeaderSize;
  std::unique_ptr<CMacFork> resourceFork_;
  std::unique_ptr<CDataFork> dataFork_;
  State state_ = kClosed;
};

}  // namespace mac
