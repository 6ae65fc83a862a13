#include "fontlib/formats/t1_group_programs.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "runtime/core/input_memo.h"

namespace fontlib {
namespace {

// The bytes of keys and programs a round holds before the next begins.
constexpr size_t kRoundBytes = size_t{16} << 20;

// The builder's whole input, in a scratch string kept from glyph to glyph.
void WriteKey(const GLYPH& g, HINT_GROUP_BUILDER::Reading reading, std::string& bytes) {
  MemoKeyWriter key(bytes);
  key.Add(reading == HINT_GROUP_BUILDER::Reading::kPathsReversed, g.masters, g.nodeCount);
  key.AddItems(g.nodes, g.nodes != nullptr ? int64_t{g.usedBytes} : -1);
  // The stems as the builder collects them: a row of one value per master for each.
  std::vector<STEM> horizontal, vertical;
  CollectStems(*g.hints, &g, &horizontal, &vertical, nullptr, false, std::clamp(g.masters, 1, 16));
  key.AddItems(horizontal);
  key.AddItems(vertical);
}

struct Memo {
  std::mutex lock;
  RoundMemo<std::vector<HINTSTEP>> programs;
  size_t roundBytes = 0;
};

Memo& TheMemo() {
  static Memo memo;
  return memo;
}

}  // namespace

std::vector<HINTSTEP> GroupProgramRemembered(GLYPH* glyph, HINT_GROUP_BUILDER::Reading reading) {
  // The builder makes no program for a glyph without nodes or hints.
  if (glyph->nodeCount == 0 || glyph->hints == nullptr) return {};
  thread_local std::string key;
  WriteKey(*glyph, reading, key);
  Memo& memo = TheMemo();
  {
    const std::lock_guard<std::mutex> hold(memo.lock);
    if (const std::vector<HINTSTEP>* kept = memo.programs.Find(key)) return *kept;
  }
  std::vector<HINTSTEP> program = HINT_GROUP_BUILDER(glyph, reading).MakeProgram();
  const std::lock_guard<std::mutex> hold(memo.lock);
  memo.roundBytes += key.size() + program.size() * sizeof(HINTSTEP);
  if (memo.roundBytes > kRoundBytes) {
    memo.programs.BeginRound();
    memo.roundBytes = 0;
  }
  memo.programs.Put(key, program);
  return program;
}

void ForgetGroupPrograms() {
  Memo& memo = TheMemo();
  const std::lock_guard<std::mutex> hold(memo.lock);
  memo.programs.Forget();
  memo.roundBytes = 0;
}

}  // namespace fontlib
