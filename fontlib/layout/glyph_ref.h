// Tags, glyph references, coverages and class definitions of the OpenType layout model.
//
// A tag is a 32-bit field holding four characters in file order (the first character in the
// lowest byte). A glyph reference names a glyph by its name (and the name's index in the
// library's name table) and by its glyph id; two references are equal by name index when
// both have one, else by name. Glyph ids and classes take no part in equality.
#pragma once

#include <cstdint>
#include <initializer_list>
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
  // Moves as well as copies: vectors of layout objects relocate them without copying texts.
  OT_OBJECT(const OT_OBJECT&) = default;
  OT_OBJECT(OT_OBJECT&&) noexcept = default;
  OT_OBJECT& operator=(const OT_OBJECT&) = default;
  OT_OBJECT& operator=(OT_OBJECT&&) noexcept = default;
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

// The glyphs of a coverage, as a vector of them: a coverage of one glyph (each side of a glyph
// pair, thousands per font) keeps it in place instead of on the heap.
class GlyphRefList {
 public:
  using value_type = OT_GLYPHREF;
  using iterator = OT_GLYPHREF*;
  using const_iterator = const OT_GLYPHREF*;

  GlyphRefList() = default;
  // One glyph, copied straight into place.
  explicit GlyphRefList(const OT_GLYPHREF& g) : one_(g), size_(1) {}
  GlyphRefList(std::initializer_list<OT_GLYPHREF> refs) { assign(refs.begin(), refs.end()); }
  GlyphRefList(const GlyphRefList& other) : one_(other.one_), many_(other.many_), size_(other.size_) {}
  GlyphRefList(GlyphRefList&& other) noexcept
      : one_(other.one_), many_(std::move(other.many_)), size_(other.size_) { other.clear(); }
  GlyphRefList& operator=(const GlyphRefList& other) {
    if (this != &other) {
      one_ = other.one_;
      many_ = other.many_;
      size_ = other.size_;
    }
    return *this;
  }
  GlyphRefList& operator=(GlyphRefList&& other) noexcept {
    if (this != &other) {
      one_ = other.one_;
      many_ = std::move(other.many_);
      size_ = other.size_;
      other.clear();
    }
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  OT_GLYPHREF* data() { return size_ <= 1 ? &one_ : many_.data(); }
  const OT_GLYPHREF* data() const { return size_ <= 1 ? &one_ : many_.data(); }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }
  OT_GLYPHREF& operator[](size_t i) { return data()[i]; }
  const OT_GLYPHREF& operator[](size_t i) const { return data()[i]; }
  OT_GLYPHREF& front() { return data()[0]; }
  const OT_GLYPHREF& front() const { return data()[0]; }
  OT_GLYPHREF& back() { return data()[size_ - 1]; }
  const OT_GLYPHREF& back() const { return data()[size_ - 1]; }

  void clear() {
    many_.clear();
    size_ = 0;
  }
  void reserve(size_t n) {
    if (n > 1) many_.reserve(n);
  }
  void push_back(const OT_GLYPHREF& g) {
    if (size_ == 0) {
      one_ = g;
      size_ = 1;
      return;
    }
    PushBackToMany(g);
  }
  void resize(size_t n) {
    if (n == size_) return;
    std::vector<OT_GLYPHREF> all(begin(), end());
    all.resize(n);
    assign(all.begin(), all.end());
  }
  template <class It>
  void assign(It first, It last) {
    std::vector<OT_GLYPHREF> taken(first, last);
    clear();
    if (taken.size() == 1) {
      one_ = taken[0];
      size_ = 1;
    } else if (!taken.empty()) {
      size_ = taken.size();
      many_ = std::move(taken);
    }
  }
  bool operator==(const GlyphRefList&) const = delete;

 private:
  void PushBackToMany(const OT_GLYPHREF& g) {
    if (size_ == 1) {
      many_.clear();
      many_.push_back(one_);
    }
    many_.push_back(g);
    ++size_;
  }

  OT_GLYPHREF one_;                 // the glyph while there is at most one
  std::vector<OT_GLYPHREF> many_;   // all the glyphs once there are two or more
  size_t size_ = 0;
};

// References to the glyphs of one font taken many times over, as SetFromFont gives them. A
// reference that leaves the font as it was (a missing glyph, or a glyph with a usable name
// of its own) is made once per glyph; one that names its glyph is made afresh every time.
class GlyphRefCache {
 public:
  explicit GlyphRefCache(FONT* font) : font_(font) {}
  FONT* Font() const { return font_; }
  // The cache a reader of the buffer shares for the font, else null.
  static GlyphRefCache* SharedBy(const OT_BUFFER* buffer, const FONT* font);
  OT_GLYPHREF Of(uint16_t g) { return Ref(g); }
  // The same without a copy: valid until the next call.
  const OT_GLYPHREF& Ref(uint16_t g) {
    if (g < slot_.size() && slot_[g] >= 0) return refs_[static_cast<size_t>(slot_[g])];
    return Make(g);
  }

 private:
  const OT_GLYPHREF& Make(uint16_t g);

  FONT* font_;
  std::vector<int32_t> slot_;  // by glyph id: index into refs_, -1 when not made yet
  std::vector<OT_GLYPHREF> refs_;
  OT_GLYPHREF fresh_;  // the last reference made afresh
};

struct OT_COVERAGE : OT_OBJECT {
  GlyphRefList glyphs;
  int32_t classIndex = -1;  // entry of the class table under whose name it is written
  int32_t groupIndex = -1;

  OT_COVERAGE() = default;
  // A coverage of one glyph, as each side of a glyph pair is.
  explicit OT_COVERAGE(const OT_GLYPHREF& g) : glyphs(g) {}

  int32_t Count() const { return static_cast<int32_t>(glyphs.size()); }
  const OT_GLYPHREF& At(int32_t i) const { return glyphs[static_cast<size_t>(i)]; }
  void Add(const OT_GLYPHREF& g) { glyphs.push_back(g); }
  int32_t Find(const OT_GLYPHREF& g) const;
  int32_t FindGlyphId(uint16_t id) const;
  // The first n glyphs of the coverage equal run glyphs a .. a + n - 1.
  bool MatchesAt(const OT_COVERAGE& run, int32_t a, int32_t n) const;
  bool Equals(const OT_COVERAGE& other) const;
  void Refresh(FONT* font);
  // The same through references taken while no glyph of the font is renamed.
  void Refresh(GlyphRefCache& refs) {
    for (OT_GLYPHREF& g : glyphs) g = refs.Ref(g.glyphId);
  }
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
