#include "fontlib/glyph/hint_program_reversal.h"

#include <algorithm>

namespace fontlib {

namespace {

// A group of the program: its steps, and the first node drawn under it (a key naming the
// closepath after node j starts the group at the next path's move, j + 1).
struct Group {
  int32_t first = 0, last = 0;  // its steps, [first, last) in the program
  int64_t startNode = 0;
};

std::vector<Group> GroupsOf(const HintProgram& program) {
  std::vector<Group> groups(1);
  for (int32_t k = 0; k < program.count; ++k) {
    const HINTSTEP& step = program.data[k];
    if (step.code != kStepGroup) continue;
    groups.back().last = k;
    const int32_t key = step.value;
    groups.push_back({k + 1, k + 1, key < 0 ? 1 - int64_t{key} : int64_t{key}});
  }
  groups.back().last = program.count;
  return groups;
}

}  // namespace

std::vector<HINTSTEP> ProgramAfterReversal(const HintProgram& program, const int32_t* map,
                                           int32_t oldCount, int32_t newCount) {
  const std::vector<Group> groups = GroupsOf(program);
  if (groups.size() == 1 || oldCount <= 0 || newCount <= 0) {
    return std::vector<HINTSTEP>(program.data, program.data + program.count);
  }
  // The group each old node was drawn under, moved to the new node drawing its point; a new
  // node no old point lands on stays under the group before it.
  std::vector<int32_t> groupOfNew(static_cast<size_t>(newCount), -1);
  size_t group = 0;
  for (int32_t i = 0; i < oldCount; ++i) {
    while (group + 1 < groups.size() && groups[group + 1].startNode <= i) ++group;
    const int32_t to = map[i];
    if (to >= 0 && to < newCount && groupOfNew[static_cast<size_t>(to)] < 0) {
      groupOfNew[static_cast<size_t>(to)] = static_cast<int32_t>(group);
    }
  }
  std::vector<HINTSTEP> out;
  const auto append = [&](size_t g) {
    out.insert(out.end(), program.data + groups[g].first, program.data + groups[g].last);
  };
  int32_t current = -1;
  for (int32_t j = 0; j < newCount; ++j) {
    const int32_t g = groupOfNew[static_cast<size_t>(j)];
    if (g < 0 || g == current) continue;
    if (current >= 0) out.emplace_back().Set(kStepGroup, j);
    append(static_cast<size_t>(g));
    current = g;
  }
  // The groups keyed past the last node follow, as they were.
  for (size_t g = 1; g < groups.size(); ++g) {
    if (groups[g].startNode < oldCount || program.data[groups[g].first - 1].value < 0) continue;
    out.push_back(program.data[groups[g].first - 1]);
    append(g);
  }
  return out;
}

}  // namespace fontlib
