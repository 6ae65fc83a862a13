// Class kerning: the classes' key glyphs carry the pairs the whole class shares. The
// expansion gives one flat, sorted list of glyph pairs in which explicit glyph pairs win;
// the reduction removes from the glyphs the pairs their classes already imply.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/pair_values.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

constexpr int32_t kPairGrowth = 5000;
constexpr int32_t kPairReserve = 10000;

struct ClassSide {
  int32_t keyGlyph;
  std::vector<int32_t> members;
};

bool AllZero(const int32_t* values, int32_t masters) {
  for (int32_t m = 0; m < masters; ++m) {
    if (values[m] != 0) return false;
  }
  return true;
}

CLASS_PAIR MakePair(int32_t left, int32_t right, const int16_t* values, int32_t masters) {
  CLASS_PAIR p{};
  p.left = left;
  p.right = right;
  for (int32_t m = 0; m < masters && m < 16; ++m) p.values[m] = values[m];
  return p;
}

bool ByGlyphs(const CLASS_PAIR& a, const CLASS_PAIR& b) {
  if (a.left != b.left) return a.left < b.left;
  return a.right < b.right;
}

}  // namespace

void FONT::ResolveClassKeys(ITEMARRAY<KERN_CLASS_INFO>* records) {
  for (int32_t c = 0; c < records->count && c < classes.count; ++c) {
    KERN_CLASS_INFO* r = records->At(c);
    r->keyGlyph = -1;
    if (!r->left && !r->right) continue;
    char key[128];
    int32_t g = -1;
    if (ClassKeyName(key, sizeof key, classes.data[c]) && FindGlyph(key, &g, 1)) r->keyGlyph = g;
  }
}

int32_t FONT::GetClassMembers(ITEMARRAY<int32_t>* out, const char* text) {
  out->Clear();
  const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
  if (colon == nullptr) return -1;
  int32_t key = ParseMemberList(out, colon + 1);
  return text[0] == '_' || text[0] == '.' ? key : -1;
}

void FONT::ProcessGlyphList(ITEMARRAY<CLASS_PAIR>* out, uint32_t options, int32_t limit, const int32_t* codes,
                            int32_t codeCount, const char* const* names, int32_t nameCount) {
  out->growStep = kPairGrowth;
  out->Reserve(kPairReserve);
  int32_t masters = design->Masters();
  std::vector<int32_t> sortedCodes;
  if ((options & 0x02) && codes != nullptr && codeCount > 0) {
    sortedCodes.assign(codes, codes + codeCount);
    std::sort(sortedCodes.begin(), sortedCodes.end());
  }
  ITEMARRAY<KERN_CLASS_INFO> records;
  LoadKerningClassFlags(&records);
  ResolveClassKeys(&records);
  std::vector<ClassSide> lefts, rights;
  std::map<int32_t, std::vector<size_t>> rightsByKey;
  std::vector<bool> leftKey(static_cast<size_t>(glyphs->count), false);
  for (int32_t c = 0; c < records.count; ++c) {
    const KERN_CLASS_INFO& r = records.data[c];
    if (r.keyGlyph < 0) continue;
    ClassSide side{r.keyGlyph, {}};
    ITEMARRAY<int32_t> members;
    GetClassMembers(&members, classes.data[c]);
    side.members.assign(members.data, members.data + members.count);
    if (r.left) {
      lefts.push_back(side);
      leftKey[static_cast<size_t>(r.keyGlyph)] = true;
    }
    if (r.right) {
      rightsByKey[r.keyGlyph].push_back(rights.size());
      rights.push_back(side);
    }
  }
  auto append = [&](const CLASS_PAIR& p) { out->Append(&p, 1); };
  auto pairsOf = [&](int32_t g, auto&& each) {
    const GLYPH* glyph = GetGlyph(g);
    if (glyph == nullptr) return;
    for (int32_t p = 0; p < glyph->firstPairs.count; ++p) {
      const int16_t* v = PairValues(glyph, 0, p);
      if (v == nullptr) continue;
      CLASS_PAIR values = MakePair(g, glyph->firstPairs.data[p], v, std::min(masters, glyph->masters));
      if (!AllZero(values.values, masters)) each(glyph->firstPairs.data[p], values);
    }
  };
  // Class to class and class to glyph.
  for (const ClassSide& left : lefts) {
    pairsOf(left.keyGlyph, [&](int32_t r, const CLASS_PAIR& values) {
      auto it = rightsByKey.find(r);
      if (it == rightsByKey.end()) {
        for (int32_t l : left.members) {
          if (l == left.keyGlyph) continue;
          CLASS_PAIR p = values;
          p.left = l;
          append(p);
        }
        return;
      }
      for (size_t ri : it->second) {
        for (int32_t l : left.members) {
          for (int32_t m : rights[ri].members) {
            if (l == left.keyGlyph && m == r) continue;
            CLASS_PAIR p = values;
            p.left = l;
            p.right = m;
            append(p);
          }
        }
      }
    });
  }
  // Glyph to class.
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr || glyph->GetName() == nullptr || leftKey[static_cast<size_t>(g)]) continue;
    pairsOf(g, [&](int32_t r, const CLASS_PAIR& values) {
      auto it = rightsByKey.find(r);
      if (it == rightsByKey.end()) return;
      for (size_t ri : it->second) {
        for (int32_t m : rights[ri].members) {
          if (m == r) continue;
          CLASS_PAIR p = values;
          p.right = m;
          append(p);
        }
      }
    });
  }
  for (int32_t i = 0; i < out->count; ++i) out->data[i].order = i;
  std::sort(out->data, out->data + out->count, [](const CLASS_PAIR& a, const CLASS_PAIR& b) {
    if (a.left != b.left || a.right != b.right) return ByGlyphs(a, b);
    return a.values[0] < b.values[0];
  });
  // Explicit pairs: found in the sorted part, or appended.
  int32_t sorted = out->count;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    for (int32_t p = 0; p < glyph->firstPairs.count; ++p) {
      const int16_t* v = PairValues(glyph, 0, p);
      if (v == nullptr) continue;
      CLASS_PAIR pair = MakePair(g, glyph->firstPairs.data[p], v, std::min(masters, glyph->masters));
      pair.order = out->count;
      CLASS_PAIR* end = out->data + sorted;
      CLASS_PAIR* at = std::lower_bound(out->data, end, pair, ByGlyphs);
      if (at != end && at->left == pair.left && at->right == pair.right) {
        std::memcpy(at->values, pair.values, sizeof pair.values);
        at->order = pair.order;
      } else {
        out->Append(&pair, 1);
      }
    }
  }
  if (out->count > 0) {
    std::sort(out->data, out->data + out->count, [](const CLASS_PAIR& a, const CLASS_PAIR& b) {
      if (a.left != b.left || a.right != b.right) return ByGlyphs(a, b);
      return a.order > b.order;
    });
    auto allowed = [&](int32_t g) {
      const GLYPH* glyph = GetGlyph(g);
      if (glyph == nullptr) return false;
      for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
        if (std::binary_search(sortedCodes.begin(), sortedCodes.end(), static_cast<int32_t>(glyph->GetUnicode(k)))) return true;
      }
      if (names == nullptr || nameCount <= 0 || glyph->GetName() == nullptr) return false;
      return std::binary_search(names, names + nameCount, glyph->GetName(),
                                [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    };
    int32_t kept = 0;
    CLASS_PAIR previous{};
    for (int32_t i = 0; i < out->count; ++i) {
      const CLASS_PAIR p = out->data[i];
      // Only the first (highest order) of a repeated pair counts, whether it is kept or not.
      bool repeated = i > 0 && previous.left == p.left && previous.right == p.right;
      previous = p;
      if (repeated) continue;
      if (AllZero(p.values, masters)) continue;
      if ((options & 0x02) && !(allowed(p.left) && allowed(p.right))) continue;
      out->data[kept++] = p;
    }
    out->count = kept;
  }
  if ((options & 0x10) && out->count > limit && limit >= 0) {
    std::stable_sort(out->data, out->data + out->count,
                     [](const CLASS_PAIR& a, const CLASS_PAIR& b) { return std::abs(a.values[0]) > std::abs(b.values[0]); });
    out->count = limit;
    out->Compact(false);
  }
}

void FONT::ReduceClassKerning(int32_t, uint32_t options) {
  ITEMARRAY<KERN_CLASS_INFO> records;
  LoadKerningClassFlags(&records);
  ResolveClassKeys(&records);
  int32_t masters = design->Masters();
  bool equalOnly = (options & 0x01) != 0;
  auto sameValues = [&](const int16_t* a, const int16_t* b) {
    for (int32_t m = 0; m < masters; ++m) {
      if (a[m] != b[m]) return false;
    }
    return true;
  };
  std::vector<std::vector<int32_t>> members(static_cast<size_t>(records.count));
  for (int32_t c = 0; c < records.count; ++c) {
    if (records.data[c].keyGlyph < 0) continue;
    ITEMARRAY<int32_t> list;
    GetClassMembers(&list, classes.data[c]);
    members[static_cast<size_t>(c)].assign(list.data, list.data + list.count);
  }
  // Left classes: members lose the pairs their key has.
  for (int32_t c = 0; c < records.count; ++c) {
    const KERN_CLASS_INFO& r = records.data[c];
    GLYPH* key = GetGlyph(r.keyGlyph);
    if (!r.left || key == nullptr) continue;
    for (int32_t p = 0; p < key->firstPairs.count; ++p) {
      int32_t right = key->firstPairs.data[p];
      const int16_t* kv = PairValues(key, 0, p);
      for (int32_t g : members[static_cast<size_t>(c)]) {
        GLYPH* member = GetGlyph(g);
        if (g == r.keyGlyph || member == nullptr) continue;
        int32_t at = member->FindKerningPair(right);
        if (at < 0) continue;
        const int16_t* mv = PairValues(member, 0, at);
        if (equalOnly && (kv == nullptr || mv == nullptr || !sameValues(kv, mv))) continue;
        member->RemovePair(right);
        if (member->firstPairs.count == 0) member->ClearFirstPairs();
      }
    }
  }
  // Right classes, over a table from right glyph to its (left, values) entries.
  struct Entry {
    int32_t left;
    int16_t values[16];
  };
  std::vector<std::unique_ptr<std::vector<Entry>>> byRight(static_cast<size_t>(glyphs->count));
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    for (int32_t p = 0; p < glyph->firstPairs.count; ++p) {
      int32_t right = glyph->firstPairs.data[p];
      const int16_t* v = PairValues(glyph, 0, p);
      if (right < 0 || right >= glyphs->count || v == nullptr) continue;
      Entry e{g, {}};
      for (int32_t m = 0; m < glyph->masters && m < 16; ++m) e.values[m] = v[m];
      auto& list = byRight[static_cast<size_t>(right)];
      if (!list) list = std::make_unique<std::vector<Entry>>();
      list->push_back(e);
    }
  }
  for (int32_t c = 0; c < records.count; ++c) {
    const KERN_CLASS_INFO& r = records.data[c];
    if (!r.right || r.keyGlyph < 0 || !byRight[static_cast<size_t>(r.keyGlyph)]) continue;
    const std::vector<Entry>& keyList = *byRight[static_cast<size_t>(r.keyGlyph)];
    for (const Entry& k : keyList) {
      for (int32_t d : members[static_cast<size_t>(c)]) {
        auto& list = byRight[static_cast<size_t>(d)];
        if (d == r.keyGlyph || !list) continue;
        auto it = std::find_if(list->begin(), list->end(), [&](const Entry& e) {
          return e.left == k.left && (!equalOnly || sameValues(e.values, k.values));
        });
        if (it != list->end()) list->erase(it);
        if (list->empty()) list.reset();
      }
    }
  }
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (glyphs->data[g] == nullptr) continue;
    glyphs->data[g]->ClearFirstPairs();
    glyphs->data[g]->SetModified(1);
  }
  for (int32_t right = 0; right < glyphs->count; ++right) {
    if (!byRight[static_cast<size_t>(right)]) continue;
    for (const Entry& e : *byRight[static_cast<size_t>(right)]) {
      AppendPairValues(glyphs->data[e.left], right, e.values);
    }
  }
}

std::vector<uint8_t> FONT::GetClassRoles(const ITEMARRAY<KERN_CLASS_INFO>* records) {
  std::vector<uint8_t> roles;
  if (classes.count == 0 || kerningClassBlob == nullptr) return roles;
  ITEMARRAY<KERN_CLASS_INFO> own;
  if (records == nullptr) {
    LoadKerningClassFlags(&own);
    records = &own;
  }
  roles.assign(static_cast<size_t>(glyphs->count), 0);
  for (int32_t c = 0; c < records->count && c < classes.count; ++c) {
    const KERN_CLASS_INFO& r = records->data[c];
    char key[128];
    int32_t k = -1;
    if (!ClassKeyName(key, sizeof key, classes.data[c]) || !FindGlyph(key, &k, 1)) continue;
    if (r.left) roles[static_cast<size_t>(k)] |= 4;
    if (r.right) roles[static_cast<size_t>(k)] |= 8;
    ITEMARRAY<int32_t> list;
    GetClassMembers(&list, classes.data[c]);
    for (int32_t i = 0; i < list.count; ++i) {
      int32_t g = list.data[i];
      if (g == k) continue;
      if (r.left) roles[static_cast<size_t>(g)] |= 1;
      if (r.right) roles[static_cast<size_t>(g)] |= 2;
    }
  }
  return roles;
}

void FONT::FindClassesOfGlyph(ITEMARRAY<int32_t>* asKey, int32_t glyph, ITEMARRAY<int32_t>* asMember, char kind) {
  asKey->Clear();
  if (asMember != nullptr) asMember->Clear();
  if (glyph < 0) return;
  for (int32_t c = 0; c < classes.count; ++c) {
    const char* text = classes.data[c];
    if (text == nullptr || text[0] != kind) continue;
    ITEMARRAY<int32_t> list;
    int32_t key = GetClassMembers(&list, text);
    for (int32_t i = 0; i < list.count; ++i) {
      if (list.data[i] != glyph) continue;
      if (i == key) {
        asKey->Append(&c, 1);
      } else if (asMember != nullptr) {
        asMember->Append(&c, 1);
      }
    }
  }
}

}  // namespace fontlib
