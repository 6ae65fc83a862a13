// Files dropped on the main frame, opened one after the other in the order they arrived. A
// drop that arrives while an earlier drop is being opened (an open dialog pumps messages) is
// queued behind it and opened by the work-off already running.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ui::framework {

class DropQueue {
 public:
  DropQueue();
  ~DropQueue();
  DropQueue(const DropQueue&) = delete;
  DropQueue& operator=(const DropQueue&) = delete;

  // Queues the paths of one drop (empty names are skipped) and, unless a work-off is already
  // running, opens every queued path in order with `open`: `frontFirst` runs once before.
  // The user's Cancel (0) and a busy file (-49) skip to the next path; any other failure
  // empties the queue and is raised again.
  void Drop(const std::vector<std::string>& paths, const std::function<void(const std::string&)>& open,
            const std::function<void()>& frontFirst = {});
  // Whether the drop being opened held exactly one file (true outside a drop).
  bool SingleFileDrop() const { return singleFile_; }
  bool WorkingOff() const { return working_; }
  std::size_t Queued() const;

 private:
  // Queue nodes hold full-width links: the queue is a circular list around a sentinel.
  struct Node {
    Node* next;
    Node* prev;
    std::string path;
  };
  void Append(const std::string& path);
  Node* TakeFirst();
  void Clear();

  Node sentinel_;
  bool working_ = false;
  bool singleFile_ = true;
};

}  // namespace ui::framework
