/*
 * Keeps objects behind numbered handles and one message queue per thread. A handle number joins a
 * table slot with that slot's generation, and a look-up checks both as well as the kind. A queue
 * is made when its thread first asks for it, registered under a counted id and dropped at thread
 * exit. Posting relies on the caller's lock, records what arrived, then signals the queue's
 * thread.
 */
#include "winapi/detail/state.h"

#include <thread>

#include "winapi/backend/backend.h"

namespace winapi::detail {

namespace {
constexpr std::uint32_t kFirstSlot = 16;
constexpr std::uint32_t kSlotBits = 20;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint16_t kGenerationMask = 0x7FF;

// Runs at thread exit. The queue leaves the map before it is freed, both under the mutex, so a
// pointer from QueueOfThread stays good only while the caller holds that mutex.
struct QueueOwner {
  ThreadQueue* queue = nullptr;
  ~QueueOwner() {
    if (queue == nullptr) return;
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    s.queues.erase(queue->thread);
    delete queue;
  }
};
thread_local QueueOwner tQueue;
}  // namespace

// Not recursive: a thread taking it twice would spin forever, so Locate leaves locking to its
// callers. The inner loop only reads and yields until the flag looks free.
HandleTable::Guard::Guard(std::atomic<bool>& busy) : busy_(busy) {
  while (busy_.exchange(true, std::memory_order_acquire)) {
    while (busy_.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
}

std::uint32_t HandleTable::Add(Kind kind, std::shared_ptr<Object> object) {
  const Guard guard(busy_);
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    // Slot fields end at 0xFFFFF, so the last index used is 0xFFFEF; a full table answers 0, which
    // is never a handle.
    if (entries_.size() + kFirstSlot > kSlotMask) return 0;
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  auto& e = entries_[slot];
  // Generations run from 1 to 0x7FF and skip 0. Slot 0 first gives 0x00100010; removed and reused,
  // it gives 0x00200010, and the older number no longer matches.
  e.generation = static_cast<std::uint16_t>(((e.generation + 1) & kGenerationMask) == 0 ? 1 : (e.generation + 1) & kGenerationMask);
  e.kind = kind;
  e.object = std::move(object);
  return (static_cast<std::uint32_t>(e.generation) << kSlotBits) | (slot + kFirstSlot);
}

const HandleTable::Entry* HandleTable::Locate(std::uint32_t handle, Kind kind) const {
  const std::uint32_t slotField = handle & kSlotMask;
  if (slotField < kFirstSlot) return nullptr;
  const std::uint32_t slot = slotField - kFirstSlot;
  if (slot >= entries_.size()) return nullptr;
  const auto& e = entries_[slot];
  if (!e.object || e.kind != kind || e.generation != (handle >> kSlotBits)) return nullptr;
  return &e;
}

std::shared_ptr<Object> HandleTable::Find(std::uint32_t handle, Kind kind) const {
  const Guard guard(busy_);
  const Entry* e = Locate(handle, kind);
  return e != nullptr ? e->object : nullptr;
}

Object* HandleTable::Peek(std::uint32_t handle, Kind kind) const {
  const Entry* e = Locate(handle, kind);
  return e != nullptr ? e->object.get() : nullptr;
}

void HandleTable::Remove(std::uint32_t handle) {
  std::shared_ptr<Object> released;  // let go after the guard
  const Guard guard(busy_);
  const std::uint32_t slotField = handle & kSlotMask;
  if (slotField < kFirstSlot) return;
  const std::uint32_t slot = slotField - kFirstSlot;
  if (slot >= entries_.size()) return;
  auto& e = entries_[slot];
  // A second removal finds the object gone, so a slot cannot enter free_ twice.
  if (!e.object || e.generation != (handle >> kSlotBits)) return;
  released = std::move(e.object);
  free_.push_back(slot);
}

void HandleTable::RemoveKind(Kind kind) {
  std::vector<std::shared_ptr<Object>> released;  // let go after the guard
  const Guard guard(busy_);
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    if (entries_[slot].object && entries_[slot].kind == kind) {
      released.push_back(std::move(entries_[slot].object));
      free_.push_back(slot);
    }
  }
}

Window::~Window() {
  if (update != nullptr) cairo_region_destroy(update);
  if (surface != nullptr) cairo_surface_destroy(surface);
}

State& GetState() {
  static State* state = new State();  // lives for the whole process: threads may outlive main
  return *state;
}

std::shared_ptr<Window> FindWindowObject(HWND hwnd) { return FindObject<Window>(hwnd, Kind::Window); }

Window* PeekWindowLocked(HWND hwnd) {
  return static_cast<Window*>(GetState().handles.Peek(HandleNumber(hwnd), Kind::Window));
}

std::uint32_t AddObject(Kind kind, std::shared_ptr<Object> object) {
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  return s.handles.Add(kind, std::move(object));
}

// The last reference may go here with State::mutex still held; the mutex is recursive, so the
// object's destructor can lock it again.
void RemoveObject(void* handle) {
  auto& s = GetState();
  std::lock_guard lock(s.mutex);
  s.handles.Remove(HandleNumber(handle));
}

// Only a thread's first call locks; later ones use the thread-local pointer.
ThreadQueue& CurrentQueue() {
  if (tQueue.queue == nullptr) {
    auto& s = GetState();
    std::lock_guard lock(s.mutex);
    auto* q = new ThreadQueue();
    q->thread = s.nextThreadId++;
    s.queues[q->thread] = q;
    tQueue.queue = q;
  }
  return *tQueue.queue;
}

ThreadQueue* QueueOfThread(DWORD thread) {
  auto& s = GetState();
  auto it = s.queues.find(thread);
  return it == s.queues.end() ? nullptr : it->second;
}

DWORD QueueBitsOf(UINT message) {
  // Tested first because WM_MOUSEMOVE also lies in the range below, which would report it as a
  // button.
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) return QS_MOUSEMOVE;
  if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK)) {
    return QS_MOUSEBUTTON;
  }
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return QS_KEY;
  return 0;
}

void PostLocked(ThreadQueue& queue, const MSG& msg) {
  queue.arrived |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  queue.posted.push_back(msg);
  queue.wake.notify_all();
  backend::Current().Wake(queue.thread);
}

void PostInputLocked(ThreadQueue& queue, const MSG& msg) {
  queue.arrived |= QueueBitsOf(msg.message);
  // Only the newest entry is replaced, so order against clicks holds: for one window, move, move,
  // click, move leaves move, click, move.
  if (msg.message == WM_MOUSEMOVE && !queue.input.empty() && queue.input.back().message == WM_MOUSEMOVE &&
      queue.input.back().hwnd == msg.hwnd) {
    queue.input.back() = msg;  // moves coalesce
  } else {
    queue.input.push_back(msg);
  }
  queue.wake.notify_all();
  backend::Current().Wake(queue.thread);
}

}  // namespace winapi::detail

DWORD GetCurrentThreadId() { return winapi::detail::CurrentQueue().thread; }

namespace {
thread_local DWORD tLastError = 0;
}
DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(winapi::backend::Current().NowMs()); }
