// Putting glyphs into a font at a slot of its code map or at the end, and removing the
// glyphs of chosen slots, for all four code-map types. The glyph list, the slots, the
// Unicode map and the glyph names stay consistent: no two glyphs share a name.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

// Placement flags.
constexpr uint16_t kPlaceOldIndexes = 0x04;
constexpr uint16_t kPlaceReplace = 0x08;
constexpr uint16_t kPlaceAtEnd = 0x10;
constexpr uint16_t kPlaceKeepCodes = 0x80;

// Kind of the change notice sent for every glyph that uses a replaced glyph as a component.
constexpr int32_t kNoticeComponentChanged = 0;

bool NoCode(int32_t value) { return value == 0xFFFF || value == -1 || IsGlyphReference(value); }

bool Unnamed(const GLYPH* g) { return g->GetName() == nullptr || g->GetName()[0] == 0; }

// Removes the marks of a replaced glyph; every other glyph keeps its index, so the other marks
// stay as they are.
void DropMarksOf(ITEMARRAY<int32_t>& marks, int32_t glyph) {
  int32_t kept = 0;
  for (int32_t m = 0; m < marks.count; ++m) {
    if (marks.data[m] != glyph) marks.data[kept++] = marks.data[m];
  }
  marks.count = kept;
}

std::string UnicodeNameCandidate(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, code > 0xFFFF ? "u%X" : "uni%.4X", code);
  return text;
}

// Tells the font's change callback of every glyph that uses glyph k as a component.
void NoticeComponentUsers(FONT& font, int32_t k) {
  if (font.changeCallback == nullptr) return;
  for (int32_t u = 0; u < font.glyphs->count; ++u) {
    if (font.glyphs->data[u] != nullptr && font.glyphs->data[u]->UsesComponentGlyph(k)) {
      font.changeCallback(kNoticeComponentChanged, &font, u);
    }
  }
}

}  // namespace

bool FONT::NameTaken(const char* name) {
  int32_t found = -1;
  return name != nullptr && FindGlyph(name, &found, 0);
}

void FONT::RenameUnique(GLYPH* glyph) {
  std::string unique;
  MakeUniqueGlyphName(glyph->GetName(), &unique);
  glyph->SetName(unique.c_str(), 1);
  DropNameIndex();
}

void FONT::NameArrival(GLYPH* glyph) {
  if (!Unnamed(glyph)) return;
  const NAMETABLE* table = LibraryNameTable();
  for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
    std::string name;
    if (table != nullptr && table->GetName(&name, glyph->GetUnicode(k)) && !NameTaken(name.c_str())) {
      glyph->SetName(name.c_str(), 1);
      DropNameIndex();
      return;
    }
  }
  for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
    std::string name = UnicodeNameCandidate(glyph->GetUnicode(k));
    if (!NameTaken(name.c_str())) {
      glyph->SetName(name.c_str(), 1);
      DropNameIndex();
    }
  }
}

int32_t FONT::AppendGlyph(GLYPH* glyph) {
  int32_t index = glyphs->count;
  glyphs->Append(&glyph, 1);
  DropNameIndex();
  return index;
}

int32_t FONT::NewSlot(int32_t value) {
  *slots->At(++lastSlot) = value;
  return lastSlot;
}

int32_t FONT::AddGlyph(GLYPH* glyph, uint16_t flags) {
  if (glyph == nullptr) return -1;
  SetModified(1);
  NameArrival(glyph);
  int32_t clash = -1;
  bool named = !Unnamed(glyph);
  if (named) FindGlyph(glyph->GetName(), &clash, 0);
  auto newName = [&](int32_t i) {
    std::string name;
    NewGlyphName(i, &name, 0);
    glyph->SetName(name.c_str(), 1);
    DropNameIndex();
  };
  if (codeMapValid && type == kCodeMapGlyphOrder) {
    if (!named) {
      newName(glyphs->count);
    } else if (clash >= 0) {
      RenameUnique(glyph);
    }
    for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
      if (FindGlyphByUnicode(static_cast<int32_t>(glyph->GetUnicode(k))) >= 0) {
        glyph->ClearUnicodes();
        break;
      }
    }
    int32_t index = AppendGlyph(glyph);
    NewSlot(index);
    return index;
  }
  if (!codeMapValid) return AppendGlyph(glyph);
  if (type == kCodeMapEncoding || (IsUnicodeKeyed() && glyph->GetUnicodeCount() == 0)) {
    if (named && clash >= 0) {
      if (flags & kPlaceAtEnd) {
        RenameUnique(glyph);
        return PutGlyph(lastSlot + 1, glyph, 0, -1);
      }
      int32_t slot = SlotOfGlyph(clash);
      return PutGlyph(slot >= 0 ? slot : lastSlot + 1, glyph, flags, -1);
    }
    if (!named) newName(glyphs->count);
    int32_t position = -1;
    if (encoding != nullptr) {
      for (int32_t p = 0; p < encoding->Count(); ++p) {
        const char* name = encoding->NameAt(p);
        if (name != nullptr && std::strcmp(name, glyph->GetName()) == 0) {
          position = p;
          break;
        }
      }
    }
    return PutGlyph(position >= 0 ? position : lastSlot + 1, glyph, flags & ~kPlaceAtEnd, -1);
  }
  // A Unicode-keyed font and a glyph with values.
  std::vector<int32_t> owners;
  for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
    int32_t owner = CodeToGlyph(static_cast<int32_t>(glyph->GetUnicode(k)));
    if (owner >= 0 && std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
  }
  if ((flags & kPlaceAtEnd) && !owners.empty()) {
    glyph->ClearUnicodes();
    owners.clear();
  }
  for (size_t k = 0; k < owners.size(); ++k) {
    int32_t owner = owners[k];
    if (flags & kPlaceReplace) {
      DeleteGlyphRange(owner, owner);
      for (size_t later = k + 1; later < owners.size(); ++later) {
        if (owners[later] > owner) --owners[later];
      }
      if (clash > owner) --clash;
      else if (clash == owner) clash = -1;
      continue;
    }
    GLYPH* other = GetGlyph(owner);
    for (int32_t v = 0; v < other->GetUnicodeCount(); ++v) {
      int32_t value = static_cast<int32_t>(other->GetUnicode(v));
      if (CodeToGlyph(value) == owner) SetUnicodeMapEntry(value, -1);
    }
    other->ClearUnicodes();
    NewSlot(GlyphReference(owner));
  }
  int32_t c = glyphs->count;
  if (!named) {
    newName(c);
  } else if (clash >= 0) {
    if (flags & kPlaceAtEnd) {
      RenameUnique(glyph);
    } else {
      std::string name;
      NewGlyphName(clash, &name, 0);
      glyphs->data[clash]->SetName(name.c_str(), 1);
      DropNameIndex();
    }
  }
  AppendGlyph(glyph);
  for (int32_t k = 0; k < glyph->GetUnicodeCount(); ++k) {
    auto value = static_cast<int32_t>(glyph->GetUnicode(k));
    SetUnicodeMapEntry(value, c);
    bool held = false;
    for (int32_t s = 0; s <= lastSlot && !held; ++s) held = slots->data[s] == value;
    if (!held) NewSlot(value);
  }
  return c;
}

int32_t FONT::AddEmptyGlyph(const char* name, const int16_t* advanceWidths) {
  auto* glyph = new GLYPH(design != nullptr ? design->Masters() : 1);
  glyph->SetName(name, 1);
  if (advanceWidths != nullptr) {
    for (int32_t m = 0; m < glyph->masters; ++m) glyph->advances[m].x = advanceWidths[m];
  }
  return AddGlyph(glyph, 0);
}

int32_t FONT::PutGlyph(int32_t slot, GLYPH* glyph, uint16_t flags, int32_t index) {
  if (glyph == nullptr) return -1;
  if (flags & kPlaceAtEnd) return AddGlyph(glyph, flags);
  if (IsUnicodeKeyed()) return PutGlyphUnicode(slot, glyph, flags, index);
  if (type == kCodeMapGlyphOrder) return PutGlyphOrdered(slot, glyph, flags, index);
  SetModified(1);
  bool taken = NameTaken(glyph->GetName());
  bool inEncoding = encoding != nullptr && glyph->GetName() != nullptr && encoding->HasName(glyph->GetName());
  if (flags & kPlaceKeepCodes) {
    for (int32_t k = glyph->GetUnicodeCount() - 1; k >= 0; --k) {
      if (FindGlyphByUnicode(static_cast<int32_t>(glyph->GetUnicode(k))) >= 0) glyph->RemoveUnicode(k);
    }
  } else {
    glyph->ClearUnicodes();
  }
  int32_t result = index >= 0 ? index : glyphs->count;
  int32_t k = slot >= 0 && slot <= lastSlot ? GlyphAtSlot(slot) : -1;
  if (slot < 0 || slot > lastSlot) {
    if (taken || inEncoding) RenameUnique(glyph);
    NewSlot(result);
  } else if (k >= 0) {
    GLYPH* old = glyphs->data[k];
    glyph->SetName(old->GetName(), 1);
    DropNameIndex();
    if ((flags & kPlaceReplace) && index < 0) {
      NotifyGlyphRemoved(k);
      DropMarksOf(glyphMarks, k);
      old->Assign(glyph);
      delete glyph;
      old->SetModified(1);
      AssignGlyphUnicodes(old);
      NoticeComponentUsers(*this, k);
      return k;
    }
    if (flags & kPlaceReplace) {
      if (index == k) return k;
      DeleteGlyphRange(k, k);
      if (k < index) --index;
      *slots->At(slot) = index;
      if (!(flags & kPlaceKeepCodes)) AssignGlyphUnicodes(glyph);
      return index;
    }
    RenameUnique(old);
    AssignGlyphUnicodes(old);
    NewSlot(k);
    *slots->At(slot) = result;
    if (index < 0) AppendGlyph(glyph);
    AssignGlyphUnicodes(glyph);
    return result;
  } else {
    const char* fromEncoding = encoding != nullptr && slot < slotCount ? encoding->NameAt(slot) : nullptr;
    if (fromEncoding != nullptr && !IsPlaceholderName(fromEncoding)) {
      glyph->SetName(fromEncoding, 1);
      DropNameIndex();
    } else if (taken) {
      RenameUnique(glyph);
    }
    *slots->At(slot) = result;
  }
  if (index < 0) AppendGlyph(glyph);
  if (!(flags & kPlaceKeepCodes)) AssignGlyphUnicodes(glyph);
  return result;
}

int32_t FONT::PutGlyphUnicode(int32_t slot, GLYPH* glyph, uint16_t flags, int32_t index) {
  if (glyph == nullptr) return -1;
  if (flags & kPlaceAtEnd) return AddGlyph(glyph, flags);
  SetModified(1);
  glyph->ClearUnicodes();
  bool taken = NameTaken(glyph->GetName());
  bool inEncoding = encoding != nullptr && glyph->GetName() != nullptr && encoding->HasName(glyph->GetName());
  int32_t result = index >= 0 ? index : glyphs->count;
  if (slot < 0 || slot > lastSlot) {
    if (taken || inEncoding) RenameUnique(glyph);
    NewSlot(GlyphReference(result));
    if (index < 0) AppendGlyph(glyph);
    return result;
  }
  int32_t k = GlyphAtSlot(slot);
  if (k < 0) {
    int32_t code = CodeOfSlot(slot);
    if (!NoCode(code)) {
      *slots->At(slot) = code;
      SetUnicodeMapEntry(code, result);
      glyph->AddUnicode(static_cast<uint32_t>(code));
    } else {
      *slots->At(slot) = GlyphReference(result);
    }
    if (Unnamed(glyph) || taken) NameGlyphFromUnicode(glyph, result);
    if (index < 0) AppendGlyph(glyph);
    return result;
  }
  GLYPH* old = glyphs->data[k];
  int32_t c = slots->data[slot];
  bool coded = old->GetUnicodeCount() > 0 || slot < slotCount;
  glyph->SetName(old->GetName(), 1);
  DropNameIndex();
  if ((flags & kPlaceReplace) && index < 0) {
    NotifyGlyphRemoved(k);
    DropMarksOf(glyphMarks, k);
    // The values the old glyph had besides the slot's leave the Unicode map with it.
    for (int32_t v = 0; v < old->GetUnicodeCount(); ++v) {
      auto value = static_cast<int32_t>(old->GetUnicode(v));
      if (value != c && CodeToGlyph(value) == k) SetUnicodeMapEntry(value, -1);
    }
    old->Assign(glyph);
    delete glyph;
    if (coded && !NoCode(c)) old->AddUnicode(static_cast<uint32_t>(c));
    NoticeComponentUsers(*this, k);
    return k;
  }
  if (flags & kPlaceReplace) {
    if (index == k) return k;
    bool ownRenumbering = renumberMap == nullptr;
    if (ownRenumbering) BeginRenumbering();
    if (ownRenumbering) MarkGlyphDeleted(k);
    if (DropSlotCode(slot)) {
      DeleteGlyphRange(k, k);
    } else {
      if (!NoCode(c)) SetUnicodeMapEntry(c, -1);
    }
    // The index the caller gave counts glyphs from before the batch.
    int32_t target = RenumberedIndex(index);
    GLYPH* placed = GetGlyph(target);
    if (placed != nullptr) {
      if (!NoCode(c)) {
        SetUnicodeMapEntry(c, target);
        *slots->At(slot) = c;
        if (coded) placed->AddUnicode(static_cast<uint32_t>(c));
      } else {
        *slots->At(slot) = GlyphReference(target);
      }
      placed->SetModified(1);
    }
    for (int32_t d = 0; d < renumberCount; ++d) {
      if (renumberMap[d] != d) NotifyGlyphMoved(d, renumberMap[d]);
    }
    EndRenumbering();
    return target;
  }
  int32_t at = NoCode(c) ? -1 : old->FindUnicode(static_cast<uint32_t>(c));
  if (at >= 0) old->RemoveUnicode(at);
  RenameUnique(old);
  NewSlot(GlyphReference(k));
  if (!NoCode(c)) {
    if (coded) glyph->AddUnicode(static_cast<uint32_t>(c));
    SetUnicodeMapEntry(c, result);
  } else {
    *slots->At(slot) = GlyphReference(result);
  }
  if (index < 0) AppendGlyph(glyph);
  return result;
}

int32_t FONT::PutGlyphOrdered(int32_t slot, GLYPH* glyph, uint16_t flags, int32_t index) {
  if (glyph == nullptr) return -1;
  if (slot < 0) slot = 0;
  if (slot >= glyphs->count) return AddGlyph(glyph, flags);
  if (index >= 0) return -1;
  SetModified(1);
  std::string name;
  NewGlyphName(slot, &name, 0);
  glyph->SetName(name.c_str(), 1);
  glyph->ClearUnicodes();
  DropNameIndex();
  if (flags & kPlaceReplace) {
    // The old glyph goes and the new one takes its index: references to it are dropped,
    // every other index stays.
    int32_t n = glyphs->count;
    std::vector<int32_t> map(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) map[static_cast<size_t>(i)] = i == slot ? -1 : i;
    for (int32_t i = 0; i < n; ++i) {
      if (i != slot && glyphs->data[i] != nullptr) glyphs->data[i]->RemapGlyphs(map.data(), n, nullptr, 0);
    }
    DropGlyphMarkRange(slot, slot);
    for (int32_t m = 0; m < glyphMarks.count; ++m) {
      if (glyphMarks.data[m] >= slot) ++glyphMarks.data[m];
    }
    NotifyGlyphRemoved(slot);
    delete glyphs->data[slot];
    glyphs->data[slot] = glyph;
    return slot;
  }
  int32_t n = AppendGlyph(glyph);
  SwapGlyphs(slot, n);
  *slots->At(n) = n;
  ++lastSlot;
  return slot;
}

void FONT::DeleteGlyphAtSlot(int32_t slot, uint16_t flags) {
  int32_t g = GlyphAtSlot(slot);
  if (g < 0) return;
  if (flags & kPlaceOldIndexes) g = RenumberedIndex(g);
  if (g < 0 || g >= glyphs->count) return;
  EraseGlyphs(g, g);
  if (!(flags & kPlaceKeepCodes)) GlyphRemovedFromCodeMap(g);
}

void FONT::DeleteSlots(int32_t first, int32_t last, const std::vector<bool>& selection, uint16_t flags) {
  SetModified(1);
  ResetRenumbering();
  auto selected = [&](int32_t p) { return p >= 0 && p < static_cast<int32_t>(selection.size()) && selection[static_cast<size_t>(p)]; };
  first = std::max(first, 0);
  if (type == kCodeMapGlyphOrder) {
    for (int32_t p = first; p <= last; ++p) {
      if (selected(p)) MarkGlyphDeleted(p);
    }
    int32_t q = first;
    for (int32_t p = first; p <= last; ++p) {
      if (!selected(p)) {
        ++q;
      } else if (q < glyphs->count) {
        EraseGlyphs(q, q);
      }
    }
    if (codeMapValid) ResetCodeMapToGlyphOrder();
    return;
  }
  if (IsUnicodeKeyed()) {
    for (int32_t p = first; p <= last; ++p) {
      const GLYPH* g = selected(p) ? GlyphObjectAtSlot(p) : nullptr;
      if (g != nullptr && g->GetUnicodeCount() < 2) MarkGlyphDeleted(GlyphAtSlot(p));
    }
  }
  int32_t q = first;
  for (int32_t p = first; p <= last; ++p) {
    int32_t before = lastSlot;
    if (selected(p) && q <= lastSlot) {
      int32_t d = GlyphAtSlot(q);
      if (IsUnicodeKeyed()) {
        if (d >= 0 && DropSlotCode(q)) {
          DeleteGlyphAtSlot(q, flags & ~kPlaceOldIndexes);
        } else if (d >= 0) {
          ReleaseSlot(q);
        }
      } else if (d >= 0) {
        int32_t e = (flags & (kPlaceOldIndexes | kPlaceKeepCodes)) ? RenumberedIndex(d) : d;
        if (e >= 0 && e < glyphs->count) {
          EraseGlyphs(e, e);
          if (!(flags & kPlaceKeepCodes)) GlyphRemovedFromCodeMap(e);
        }
        MarkGlyphDeleted(d);
      }
    }
    // A removed slot past the coded ones brings the next slot to position q.
    bool removed = lastSlot < before && q >= slotCount;
    if (!removed || !(selected(p))) ++q;
  }
}

int32_t FONT::BuildEncodingSlots() {
  codeMapValid = 1;
  if (encoding == nullptr) {
    encoding = new ENCODING();
    LoadEncodingByNumber(LibraryEncodingFiles(), encoding, 1, 1);
    slotCount = 256;
  } else {
    slotCount = encoding->Count();
  }
  slots->count = 0;
  slots->At(glyphs->count + slotCount - 1);
  slots->FillRange(0, slots->count - 1, -1);
  int32_t next = slotCount;
  // The first code of each name of the encoding.
  std::unordered_map<std::string_view, int32_t> codeOfName;
  codeOfName.reserve(static_cast<size_t>(encoding->Count()));
  for (int32_t p = 0; p < encoding->Count(); ++p) {
    if (const char* n = encoding->NameAt(p)) codeOfName.emplace(n, p);
  }
  for (int32_t g = 0; g < glyphs->count; ++g) {
    GLYPH* glyph = glyphs->data[g];
    if (glyph == nullptr) continue;
    if (glyph->GetName() == nullptr || glyph->GetName()[0] == 0 || std::strcmp(glyph->GetName(), "null") == 0) {
      char name[24];
      std::snprintf(name, sizeof name, "_%d", g);
      glyph->SetName(name, 1);
      DropNameIndex();
    }
    auto found = codeOfName.find(glyph->GetName());
    *slots->At(found != codeOfName.end() ? found->second : next++) = g;
  }
  lastSlot = next - 1;
  return lastSlot;
}

void FONT::RebuildCodeMap() {
  switch (type) {
    case kCodeMapEncoding:
      BuildEncodingSlots();
      break;
    case kCodeMapUnicodeRange:
      BuildCodeMap(firstCode, lastCode, nullptr);
      break;
    case kCodeMapCodePage:
      BuildCodeMap(0, 255, codePage);
      break;
    case kCodeMapGlyphOrder:
      ResetCodeMapToGlyphOrder();
      break;
    default:
      break;
  }
}

}  // namespace fontlib
