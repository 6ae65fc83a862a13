/*
 * Keeps dropped paths in a linked queue and opens them one at a time. If {c} is dropped while a of
 * {a, b} is opening, the inner Drop only appends, and the outer loop goes on with b, then c.
 */
#include "ui/framework/windows/drop_queue.h"

#include <memory>
#include <new>

#include "runtime/core/failure.h"

namespace ui::framework {

// An empty queue is the sentinel linked to itself, so adding and removing need no null checks.
DropQueue::DropQueue() : sentinel_{&sentinel_, &sentinel_, {}} {}

DropQueue::~DropQueue() { Clear(); }

std::size_t DropQueue::Queued() const {
  std::size_t count = 0;
  for (const Node* n = sentinel_.next; n != &sentinel_; n = n->next) ++count;
  return count;
}

void DropQueue::Append(const std::string& path) {
  Node* node = new (std::nothrow) Node{&sentinel_, sentinel_.prev, path};
  if (!node) return;  // a file that cannot be queued is skipped
  sentinel_.prev->next = node;
  sentinel_.prev = node;
}

DropQueue::Node* DropQueue::TakeFirst() {
  Node* node = sentinel_.next;
  if (node == &sentinel_) return nullptr;
  sentinel_.next = node->next;
  node->next->prev = &sentinel_;
  return node;
}

void DropQueue::Clear() {
  while (Node* node = TakeFirst()) delete node;
}

void DropQueue::Drop(const std::vector<std::string>& paths, const std::function<void(const std::string&)>& open,
                     const std::function<void()>& frontFirst) {
  for (const std::string& path : paths) {
    if (!path.empty()) Append(path);
  }
  if (working_) return;  // the running work-off opens these too
  working_ = true;
  singleFile_ = paths.size() == 1;
  const auto finish = [this] {
    working_ = false;
    singleFile_ = true;
  };
  TryWithFrame(
      [&] {
        if (frontFirst) frontFirst();
        while (Node* taken = TakeFirst()) {
          // The node is unlinked and owned here before `open` runs, so a nested Drop can change
          // the queue without touching it.
          const std::unique_ptr<Node> node(taken);
          TryWithFrame([&] { open(node->path); },
                       [&](int16_t code, int32_t extra) {
                         if (code != kErrNone && code != kErrFileBusy) Failure(code, extra);
                       });
        }
      },
      [&](int16_t code, int32_t extra) {
        // The state is reset before the failure is raised again; with working_ left true, later
        // drops would be queued but not opened.
        Clear();
        finish();
        Failure(code, extra);
      });
  finish();
}

}  // namespace ui::framework
