// Tags, glyph references, coverages and class definitions of the OpenType layout model.
//
// A tag is a 32-bit field holding four characters in file order (the first character in the
// lowest byte). A glyph reference names a glyph by its name (and the name's index in the
// library's name table) and by its glyph id; two references are equal by name index when
// both have one, else by name. Glyph ids and classes take no part in equality.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fontlib {
class FONT;
class GLYPH;
class OT_BUFFER;
}  // namespace fontlib

namespace fontlib::layout {

// ---- tags ----
// 0 for null, else exactly the first four bytes of the text (no terminator check).
uint32_t MakeTag(const char* text);
// The tag as text in a buffer shared by the whole library, valid until the next call.
const char* TagToString(uint32_t tag);
// The four bytes of the tag equal the first four bytes of the text.
bool TagEquals(uint32_t tag, const char* text);
inline bool TagDiffers(uint32_t tag, const char* text) { return !TagEquals(tag, text); }

// ---- layout objects ----
// The base of every layout object: an owned text, empty when none.
struct OT_OBJECT {
  std::string text;
  OT_OBJECT() = default;
  explicit OT_OBJECT(const char* t) { SetText(t); }
  virtual ~OT_OBJECT() = default;
  void SetText(const char* t) { text = t ? t : ""; }
};

struct OT_TAGOBJECT : OT_OBJECT {
  uint32_t tag = 0;
  std::string note;
  OT_TAGOBJECT() = default;
  explicit OT_TAGOBJECT(uint32_t t) : tag(t) {}
  OT_TAGOBJECT(uint32_t t, const char* txt) : OT_OBJECT(txt), tag(t) {}
  void SetNote(const char* n) { note = n ? n : ""; }
};

struct OT_GLYPHREF {
  int16_t nameIndex = -1;
  uint16_t glyphId = 0xFFFF;
  char name[64] = {};
  uint16_t glyphClass = 0;  // GDEF class: 0 none, 1 base, 2 ligature, 3 mark, 4 component

  uint16_t Clear();
  // Name, name index, id and class from the font's glyph g (naming the glyph when it has no
  // usable name; a missing glyph gives the name "_g").
  void SetFromFont(FONT* font, uint16_t g);
  // At most 64 characters of the name, and its index in the library name table; a null name
  // leaves the reference cleared.
  void SetFromName(const char* text);
  const char* Name() const { return name; }
  bool operator==(const OT_GLYPHREF& other) const;
  bool operator!=(const OT_GLYPHREF& other) const { return !(*this == other); }
};

// References to the glyphs of one font taken many times over, as SetFromFont gives them. A
// reference that leaves the font as it was (a missing glyph, or a glyph with a usable name
// of its own) is made once per glyph; one that names its glyph is made afresh every time.
class GlyphRefCache {
 public:
  explicit GlyphRefCache(FONT* font) : font_(font) {}
  OT_GLYPHREF Of(uint16_t g);

 private:
  FONT* font_;
  std::vector<int32_t> slot_;  // by glyph id: index into refs_, -1 when not made yet
  std::vector<OT_GLYPHREF> refs_;
};

struct OT_COVERAGE : OT_OBJECT {
  std::vector<OT_GLYPHREF> glyphs;
  int32_t classIndex = -1;  // entry of the class table under whose name it is written
  int32_t groupIndex = -1;

  int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
  const OT_GLYPHREF& At(int32_t i) const { return glyphs[static_cast<size_t>(i)]; }
  void Add(const OT_GLYPHREF& g) { glyphs.push_back(g); }
  int32_t Find(const OT_GLYPHREF& g) const;
  int32_t FindGlyphId(uint16_t id) const;
  // The first n glyphs of the coverage equal run glyphs a .. a + n - 1.
  bool MatchesAt(const OT_COVERAGE& run, int32_t a, int32_t n) const;
  bool Equals(const OT_COVERAGE& other) const;
  void Refresh(FONT* font);
  // One reference per token of the text (blanks, commas, tabs and line feeds separate).
  void FromText(const char* text);
  // Appends the glyphs of a Coverage table at offset; -101 for an unknown format.
  void Read(OT_BUFFER* buffer, uint32_t offset, FONT* font);
  // Position kind of run glyph i: 1 initial, 2 final, 4 medial, 8 isolated, 0 none.
  int32_t PositionKind(int32_t i, int32_t separator) const;
};

struct OT_CLASSDEFINITION : OT_OBJECT {
  std::vector<OT_GLYPHREF> glyphs;
  std::vector<uint16_t> classValues;

  int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
  // Appends every glyph of class c; returns how many.
  int32_t GetMembers(uint16_t c, OT_COVERAGE* out) const;
  int32_t HighestClass() const;
  int32_t DistinctClasses() const;
  void Read(OT_BUFFER* buffer, uint32_t offset, FONT* font);
};

// A glyph that counts as unnamed: no name, or "_" followed by decimal digits only.
bool IsGeneratedName(const GLYPH* glyph);

}  // namespace fontlib::layout
