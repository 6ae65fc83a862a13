#include "mac/mac_file.h"

#include <algorithm>
#include <cstring>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/mac_error.h"

namespace mac {
namespace {

constexpr std::int64_t kMacEpochToUnix = 2082844800;  // seconds from 1904-01-01 to 1970-01-01
constexpr std::size_t kCrcLength = 124;

// File types the font code opens: PostScript outline files, TrueType suitcases, font
// suitcases, and the two kinds of bitmap font files.
constexpr std::uint32_t kAcceptedTypes[] = {FourCC("LWFN"), FourCC("sfnt"), FourCC("FFIL"),
                                            FourCC("tfil"), FourCC("DKF1")};

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    table[i] = crc;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

std::int32_t RoundUp128(std::int64_t n) { return static_cast<std::int32_t>((n + 127) / 128 * 128); }

}  // namespace

std::uint16_t MacBinaryCrc(std::span<const std::uint8_t> bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t b : bytes) {
    crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
  }
  return crc;
}

std::int64_t MacTimeOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return kMacEpochToUnix + local.tm_gmtoff;
}

CMacFile::CMacFile() = default;

CMacFile::~CMacFile() { Close(); }

std::string CMacFile::GetName() const {
  const std::size_t length = std::min<std::size_t>(header_[1], kMacBinaryMaxName);
  return std::string(reinterpret_cast<const char*>(&header_[2]), length);
}

void CMacFile::SetName(const std::string& name) {
  // The name ends at a zero, as a C text does; ':' separates folders on the Mac and '\\'
  // elsewhere, so each becomes '-': the header reader refuses all three.
  const std::string_view text(name.c_str());
  const std::size_t length = std::min(text.size(), kMacBinaryMaxName);
  std::fill(header_.begin() + 2, header_.begin() + 2 + kMacBinaryMaxName, 0);
  for (std::size_t i = 0; i < length; ++i) {
    header_[2 + i] = text[i] == ':' || text[i] == '\\' ? '-' : static_cast<std::uint8_t>(text[i]);
  }
  header_[1] = static_cast<std::uint8_t>(length);
}

void CMacFile::Open(const std::string& path) { OpenIn(path, kReading); }

void CMacFile::OpenUpdate(const std::string& path) { OpenIn(path, kUpdating); }

void CMacFile::OpenIn(const std::string& path, State state) {
  Close();
  if (!stream_.LoadFile(path)) {
    Abandon();
    ThrowMacFileError(kMacFileUnavailable);
  }
  path_ = path;
  state_ = state;
  try {
    ReadMacBinaryHeader();
    if (state != kUpdating) return;
    if (auto* fork = dynamic_cast<CResourceFork*>(GetResourceFork())) {
      for (std::int32_t i = 0; i < fork->ResourceCount(); ++i) {
        CResource* r = fork->ResourceAt(i);
        r->ReadData();
        r->ParseLoaded();
        r->SetOrderNumber(i);
      }
      fork->SetNextOrderNumber(fork->ResourceCount());
    }
    GetDataFork();
  } catch (...) {
    // A file that could not be opened is none of ours to write: closing it later (or the
    // destructor) must not put a header on it or cut it.
    Abandon();
    throw;
  }
}

void CMacFile::Abandon() {
  resourceFork_.reset();
  dataFork_.reset();
  stream_ = MacStream();
  path_.clear();
  state_ = kClosed;
}

void CMacFile::Create(const std::string& path, std::uint32_t creator, std::uint32_t type) {
  Close();
  header_.fill(0);
  type_ = type;
  creator_ = creator;
  dataForkLength_ = resourceForkLength_ = 0;
  created_ = modified_ = std::time(nullptr);
  state_ = kUpdating;
  stream_ = MacStream();
  path_ = path;
  resourceStart_ = kMacBinaryHeaderSize;
}

bool CMacFile::Close() {
  if (state_ == kClosed) return true;
  bool saved = true;
  try {
    if (state_ == kUpdating) {
      KeepTakenForks();
      WriteMacBinaryHeader();
      resourceStart_ = kMacBinaryHeaderSize +
                       (dataFork_ ? RoundUp128(dataFork_->Data().size()) : 0);
    }
    SaveResourceFork();
    SaveDataFork();
    if (state_ == kUpdating) {
      WriteMacBinaryHeader();
      // Nothing follows the resource fork: a file rewritten shorter keeps no stale tail.
      stream_.Truncate(std::int64_t{resourceStart_} + RoundUp128(resourceForkLength_));
      saved = stream_.SaveFile(path_);
    }
  } catch (const MacFileError&) {
    saved = false;  // a fork too large for its format: the file is left as it was
  }
  Abandon();
  return saved;
}

// A fork handed to a caller (TakeDataFork, TakeResourceFork) belongs to the caller, not to
// the file: the file keeps the fork it has on disk. Its bytes are still in the stream until
// the forks are written, so they are taken up again as they are.
void CMacFile::KeepTakenForks() {
  if (!dataFork_) GetDataFork();
  if (!resourceFork_ && resourceForkLength_ != 0) {
    auto raw = std::make_unique<CDataFork>();
    raw->Read(stream_, resourceStart_, static_cast<std::int32_t>(resourceForkLength_));
    resourceFork_ = std::move(raw);
  }
}

void CMacFile::ReadMacBinaryHeader() {
  bytes::Reader r(stream_.View(0, kMacBinaryHeaderSize));
  if (r.size() != kMacBinaryHeaderSize) ThrowMacFileError(kMacFileMalformed);
  std::memcpy(header_.data(), r.data(), kMacBinaryHeaderSize);
  r.Seek(65);
  type_ = r.U32();
  creator_ = r.U32();
  r.Seek(83);
  dataForkLength_ = r.U32();
  resourceForkLength_ = r.U32();
  const std::uint32_t created = r.U32(), modified = r.U32();
  resourceStart_ = RoundUp128(std::int64_t{kMacBinaryHeaderSize} + dataForkLength_);

  if (std::find(std::begin(kAcceptedTypes), std::end(kAcceptedTypes), type_) ==
      std::end(kAcceptedTypes)) {
    ThrowMacFileError(kMacFileMalformed);
  }
  const std::uint8_t nameLength = header_[1];
  if (nameLength > kMacBinaryMaxName) ThrowMacFileError(kMacFileMalformed);
  for (std::size_t i = 0; i < nameLength; ++i) {
    const char c = static_cast<char>(header_[2 + i]);
    if (c == '\0' || c == ':' || c == '\\') ThrowMacFileError(kMacFileMalformed);
  }
  // Computed in 64 bits: the lengths come from the file and must not wrap.
  const std::int64_t dataEnd = std::int64_t{kMacBinaryHeaderSize} + dataForkLength_;
  if (dataEnd > stream_.Size() || resourceStart_ + std::int64_t{resourceForkLength_} > stream_.Size() ||
      resourceStart_ > INT32_MAX - std::int64_t{resourceForkLength_}) {
    ThrowMacFileError(kMacFileMalformed);
  }
  const std::int64_t offset = MacTimeOffset();
  created_ = static_cast<std::time_t>(created - offset);
  modified_ = static_cast<std::time_t>(modified - offset);
}

void CMacFile::WriteMacBinaryHeader() {
  std::array<std::uint8_t, kMacBinaryHeaderSize> out = header_;
  out[1] = static_cast<std::uint8_t>(GetName().size());
  const std::int64_t offset = MacTimeOffset();
  bytes::Writer fields;
  fields.U32(type_);
  fields.U32(creator_);
  std::memcpy(&out[65], fields.bytes().data(), 8);
  bytes::Writer forks;
  forks.U32(dataForkLength_);
  forks.U32(resourceForkLength_);
  forks.U32(static_cast<std::uint32_t>(created_ + offset));
  forks.U32(static_cast<std::uint32_t>(modified_ + offset));
  std::memcpy(&out[83], forks.bytes().data(), 16);
  out[122] = 130;  // written as MacBinary II
  out[123] = 129;  // readable by MacBinary II readers
  const std::uint16_t crc = MacBinaryCrc(std::span(out).first(kCrcLength));
  out[124] = static_cast<std::uint8_t>(crc >> 8);
  out[125] = static_cast<std::uint8_t>(crc);
  stream_.Seek(0);
  stream_.Write(out.data(), out.size());
}

CMacFork* CMacFile::GetResourceFork() {
  if (!resourceFork_) {
    auto fork = std::make_unique<CResourceFork>();
    if (resourceForkLength_ != 0) {
      fork->Read(stream_, resourceStart_, static_cast<std::int32_t>(resourceForkLength_));
    }
    resourceFork_ = std::move(fork);
  }
  return resourceFork_.get();
}

CMacFork* CMacFile::NewResourceFork(bool raw) {
  if (raw) {
    resourceFork_ = std::make_unique<CDataFork>();
  } else {
    resourceFork_ = std::make_unique<CResourceFork>();
  }
  return resourceFork_.get();
}

void CMacFile::SaveResourceFork() {
  if (state_ == kUpdating && resourceFork_) {
    std::int32_t written = 0;
    resourceFork_->Write(stream_, resourceStart_, written);
    resourceForkLength_ = static_cast<std::uint32_t>(written);
    PadTo128(resourceStart_, written);
  }
  resourceFork_.reset();
}

CDataFork* CMacFile::GetDataFork() {
  if (!dataFork_) {
    auto fork = std::make_unique<CDataFork>();
    if (dataForkLength_ != 0) {
      fork->Read(stream_, kMacBinaryHeaderSize, static_cast<std::int32_t>(dataForkLength_));
    }
    dataFork_ = std::move(fork);
  }
  return dataFork_.get();
}

CDataFork* CMacFile::NewDataFork() {
  dataFork_ = std::make_unique<CDataFork>();
  return dataFork_.get();
}

void CMacFile::SaveDataFork() {
  if (state_ == kUpdating && dataFork_) {
    std::int32_t written = 0;
    dataFork_->Write(stream_, kMacBinaryHeaderSize, written);
    dataForkLength_ = static_cast<std::uint32_t>(written);
    PadTo128(kMacBinaryHeaderSize, written);
    resourceStart_ = kMacBinaryHeaderSize + RoundUp128(written);
  }
  dataFork_.reset();
}

void CMacFile::PadTo128(std::int32_t start, std::int32_t length) {
  if (length % 128 == 0) return;
  stream_.Seek(std::int64_t{start} + length);
  stream_.WriteZeros(static_cast<std::size_t>(128 - length % 128));
}

}  // namespace mac
