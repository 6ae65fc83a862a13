// Finding kerning pairs by partner through a hash index instead of a scan of each glyph's
// list, for a caller that sets and removes many pairs in a row (a font's kerning import).
//
// The index sees only the changes made through it, so it lives no longer than that run of
// changes: nothing else may change the lists of the glyphs it has touched meanwhile. Every
// answer and every change is the one the glyph's own calls (FindKerningPair,
// SetKerningPair, RemovePair and their second-list twins) give, pair order included.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "fontlib/glyph/glyph.h"

namespace fontlib {

class PAIR_INDEX {
 public:
  // list 0: the kerning pairs; 1: the second (vertical) list.
  explicit PAIR_INDEX(int list) : list_(list) {}
  int List() const { return list_; }

  int32_t Find(GLYPH* glyph, int32_t partner);
  void Set(GLYPH* glyph, const PAIR_REQUEST& request);
  void Remove(GLYPH* glyph, int32_t partner);
  // Sets pairs of one glyph in master 0, the partners in strictly ascending order (so each
  // new to the others): the same as a Set of each in turn. A list that holds no pair block
  // yet takes them in one step.
  void SetAscending(GLYPH* glyph, std::span<const int32_t> partners, std::span<const int32_t> values);

 private:
  // One glyph's open-addressed table of pair numbers (-1: empty slot), found by the
  // partner's hash; a partner's slot holds its first pair in the list.
  struct Table {
    std::vector<int32_t> slots;
    int32_t used = 0;
  };
  // The glyph's table, built on first use; null while its list holds no pair block.
  Table* Of(GLYPH* glyph);
  static int32_t Lookup(const Table& table, const ITEMARRAY<int32_t>& partners, int32_t partner);
  static void Add(Table& table, const ITEMARRAY<int32_t>& partners, int32_t pair);
  static void Rebuild(Table& table, const ITEMARRAY<int32_t>& partners);

  int list_;
  std::unordered_map<const GLYPH*, Table> tables_;
  // The last glyph asked for: imports set many pairs of one glyph in a row.
  const GLYPH* lastGlyph_ = nullptr;
  Table* lastTable_ = nullptr;
};

}  // namespace fontlib
