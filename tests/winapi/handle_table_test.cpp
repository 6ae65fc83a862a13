// The handle table's look-ups from several threads, and objects whose release looks handles up.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "winapi/detail/state.h"

namespace winapi::detail {
namespace {

struct Probe : Object {
  int value = 0;
};

// An object that looks its neighbour up while it is being let go.
struct LooksUpWhenReleased : Object {
  HandleTable* table = nullptr;
  std::uint32_t neighbour = 0;
  bool* neighbourSeen = nullptr;
  ~LooksUpWhenReleased() override { *neighbourSeen = table->Find(neighbour, Kind::Brush) != nullptr; }
};

TEST(HandleTable, ReleasingAnObjectMayLookHandlesUp) {
  HandleTable table;
  bool seen = false;
  const std::uint32_t neighbour = table.Add(Kind::Brush, std::make_shared<Probe>());
  auto looker = std::make_shared<LooksUpWhenReleased>();
  looker->table = &table;
  looker->neighbour = neighbour;
  looker->neighbourSeen = &seen;
  const std::uint32_t handle = table.Add(Kind::Pen, std::move(looker));
  table.Remove(handle);
  EXPECT_TRUE(seen);
  EXPECT_EQ(table.Find(handle, Kind::Pen), nullptr);

  seen = false;
  auto second = std::make_shared<LooksUpWhenReleased>();
  second->table = &table;
  second->neighbour = neighbour;
  second->neighbourSeen = &seen;
  table.Add(Kind::Pen, std::move(second));
  table.RemoveKind(Kind::Pen);
  EXPECT_TRUE(seen);
}

// One thread adds and removes handles (growing the table) while another looks a fixed set up:
// the fixed ones are always found, with their own values, and never as another kind.
TEST(HandleTable, LookUpsFromAnotherThreadSeeEveryLiveHandle) {
  HandleTable table;
  std::vector<std::uint32_t> fixed;
  for (int i = 0; i < 32; ++i) {
    auto p = std::make_shared<Probe>();
    p->value = i;
    fixed.push_back(table.Add(Kind::Font, std::move(p)));
  }
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    std::vector<std::uint32_t> made;
    for (int round = 0; round < 2000; ++round) {
      for (int i = 0; i < 8; ++i) made.push_back(table.Add(Kind::Region, std::make_shared<Probe>()));
      if (round % 3 == 2) {
        for (std::uint32_t h : made) table.Remove(h);
        made.clear();
      }
    }
    stop = true;
  });
  int wrong = 0;
  do {
    for (int i = 0; i < 32; ++i) {
      auto found = std::static_pointer_cast<Probe>(table.Find(fixed[static_cast<std::size_t>(i)], Kind::Font));
      if (!found || found->value != i) ++wrong;
      if (table.Find(fixed[static_cast<std::size_t>(i)], Kind::Region) != nullptr) ++wrong;
    }
  } while (!stop);
  changer.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace winapi::detail
