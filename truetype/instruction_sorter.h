// Orders instructions so that each comes after the instructions that position the nodes
// it measures from. Instructions are registered on nodes; emitting a node first emits the
// nodes its instructions refer to, then its own pending instructions. A node met again
// while it is in progress (a dependency cycle) is passed over and reported to onRevisit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

namespace fontlib {

// Raised (as an int) when an ARRAY cannot grow.
constexpr int kArrayNoMemory = 2005;

// A growable array of trivially copyable elements: count, capacity, growth step, block.
template <typename T>
class ARRAY {
  static_assert(std::is_trivially_copyable_v<T>, "ARRAY moves its elements as raw bytes");

 public:
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t growth = 10;
  T* data = nullptr;

  explicit ARRAY(int32_t growthStep = 10) : growth(growthStep < 1 ? 1 : growthStep) {}
  ARRAY(const ARRAY&) = delete;
  ARRAY& operator=(const ARRAY&) = delete;
  virtual ~ARRAY() { std::free(data); }

  // Grows to at least n; by the growth step, or by half again once that is larger, so that
  // long arrays stay linear to build.
  void Reserve(int32_t n) {
    if (n <= capacity) return;
    const int64_t step = std::max<int64_t>(growth, capacity / 2);
    const int64_t wanted = std::max<int64_t>(n, static_cast<int64_t>(capacity) + step);
    if (wanted > INT32_MAX / static_cast<int64_t>(sizeof(T))) throw kArrayNoMemory;
    T* grown = static_cast<T*>(std::realloc(data, static_cast<size_t>(wanted) * sizeof(T)));
    if (grown == nullptr) throw kArrayNoMemory;
    data = grown;
    capacity = static_cast<int32_t>(wanted);
  }
  void Add(const T& value) {
    Reserve(count + 1);
    data[count++] = value;
  }
  void InsertAt(int32_t index, int32_t n, const T* elements) {
    if (n <= 0 || index < 0 || index > count) return;
    Reserve(count + n);
    std::memmove(static_cast<void*>(data + index + n), data + index, static_cast<size_t>(count - index) * sizeof(T));
    std::memcpy(static_cast<void*>(data + index), elements, static_cast<size_t>(n) * sizeof(T));
    count += n;
  }
  void RemoveAll() { count = 0; }
};

// An ARRAY kept in the order of Compare. Insert searches by halves and places the value
// where the search first meets an equal element, so equal elements are not kept in
// insertion order.
template <typename T>
class SORTEDARRAY : public ARRAY<T> {
 public:
  using ARRAY<T>::ARRAY;
  virtual void Insert(T v) {
    if (this->count == 0) {
      this->Add(v);
      return;
    }
    this->InsertAt(Find(v, 0, this->count - 1), 1, &v);
  }
  virtual int Compare(const T&, const T&) const { return 0; }

 private:
  int32_t Find(const T& v, int32_t lo, int32_t hi) const {
    for (;;) {
      const int32_t mid = (lo + hi) / 2;
      const int c = Compare(v, this->data[mid]);
      if (c == 0 || (c < 0 && lo == mid)) return mid;
      if (c > 0 && hi == mid) return mid + 1;
      if (c < 0) {
        hi = mid - 1;
      } else {
        lo = mid + 1;
      }
    }
  }
};

struct INSTRUCTION {
  int32_t id;     // the caller's index of what is ordered
  int32_t kind;   // 0 depends on reference nodes, 1 concerns one node, 2 two nodes
  int32_t nodeA;  // first reference node, or the node itself (kind 1); -1 none
  int32_t nodeB;  // second reference node, or -1
  int32_t state;  // 0 pending, 1 in progress, 2 emitted
};

// The instructions registered on one node, by kind.
class CInstructionList : public SORTEDARRAY<int> {
 public:
  const ARRAY<INSTRUCTION>* store = nullptr;
  uint32_t visited = 0;

  CInstructionList() : SORTEDARRAY<int>(10) {}
  int Compare(const int& a, const int& b) const override { return compare(a, b); }
  int compare(int a, int b) const { return store->data[a].kind - store->data[b].kind; }
};

class CTTInstructionSorter {
 public:
  explicit CTTInstructionSorter(uint32_t nodes);
  CTTInstructionSorter(const CTTInstructionSorter&) = delete;
  CTTInstructionSorter& operator=(const CTTInstructionSorter&) = delete;
  virtual ~CTTInstructionSorter();
  virtual void onRevisit(int32_t) {}
  virtual void emit(const INSTRUCTION&) {}

  // Node indexes must be below the node count; an instruction whose target is not is not
  // registered, and a reference outside is treated as none.
  bool addRefNode(int32_t id, int32_t target, int32_t reference);
  bool addTwoRefNode(int32_t id, int32_t target, int32_t reference1, int32_t reference2);
  bool addOneNode(int32_t id, int32_t node);
  bool addTwoNode(int32_t id, int32_t a, int32_t b);
  void emitAll();
  void emitNode(int32_t k);

  uint32_t NodeCount() const { return nodeCount; }

 private:
  // A step of emitNode's walk: the node, the instruction of its list being looked at, which
  // reference of it (0 first, 1 second), and the instruction to set pending again when the
  // child returns (-1 none).
  struct Frame {
    int32_t node, item, phase, reset;
  };

  uint32_t nodeCount;
  ARRAY<INSTRUCTION> instructions{10};
  CInstructionList* lists;
  std::vector<Frame> stack_;  // emitNode's explicit stack, its room kept from node to node

  bool IsNode(int32_t k) const { return k >= 0 && static_cast<uint32_t>(k) < nodeCount; }
  int32_t Register(const INSTRUCTION& instruction);
  // The entry step of a node: false when the node has nothing to do or is revisited.
  bool Enter(int32_t k);
};

}  // namespace fontlib
