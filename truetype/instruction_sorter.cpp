#include "truetype/instruction_sorter.h"

#include <vector>

namespace fontlib {

CTTInstructionSorter::CTTInstructionSorter(uint32_t nodes) : nodeCount(nodes), lists(new CInstructionList[nodes]) {
  for (uint32_t i = 0; i < nodeCount; ++i) lists[i].store = &instructions;
}

CTTInstructionSorter::~CTTInstructionSorter() { delete[] lists; }

int32_t CTTInstructionSorter::Register(const INSTRUCTION& instruction) {
  instructions.Add(instruction);
  return instructions.count - 1;
}

bool CTTInstructionSorter::addRefNode(int32_t id, int32_t target, int32_t reference) {
  if (!IsNode(target)) return false;
  lists[target].Insert(Register({id, 0, IsNode(reference) ? reference : -1, -1, 0}));
  return true;
}

bool CTTInstructionSorter::addTwoRefNode(int32_t id, int32_t target, int32_t reference1, int32_t reference2) {
  if (!IsNode(target)) return false;
  lists[target].Insert(
      Register({id, 0, IsNode(reference1) ? reference1 : -1, IsNode(reference2) ? reference2 : -1, 0}));
  return true;
}

bool CTTInstructionSorter::addOneNode(int32_t id, int32_t node) {
  if (!IsNode(node)) return false;
  lists[node].Insert(Register({id, 1, node, -1, 0}));
  return true;
}

bool CTTInstructionSorter::addTwoNode(int32_t id, int32_t a, int32_t b) {
  if (!IsNode(a) || !IsNode(b)) return false;
  const int32_t index = Register({id, 2, a, b, 0});
  lists[a].Insert(index);
  lists[b].Insert(index);
  return true;
}

void CTTInstructionSorter::emitAll() {
  for (uint32_t k = 0; k < nodeCount; ++k) emitNode(static_cast<int32_t>(k));
}

bool CTTInstructionSorter::Enter(int32_t k) {
  if (!IsNode(k) || lists[k].count == 0) return false;
  if (lists[k].visited) {
    onRevisit(k);
    return false;
  }
  lists[k].visited = 1;
  return true;
}

// The recursion "emit the nodes my instructions refer to, then my own" runs on an explicit
// stack: dependency chains are as long as the point count.
void CTTInstructionSorter::emitNode(int32_t k) {
  if (!Enter(k)) return;
  std::vector<Frame>& stack = stack_;
  stack.assign(1, Frame{k, 0, 0, -1});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.reset >= 0) {
      instructions.data[frame.reset].state = 0;
      frame.reset = -1;
    }
    CInstructionList& list = lists[frame.node];
    if (frame.item < list.count) {
      const int32_t index = list.data[frame.item];
      INSTRUCTION& instruction = instructions.data[index];
      const int32_t reference = frame.phase == 0 ? instruction.nodeA : instruction.nodeB;
      if (frame.phase == 0) {
        frame.phase = 1;
      } else {
        frame.phase = 0;
        ++frame.item;
      }
      if (reference == -1 || reference == frame.node || instruction.state != 0) continue;
      instruction.state = 1;
      frame.reset = index;
      if (Enter(reference)) stack.push_back({reference, 0, 0, -1});
      continue;
    }
    for (int32_t i = 0; i < list.count; ++i) {
      INSTRUCTION& instruction = instructions.data[list.data[i]];
      if (instruction.state != 0) continue;
      instruction.state = 2;
      emit(instruction);
    }
    list.RemoveAll();
    stack.pop_back();
  }
}

}  // namespace fontlib
