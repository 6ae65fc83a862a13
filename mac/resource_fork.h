// The two forks of a Mac file as byte ranges of a stream: the data fork as one buffer and the
// resource fork in the classic resource-file layout (header, data area, map with its type
// list, reference lists and name list), with its resources.
//
// Reading treats the fork as hostile: the map is at most 4096 bytes, every offset in it must
// stay inside it, each type occurs once and counts at least one resource, every name ends
// inside the name list and every resource's data lies inside the fork; anything else is
// refused with kMacFileMalformed before a resource is used. Writing refuses a fork whose
// offsets would not fit their fields instead of writing them cut.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mac/mac_stream.h"

namespace mac {

class CResourceFork;

class CMacFork {
 public:
  virtual ~CMacFork() = default;
  // Remember the stream and where the fork lies in it.
  virtual void Read(MacStream& stream, std::int32_t offset, std::int32_t length);
  // Write the fork at `offset`; `written` receives the bytes written (0 here).
  virtual void Write(MacStream& stream, std::int32_t offset, std::int32_t& written);

  std::int32_t ForkOffset() const { return forkOffset_; }
  std::int32_t ForkLength() const { return forkLength_; }

 protected:
  MacStream* stream_ = nullptr;
  std::int32_t forkOffset_ = 0;
  std::int32_t forkLength_ = 0;
};

// A fork kept as opaque bytes (the data fork, or a resource fork taken raw).
class CDataFork : public CMacFork {
 public:
  void Read(MacStream& stream, std::int32_t offset, std::int32_t length) override;
  void Write(MacStream& stream, std::int32_t offset, std::int32_t& written) override;

  const std::vector<std::uint8_t>& Data() const { return data_; }
  bool HasData() const { return hasData_; }
  void SetData(std::vector<std::uint8_t> data);

 private:
  std::vector<std::uint8_t> data_;
  bool hasData_ = false;
};

// One entry of a type's reference list, as the map stores it.
struct ResourceReference {
  std::int16_t id = 0;
  std::uint16_t nameOffset = 0;  // 0xFFFF: no name
  std::uint8_t attributes = 0;
  std::uint32_t dataOffset = 0;  // 24 bits, from the start of the data area
  std::uint32_t handle = 0;
};

inline constexpr std::uint16_t kNoResourceName = 0xFFFF;
inline constexpr std::size_t kMaxResourceName = 255;

class CResource {
 public:
  explicit CResource(CResourceFork* owner) : owner_(owner) {}
  virtual ~CResource() = default;

  virtual void ReleaseData();
  // A new resource: names longer than 255 bytes keep their first 255.
  virtual void Init(std::uint32_t type, std::int16_t id, std::string name,
                    std::vector<std::uint8_t> data);
  // Take the reference entry read from the map; the name comes from the fork's name list.
  virtual void ReadHeader(std::uint32_t type, const ResourceReference& entry, std::string name);
  // Load the data from the fork (its length was checked when the map was read).
  virtual void ReadData();
  // Write the 4-byte length and the data at `offset` into the data area: the bytes the
  // resource holds, none once its data was taken or released.
  virtual void WriteData(std::int32_t offset, std::int32_t& written);
  virtual void Hook(std::intptr_t, std::intptr_t) {}
  virtual void Parse(const std::uint8_t*, std::int32_t) {}
  // Parses the bytes held (none before ReadData or after the data was taken or released).
  void ParseLoaded() { Parse(data_.data(), static_cast<std::int32_t>(data_.size())); }

  std::uint32_t GetType() const { return type_; }
  std::int16_t GetID() const { return reference_.id; }
  const std::string& GetName() const { return name_; }
  bool HasName() const { return !name_.empty(); }
  // Names longer than 255 bytes keep their first 255.
  void SetName(std::string name) { name_ = name.size() > kMaxResourceName ? name.substr(0, kMaxResourceName) : std::move(name); }
  ResourceReference GetReference() const { return reference_; }
  void SetNameOffset(std::uint16_t offset) { reference_.nameOffset = offset; }
  std::uint8_t GetAttributes() const { return reference_.attributes; }
  void SetAttributes(std::uint8_t attributes) { reference_.attributes = attributes; }
  const std::vector<std::uint8_t>& GetData() const { return data_; }
  std::int32_t DataLength() const { return dataLength_; }
  std::int32_t DataPosition() const { return dataPosition_; }
  void SetData(std::vector<std::uint8_t> data);
  std::vector<std::uint8_t> TakeData();
  std::int32_t OrderNumber() const { return order_; }
  void SetOrderNumber(std::int32_t order) { order_ = order; }

 private:
  friend class CResourceFork;
  CResourceFork* owner_;
  ResourceReference reference_;
  std::string name_;
  std::int32_t dataPosition_ = 0;
  std::vector<std::uint8_t> data_;
  std::int32_t dataLength_ = 0;
  std::uint32_t type_ = 0;
  std::int32_t order_ = -1;  // numbered when the file is opened for update or written
};

class CResourceFork : public CMacFork {
 public:
  // The largest map the reader accepts.
  static constexpr std::int32_t kMaxMapLength = 4096;

  struct TypeEntry {
    std::uint32_t Type;
    std::uint16_t usResourceCount;
    std::uint16_t referenceListOffset;
    std::int32_t iResourceIndex;
  };

  void Read(MacStream& stream, std::int32_t offset, std::int32_t length) override;
  void Write(MacStream& stream, std::int32_t offset, std::int32_t& written) override;
  // Checks that the type list and the resource list agree; answers the number of resources.
  virtual std::int32_t Validate() const;

  std::uint16_t CountOfType(std::uint32_t type) const;
  CResource* ResourceOfType(std::uint32_t type, std::int32_t index) const;
  CResource* FindResource(std::uint32_t type, std::uint16_t id) const;
  CResource* ResourceByName(std::uint32_t type, const std::string& name) const;
  std::int32_t CountTypes() const { return static_cast<std::int32_t>(types_.size()); }
  std::uint32_t TypeAt(std::int32_t index) const;
  std::int32_t UniqueId() const;
  std::int32_t ResourceCount() const { return static_cast<std::int32_t>(resources_.size()); }
  CResource* ResourceAt(std::int32_t position) const;
  CResource* ResourceByOrder(std::int32_t order) const;
  CResource* NewResource(std::uint32_t type, std::int16_t id, std::vector<std::uint8_t> data,
                         std::string name);
  void AddResource(std::unique_ptr<CResource> resource);
  std::int32_t NextOrderNumber() const { return nextOrder_; }
  void SetNextOrderNumber(std::int32_t next) { nextOrder_ = next; }

  std::int32_t DataOffset() const { return dataOffset_; }
  std::int32_t MapLength() const { return mapLength_; }
  std::int32_t DataLength() const { return dataLength_; }
  MacStream* Stream() const { return stream_; }

 private:
  void ReadForkHeader();
  void ReadMap();
  void WriteMap();
  void WriteForkHeader();
  std::size_t FirstIndexOf(std::uint32_t type) const;
  std::vector<CResource*> ResourcesInOrder() const;

  std::int32_t dataOffset_ = 0;  // absolute, like the map offset
  std::int32_t mapOffset_ = 0;
  std::int32_t dataLength_ = 0;
  std::int32_t mapLength_ = 0;
  std::vector<std::unique_ptr<CResource>> resources_;
  std::vector<TypeEntry> types_;
  std::int32_t nextOrder_ = 0;
};

}  // namespace mac
