/*
 * Turns glyph ids, names and tags into the references that coverages and class definitions are
 * built from. Both table readers pass each glyph id through SetFromFont, or through a
 * GlyphRefCache when the buffer shares one for the same font, and append the result. Making a
 * reference can change the font: a glyph without a usable name is given one on the way.
 * Comparisons then work on these references, by name in Find, MatchesAt and Equals and by id in
 * FindGlyphId.
 */
#include "fontlib/layout/glyph_ref.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/layout/ot_buffer.h"
#include "fontlib/layout/layout_context.h"

namespace fontlib::layout {

// The text needs four readable bytes. A three-letter text works because its terminator becomes the
// fourth byte.
uint32_t MakeTag(const char* text) {
  uint32_t tag = 0;
  if (text != nullptr) std::memcpy(&tag, text, 4);
  return tag;
}

// Copy or use the text before converting another tag: two results held together point at the same
// buffer and show the later tag.
const char* TagToString(uint32_t tag) {
  char* buffer = LayoutContext().tagText;
  std::memcpy(buffer, &tag, 4);
  buffer[4] = 0;
  return buffer;
}

bool TagEquals(uint32_t tag, const char* text) { return text != nullptr && std::memcmp(&tag, text, 4) == 0; }

namespace {

// An index above 32767 does not fit the field and gives -1, which makes comparisons fall back to
// the name itself.
int16_t NameIndexOf(const char* name) {
  const NAMETABLE* table = LibraryNameTable();
  if (table == nullptr || name == nullptr) return -1;
  int32_t i = table->FindByName(name);
  return i >= 0 && i <= INT16_MAX ? static_cast<int16_t>(i) : -1;
}

// The library's name for a Unicode value (the name table's, else uniXXXX / uX..X).
bool NameForUnicode(uint32_t code, std::string* out) {
  if (code == 0xFFFF) return false;
  // When there is a table its answer is final: a code it cannot name gives false, not a uni name.
  // Without a table, 0x41 becomes uni0041 and 0x1F600 becomes u1F600.
  if (const NAMETABLE* table = LibraryNameTable()) return table->GetName(out, code) != 0;
  char text[16];
  std::snprintf(text, sizeof text, code <= 0xFFFF ? "uni%.4X" : "u%X", code);
  *out = text;
  return true;
}

}  // namespace

// Leaves glyphClass alone. SetFromFont relies on this, since it sets the class before SetFromName
// clears the rest.
uint16_t OT_GLYPHREF::Clear() {
  name[0] = 0;
  nameIndex = -1;
  glyphId = 0xFFFF;
  return 0xFFFF;
}

// Stores up to 63 characters and a terminator, and looks the index up by the shortened name. The
// text must not be this reference's own name, because Clear empties that first.
void OT_GLYPHREF::SetFromName(const char* text) {
  Clear();
  if (text == nullptr) return;
  std::strncpy(name, text, sizeof name - 1);
  name[sizeof name - 1] = 0;
  nameIndex = NameIndexOf(name);
}

void OT_GLYPHREF::SetFromFont(FONT* font, uint16_t g) {
  Clear();
  glyphClass = 0;
  GLYPH* glyph = font != nullptr ? font->GetGlyph(g) : nullptr;
  if (glyph != nullptr) glyphClass = static_cast<uint16_t>(glyph->glyphClass);
  // "_" and the glyph id, for a glyph without a usable name.
  auto fallback = [g] {
    char text[16];
    std::snprintf(text, sizeof text, "_%d", g);
    return std::string(text);
  };
  if (glyph == nullptr) {
    // Any name that begins with "null" counts as unusable, just like an empty one.
    SetFromName(fallback().c_str());
  } else if (const char* own = glyph->GetName(); own != nullptr && own[0] != 0 && std::strncmp(own, "null", 4) != 0) {
    SetFromName(own);
  } else {
    std::string chosen;
    int32_t codes = glyph->GetUnicodeCount();
    if (codes == 1) {
      NameForUnicode(glyph->GetUnicode(0), &chosen);
    } else {
      // With several Unicode values, the first whose name no glyph of the font holds yet is taken.
      // With none the loop does not run and the fallback applies, so glyph 17 becomes "_17".
      for (int32_t i = 0; i < codes && chosen.empty(); ++i) {
        std::string candidate;
        int32_t other = -1;
        if (NameForUnicode(glyph->GetUnicode(i), &candidate) && !font->FindGlyph(candidate.c_str(), &other, 0)) {
          chosen = candidate;
        }
      }
    }
    if (chosen.empty()) chosen = fallback();
    // The glyph itself is renamed, so the next reference to it finds a usable name and skips this
    // branch.
    glyph->SetName(chosen.c_str(), 0);
    font->DropNameIndex();
    SetFromName(glyph->GetName());
  }
  // Set last, because SetFromName has reset the id to 0xFFFF.
  glyphId = g;
}

GlyphRefCache* GlyphRefCache::SharedBy(const OT_BUFFER* buffer, const FONT* font) {
  GlyphRefCache* shared = buffer != nullptr ? buffer->sharedRefs : nullptr;
  return shared != nullptr && font != nullptr && shared->font_ == font ? shared : nullptr;
}

const OT_GLYPHREF& GlyphRefCache::Make(uint16_t g) {
  const GLYPH* glyph = font_ != nullptr ? font_->GetGlyph(g) : nullptr;
  const char* own = glyph != nullptr ? glyph->GetName() : nullptr;
  // Must be decided before SetFromFont, which may name the glyph and so make it look as if it had
  // had a name all along.
  const bool lasting = glyph == nullptr || (own != nullptr && own[0] != 0 && std::strncmp(own, "null", 4) != 0);
  fresh_ = OT_GLYPHREF{};
  fresh_.SetFromFont(font_, g);
  if (!lasting) return fresh_;
  if (g >= slot_.size()) {
    // Glyph ids mostly lie inside the font: one table for all of them.
    const size_t glyphs = font_ != nullptr ? static_cast<size_t>(std::max(font_->GlyphCount(), 0)) : 0;
    // Grows to the larger of g + 1 and the glyph count: glyph 5 of a 300-glyph font makes 300
    // slots, and an id past the end extends the table just far enough.
    slot_.resize(std::max(size_t{g} + 1, glyphs), -1);
  }
  slot_[g] = static_cast<int32_t>(refs_.size());
  refs_.push_back(fresh_);
  return refs_.back();
}

bool OT_GLYPHREF::operator==(const OT_GLYPHREF& other) const {
  if (nameIndex >= 0 && other.nameIndex >= 0) return nameIndex == other.nameIndex;
  return std::strncmp(name, other.name, sizeof name) == 0;
}

// Goes by name, so the glyph found may have another id than the one asked for.
int32_t OT_COVERAGE::Find(const OT_GLYPHREF& g) const {
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i] == g) return static_cast<int32_t>(i);
  }
  return -1;
}

// References made from text carry the id 0xFFFF, so asking for that value finds the first of them.
int32_t OT_COVERAGE::FindGlyphId(uint16_t id) const {
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].glyphId == id) return static_cast<int32_t>(i);
  }
  return -1;
}

bool OT_COVERAGE::MatchesAt(const OT_COVERAGE& run, int32_t a, int32_t n) const {
  // The sum is taken in 64 bits so that a large a cannot overflow. With n = 0 the match succeeds
  // for a from 0 up to the run's count.
  if (n < 0 || Count() < n || a < 0 || int64_t{a} + n > run.Count()) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (At(i) != run.At(a + i)) return false;
  }
  return true;
}

bool OT_COVERAGE::Equals(const OT_COVERAGE& other) const {
  if (Count() != other.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i) {
    if (At(i) != other.At(i)) return false;
  }
  return true;
}

// The id decides and the old name is discarded, so a reference made from text, with id 0xFFFF,
// loses its name here.
void OT_COVERAGE::Refresh(FONT* font) {
  for (OT_GLYPHREF& g : glyphs) g.SetFromFont(font, g.glyphId);
}

void OT_COVERAGE::FromText(const char* source) {
  if (source == nullptr) return;
  std::string token;
  for (const char* p = source;; ++p) {
    char c = *p;
    // The terminator counts as a separator, so the last token is added before the loop ends. In
    // "A, B" the blank after the comma finds an empty token and adds nothing.
    if (c == 0 || c == ' ' || c == ',' || c == '\t' || c == '\n') {
      if (!token.empty()) {
        OT_GLYPHREF g;
        g.SetFromName(token.c_str());
        Add(g);
        token.clear();
      }
      if (c == 0) break;
    } else {
      token += c;
    }
  }
}

void OT_COVERAGE::Read(OT_BUFFER* buffer, uint32_t offset, FONT* font) {
  uint16_t format = buffer->ReadUShort(offset);
  uint16_t count = buffer->ReadUShort();
  GlyphRefCache* shared = GlyphRefCache::SharedBy(buffer, font);
  OT_GLYPHREF g;
  auto add = [&](uint16_t id) {
    if (shared != nullptr) {
      Add(shared->Ref(id));
    } else {
      g.SetFromFont(font, id);
      Add(g);
    }
  };
  if (format == 1) {
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t id = buffer->ReadUShort();
      buffer->Spend(1);
      add(id);
    }
  } else if (format == 2) {
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t start = buffer->ReadUShort(), end = buffer->ReadUShort();
      // Not used, since glyphs are numbered by their place in the list, but it must be read to
      // reach the next range.
      buffer->ReadUShort();  // startCoverageIndex
      if (end < start) continue;
      // Charged before expanding, because one six-byte range can stand for up to 65536 glyphs.
      buffer->Spend(uint64_t{end} - start + 1);
      // The counter is wider than the id: a 16-bit one would wrap at an end of 0xFFFF and never
      // finish.
      for (uint32_t id = start; id <= end; ++id) add(static_cast<uint16_t>(id));
    }
  } else {
    throw OT_EXCEPTION{kOtUnknownFormat};
  }
}

// Looks both ways for a neighbour, stopping at a separator and stepping over glyphs of classes 2
// to 4. Three class 1 glyphs in a row give 1, 4 and 2; a mark between two of them changes nothing
// for either.
int32_t OT_COVERAGE::PositionKind(int32_t i, int32_t separator) const {
  if (glyphs.empty() || i < 0 || i >= Count() || At(i).glyphId == separator) return 0;
  if (Count() == 1) return 8;
  auto baseOnSide = [&](int32_t step) {
    for (int32_t k = i + step; k >= 0 && k < Count(); k += step) {
      if (At(k).glyphId == separator) return false;
      if (At(k).glyphClass < 2 || At(k).glyphClass > 4) return true;
    }
    return false;
  };
  bool before = baseOnSide(-1), after = baseOnSide(1);
  if (before && after) return 4;
  if (before) return 2;
  if (after) return 1;
  return 8;
}

// Relies on glyphs and classValues having the same length, entry i of one belonging to entry i of
// the other.
int32_t OT_CLASSDEFINITION::GetMembers(uint16_t c, OT_COVERAGE* out) const {
  int32_t n = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (classValues[i] == c) {
      out->Add(glyphs[i]);
      ++n;
    }
  }
  return n;
}

int32_t OT_CLASSDEFINITION::HighestClass() const {
  int32_t highest = 0;
  for (uint16_t v : classValues) highest = std::max<int32_t>(highest, v);
  return highest;
}

// Class 0 counts only if some glyph is listed with it explicitly.
int32_t OT_CLASSDEFINITION::DistinctClasses() const {
  return static_cast<int32_t>(std::set<uint16_t>(classValues.begin(), classValues.end()).size());
}

void OT_CLASSDEFINITION::Read(OT_BUFFER* buffer, uint32_t offset, FONT* font) {
  uint16_t format = buffer->ReadUShort(offset);
  GlyphRefCache* shared = GlyphRefCache::SharedBy(buffer, font);
  OT_GLYPHREF g;
  auto add = [&](uint32_t id, uint16_t value) {
    if (shared != nullptr) {
      glyphs.push_back(shared->Ref(static_cast<uint16_t>(id)));
    } else {
      g.SetFromFont(font, static_cast<uint16_t>(id));
      glyphs.push_back(g);
    }
    classValues.push_back(value);
  };
  if (format == 1) {
    uint16_t start = buffer->ReadUShort();
    uint16_t count = buffer->ReadUShort();
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t value = buffer->ReadUShort();
      buffer->Spend(1);
      // Ids wrap at 16 bits: a start of 65535 is followed by glyph 0.
      add((start + i) & 0xFFFF, value);
    }
  } else if (format == 2) {
    uint16_t count = buffer->ReadUShort();
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t start = buffer->ReadUShort(), end = buffer->ReadUShort(), value = buffer->ReadUShort();
      if (end < start) continue;
      buffer->Spend(uint64_t{end} - start + 1);
      for (uint32_t id = start; id <= end; ++id) add(id, value);
    }
  } else {
    throw OT_EXCEPTION{kOtUnknownFormat};
  }
}

// Recognises the fallback names SetFromFont gives, such as "_17". A lone "_" counts too, while a
// null glyph does not.
bool IsGeneratedName(const GLYPH* glyph) {
  if (glyph == nullptr) return false;
  const char* n = glyph->GetName();
  if (n == nullptr || n[0] == 0) return true;
  if (n[0] != '_') return false;
  for (const char* p = n + 1; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

}  // namespace fontlib::layout
