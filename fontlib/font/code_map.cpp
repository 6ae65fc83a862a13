// How a font finds its glyphs by name and by Unicode value, and its code map: the slots, the
// Unicode map (values up to 0xFFFF) and the sorted list of higher values.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/glyph_name_slots.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr int32_t kMostSlots = 1000000;
constexpr int32_t kLargestSlot = 10000000;

const char* const kAsciiGlyphNames[64] = {
#include "ascii_glyph_names.inc"
};

bool NoValue(int32_t value) { return value == 0xFFFF || value == -1; }

const char* NameOf(const GLYPH* g) { return g != nullptr ? g->GetName() : nullptr; }

// Name order of the index and of placement mode 3: named glyphs by bytes, then the rest.
bool NameBefore(const GLYPH* a, const GLYPH* b, bool notdefFirst) {
  const char* x = NameOf(a);
  const char* y = NameOf(b);
  if (x == nullptr || y == nullptr) return x != nullptr && y == nullptr;
  if (notdefFirst) {
    bool xn = std::strcmp(x, ".notdef") == 0, yn = std::strcmp(y, ".notdef") == 0;
    if (xn != yn) return xn;
  }
  return std::strcmp(x, y) < 0;
}

// A set of Unicode values: a bit per Unicode scalar range value, a tree for any other.
class UsedValues {
 public:
  bool Has(int32_t value) const {
    return InRange(value) ? bits_[static_cast<size_t>(value)] : others_.count(value) != 0;
  }
  void Insert(int32_t value) {
    if (InRange(value)) {
      bits_[static_cast<size_t>(value)] = true;
    } else {
      others_.insert(value);
    }
  }

 private:
  static constexpr int32_t kRange = 0x110000;
  static bool InRange(int32_t value) { return value >= 0 && value < kRange; }
  std::vector<bool> bits_ = std::vector<bool>(kRange, false);
  std::set<int32_t> others_;
};

}  // namespace

const char* AsciiGlyphName(int32_t index) { return index >= 0 && index < 64 ? kAsciiGlyphNames[index] : nullptr; }

// ---- names ----

void FONT::BuildNameIndex() {
  // Building the index changes no name: the stamp stays.
  std::free(nameIndex);
  nameIndex = nullptr;
  nameIndexCount = 0;
  if (glyphs->count == 0) return;
  nameIndex = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(glyphs->count)));
  if (nameIndex == nullptr) RaiseLibraryError(kArrayErrorNoMemory);
  nameIndexCount = glyphs->count;
  // Sorted with each name beside its number, in the order NameBefore gives (named glyphs by
  // bytes, then the rest), glyph order among equals.
  struct Named {
    const char* name;
    int32_t glyph;
  };
  std::vector<Named> order(static_cast<size_t>(nameIndexCount));
  for (int32_t i = 0; i < nameIndexCount; ++i) order[static_cast<size_t>(i)] = Named{NameOf(glyphs->data[i]), i};
  std::stable_sort(order.begin(), order.end(), [](const Named& a, const Named& b) {
    if (a.name == nullptr || b.name == nullptr) return a.name != nullptr && b.name == nullptr;
    return std::strcmp(a.name, b.name) < 0;
  });
  for (int32_t i = 0; i < nameIndexCount; ++i) nameIndex[i] = order[static_cast<size_t>(i)].glyph;
}

uint64_t FONT::NextNamesStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void FONT::DropNameIndex() {
  namesStamp = NextNamesStamp();
  std::free(nameIndex);
  nameIndex = nullptr;
  nameIndexCount = 0;
}

int FONT::FindGlyph(const char* name, int32_t* index, int useIndex) {
  *index = -1;
  if (name == nullptr || glyphs->count == 0) return 0;
  if (!useIndex) {
    for (int32_t i = 0; i < glyphs->count; ++i) {
      const char* own = NameOf(glyphs->data[i]);
      if (own != nullptr && std::strcmp(own, name) == 0) {
        *index = i;
        return 1;
      }
    }
    return 0;
  }
  if (nameIndex == nullptr) BuildNameIndex();
  int32_t lo = 0, hi = nameIndexCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    const char* own = NameOf(GetGlyph(nameIndex[mid]));
    int c = own == nullptr ? 1 : std::strcmp(own, name);
    if (c == 0) {
      *index = nameIndex[mid];
      return 1;
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return 0;
}

// ---- Unicode values ----

int32_t FONT::FindGlyphByUnicode(int32_t value) const {
  if (IsUnicodeKeyed() && unicodeMap != nullptr) return CodeToGlyph(value);
  for (int32_t i = 0; i < glyphs->count; ++i) {
    const GLYPH* g = glyphs->data[i];
    if (g != nullptr && g->FindUnicode(static_cast<uint32_t>(value)) >= 0) return i;
  }
  return -1;
}

int32_t FONT::CodeToGlyph(int32_t value) const {
  if (unicodeMap == nullptr || NoValue(value)) return -1;
  if (IsGlyphReference(value)) return value + 0x10000;
  if (value >= 0 && value <= 0xFFFF) return unicodeMap[value] == kNoGlyph ? -1 : unicodeMap[value];
  auto end = highUnicodes.data + highUnicodes.count;
  auto it = std::lower_bound(highUnicodes.data, end, static_cast<uint32_t>(value),
                             [](const HIGH_UNICODE& h, uint32_t v) { return h.code < v; });
  if (it == end || it->code != static_cast<uint32_t>(value) || it->glyph < 0 || it->glyph == 0xFFFF) return -1;
  return it->glyph;
}

void FONT::SetUnicodeMapEntry(int32_t value, int32_t glyph) {
  if (unicodeMap == nullptr || NoValue(value)) return;
  if (value >= 0 && value <= 0xFFFF) {
    unicodeMap[value] = glyph < 0 ? kNoGlyph : static_cast<uint16_t>(glyph);
    return;
  }
  auto code = static_cast<uint32_t>(value);
  auto end = highUnicodes.data + highUnicodes.count;
  auto it = std::lower_bound(highUnicodes.data, end, code, [](const HIGH_UNICODE& h, uint32_t v) { return h.code < v; });
  auto at = static_cast<int32_t>(it - highUnicodes.data);
  bool none = glyph < 0 || glyph == 0xFFFF;
  if (it != end && it->code == code) {
    if (none) {
      highUnicodes.Remove(at, 1, false);
    } else {
      it->glyph = glyph;
    }
  } else if (!none) {
    HIGH_UNICODE entry{glyph, code};
    highUnicodes.Insert(&entry, at, 1);
  }
}

void FONT::RemoveGlyphFromUnicodeMap(int32_t glyph) {
  if (unicodeMap != nullptr) {
    for (int32_t v = 0; v <= 0xFFFF; ++v) {
      if (unicodeMap[v] == kNoGlyph) continue;
      if (unicodeMap[v] == glyph) {
        unicodeMap[v] = kNoGlyph;
      } else if (unicodeMap[v] > glyph) {
        --unicodeMap[v];
      }
    }
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < highUnicodes.count; ++i) {
    HIGH_UNICODE h = highUnicodes.data[i];
    if (h.glyph == glyph) continue;
    if (h.glyph > glyph) --h.glyph;
    highUnicodes.data[kept++] = h;
  }
  highUnicodes.count = kept;
}

// ---- building the code map ----

void FONT::BuildCodeMap(int32_t first, int32_t last, const int32_t* codePageValues) {
  codeMapValid = 1;
  int32_t lo = first, hi = last;
  std::map<int32_t, int32_t> reverse;  // value -> code of a code page (a later code wins)
  if (codePageValues != nullptr) {
    type = kCodeMapCodePage;
    slotCount = 256;
    firstCode = 0;
    lastCode = 255;
    codePage = codePageValues;
    for (int32_t c = 0; c < 256; ++c) {
      if (!NoValue(codePageValues[c])) reverse[codePageValues[c]] = c;
    }
  } else {
    type = kCodeMapUnicodeRange;
    // The range is counted in 64 bits (first and last may be any 32-bit values) and held
    // to the slots a code map can address.
    int64_t count = int64_t{last} - first + 1;
    slotCount = static_cast<int32_t>(std::clamp<int64_t>(count, 0, kMostSlots));
    hi = slotCount > 0 ? static_cast<int32_t>(int64_t{first} + slotCount - 1) : last;
    firstCode = first;
    lastCode = hi;
  }
  if (unicodeMap == nullptr) {
    unicodeMap = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * 0x10000));
    if (unicodeMap == nullptr) RaiseLibraryError(kArrayErrorNoMemory);
  }
  std::fill(unicodeMap, unicodeMap + 0x10000, kNoGlyph);
  highUnicodes.Clear();
  slots->FillRange(0, slots->count - 1, -1);
  if (slotCount > 0) slots->At(slotCount - 1);
  slots->FillRange(0, slotCount - 1, -1);

  int32_t mode = LibraryOptions() != nullptr ? LibraryOptions()->codeMapMode : 0;
  std::vector<int32_t> extraValues;
  std::vector<std::pair<int32_t, int32_t>> extraGlyphs;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    if (glyph->GetUnicodeCount() == 0) {
      extraGlyphs.emplace_back(g, -1);
      continue;
    }
    for (int32_t i = 0; i < glyph->GetUnicodeCount(); ++i) {
      auto value = static_cast<int32_t>(glyph->GetUnicode(i));
      if (NoValue(value)) continue;
      // The first glyph that carries a value keeps it, as the scan of FindGlyphByUnicode does.
      if (CodeToGlyph(value) < 0) SetUnicodeMapEntry(value, g);
      int32_t slot = -1;
      if (codePageValues != nullptr) {
        auto it = reverse.find(value);
        if (it != reverse.end()) slot = it->second;
      } else if (slotCount > 0 && value >= lo && value <= hi) {
        slot = static_cast<int32_t>(int64_t{value} - lo);
      }
      if (slot >= 0 && slot <= 0xFFFF && slot < slotCount) {
        *slots->At(slot) = value;
      } else if (mode == 0 || mode == 1) {
        extraValues.push_back(value);
      } else {
        extraGlyphs.emplace_back(g, value);
      }
    }
  }
  std::sort(highUnicodes.data, highUnicodes.data + highUnicodes.count,
            [](const HIGH_UNICODE& a, const HIGH_UNICODE& b) { return a.code < b.code; });
  if (mode == 0 || mode == 1) std::sort(extraValues.begin(), extraValues.end());
  PlaceExtraSlots(&extraGlyphs, &extraValues);
}

void FONT::PlaceExtraSlots(std::vector<std::pair<int32_t, int32_t>>* extraGlyphs, std::vector<int32_t>* extraValues) {
  int32_t mode = LibraryOptions() != nullptr ? LibraryOptions()->codeMapMode : 0;
  lastSlot = slotCount + static_cast<int32_t>(extraValues->size() + extraGlyphs->size()) - 1;
  int32_t next = slotCount;
  auto put = [&](int32_t value) { *slots->At(next++) = value; };
  auto putGlyphs = [&] {
    for (const auto& [g, value] : *extraGlyphs) put(value == -1 ? GlyphReference(g) : value);
  };
  if (mode == 3) {
    std::stable_sort(extraGlyphs->begin(), extraGlyphs->end(), [this](const auto& a, const auto& b) {
      return NameBefore(GetGlyph(a.first), GetGlyph(b.first), true);
    });
  }
  if (mode == 1) {
    for (int32_t v : *extraValues) put(v);
    putGlyphs();
  } else {
    putGlyphs();
    for (int32_t v : *extraValues) put(v);
  }
}

void FONT::ResetCodeMapToGlyphOrder() {
  codeMapValid = 1;
  slotCount = 0;
  slots->count = 0;
  for (int32_t i = 0; i < glyphs->count; ++i) *slots->At(i) = i;
  lastSlot = glyphs->count - 1;
}

// ---- slots ----

int32_t FONT::SlotValue(int32_t slot) const { return slot >= 0 && slot < slots->count ? slots->data[slot] : -1; }

int32_t FONT::GlyphAtSlot(int32_t slot) const {
  if (slot < 0 || !codeMapValid || slot > lastSlot || slot > kMostSlots) return -1;
  int32_t value = SlotValue(slot);
  switch (type) {
    case kCodeMapEncoding:
    case kCodeMapGlyphOrder:
      return value == 0xFFFF || value < 0 ? -1 : value;
    case kCodeMapUnicodeRange:
    case kCodeMapCodePage:
      return CodeToGlyph(value);
    default:
      return -1;
  }
}

GLYPH* FONT::GlyphObjectAtSlot(int32_t slot) const { return GetGlyph(GlyphAtSlot(slot)); }

int32_t FONT::SlotOfGlyph(int32_t glyph) const {
  if (glyph < 0 || !codeMapValid) return -1;
  for (int32_t s = 0; s <= lastSlot; ++s) {
    if (GlyphAtSlot(s) == glyph) return s;
  }
  return -1;
}

int32_t FONT::SlotOfGlyphObject(const GLYPH* glyph) const {
  if (glyph == nullptr || !codeMapValid) return -1;
  for (int32_t s = 0; s <= lastSlot; ++s) {
    if (GlyphObjectAtSlot(s) == glyph) return s;
  }
  return -1;
}

int32_t FONT::SlotOfCode(int32_t value) const {
  if (type == kCodeMapCodePage && codePage != nullptr) {
    for (int32_t s = 0; s < 256 && s < slotCount; ++s) {
      if (codePage[s] == value) return s;
    }
    return -1;
  }
  return value >= firstCode && value <= lastCode ? value - firstCode : -1;
}

int32_t FONT::CodeOfSlot(int32_t slot) const {
  if (slot < 0 || slot >= slotCount) return 0xFFFF;
  if (type == kCodeMapCodePage && codePage != nullptr) return codePage[slot];
  return slot + firstCode;
}

bool FONT::NameOfSlot(int32_t slot, std::string* name) const {
  name->clear();
  const char* own = NameOf(GlyphObjectAtSlot(slot));
  if (own != nullptr) {
    *name = own;
    return true;
  }
  if (type == kCodeMapGlyphOrder) return true;  // an empty name
  if (type == kCodeMapUnicodeRange || type == kCodeMapCodePage) {
    int32_t code = CodeOfSlot(slot);
    if (NoValue(code)) return false;
    const NAMETABLE* table = LibraryNameTable();
    if (table != nullptr) return table->GetName(name, static_cast<uint32_t>(code)) != 0;
    NAMETABLE empty;
    return empty.GetName(name, static_cast<uint32_t>(code)) != 0;
  }
  if (encoding == nullptr) return false;
  const char* inEncoding = encoding->NameAt(slot);
  if (inEncoding == nullptr || IsPlaceholderName(inEncoding)) return false;
  *name = inEncoding;
  return true;
}

void FONT::RemoveSlot(int32_t slot) {
  if (slot < 0 || slot > kLargestSlot || slot > lastSlot) return;
  if (slot < slotCount) {
    *slots->At(slot) = 0xFFFF;
    return;
  }
  slots->Remove(slot, 1, false);
  --lastSlot;
}

void FONT::ReleaseSlot(int32_t slot) {
  int32_t value = SlotValue(slot);
  if ((type == kCodeMapUnicodeRange || type == kCodeMapCodePage) && !NoValue(value) && !IsGlyphReference(value)) {
    SetUnicodeMapEntry(value, -1);
  }
  RemoveSlot(slot);
}

int32_t FONT::DetachSlotCode(int32_t slot) {
  if (slot < 0) return -1;
  int32_t g = GlyphAtSlot(slot);
  GLYPH* glyph = GetGlyph(g);
  if (glyph == nullptr) return -1;
  int32_t value = SlotValue(slot);
  int32_t at = glyph->FindUnicode(static_cast<uint32_t>(value));
  if (at >= 0) glyph->RemoveUnicode(at);
  if (slot >= slotCount) return g;
  *slots->At(slot) = 0xFFFF;
  if (glyph->GetUnicodeCount() == 0) {
    *slots->At(++lastSlot) = GlyphReference(g);
  }
  return g;
}

int FONT::DropSlotCode(int32_t slot) {
  if (slot > kLargestSlot) return 0;
  GLYPH* glyph = GetGlyph(GlyphAtSlot(slot));
  if (glyph == nullptr) return 0;
  if (glyph->GetUnicodeCount() <= 1) return 1;
  int32_t at = glyph->FindUnicode(static_cast<uint32_t>(SlotValue(slot)));
  glyph->RemoveUnicode(at >= 0 ? at : 0);
  return 0;
}

void FONT::GlyphRemovedFromCodeMap(int32_t g) {
  auto lowered = [g](int32_t index) { return index > g ? index - 1 : index; };
  switch (type) {
    case kCodeMapEncoding: {
      int32_t kept = slotCount;
      for (int32_t s = 0; s <= lastSlot && s < slots->count; ++s) {
        int32_t v = slots->data[s];
        if (s < slotCount) {
          slots->data[s] = v == g ? 0xFFFF : (v != 0xFFFF && v >= 0 ? lowered(v) : v);
        } else if (v != g) {
          slots->data[kept++] = v >= 0 && v != 0xFFFF ? lowered(v) : v;
        }
      }
      lastSlot = kept - 1;
      break;
    }
    case kCodeMapGlyphOrder:
      --lastSlot;
      break;
    case kCodeMapUnicodeRange:
    case kCodeMapCodePage: {
      int32_t kept = slotCount;
      for (int32_t s = 0; s <= lastSlot && s < slots->count; ++s) {
        int32_t v = slots->data[s];
        bool mine = GlyphAtSlot(s) == g;
        if (s < slotCount) {
          if (mine) v = 0xFFFF;
          if (IsGlyphReference(v)) v = GlyphReference(lowered(v + 0x10000));
          slots->data[s] = v;
        } else if (!mine) {
          if (IsGlyphReference(v)) v = GlyphReference(lowered(v + 0x10000));
          slots->data[kept++] = v;
        }
      }
      lastSlot = kept - 1;
      RemoveGlyphFromUnicodeMap(g);
      break;
    }
    default:
      break;
  }
}

// ---- reordering ----

void FONT::SwapGlyphs(int32_t a, int32_t b) {
  if (a == b || a < 0 || b < 0 || a >= glyphs->count || b >= glyphs->count) return;
  SetModified(1);
  DropNameIndex();
  for (int32_t i = 0; i < glyphMarks.count; ++i) {
    int32_t& e = glyphMarks.data[i];
    e = e == a ? b : (e == b ? a : e);
  }
  for (int32_t i = 0; i < glyphs->count; ++i) {
    if (glyphs->data[i] != nullptr) glyphs->data[i]->SwapGlyphIndexes(a, b);
  }
  std::swap(glyphs->data[a], glyphs->data[b]);
  if (codeMapValid) {
    auto swapIndex = [a, b](int32_t v) { return v == a ? b : (v == b ? a : v); };
    for (int32_t s = 0; s <= lastSlot && s < slots->count; ++s) {
      int32_t& v = slots->data[s];
      if (type == kCodeMapEncoding) {
        v = swapIndex(v);
      } else if (IsGlyphReference(v)) {
        v = GlyphReference(swapIndex(v + 0x10000));
      }
    }
    if (unicodeMap != nullptr) {
      for (int32_t v = 0; v <= 0xFFFF; ++v) {
        if (unicodeMap[v] != kNoGlyph) unicodeMap[v] = static_cast<uint16_t>(swapIndex(unicodeMap[v]));
      }
    }
    for (int32_t i = 0; i < highUnicodes.count; ++i) highUnicodes.data[i].glyph = swapIndex(highUnicodes.data[i].glyph);
  }
  int32_t spare = glyphs->count;
  GLYPH* none = nullptr;
  glyphs->Append(&none, 1);
  NotifyGlyphMoved(a, spare);
  NotifyGlyphMoved(b, a);
  NotifyGlyphMoved(spare, b);
  glyphs->Remove(spare, 1, false);
}

bool FONT::PermuteGlyphs(const int32_t* order) {
  int32_t n = glyphs->count;
  // A repeated or missing index would leave one glyph in two places and lose another.
  if (!IsPermutation(order, n)) return false;
  DropNameIndex();
  std::vector<int32_t> inverse(static_cast<size_t>(n), -1);
  for (int32_t i = 0; i < n; ++i) inverse[static_cast<size_t>(order[i])] = i;
  auto map = [&](int32_t old) { return old >= 0 && old < n ? inverse[static_cast<size_t>(old)] : old; };
  for (int32_t i = 0; i < glyphMarks.count; ++i) glyphMarks.data[i] = map(glyphMarks.data[i]);
  for (int32_t i = 0; i < n; ++i) {
    if (glyphs->data[i] != nullptr) glyphs->data[i]->RemapPairGlyphs(inverse.data(), n);
  }
  for (int32_t s = 0; s <= lastSlot && s < slots->count; ++s) {
    int32_t& v = slots->data[s];
    if (type == kCodeMapEncoding) {
      if (v != 0xFFFF) v = map(v);
    } else if (IsGlyphReference(v)) {
      v = GlyphReference(map(v + 0x10000));
    }
  }
  if (unicodeMap != nullptr) {
    for (int32_t v = 0; v <= 0xFFFF; ++v) {
      if (unicodeMap[v] != kNoGlyph) unicodeMap[v] = static_cast<uint16_t>(map(unicodeMap[v]));
    }
  }
  for (int32_t i = 0; i < highUnicodes.count; ++i) {
    int32_t& g = highUnicodes.data[i].glyph;
    if (g >= 0 && g != 0xFFFF) g = map(g);
  }
  std::vector<GLYPH*> reordered(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) reordered[static_cast<size_t>(i)] = glyphs->data[order[i]];
  std::copy(reordered.begin(), reordered.end(), glyphs->data);
  return true;
}

// ---- encodings and Unicode values from names ----

ENCODING* FONT::MakeEncoding(int32_t start, int32_t first, const int32_t* values) const {
  auto* made = new ENCODING();
  int32_t direct = slotCount > 0 ? slotCount : 256;
  for (int32_t i = 0; i < direct; ++i) {
    const GLYPH* g = nullptr;
    if (values != nullptr) {
      g = GetGlyph(values[i]);
    } else if (i >= start) {
      g = GetGlyph(first + (i - start));
    }
    if (NameOf(g) != nullptr) made->SetName(i, NameOf(g));
  }
  made->FillPlaceholders();
  return made;
}

void FONT::FillEncodingForKind(int32_t kind, ENCODING* target, const ENCODING* custom) const {
  if (target == nullptr) return;
  if (kind == 0) {
    if (custom != nullptr) target->Assign(custom);
    return;
  }
  target->Reset();
  const CODEPAGE_MAP* ansi = GetCodePageMap(0);
  const NAMETABLE* table = LibraryNameTable();
  for (int32_t c = 0; c < 256; ++c) {
    std::string name;
    int32_t value = ansi->unicode[c];
    if (table != nullptr && !NoValue(value) && table->GetName(&name, static_cast<uint32_t>(value))) {
      target->SetName(c, name.c_str());
    }
  }
  target->FillPlaceholders();
  target->UpdateUnicodes();
}

void FONT::AssignGlyphUnicodes(GLYPH* glyph) {
  if (glyph == nullptr) return;
  glyph->ClearUnicodes();
  const char* name = glyph->GetName();
  if (name == nullptr) return;
  const NAMETABLE* table = LibraryNameTable();
  if (table != nullptr) {
    std::vector<int32_t> entries;
    table->AppendEntriesNamed(name, &entries);
    for (int32_t e : entries) {
      auto value = static_cast<int32_t>(table->Entry(e).code);
      if (FindGlyphByUnicode(value) < 0) glyph->AddUnicode(static_cast<uint32_t>(value));
    }
  }
  if (glyph->GetUnicodeCount() == 0) {
    int32_t value = ParseUniName(name);
    if (value >= 0) glyph->AddUnicode(static_cast<uint32_t>(value));
  }
}

void FONT::AssignUnicodesFromNames(int32_t flags, const std::vector<bool>* selection) {
  const NAMETABLE* table = LibraryNameTable();
  if (table == nullptr) return;
  auto selected = [selection](int32_t g) {
    return selection == nullptr || (g < static_cast<int32_t>(selection->size()) && (*selection)[static_cast<size_t>(g)]);
  };
  if (!(flags & 1)) {
    for (int32_t g = 0; g < glyphs->count; ++g) {
      if (glyphs->data[g] != nullptr && selected(g)) glyphs->data[g]->ClearUnicodes();
    }
  }
  SetModified(1);
  // The sorted name index serves only names that several glyphs hold (below), and FindGlyph
  // builds it when first asked: a font whose names are all its own never sorts them here. An
  // index made before is brought up to date.
  if (nameIndex != nullptr) BuildNameIndex();
  UsedValues used;
  if (selection != nullptr) {
    for (int32_t g = 0; g < glyphs->count; ++g) {
      const GLYPH* glyph = glyphs->data[g];
      if (glyph == nullptr || selected(g)) continue;
      for (int32_t i = 0; i < glyph->GetUnicodeCount(); ++i) used.Insert(static_cast<int32_t>(glyph->GetUnicode(i)));
    }
  }
  std::vector<bool> met(static_cast<size_t>(glyphs->count), false);
  auto give = [&](int32_t g, int32_t value) {
    GLYPH* glyph = glyphs->data[g];
    if (!met[static_cast<size_t>(g)]) {
      met[static_cast<size_t>(g)] = true;
      glyph->ClearUnicodes();
    }
    if (NoValue(value) || used.Has(value)) return;
    if (glyph->AddUnicode(static_cast<uint32_t>(value))) used.Insert(value);
  };
  // Every entry of the table asks for its name among the glyphs: a hashed table of the names
  // answers as FindGlyph does through the index, which for a name held by several glyphs
  // decides which of them is meant.
  GlyphNameSlots byName(*this);
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (byName.Enter(g) < 0) continue;
    const char* name = glyphs->data[g]->GetName();
    int32_t found = -1;
    FindGlyph(name, &found, 1);
    byName.Replace(name, found);
  }
  // The glyph each name stands for asks the table for the entries of its name, and the codes
  // are given in the entries' order: as if every entry of the table asked for its name among
  // the glyphs, without a pass over the whole table.
  std::vector<std::pair<int32_t, int32_t>> asks;  // (entry, glyph)
  std::vector<int32_t> named;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    const char* name = glyph != nullptr ? glyph->GetName() : nullptr;
    if (name == nullptr || byName.Find(name) != g) continue;
    named.clear();
    table->AppendEntriesNamed(name, &named);
    for (int32_t e : named) asks.emplace_back(e, g);
  }
  std::sort(asks.begin(), asks.end());
  for (const auto& [e, g] : asks) {
    if (selected(g)) give(g, static_cast<int32_t>(table->Entry(e).code));
  }
  for (int32_t g = 0; g < glyphs->count; ++g) {
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr || !selected(g) || glyph->GetUnicodeCount() != 0 || glyph->GetName() == nullptr) continue;
    int32_t value = ParseUniName(glyph->GetName());
    if (value >= 0) give(g, value);
  }
  if (!(flags & 2)) return;
  int32_t next = 0xE000;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr || glyph->GetUnicodeCount() != 0) continue;
    if (glyph->GetName() != nullptr && std::strcmp(glyph->GetName(), ".notdef") == 0) continue;
    while (next <= 0xEFFF && FindGlyphByUnicode(next) >= 0) ++next;
    if (next > 0xEFFF) return;
    glyph->AddUnicode(static_cast<uint32_t>(next));
  }
}

void FONT::ClearGlyphUnicodes() {
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (glyphs->data[g] != nullptr) glyphs->data[g]->ClearUnicodes();
  }
}

void FONT::MarkGlyphIdentitiesChanged() {
  for (int32_t g = 0; g < glyphs->count; ++g) {
    if (glyphs->data[g] != nullptr) glyphs->data[g]->MarkIdentityChanged();
  }
}

int FONT::FindGlyphWithUnicode(int32_t value, int32_t* index) const {
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const GLYPH* glyph = glyphs->data[g];
    if (glyph != nullptr && glyph->FindUnicode(static_cast<uint32_t>(value)) >= 0) {
      *index = g;
      return 1;
    }
  }
  *index = -1;
  return 0;
}

int32_t FONT::GlyphForEncodingCode(int32_t code, const ENCODING* encodingToUse) const {
  if (encodingToUse == nullptr || code < 0 || code > slotCount) return -1;
  const char* name = encodingToUse->NameAt(code);
  if (name == nullptr) return -1;
  for (int32_t g = 0; g < glyphs->count; ++g) {
    const char* own = NameOf(glyphs->data[g]);
    if (own != nullptr && std::strcmp(own, name) == 0) return g;
  }
  return -1;
}

}  // namespace fontlib
