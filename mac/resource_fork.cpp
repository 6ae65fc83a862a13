/*
 * Reads and writes the two forks of a Mac file, the plain data fork and the resource fork with its
 * typed, numbered entries. Reading goes from the fork header to the map, which creates the
 * resources; their bytes are loaded separately by ReadData. Two lists must agree: resources sorted
 * by type and ID, and types holding the start and count of their run in the first list, which
 * Validate checks. Writing follows a separate order number and puts down data, then map, then
 * header, since each step needs offsets or lengths set by the one before. Failed checks throw.
 */
#include "mac/resource_fork.h"

#include <algorithm>
#include <limits>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "mac/mac_error.h"

namespace mac {
namespace {

constexpr std::int32_t kForkHeaderSize = 16;
// The header fills only the first 16 bytes; the bytes between it and the data area are not written
// here.
constexpr std::int32_t kDataAreaStart = 256;
constexpr std::int32_t kMapHeaderSize = 30;
constexpr std::int32_t kTypeEntrySize = 8;
constexpr std::int32_t kReferenceSize = 12;
// The largest offset that the 24-bit field of a reference can hold.
constexpr std::uint32_t kMaxDataOffset = 0xFFFFFF;

[[noreturn]] void Malformed() { ThrowMacFileError(kMacFileMalformed); }

// Resources sort by type, then by ID read as unsigned.
bool SortsBefore(std::uint32_t typeA, std::int16_t idA, std::uint32_t typeB, std::int16_t idB) {
  if (typeA != typeB) return typeA < typeB;
  // ID -1 counts as 65535 and so comes after 127.
  return static_cast<std::uint16_t>(idA) < static_cast<std::uint16_t>(idB);
}

// Blocks are encoded in memory first, so a value too large for its field is caught before any byte
// of the block reaches the stream.
void WriteBytes(MacStream& stream, std::int64_t at, const bytes::Writer& w) {
  if (!w.ok()) Malformed();  // a value did not fit its field
  stream.Seek(at);
  stream.Write(w.view());
}

}  // namespace

// ---- plain forks -------------------------------------------------------------------------

void CMacFork::Read(MacStream& stream, std::int32_t offset, std::int32_t length) {
  // The stream is kept by pointer and not owned. It must outlive later calls that use it, such as
  // CResource::ReadData.
  stream_ = &stream;
  forkOffset_ = offset;
  forkLength_ = length;
}

void CMacFork::Write(MacStream& stream, std::int32_t offset, std::int32_t& written) {
  stream_ = &stream;
  forkOffset_ = offset;
  written = 0;
}

void CDataFork::Read(MacStream& stream, std::int32_t offset, std::int32_t length) {
  CMacFork::Read(stream, offset, length);
  const auto view = stream.View(offset, length);
  // A view shorter than asked for means that the fork runs past the stream. The sign is tested
  // first, as a negative length would become a huge size in the comparison.
  if (length < 0 || view.size() != static_cast<std::size_t>(length)) Malformed();
  data_.assign(view.begin(), view.end());
  hasData_ = true;
}

void CDataFork::Write(MacStream& stream, std::int32_t offset, std::int32_t& written) {
  CMacFork::Write(stream, offset, written);
  // A fork that was never read or given data writes nothing and reports 0 bytes.
  if (!hasData_) return;
  stream.Seek(offset);
  stream.Write(data_);
  written = static_cast<std::int32_t>(data_.size());
}

void CDataFork::SetData(std::vector<std::uint8_t> data) {
  data_ = std::move(data);
  hasData_ = true;
  forkLength_ = static_cast<std::int32_t>(data_.size());
}

// ---- one resource ------------------------------------------------------------------------

void CResource::ReleaseData() {
  data_.clear();
  data_.shrink_to_fit();
}

void CResource::Init(std::uint32_t type, std::int16_t id, std::string name,
                     std::vector<std::uint8_t> data) {
  if (name.size() > kMaxResourceName) name.resize(kMaxResourceName);
  name_ = std::move(name);
  type_ = type;
  reference_ = ResourceReference{};
  reference_.id = id;
  dataPosition_ = 0;
  SetData(std::move(data));
}

// Loads the length but not the data. The owner's stream, fork bounds and data offset must already
// be set, which is why the fork header is read before the map.
void CResource::ReadHeader(std::uint32_t type, const ResourceReference& entry, std::string name) {
  type_ = type;
  reference_ = entry;
  name_ = std::move(name);
  MacStream& stream = *owner_->Stream();
  // Offsets in the map count from the start of the data area; the position found is that of the
  // length word, with the data 4 bytes on.
  dataPosition_ = owner_->DataOffset() + static_cast<std::int32_t>(entry.dataOffset);
  // The length word and the data must both lie inside the fork.
  const std::int64_t forkEnd = std::int64_t{owner_->ForkOffset()} + owner_->ForkLength();
  const auto lengthBytes = stream.View(dataPosition_, 4);
  if (lengthBytes.size() != 4 || dataPosition_ + std::int64_t{4} > forkEnd) Malformed();
  const std::uint32_t length = bytes::LoadU32(lengthBytes.data());
  // The test above guarantees at least 4 bytes up to the fork's end, so this subtraction cannot go
  // negative. With the end at 1000 and the position at 900, at most 96 bytes of data fit.
  if (length > static_cast<std::uint64_t>(forkEnd - dataPosition_ - 4)) Malformed();
  dataLength_ = static_cast<std::int32_t>(length);
}

void CResource::ReadData() {
  MacStream& stream = *owner_->Stream();
  const auto view = stream.View(std::int64_t{dataPosition_} + 4, dataLength_);
  if (view.size() != static_cast<std::size_t>(dataLength_)) Malformed();
  data_.assign(view.begin(), view.end());
}

// Takes an offset relative to the data area and stores it in the reference, from where WriteMap
// copies it into the map. The count returned includes the 4-byte length word.
void CResource::WriteData(std::int32_t offset, std::int32_t& written) {
  if (offset < 0 || static_cast<std::uint32_t>(offset) > kMaxDataOffset) Malformed();
  reference_.dataOffset = static_cast<std::uint32_t>(offset);
  // The length written is that of the bytes held: data taken or released is gone from the
  // resource, and its old length would claim bytes that are not there.
  if (data_.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 4)) Malformed();
  dataLength_ = static_cast<std::int32_t>(data_.size());
  bytes::Writer w;
  w.U32(static_cast<std::uint64_t>(dataLength_));
  w.Bytes(data_);
  WriteBytes(*owner_->Stream(), std::int64_t{owner_->DataOffset()} + offset, w);
  written = 4 + dataLength_;
}

void CResource::SetData(std::vector<std::uint8_t> data) {
  data_ = std::move(data);
  dataLength_ = static_cast<std::int32_t>(data_.size());
}

// Hands the bytes to the caller and leaves the resource empty, with dataLength_ still at its old
// value.
std::vector<std::uint8_t> CResource::TakeData() {
  std::vector<std::uint8_t> out = std::move(data_);
  data_.clear();
  return out;
}

// ---- reading the resource fork -------------------------------------------------------------

void CResourceFork::Read(MacStream& stream, std::int32_t offset, std::int32_t length) {
  CMacFork::Read(stream, offset, length);
  dataOffset_ = mapOffset_ = dataLength_ = mapLength_ = 0;
  // Emptied so that a second Read does not add to the first. This destroys the resources, and
  // pointers handed out earlier become invalid.
  resources_.clear();
  types_.clear();
  ReadForkHeader();
  ReadMap();
}

void CResourceFork::ReadForkHeader() {
  if (forkLength_ < kForkHeaderSize) Malformed();
  bytes::Reader header(stream_->View(forkOffset_, kForkHeaderSize));
  const std::uint32_t data = header.U32(), map = header.U32();
  const std::uint32_t dataLength = header.U32(), mapLength = header.U32();
  if (!header.ok()) Malformed();
  // Both areas lie inside the fork.
  const std::uint64_t fork = static_cast<std::uint64_t>(forkLength_);
  // Each length is compared with the room left after its offset, not added to it, so a sum cannot
  // overflow. In a fork of 1000 bytes, data at 256 may be at most 744 long.
  if (data > fork || dataLength > fork - data || map > fork || mapLength > fork - map) Malformed();
  dataOffset_ = forkOffset_ + static_cast<std::int32_t>(data);
  mapOffset_ = forkOffset_ + static_cast<std::int32_t>(map);
  dataLength_ = static_cast<std::int32_t>(dataLength);
  mapLength_ = static_cast<std::int32_t>(mapLength);
}

void CResourceFork::ReadMap() {
  // An overlong map is reported as unavailable rather than malformed, before any of it is viewed.
  if (mapLength_ > kMaxMapLength) ThrowMacFileError(kMacFileUnavailable);
  if (mapLength_ < kMapHeaderSize) Malformed();
  bytes::Reader map(stream_->View(mapOffset_, mapLength_));
  if (map.size() != static_cast<std::size_t>(mapLength_)) Malformed();
  // Skips the copy of the fork header (16 bytes), the handle (4), the file reference number (2)
  // and the attributes (2).
  map.Seek(24);
  const std::uint16_t typeListOffset = map.U16();
  const std::uint16_t nameListOffset = map.U16();
  // Counts are stored less one, so 0xFFFF wraps to 0 and stands for a map without types.
  const auto typeCount = static_cast<std::uint16_t>(map.U16() + 1);
  // The type list offset points at the count word; the entries start 2 bytes later.
  bytes::Reader typeList = map.Sub(std::uint64_t{typeListOffset} + 2, std::uint64_t{typeCount} * kTypeEntrySize);
  if (!map.ok()) Malformed();

  for (std::uint16_t t = 0; t < typeCount; ++t) {
    const std::uint32_t type = typeList.U32();
    const auto count = static_cast<std::uint16_t>(typeList.U16() + 1);
    const std::uint16_t referenceListOffset = typeList.U16();
    if (count == 0) Malformed();  // a type that lists no resource
    // Keeps the types sorted whatever their order in the map. The start of each run is filled in
    // after the loop, since a later insertion can still shift it.
    const auto place = std::lower_bound(types_.begin(), types_.end(), type,
                                        [](const TypeEntry& e, std::uint32_t v) { return e.Type < v; });
    if (place != types_.end() && place->Type == type) Malformed();  // a type listed twice
    types_.insert(place, TypeEntry{type, count, 0, 0});

    bytes::Reader references =
        map.Sub(std::uint64_t{typeListOffset} + referenceListOffset, std::uint64_t{count} * kReferenceSize);
    // A list reaching outside the map fails the map reader, so the loop does not run and the check
    // after it throws.
    for (std::uint16_t r = 0; r < count && map.ok(); ++r) {
      ResourceReference entry;
      entry.id = references.I16();
      entry.nameOffset = references.U16();
      entry.attributes = references.U8();
      entry.dataOffset = references.U24();
      entry.handle = references.U32();
      std::string name;
      if (entry.nameOffset != kNoResourceName) {
        bytes::Reader at = map.SubFrom(std::uint64_t{nameListOffset} + entry.nameOffset);
        // A name is one length byte followed by that many characters; its offset counts from the
        // start of the name list.
        name = std::string(at.Text(at.U8()));
        if (!at.ok()) Malformed();  // a name running past the map
      }
      if (!references.ok() || !map.ok()) Malformed();
      auto resource = std::make_unique<CResource>(this);
      resource->ReadHeader(type, entry, std::move(name));
      // Inserting after equals keeps resources with the same type and ID in the order the map
      // lists them.
      const auto slot = std::upper_bound(
          resources_.begin(), resources_.end(), resource, [](const auto& a, const auto& b) {
            return SortsBefore(a->type_, a->reference_.id, b->type_, b->reference_.id);
          });
      resources_.insert(slot, std::move(resource));
    }
    if (!map.ok()) Malformed();
  }
  // Each run starts where the one before ends: counts of 3 and 2 give the starts 0 and 3.
  std::int32_t index = 0;
  for (TypeEntry& entry : types_) {
    entry.iResourceIndex = index;
    index += entry.usResourceCount;
  }
  Validate();
}

// Walks both lists in step. Each type must start where the previous run ended and have as many
// resources as it claims, and none may be left over. Returns the total.
std::int32_t CResourceFork::Validate() const {
  std::size_t i = 0;
  for (const TypeEntry& entry : types_) {
    if (entry.iResourceIndex != static_cast<std::int32_t>(i)) Malformed();
    std::uint16_t count = 0;
    for (; i < resources_.size() && resources_[i]->type_ == entry.Type; ++i) ++count;
    if (count != entry.usResourceCount) Malformed();
  }
  if (i != resources_.size()) Malformed();
  return static_cast<std::int32_t>(resources_.size());
}

// ---- lookups -------------------------------------------------------------------------------

std::size_t CResourceFork::FirstIndexOf(std::uint32_t type) const {
  for (std::size_t t = 0; t < types_.size(); ++t) {
    if (types_[t].Type == type) return t;
  }
  return types_.size();
}

std::uint16_t CResourceFork::CountOfType(std::uint32_t type) const {
  const std::size_t t = FirstIndexOf(type);
  return t < types_.size() ? types_[t].usResourceCount : 0;
}

CResource* CResourceFork::ResourceOfType(std::uint32_t type, std::int32_t index) const {
  const std::size_t t = FirstIndexOf(type);
  if (t == types_.size() || index < 0 || index >= types_[t].usResourceCount) return nullptr;
  // The resources of a type lie next to each other, so a run starting at 3 has its index 1 at
  // position 4.
  return resources_[static_cast<std::size_t>(types_[t].iResourceIndex + index)].get();
}

// Compares IDs as unsigned, so 0xFFFF finds a resource whose ID is -1. If several match, the first
// in sorted order is returned.
CResource* CResourceFork::FindResource(std::uint32_t type, std::uint16_t id) const {
  for (const auto& r : resources_) {
    if (r->type_ == type && static_cast<std::uint16_t>(r->reference_.id) == id) return r.get();
  }
  return nullptr;
}

CResource* CResourceFork::ResourceByName(std::uint32_t type, const std::string& name) const {
  for (const auto& r : resources_) {
    if (r->type_ == type && r->name_ == name) return r.get();
  }
  return nullptr;
}

std::uint32_t CResourceFork::TypeAt(std::int32_t index) const {
  if (index < 0 || index >= CountTypes()) return 0;
  return types_[static_cast<std::size_t>(index)].Type;
}

std::int32_t CResourceFork::UniqueId() const {
  // The result is at least 501, and resources of all types count: a largest ID of 128 gives 501,
  // one of 700 gives 701.
  std::int32_t largest = 500;
  for (const auto& r : resources_) {
    largest = std::max<std::int32_t>(largest, static_cast<std::uint16_t>(r->reference_.id));
  }
  return largest + 1;
}

CResource* CResourceFork::ResourceAt(std::int32_t position) const {
  if (position < 0 || position >= ResourceCount()) return nullptr;
  return resources_[static_cast<std::size_t>(position)].get();
}

// Looks up the number given when the resource was added, which is its place in writing order and
// differs from the sorted position that ResourceAt takes.
CResource* CResourceFork::ResourceByOrder(std::int32_t order) const {
  for (const auto& r : resources_) {
    if (r->order_ == order) return r.get();
  }
  return nullptr;
}

// ---- adding resources ------------------------------------------------------------------------

CResource* CResourceFork::NewResource(std::uint32_t type, std::int16_t id,
                                      std::vector<std::uint8_t> data, std::string name) {
  auto resource = std::make_unique<CResource>(this);
  resource->Init(type, id, std::move(name), std::move(data));
  // Taken before ownership moves to the fork. It stays valid when the list grows, because only the
  // owning pointers are moved about.
  CResource* made = resource.get();
  AddResource(std::move(resource));
  return made;
}

void CResourceFork::AddResource(std::unique_ptr<CResource> resource) {
  const std::uint32_t type = resource->type_;
  auto place = std::lower_bound(types_.begin(), types_.end(), type,
                                [](const TypeEntry& e, std::uint32_t v) { return e.Type < v; });
  if (place != types_.end() && place->Type == type) {
    ++place->usResourceCount;
  } else {
    // A new type starts after the resources of all types sorted before it.
    std::int32_t before = 0;
    for (auto it = types_.begin(); it != place; ++it) before += it->usResourceCount;
    place = types_.insert(place, TypeEntry{type, 1, 0, before});
  }
  // The added resource pushes every later run along by one.
  for (auto it = place + 1; it != types_.end(); ++it) ++it->iResourceIndex;
  resource->owner_ = this;
  // Numbers are handed out in order of adding, and the data is written in that order, independent
  // of the sort by type and ID.
  resource->order_ = nextOrder_++;
  const auto slot = std::upper_bound(
      resources_.begin(), resources_.end(), resource, [](const auto& a, const auto& b) {
        return SortsBefore(a->type_, a->reference_.id, b->type_, b->reference_.id);
      });
  resources_.insert(slot, std::move(resource));
  Validate();
}

// ---- writing the resource fork ---------------------------------------------------------------

// The resources in writing order. Every resource must have been numbered (added, or loaded
// when its file was opened for update); one that was not has no data to write.
std::vector<CResource*> CResourceFork::ResourcesInOrder() const {
  std::vector<CResource*> ordered(static_cast<std::size_t>(std::max(nextOrder_, 0)), nullptr);
  for (const auto& r : resources_) {
    if (r->order_ < 0 || r->order_ >= nextOrder_ || ordered[static_cast<std::size_t>(r->order_)]) {
      Malformed();
    }
    ordered[static_cast<std::size_t>(r->order_)] = r.get();
  }
  // Gaps in the numbering are allowed; a missing or repeated number is not.
  std::erase(ordered, nullptr);
  return ordered;
}

// The data must already be in memory, as nothing is loaded here. Resources of 10 and 6 bytes go to
// offsets 0 and 14, making the data area 24 bytes long and placing the map at 256 + 24 = 280 from
// the start of the fork.
void CResourceFork::Write(MacStream& stream, std::int32_t offset, std::int32_t& written) {
  CMacFork::Write(stream, offset, written);
  dataOffset_ = offset + kDataAreaStart;
  std::int32_t running = 0;
  for (CResource* r : ResourcesInOrder()) {
    std::int32_t one = 0;
    r->WriteData(running, one);
    if (one > std::numeric_limits<std::int32_t>::max() - running) Malformed();
    running += one;
  }
  dataLength_ = running;
  mapOffset_ = dataOffset_ + dataLength_;
  WriteMap();
  WriteForkHeader();
  written = kDataAreaStart + dataLength_ + mapLength_;
  forkLength_ = written;
}

void CResourceFork::WriteMap() {
  Validate();
  const auto ordered = ResourcesInOrder();
  const std::int64_t typeCount = CountTypes();
  // The names follow the fixed header, the type entries and the references: 2 types and 3
  // resources give 30 + 16 + 36 = 82.
  const std::int64_t nameListOffset =
      kMapHeaderSize + kTypeEntrySize * typeCount + kReferenceSize * ResourceCount();

  // Names are laid out before the map because the references need their offsets and the header
  // needs the full map length.
  bytes::Writer names;
  for (CResource* r : ordered) {
    if (!r->HasName()) {
      r->SetNameOffset(kNoResourceName);
      continue;
    }
    // The marker for "no name" cannot serve as an offset, so the names written so far must stay
    // shorter than it.
    if (names.size() >= kNoResourceName) Malformed();
    r->SetNameOffset(static_cast<std::uint16_t>(names.size()));
    names.U8(r->name_.size());
    names.Text(r->name_);
  }
  WriteBytes(*stream_, mapOffset_ + nameListOffset, names);
  mapLength_ = static_cast<std::int32_t>(nameListOffset + static_cast<std::int64_t>(names.size()));

  bytes::Writer map;
  map.U32(static_cast<std::uint64_t>(dataOffset_ - forkOffset_));
  map.U32(static_cast<std::uint64_t>(mapOffset_ - forkOffset_));
  map.U32(static_cast<std::uint64_t>(dataLength_));
  map.U32(static_cast<std::uint64_t>(mapLength_));
  map.U32(0);  // next map handle
  map.U16(0);  // file reference number
  map.U16(0);  // map attributes
  // The type list begins at its count word, 28 bytes into the map.
  map.U16(28);
  map.U16(static_cast<std::uint64_t>(nameListOffset));
  map.U16(static_cast<std::uint16_t>(typeCount - 1));  // 0xFFFF when there is no type
  std::int64_t before = 0;
  for (const TypeEntry& entry : types_) {
    map.U32(entry.Type);
    map.U16(static_cast<std::uint16_t>(entry.usResourceCount - 1));
    // Counts from that count word. With 2 types, the first having 3 resources, the lists are at 2
    // + 16 = 18 and 18 + 36 = 54.
    map.U16(static_cast<std::uint64_t>(2 + kTypeEntrySize * typeCount + kReferenceSize * before));
    before += entry.usResourceCount;
  }
  // Types must come in the same order as in the loop above, or the offsets just written would
  // point at the wrong lists. Within a type, references follow writing order, not ID order;
  // ReadMap sorts them again.
  for (const TypeEntry& entry : types_) {
    for (CResource* r : ordered) {
      if (r->type_ != entry.Type) continue;
      map.I16(r->reference_.id);
      map.U16(r->reference_.nameOffset);
      map.U8(r->reference_.attributes);
      map.U24(r->reference_.dataOffset);
      map.U32(r->reference_.handle);
    }
  }
  WriteBytes(*stream_, mapOffset_, map);
}

// Repeats the four values at the start of the map. It has to run after WriteMap, which sets the
// map length.
void CResourceFork::WriteForkHeader() {
  bytes::Writer header;
  header.U32(static_cast<std::uint64_t>(dataOffset_ - forkOffset_));
  header.U32(static_cast<std::uint64_t>(mapOffset_ - forkOffset_));
  header.U32(static_cast<std::uint64_t>(dataLength_));
  header.U32(static_cast<std::uint64_t>(mapLength_));
  WriteBytes(*stream_, forkOffset_, header);
}

}  // namespace mac
