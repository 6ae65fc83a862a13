#include "fontlib/formats/t1_group_programs.h"

#include <string>

#include "fontlib/formats/t1_write_memo.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {

void AddOutline(MemoKeyWriter& key, const CONTOUR& outline) {
  key.Add(outline.masters, outline.nodeCount);
  key.AddItems(outline.nodes, outline.nodes != nullptr ? int64_t{outline.usedBytes} : -1);
}

// The builder's whole input, in a scratch string kept from glyph to glyph: the outline, and
// what its stems are collected from (the hints' stems and links, and the mask, on which the
// links are read when it stands in for the outline).
void WriteKey(const GLYPH& g, HINT_GROUP_BUILDER::Reading reading, std::string& bytes) {
  MemoKeyWriter key(bytes);
  key.Add(reading == HINT_GROUP_BUILDER::Reading::kPathsReversed);
  AddOutline(key, g);
  const HINTS& hints = *g.hints;
  key.Add(hints.masters);
  bool linked = false;
  for (const int32_t direction : {kHorizontal, kVertical}) {
    const HINTS_STEMS& stems = *hints.Stems(direction);
    key.AddItems(stems.data, int64_t{stems.count} * stems.itemsPerEntry);
    const HintLinks* links = hints.Links(direction);
    key.Add(links != nullptr);
    if (links == nullptr) continue;
    key.AddItems(links->data, int64_t{links->count} * links->itemsPerEntry);
    linked = linked || links->count > 0;
  }
  const bool onMask = linked && g.maskFlag && g.mask != nullptr;
  key.Add(onMask);
  if (onMask) AddOutline(key, *g.mask);
}

T1WriteMemo<std::vector<HINTSTEP>>& Programs() {
  static T1WriteMemo<std::vector<HINTSTEP>> memo;
  return memo;
}

}  // namespace

std::vector<HINTSTEP> GroupProgramRemembered(GLYPH* glyph, HINT_GROUP_BUILDER::Reading reading) {
  // The builder makes no program for a glyph without nodes or hints.
  if (glyph->nodeCount == 0 || glyph->hints == nullptr) return {};
  thread_local std::string key;
  WriteKey(*glyph, reading, key);
  std::vector<HINTSTEP> program;
  if (Programs().Use(key, [&](const std::vector<HINTSTEP>& kept) { program = kept; })) return program;
  program = HINT_GROUP_BUILDER(glyph, reading).MakeProgram();
  Programs().Put(key, program, program.size() * sizeof(HINTSTEP));
  return program;
}

void ForgetGroupPrograms() { Programs().Forget(); }

}  // namespace fontlib
