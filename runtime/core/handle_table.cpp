// The handle table, instance blocks and count words.
//
// A block is one allocation: 4 bytes of padding, the 12-byte header (owner handle number,
// logical size, capacity) and the instance data, which therefore starts 16 bytes into the
// allocation and is 16-byte aligned. The capacity reported is that of header and data,
// as the object model defines it; the padding is not counted.
//
// The padding records how many bytes the allocation holds after it. An object that keeps
// growing (a dictionary taking one entry after another) gets room ahead in geometric steps,
// so that growing by n bytes copies O(n) bytes in all; the capacity it reports still
// follows the 64-byte steps.
//
// Small allocations come from the table's block pool, under the lock that hands out handle
// numbers: a new object takes its block and its number under one hold of the lock.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "runtime/core/block_pool.h"
#include "runtime/core/failure.h"
#include "runtime/core/free_handle_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"

namespace {

constexpr size_t kBlockPadding = 4;
constexpr size_t kDataOffset = kBlockPadding + kBlockHeaderSize;  // 16

using object_detail::HandleRecord;

// The lock of the handle table. Its holds are a few dozen instructions long (a free list
// popped, a counter moved) and taken for every object made or freed, mostly by one thread at
// a time: a flag taken with one atomic exchange costs a fraction of a system mutex. A thread
// finding it held gives up its turn until it is free.
class TableLock {
 public:
  void lock() {
    while (held_.test_and_set(std::memory_order_acquire)) {
      while (held_.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { held_.clear(std::memory_order_release); }

 private:
  std::atomic_flag held_;
};

// The records live in chunks that never move (see object.h); the first chunk is static, so
// the table needs no start-up and record 0 reads as null from the first use. Handle numbers
// are taken and given back under a lock: while a font is read on its own thread, the main
// thread's window procedures go on making and freeing objects of their own.
struct HandleTable {
  // Index 0 is never handed out: handle number 0 is null.
  std::atomic<size_t> count{1};  // records handed out so far, record 0 counted
  size_t chunks = 1;             // chunks made (the first is static)
  FreeHandleNumbers free_numbers;  // handed out lowest first
  // Changed only under the lock, read at any time: a locked read-modify-write on each object
  // made or freed would cost as much again as taking the lock.
  std::atomic<size_t> live{0};
  std::atomic<size_t> live_bytes{0};  // bytes of every live block's allocation
  BlockPool blocks;                   // the allocations of small blocks
  TableLock numbers;  // guards count's growth, chunks, free_numbers, blocks and the live counts
};

constinit HandleTable g_table;

HandleTable& Table() { return g_table; }

HandleRecord& Record(ObjRef obj) { return object_detail::RecordOf(obj); }

// Moves the live counts by `blocks` and `bytes`, the caller holding the lock: every change
// is made under it, so a plain read and write of each count loses none.
void CountLiveLocked(HandleTable& t, ptrdiff_t blocks, ptrdiff_t bytes) {
  t.live.store(t.live.load(std::memory_order_relaxed) + size_t(blocks), std::memory_order_relaxed);
  t.live_bytes.store(t.live_bytes.load(std::memory_order_relaxed) + size_t(bytes),
                     std::memory_order_relaxed);
}

HandleRecord g_first_chunk[object_detail::kRecordChunkSize];

// Makes chunks until `records` records have room; false when memory runs out.
bool MakeChunksFor(HandleTable& t, size_t records) {
  while (t.chunks * object_detail::kRecordChunkSize < records) {
    if (t.chunks == object_detail::kRecordChunkCount) return false;
    auto* chunk = new (std::nothrow) HandleRecord[object_detail::kRecordChunkSize]();
    if (chunk == nullptr) return false;
    object_detail::g_record_chunks[t.chunks++] = chunk;
  }
  return true;
}

struct BlockHeader {
  uint32_t owner;
  int32_t size;
  int32_t capacity;
};

BlockHeader ReadHeader(const uint8_t* data) {
  BlockHeader h;
  std::memcpy(&h, data - kBlockHeaderSize, sizeof h);
  return h;
}

void WriteHeader(uint8_t* data, const BlockHeader& h) {
  std::memcpy(data - kBlockHeaderSize, &h, sizeof h);
}

uint8_t* AllocationOf(uint8_t* data) { return data - kDataOffset; }

// The bytes for header and data that the block's allocation holds (at least its capacity).
uint32_t RoomOf(const uint8_t* data) {
  uint32_t room;
  std::memcpy(&room, data - kDataOffset, sizeof room);
  return room;
}

void SetRoom(uint8_t* data, uint32_t room) {
  std::memcpy(data - kDataOffset, &room, sizeof room);
}

// The bytes allocated for a block of `room` bytes of header and data.
size_t AllocationBytes(uint32_t room) { return size_t(room) + kBlockPadding; }

// An allocation of `bytes`, from the pool for a small one (the caller holding the lock) or
// from the system; null when memory runs out.
uint8_t* TakeAllocationLocked(HandleTable& t, size_t bytes) {
  return static_cast<uint8_t*>(BlockPool::Holds(bytes) ? t.blocks.Take(bytes) : std::malloc(bytes));
}

void GiveAllocationLocked(HandleTable& t, uint8_t* base, size_t bytes) {
  if (BlockPool::Holds(bytes)) {
    t.blocks.Give(base, bytes);
  } else {
    std::free(base);
  }
}

// The same, taking the lock only for the pool's allocations.
uint8_t* TakeAllocation(HandleTable& t, size_t bytes) {
  if (!BlockPool::Holds(bytes)) return static_cast<uint8_t*>(std::malloc(bytes));
  std::lock_guard<TableLock> lock(t.numbers);
  return TakeAllocationLocked(t, bytes);
}

void GiveAllocation(HandleTable& t, uint8_t* base, size_t bytes) {
  if (!BlockPool::Holds(bytes)) {
    std::free(base);
    return;
  }
  std::lock_guard<TableLock> lock(t.numbers);
  GiveAllocationLocked(t, base, bytes);
}

// The room (header and data bytes) of a new block for `size` data bytes whose allocation
// has room for `room_size` data bytes (at least `size`), and in `capacity` the capacity it
// reports, which follows `size` alone; 0 when a size cannot be represented.
int32_t NewBlockRoom(int32_t size, int32_t room_size, int32_t* capacity) {
  if (size < 0 || size > INT32_MAX - kBlockHeaderSize - 64) return 0;
  if (room_size < size || room_size > INT32_MAX - kBlockHeaderSize - 64) room_size = size;
  *capacity = BlockCapacityFor(size);
  return BlockCapacityFor(room_size);
}

// The room to allocate for a block that must hold `capacity` bytes and held `room`: half
// as much again as before when that is more, in 64-byte steps.
uint32_t GrownRoom(uint32_t room, int32_t capacity) {
  const uint64_t ahead = (uint64_t{room} + room / 2 + 63) / 64 * 64;
  const uint64_t limit = uint64_t{INT32_MAX} - kBlockPadding;
  return static_cast<uint32_t>(std::min(std::max<uint64_t>(ahead, uint64_t(capacity)), limit));
}

// A handle number, the caller holding the lock; null when the table cannot grow.
ObjRef TakeHandleNumberLocked(HandleTable& t) {
  if (!t.free_numbers.empty()) return t.free_numbers.TakeLowest();
  const size_t n = t.count.load(std::memory_order_relaxed);
  if (n > UINT32_MAX - 1 || !MakeChunksFor(t, n + 1)) return kNullObject;
  // Every number handed out can be given back without the set allocating.
  t.free_numbers.Cover(t.chunks * object_detail::kRecordChunkSize);
  t.count.store(n + 1, std::memory_order_release);
  return static_cast<ObjRef>(n);
}

}  // namespace

constinit HandleRecord* object_detail::g_record_chunks[object_detail::kRecordChunkCount] = {g_first_chunk};

ObjRef NewHandle(int32_t size) { return NewHandleWithRoom(size, size); }

namespace {

// A new block of `room` bytes and a handle number for it, both taken under one hold of the
// lock; the data address, or null (nothing taken) when memory runs out.
uint8_t* TakeBlockAndNumber(uint32_t room, ObjRef* obj) {
  HandleTable& t = Table();
  const size_t bytes = AllocationBytes(room);
  // A large block is the system's: allocated before the lock is taken.
  uint8_t* base = BlockPool::Holds(bytes) ? nullptr : static_cast<uint8_t*>(std::malloc(bytes));
  if (base == nullptr && !BlockPool::Holds(bytes)) return nullptr;
  {
    std::lock_guard<TableLock> lock(t.numbers);
    if (base == nullptr) base = TakeAllocationLocked(t, bytes);
    if (base == nullptr) return nullptr;
    try {
      *obj = TakeHandleNumberLocked(t);
    } catch (const std::bad_alloc&) {
      *obj = kNullObject;
    }
    if (*obj == kNullObject) {
      GiveAllocationLocked(t, base, bytes);
      return nullptr;
    }
    CountLiveLocked(t, 1, ptrdiff_t(bytes));
  }
  SetRoom(base + kDataOffset, room);
  return base + kDataOffset;
}

// A new bare object of `size` data bytes, copied from `source` or zeroed when it is null.
ObjRef NewBlock(int32_t size, int32_t room_size, const uint8_t* source) {
  int32_t capacity = 0;
  const int32_t room = NewBlockRoom(size, room_size, &capacity);
  ObjRef obj = kNullObject;
  uint8_t* const data = room > 0 ? TakeBlockAndNumber(static_cast<uint32_t>(room), &obj) : nullptr;
  if (data == nullptr) {
    Failure(kErrNotEnoughMemory, 0);
    return kNullObject;
  }
  if (source != nullptr) {
    std::memcpy(data, source, size_t(size));
  } else {
    std::memset(data, 0, size_t(size));
  }
  WriteHeader(data, {obj, size, capacity});
  Record(obj) = {data, kNoClass, 0};
  return obj;
}

}  // namespace

ObjRef NewHandleWithRoom(int32_t size, int32_t room_size) {
  return NewBlock(size, room_size, nullptr);
}

ObjRef NewHandleCopy(const uint8_t* data, int32_t size) {
  return NewBlock(size, size, data);
}

namespace {

// The owner and size words, the first two of the block header.
void WriteOwnerAndSize(uint8_t* data, ObjRef obj, int32_t size) {
  const uint32_t words[2] = {obj, static_cast<uint32_t>(size)};
  std::memcpy(data - kBlockHeaderSize, words, sizeof words);
}

// Moves the object's block into an allocation of `room` bytes (more than it holds now).
// False, the block left as it was, when there is no memory for it.
bool GiveRoom(HandleRecord& r, uint32_t room) {
  HandleTable& t = Table();
  const uint32_t held = RoomOf(r.data);
  const size_t held_bytes = AllocationBytes(held), bytes = AllocationBytes(room);
  uint8_t* base = nullptr;
  if (!BlockPool::Holds(held_bytes) && !BlockPool::Holds(bytes)) {
    base = static_cast<uint8_t*>(std::realloc(AllocationOf(r.data), bytes));
    if (base == nullptr) return false;
  } else {
    base = TakeAllocation(t, bytes);
    if (base == nullptr) return false;
    std::memcpy(base, AllocationOf(r.data), std::min(held_bytes, bytes));
    GiveAllocation(t, AllocationOf(r.data), held_bytes);
  }
  r.data = base + kDataOffset;
  SetRoom(r.data, room);
  std::lock_guard<TableLock> lock(t.numbers);
  CountLiveLocked(t, 0, ptrdiff_t(room) - ptrdiff_t(held));
  return true;
}

// SetHandleSize for a size beyond the block's capacity: gives the block the capacity, moving
// it when its allocation has no room for that. Raises -108 and leaves the object as it was
// when the block cannot grow.
[[gnu::noinline]] ObjRef GrowHandle(ObjRef obj, int32_t size) {
  HandleRecord& r = Record(obj);
  if (size > INT32_MAX - kBlockHeaderSize - 64) {
    Failure(kErrNotEnoughMemory, 0);
    return obj;
  }
  const int32_t capacity = BlockCapacityFor(size);
  const uint32_t room = RoomOf(r.data);
  if (uint32_t(capacity) > room) {
    if (!GiveRoom(r, GrownRoom(room, capacity))) {
      Failure(kErrNotEnoughMemory, 0);
      return obj;
    }
  }
  WriteHeader(r.data, {obj, size, capacity});
  return obj;
}

}  // namespace

ObjRef SetHandleSize(ObjRef obj, int32_t size) {
  if (size < 0) size = 0;
  uint8_t* data = Record(obj).data;
  int32_t capacity;
  std::memcpy(&capacity, data - 4, sizeof capacity);
  if (int64_t(size) + kBlockHeaderSize > capacity) return GrowHandle(obj, size);
  WriteOwnerAndSize(data, obj, size);
  return obj;
}

void DisposeHandle(ObjRef obj) {
  if (!IsLiveHandle(obj)) return;
  HandleTable& t = Table();
  HandleRecord& r = Record(obj);
  const size_t bytes = AllocationBytes(RoomOf(r.data));
  uint8_t* const base = AllocationOf(r.data);
  r = HandleRecord{};
  if (!BlockPool::Holds(bytes)) std::free(base);
  std::lock_guard<TableLock> lock(t.numbers);
  CountLiveLocked(t, -1, -ptrdiff_t(bytes));
  if (BlockPool::Holds(bytes)) t.blocks.Give(base, bytes);
  t.free_numbers.Give(obj);
}

ObjRef BlockOwner(const uint8_t* data) { return ReadHeader(data).owner; }

bool IsLiveHandle(ObjRef obj) {
  const HandleTable& t = Table();
  return obj != kNullObject && obj < t.count.load(std::memory_order_acquire) && Record(obj).data != nullptr;
}

size_t LiveHandleCount() { return Table().live; }

void ReserveHandles(size_t more) {
  HandleTable& t = Table();
  std::lock_guard<TableLock> lock(t.numbers);
  if (more <= t.free_numbers.size()) return;
  const size_t wanted = t.count.load(std::memory_order_relaxed) + (more - t.free_numbers.size());
  if (wanted > size_t{UINT32_MAX}) return;
  MakeChunksFor(t, wanted);
}

size_t LiveBlockBytes() {
  return Table().live_bytes;
}

ObjRef Instantiate(ClassId cls, int32_t n) { return InstantiateWithRoom(cls, n, n); }

ObjRef InstantiateWithRoom(ClassId cls, int32_t n, int32_t room) {
  const ClassInfo& info = ClassInfoOf(cls);
  if (n < 0) n = 0;
  const int64_t size = int64_t(info.instance_size) + int64_t(n) * info.element_size;
  if (size > INT32_MAX) {
    Failure(kErrNotEnoughMemory, 0);
    return kNullObject;
  }
  // Room that cannot be represented is not reserved; the object then grows as any other.
  const int64_t room_size = int64_t(info.instance_size) + int64_t(std::max(room, n)) * info.element_size;
  const ObjRef obj =
      NewHandleWithRoom(static_cast<int32_t>(size), room_size > INT32_MAX ? static_cast<int32_t>(size)
                                                                          : static_cast<int32_t>(room_size));
  if (obj == kNullObject) return obj;
  Record(obj).cls = cls;
  std::memcpy(Record(obj).data, &cls, sizeof cls);
  return obj;
}

namespace {

bool ResizeToElements(ObjRef obj, int32_t n, bool zero_new_bytes) {
  const ClassInfo& info = ClassInfoOf(ClassOf(obj));
  if (n < 0) n = 0;
  const int64_t wanted = int64_t(info.instance_size) + int64_t(n) * info.element_size;
  if (wanted > INT32_MAX) {
    Failure(kErrNotEnoughMemory, 0);
    return false;
  }
  const int32_t old_size = HandleSize(obj);
  const auto size = static_cast<int32_t>(wanted);
  if (size == old_size) return true;
  SetHandleSize(obj, size);
  if (HandleSize(obj) != size) return false;
  if (zero_new_bytes && size > old_size) std::memset(HandleData(obj) + old_size, 0, size_t(size - old_size));
  return true;
}

}  // namespace

bool SetElementCount(ObjRef obj, int32_t n) { return ResizeToElements(obj, n, false); }

void ReserveElementRoom(ObjRef obj, int32_t n) {
  const ClassInfo& info = ClassInfoOf(ClassOf(obj));
  if (n <= 0 || info.element_size == 0) return;
  const int64_t wanted = int64_t(info.instance_size) + int64_t(n) * info.element_size;
  if (wanted > INT32_MAX - kBlockHeaderSize - 64) return;
  HandleRecord& r = Record(obj);
  const auto room = static_cast<uint32_t>(BlockCapacityFor(static_cast<int32_t>(wanted)));
  // Without the memory the object keeps its block and grows step by step as before.
  if (room > RoomOf(r.data)) GiveRoom(r, room);
}

bool SetElementCountZeroed(ObjRef obj, int32_t n) { return ResizeToElements(obj, n, true); }

void SwapObjects(ObjRef a, ObjRef b) {
  if (a == b) return;
  HandleRecord& ra = Record(a);
  HandleRecord& rb = Record(b);
  std::swap(ra, rb);
  BlockHeader ha = ReadHeader(ra.data);
  ha.owner = a;
  WriteHeader(ra.data, ha);
  BlockHeader hb = ReadHeader(rb.data);
  hb.owner = b;
  WriteHeader(rb.data, hb);
}

void SetHandleClass(ObjRef obj, ClassId cls) { Record(obj).cls = cls; }

// ---------------------------------------------------------------------------------------
// Counts

ObjRef Retain(ObjRef obj) {
  if (obj == kNullObject) return obj;
  uint16_t& count = Record(obj).count;
  if (count < kPermanentCount) ++count;
  return obj;
}

void Release(ObjRef obj) {
  if (obj == kNullObject) return;
  uint16_t& count = Record(obj).count;
  // The whole word is compared, so permanent and marked words are left alone. A word of 0
  // wraps to 0xFFFF: an object nobody retained becomes permanent rather than freed.
  if (count >= kPermanentCount) return;
  --count;
  if (count == 0) Send(obj, kMsgFree);
}

void SendFree(ObjRef obj) {
  if (obj != kNullObject) Send(obj, kMsgFree);
}

ObjRef* ReleaseAndClear(ObjRef* var) {
  if (*var != kNullObject) {
    const ObjRef obj = *var;
    *var = kNullObject;
    Release(obj);
  }
  return var;
}

ObjRef* FreeAndClear(ObjRef* var) {
  if (*var != kNullObject) {
    const ObjRef obj = *var;
    *var = kNullObject;
    SendFree(obj);
  }
  return var;
}

uint16_t ObjectRefCount(ObjRef obj) {
  return obj == kNullObject ? 0 : uint16_t(Record(obj).count & kCountMask);
}

bool IsMarked(ObjRef obj) { return obj != kNullObject && (Record(obj).count & kMarkBit) != 0; }

uint16_t CountWord(ObjRef obj) { return obj == kNullObject ? 0 : Record(obj).count; }

void SetCountWord(ObjRef obj, uint16_t word) { Record(obj).count = word; }
