/*
 * Serves the resource operations of a font suitcase from the resource fork of a MacBinary file,
 * and looks beside that file for the outline files its families name. A table of fork pointers
 * stands behind it: a file reference is an index into the table, and the operations turn file_
 * into a pointer through it and must cope with getting none. OpenPath sets only active_;
 * LoadFamilies copies it to file_ and builds the families, so the two run in that order. The table
 * does not own its forks, which is why it is emptied before their owners go.
 */
#include "mac/win_suitcase.h"

#include <fcntl.h>
#include <unistd.h>

#include "mac/fond.h"

namespace mac {

namespace {

constexpr std::uint32_t kFOND = FourCC("FOND");
constexpr std::uint32_t kPOST = FourCC("POST");

// Number of 'POST' resources of a MacBinary file; 0 when it is not one.
std::int32_t CountPostResources(const std::string& path) {
  try {
    // The fork is reached through this local file object, so only the count may leave the
    // function. A file that fails to parse counts as 0, which lets FindOutlineFile go on to its
    // next candidate.
    CMacFile file;
    file.Open(path);
    auto* fork = dynamic_cast<CResourceFork*>(file.GetResourceFork());
    return fork != nullptr ? fork->CountOfType(kPOST) : 0;
  } catch (const MacFileError&) {
    return 0;
  }
}

}  // namespace

int OpenFileMode(std::int16_t mode) {
  switch (mode) {
    // Each result contains 32, and the low bits add the direction: -32768 gives 32 + 1 = 33 for
    // reading, -31998 gives 32 + 1 + 2 = 35 for both. An unlisted mode gets 32 with no direction.
    case -32768: return 33;
    case -31999: return 34;
    case -31998: return 35;
    default: return 32;
  }
}

bool FileOpensForReading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool IsSafeOutlineFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The character is taken as unsigned so that bytes from 0x80 up, as in accented names, pass the
  // control test instead of comparing as negative numbers.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  // Refuses two dots anywhere, so A..B is turned down as well, although it holds no separator.
  return name.find("..") == std::string::npos;
}

SuitcasePathParts SplitSuitcasePath(const std::string& path) {
  SuitcasePathParts parts;
  const std::size_t slash = path.rfind('/');
  parts.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  // The last dot splits the name: /fonts/Foo.bar.bin gives /fonts/, Foo.bar and .bin. A dot in
  // first place does not count, so .hidden is all name with an empty extension.
  if (dot != std::string::npos && dot > 0) {
    parts.extension = file.substr(dot);
    file.resize(dot);
  }
  parts.name = file;
  return parts;
}

CWinSuitcase::CWinSuitcase() = default;

CWinSuitcase::CWinSuitcase(const std::string& path, std::int16_t mode) {
  status_ = OpenPath(path, mode);
  if (status_ == kMacOk) status_ = LoadFamilies();
}

// Only the base part is copied. The fork table points into the other suitcase's file object, so
// this one starts with an empty table, and Selected() answers null whatever reference came over.
CWinSuitcase::CWinSuitcase(const CWinSuitcase& other) : CMacSuit(other) {}

CWinSuitcase::~CWinSuitcase() {
  // Families are deleted before the fork they came from goes.
  ClearAll();
  CloseFile();
}

short CWinSuitcase::CloseFile() {
  // The raw pointers go before the objects they point to, and both references return to -1 so that
  // a later operation finds no fork.
  forks_.clear();
  ownFork_.reset();
  macFile_.reset();
  active_ = -1;
  file_ = -1;
  return kMacOk;
}

CResourceFork* CWinSuitcase::Fork(std::int32_t file) const {
  // The sign is tested before the cast, because -1, the value for no file, would otherwise become
  // a huge index.
  return file >= 0 && std::size_t(file) < forks_.size() ? forks_[std::size_t(file)] : nullptr;
}

std::int32_t CWinSuitcase::AddFork(CResourceFork* fork) {
  forks_.push_back(fork);
  return std::int32_t(forks_.size() - 1);
}

short CWinSuitcase::SetActiveFork(std::int32_t fork) {
  active_ = fork;
  return kMacOk;
}

short CWinSuitcase::AddResourceData(std::vector<std::uint8_t> data, std::uint32_t type, std::uint16_t id,
                                    const std::string& name) {
  CResourceFork* fork = Selected();
  // Without a fork, or with empty data, nothing is added and the answer is still kMacOk.
  if (fork != nullptr && !data.empty()) fork->NewResource(type, std::int16_t(id), std::move(data), name);
  return kMacOk;
}

short CWinSuitcase::NewBuffer(std::int32_t size, std::vector<std::uint8_t>& buffer) {
  // A negative size must be stopped here, since the cast would turn it into an enormous
  // allocation.
  if (size < 0) return kMacNotAvailable;
  buffer.assign(std::size_t(size), 0);
  return kMacOk;
}

short CWinSuitcase::FreeBuffer(std::vector<std::uint8_t>& buffer) {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(buffer);
  return kMacOk;
}

short CWinSuitcase::DeleteResource(std::uint32_t type, std::uint16_t id) {
  CResourceFork* fork = Selected();
  return fork != nullptr && fork->FindResource(type, id) != nullptr ? kMacOk : kMacNotAvailable;
}

std::int32_t CWinSuitcase::CountResourceTypes() {
  CResourceFork* fork = Selected();
  return fork != nullptr ? fork->CountTypes() : 0;
}

std::uint32_t CWinSuitcase::ResourceTypeAt(std::int32_t position) {
  CResourceFork* fork = Selected();
  return fork != nullptr ? fork->TypeAt(position) : 0;
}

std::int32_t CWinSuitcase::CountResourcesOfType(std::uint32_t type) {
  CResourceFork* fork = Selected();
  return fork != nullptr ? fork->CountOfType(type) : 0;
}

namespace {

// Hands a resource's bytes to the caller, reading them in first when the resource holds none.
std::vector<std::uint8_t> HandOver(CResource& resource) {
  // TakeData leaves the resource without bytes, so a second request for the same resource comes
  // through here and reads the fork again.
  if (resource.GetData().empty()) {
    resource.ReadData();
    resource.ParseLoaded();
  }
  return resource.TakeData();
}

}  // namespace

short CWinSuitcase::ResourceAt(std::uint32_t type, std::int32_t position, std::vector<std::uint8_t>& data,
                               std::uint16_t& id) {
  data.clear();
  CResourceFork* fork = Selected();
  CResource* resource = fork != nullptr ? fork->ResourceOfType(type, position) : nullptr;
  if (resource == nullptr) return kMacNotFound;
  id = std::uint16_t(resource->GetID());
  data = HandOver(*resource);
  return kMacOk;
}

short CWinSuitcase::GetResourceInfo(std::uint32_t type, std::uint16_t id, std::string& name,
                                    std::uint16_t& attributes) {
  CResourceFork* fork = Selected();
  CResource* resource = fork != nullptr ? fork->FindResource(type, id) : nullptr;
  if (resource == nullptr) return kMacNotFound;
  name = resource->GetName();
  attributes = resource->GetAttributes();
  return kMacOk;
}

short CWinSuitcase::SetResourceInfo(std::uint32_t type, std::uint16_t id, const std::string& name,
                                    std::uint16_t attributes) {
  CResourceFork* fork = Selected();
  CResource* resource = fork != nullptr ? fork->FindResource(type, id) : nullptr;
  if (resource == nullptr) return kMacNotFound;
  resource->SetName(name);
  // Attributes are kept in one byte, so the upper eight bits are dropped: 0x0120 is stored as
  // 0x20.
  resource->SetAttributes(std::uint8_t(attributes));
  return kMacOk;
}

short CWinSuitcase::LoadResource(std::uint32_t type, std::uint16_t id, std::vector<std::uint8_t>& data) {
  data.clear();
  CResourceFork* fork = Selected();
  CResource* resource = fork != nullptr ? fork->FindResource(type, id) : nullptr;
  if (resource == nullptr) return kMacNotFound;
  data = HandOver(*resource);
  return kMacOk;
}

short CWinSuitcase::OpenPath(const std::string& path, std::int16_t mode) {
  // Closing first empties the table, so the fork opened below gets reference 0 and nothing stays
  // selected until LoadFamilies runs.
  CloseFile();
  path_ = path;
  mode_ = mode;
  try {
    macFile_ = std::make_unique<CMacFile>();
    macFile_->Open(path);
    auto* fork = dynamic_cast<CResourceFork*>(macFile_->GetResourceFork());
    // A missing resource fork takes the same way out as an unreadable file: the handler below
    // closes everything and sets the status.
    if (fork == nullptr) ThrowMacFileError(kMacFileMalformed);
    active_ = AddFork(fork);
  } catch (const MacFileError&) {
    CloseFile();
    status_ = kMacNotAvailable;
  }
  return status_;
}

short CWinSuitcase::LoadFamilies() {
  status_ = kMacNotAvailable;
  // This must come before the count, because CountResourcesOfType and ResourceAt look the fork up
  // through file_.
  file_ = active_;
  if (file_ == -1) return kMacNotAvailable;
  const std::int32_t count = CountResourcesOfType(kFOND);
  for (std::int32_t p = 0; p < count; ++p) {
    std::vector<std::uint8_t> data;
    std::uint16_t id = 0;
    if (ResourceAt(kFOND, p, data, id) == kMacOk) AddFamily(std::make_unique<CMacFOND>(this, id, data));
    FreeBuffer(data);
  }
  return status_ = kMacOk;
}

short CWinSuitcase::NotSupported4(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  return status_ = kMacNotFound;
}

short CWinSuitcase::NotSupported3(std::int32_t, std::int32_t, std::int32_t) { return status_ = kMacNotFound; }

std::int32_t CWinSuitcase::NextFreeID(std::uint32_t) {
  CResourceFork* fork = Selected();
  // With no fork the answer matches that of a fork without resources: the floor of 500 plus 1.
  return fork != nullptr ? fork->UniqueId() : 501;
}

short CWinSuitcase::FindOutlineFile(const std::string& fileName) {
  if (!IsSafeOutlineFileName(fileName)) return 0;
  const SuitcasePathParts parts = SplitSuitcasePath(path_);
  // The suitcase's own extension is tried first, and "." stands for no extension. For
  // /fonts/Foo.bin and the name FooBol, the first two candidates are /fonts/FooBol.bin and
  // /fonts/FooBol.
  for (std::string extension : {parts.extension, std::string("."), std::string(".mbin"), std::string(".bin"),
                                std::string(".hqx")}) {
    if (!extension.empty() && extension[0] != '.') extension.insert(0, ".");
    const std::string candidate = parts.folder + fileName + (extension == "." ? "" : extension);
    if (FileOpensForReading(candidate) && CountPostResources(candidate) > 0) return 1;
  }
  return 0;
}

}  // namespace mac
