/*
 * Turns the bytes of a TrueType file into a new font object and hands the caller one reference to
 * it. TrueTypeFontRead checks the size, lets ChosenMember find the offset where the font's tables
 * start, and runs a FontReader once. Its Fill step works in a fixed order over the shared font_
 * and values_: code mapping and glyph names, font values, kerning, unknown tables, then
 * characters, which need the character limit and the file values set before them. Glyph objects
 * live in a ReadGlyphs cache only while the characters are built. Errors leave through Failure,
 * and a half-filled font is released on the way.
 */
#include "app/fontio/truetype_font_read.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "app/fontio/truetype_file_tables.h"
#include "bytes/reader.h"
#include "bytes/tag.h"
#include "geometry/edit/text_helpers.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/document/unicode_names.h"
#include "model/paths/char_path_ops.h"
#include "model/tag_numbers.h"
#include "model/truetype/composite_glyphs.h"
#include "model/truetype/glyph_conversion.h"
#include "model/truetype/glyph_objects.h"
#include "postscript/ps_views.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "sfnt/table_directory.h"
#include "ui/framework/dialogs/choose_font.h"
#include "ui/framework/services/notice_trail.h"

namespace fontio {
namespace {

constexpr uint32_t kTagCvt = bytes::Tag("cvt "), kTagGlyf = bytes::Tag("glyf");
constexpr int16_t kErrCancelled = 0;
constexpr int32_t kCopyrightYear = 1;
constexpr int32_t kCopyrightNotice = 2;
// Copyright keys of name IDs 7, 8, 9, 11, 12.
constexpr std::pair<uint16_t, int32_t> kCreditNames[] = {{7, 3}, {8, 0}, {9, 4}, {11, 6}, {12, 5}};
constexpr const char* kRegular = "Regular";

// Failure has to leave by unwinding: the builtin tells the compiler that control never comes back,
// so callers need no return value after it.
[[noreturn]] void Malformed() {
  Failure(kErrTrueTypeMalformed, 0);
  __builtin_unreachable();
}

// The full name of a collection member (name ID 4, the Macintosh record first).
std::string MemberName(std::span<const uint8_t> file, uint32_t offset) {
  std::string name;
  // A failure while reading one member's names ends in the empty handler and leaves the name
  // empty. The member still gets its place in the list, which keeps positions in the names equal
  // to positions in the member offsets.
  TryWithFrame(
      [&] {
        for (const NameRecordText& r : TrueTypeFileTables(file, offset).ReadNames()) {
          if (r.nameId != 4 || r.bytes.empty()) continue;
          // The first non-empty record stands until a platform 1 record replaces it and ends the
          // search: with platforms 3, 0, 1 in the file, the record of platform 3 is taken, 0 is
          // passed over and 1 wins.
          if (name.empty() || r.platform == 1) name = r.bytes;
          if (r.platform == 1) break;
        }
      },
      [](int16_t, int32_t) {});
  return name;
}

// Gives the byte offset of the member's table directory, or 0 for a file that is not a collection.
// The chooser is asked even when the collection has a single member.
size_t ChosenMember(std::span<const uint8_t> file, const CollectionChooser& choose) {
  const sfnt::CollectionHeader collection = sfnt::ReadCollectionHeader(file);
  if (!collection.isCollection) return 0;
  // A collection whose member list does not fit, or without members.
  if (!collection.complete || collection.memberOffsets.empty()) Malformed();
  const std::vector<uint32_t>& members = collection.memberOffsets;
  std::vector<std::string> names;
  for (uint32_t offset : members) names.push_back(MemberName(file, offset));
  // Without a chooser the first member is taken.
  const int32_t chosen = choose ? choose(names) : 0;
  // The negative test must come before the cast to size_t below, which would turn -1 into a huge
  // position and report a cancelled choice as a malformed file.
  if (chosen < 0) Failure(kErrCancelled, kExtraCancel);
  if (size_t(chosen) >= members.size()) Malformed();
  return members[size_t(chosen)];
}

// The reader's side of the glyph conversions: glyph objects by index and codes by glyph.
class ReadGlyphs : public TrueTypeGlyphServices {
 public:
  // The mapping is held by reference and must outlive this object.
  explicit ReadGlyphs(const CodeMapping& mapping) : mapping_(mapping) {}
  ~ReadGlyphs() override {
    for (auto& [index, glyph] : glyphs_) SendFree(glyph);
  }
  // Only looks up and never loads: a glyph that LoadGlyph has not stored yet comes back as null.
  // ReadCharacters therefore loads every glyph it needs before the first conversion.
  ObjRef GlyphAt(int32_t index) override {
    const auto it = glyphs_.find(index);
    return it != glyphs_.end() ? it->second : kNullObject;
  }
  uint16_t GlyphOfChar(int32_t character) override { return mapping_.GlyphOf(character); }
  int32_t CharOfGlyph(int32_t index) override {
    return index >= 0 && size_t(index) < mapping_.codeOfGlyph.size() ? mapping_.codeOfGlyph[size_t(index)] : 0xFFFF;
  }
  bool Has(int32_t index) const { return glyphs_.count(index) != 0; }
  // Takes over the glyph, which the destructor frees. An entry already at the index would be
  // overwritten without being freed, so LoadGlyph asks Has first.
  void Keep(int32_t index, ObjRef glyph) { glyphs_[index] = glyph; }

 private:
  const CodeMapping& mapping_;
  std::map<int32_t, ObjRef> glyphs_;
};

// Reads one font and is meant for one call of Read. It keeps a view of the file's bytes, not a
// copy, so the bytes must stay in place until Read returns.
class FontReader {
 public:
  FontReader(std::span<const uint8_t> file, size_t start) : file_(file), tables_(file, start) {}

  ObjRef Read() {
    // The mapping is read before the font exists, so a failure here leaves nothing to release.
    const CodeMapping mapping = tables_.ReadCodeMapping();
    font_ = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
    WithCleanupOnFailure([&] { Fill(mapping); }, [&] { Release(font_); });
    return font_;
  }

 private:
  void Fill(const CodeMapping& mapping) {
    const int32_t highest = mapping.highest;
    // The tag holds a count, one more than the highest code: 300 gives 301. NameGlyphs gets the
    // same limit, and ReadCharacters reads it back from the tag.
    PutLong(font_, kTagMaxChars, 0, highest + 1);
    NameGlyphs(mapping, highest + 1);
    values_ = tables_.ReadFontValues();
    ApplyFontValues();
    ReadKerning(mapping);
    KeepUnknownTables();
    ReadCharacters(mapping);
    // Raised only at the end, because ReadCharacters takes its loop limit from the tag: a highest
    // code of 126 gives 127 during the read and 256 afterwards.
    if (highest < 255) PutLong(font_, kTagMaxChars, 0, 256);
  }

  // The encoding: the glyph names given to the codes, the old names where no glyph came.
  void NameGlyphs(const CodeMapping& mapping, int32_t maxChars) {
    const ObjRef old = TagObjectIfKnown(font_, kTagEncoding);
    std::vector<std::string> oldNames;
    // Old names beyond the new character limit are not collected, and a font without an encoding
    // gives none.
    const int32_t oldLength = old != kNullObject ? std::min(EncodingVectorLength(old), maxChars) : 0;
    for (int32_t code = 0; code < oldLength; ++code) {
      char text[kNameBufferSize] = "";
      GetNameString(EncodingVectorGet(old, code), text);
      oldNames.push_back(text);
    }
    const auto named = NameCodes(mapping, tables_.ReadGlyphNames(), maxChars, oldNames);
    // The encoding has at least 256 slots and at most 65536: a last named code of 90 gives 256,
    // one of 300 gives 301. The last key is the highest because the map is ordered.
    const int32_t length =
        std::min<int32_t>(std::max<int32_t>(256, named.empty() ? 0 : named.rbegin()->first + 1), 0x10000);
    const ObjRef encoding = NewPSArray(length);
    const ObjRef notdef = NotdefName();
    // Every slot gets a name first, so codes without one read as .notdef rather than as an empty
    // slot.
    for (int32_t code = 0; code < length; ++code) EncodingVectorPut(encoding, code, notdef);
    for (const auto& [code, text] : named) {
      if (code >= length) break;
      const ObjRef name = MakeName(text);
      EncodingVectorPut(encoding, code, name);
      Release(name);
    }
    PutObject(font_, kTagEncoding, kTagHandOver, encoding);
    // The original encoding is a clone, a second object, so that a later change to the font's
    // current encoding does not reach it.
    PutObject(font_, kTagOriginalEncoding, kTagHandOver, static_cast<ObjRef>(Send(encoding, kMsgClone)));
  }

  // Each group is stored only when its table was found; otherwise the new font's own values stay.
  void ApplyFontValues() {
    if (values_.hasHead) {
      PutLong(font_, kTagEm, 0, values_.unitsPerEm);
      // The font's user units are the file's until the opener scales the font.
      PutReal(font_, kTagUserEm, 0, IntToFixedClamped(values_.unitsPerEm));
    }
    if (values_.hasHhea) {
      PutLong(font_, kTagAscent, 0, values_.ascender);
      // The file counts the descender upwards from the baseline, the font downwards: -200 in the
      // file becomes 200.
      PutLong(font_, kTagDescent, 0, -values_.descender);
      PutLong(font_, kTagLeading, 0, values_.lineGap);
    }
    if (values_.hasPost) {
      PutReal(font_, kTagUnderlinePosition, 0, IntToFixedClamped(values_.underlinePosition));
      PutReal(font_, kTagUnderlineThickness, 0, IntToFixedClamped(values_.underlineThickness));
    }
    if (const auto trail = ui::framework::ReadNoticeTrail(tables_.Table(kTagCvt))) {
      for (const std::string& text : *trail) FontMergeNoticeTrail(font_, kNullObject, text.c_str());
    }
    const ObjRef credits = Credits();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The year is the one in which the file is read, by local time, not a date from the file.
    // tm_year counts from 1900.
    LODictPutString(credits, kCopyrightYear, std::to_string(local.tm_year + 1900));
    ApplyNames(credits);
    // Tests whether the field was present, not its value, so an embedding value of 0 is stored as
    // well.
    if (values_.fsType) PutLong(font_, kTagEmbedding, 0, *values_.fsType);
  }

  ObjRef Credits() {
    ObjRef credits = TagObjectIfKnown(font_, kTagCopyright);
    if (credits == kNullObject) {
      credits = NewDict(kClassLODict, 0);
      PutObject(font_, kTagCopyright, kTagHandOver, credits);
    }
    return credits;
  }

  // Names by ID: the Macintosh records first, then Unicode ones, then Windows ones, a later
  // pass only while one of IDs 0, 1, 3 and 4 is missing.
  void ApplyNames(ObjRef credits) {
    const std::vector<NameRecordText> records = tables_.ReadNames();
    std::map<uint16_t, std::string> first;
    auto missing = [&] { return !first.count(0) || !first.count(1) || !first.count(3) || !first.count(4); };
    for (int pass = 1; pass <= 3 && (pass == 1 || missing()); ++pass) {
      for (const NameRecordText& r : records) {
        if ((pass == 1 && (r.platform == 0 || r.platform == 3)) || (pass == 2 && r.platform == 3)) continue;
        // emplace keeps the first string found for an ID, so a later pass fills gaps without
        // replacing earlier finds. ID 2 is left out, and nothing here sets the style name.
        if (r.nameId <= 4 && r.nameId != 2) first.emplace(r.nameId, r.bytes);
        for (const auto& [id, key] : kCreditNames) {
          if (r.nameId == id) LODictPutString(credits, key, r.bytes);
        }
      }
    }
    if (first.count(1)) TagDictPutString(font_, kTagFamilyName, 0, first[1]);
    if (first.count(4)) {
      std::string name = first[4];
      FilterTextChars(name, kTextClassPunctuation, nullptr, "-.");
      // The ending is cut only when something remains: "FooRegular" (10 characters against 7)
      // becomes "Foo", while a font called just "Regular" keeps its name.
      if (name.size() > std::string_view(kRegular).size() && name.ends_with(kRegular)) {
        name.resize(name.size() - std::string_view(kRegular).size());
        TrimTrailingSpaces(name);
      }
      TagDictPutString(font_, kTagName, 0, name);
    }
    if (first.count(0)) {
      TagDictPutString(font_, kTagNotice, 0, first[0]);
      LODictPutString(credits, kCopyrightNotice, first[0]);
      // Reads back the name stored above, so a font without a record of ID 3 is identified by its
      // filtered and shortened name.
      const char* fontName = TagDictGetCString(font_, kTagName);
      const std::string source = first.count(3) ? first[3] : std::string(fontName != nullptr ? fontName : "");
      FontMergeNoticeTrail(font_, kNullObject, (" %Font: " + source + " %Notice: " + first[0]).c_str());
    }
  }

  void ReadKerning(const CodeMapping& mapping) {
    ObjRef kerning = TagObjectIfKnown(font_, kTagKernPairs);
    if (kerning == kNullObject) {
      kerning = NewKerning();
      PutObject(font_, kTagKernPairs, kTagHandOver, kerning);
    }
    // The file's pairs name glyphs, the font's name codes. A pair is dropped when either glyph is
    // outside the mapping or has no code; a glyph reached by several codes passes its kerning to
    // the single code in codeOfGlyph.
    for (const GlyphKernPair& pair : tables_.ReadKerning()) {
      if (pair.left >= mapping.codeOfGlyph.size() || pair.right >= mapping.codeOfGlyph.size()) continue;
      const uint16_t left = mapping.codeOfGlyph[pair.left], right = mapping.codeOfGlyph[pair.right];
      if (left == kNoCodeOfGlyph || right == kNoCodeOfGlyph) continue;
      PutPair(kerning, left, right, IntToFixedClamped(pair.value));
    }
  }

  // Tables the reader does not know, kept as they stand: a directory of {tag, 0, offset into
  // the kept bytes, length} and the bytes, each table padded to 4 with the file's next bytes
  // (zeros past the file's end).
  void KeepUnknownTables() {
    std::vector<const sfnt::DirectoryEntry*> kept;
    for (const sfnt::DirectoryEntry& e : tables_.Directory().entries) {
      // Tables whose directory entry reaches outside the file are dropped along with the known
      // ones.
      if (!IsKnownTrueTypeTable(e.tag) && e.inBounds) kept.push_back(&e);
    }
    if (kept.empty()) return;
    const ObjRef directory = Instantiate(kClassTrueType, 0);
    const ObjRef words = Instantiate(kClassULArray, 0);
    PutObject(font_, kTagTrueTypeTagTable, kTagHandOver, directory);
    PutObject(font_, kTagTrueTypeTables, kTagHandOver, words);
    // Byte offset of the next table within the kept words. It stays a multiple of 4 because every
    // step is a padded length, and the writer relies on that when it divides the offset by 4.
    uint32_t at = 0;
    for (const sfnt::DirectoryEntry* e : kept) {
      // One element is 16 bytes: four tag characters, then three 32-bit fields. The writer's
      // EnterTags and WriteKeptTables read the same layout, so a change here must be made there
      // too.
      ArrayAppendItemFields(directory, "CCCCLLL",
                            {uint32_t(e->tag >> 24), uint32_t((e->tag >> 16) & 0xFF), uint32_t((e->tag >> 8) & 0xFF),
                             uint32_t(e->tag & 0xFF), uint32_t{0}, at, e->length});
      const uint32_t padded = (e->length + 3) & ~3u;
      // The table's bytes as far as the file holds them, zeros after: kept as big-endian words.
      std::vector<uint8_t> table(padded, 0);
      if (e->offset < file_.size()) {
        // No more than the table's own length is copied, so the padding keeps the vector's zeros:
        // a table of 5 bytes is stored as 8, the last three zero.
        const size_t held = std::min<size_t>(e->length, file_.size() - e->offset);
        std::copy_n(file_.begin() + static_cast<std::ptrdiff_t>(e->offset), held, table.begin());
      }
      bytes::Reader in(table);
      for (uint32_t i = 0; i < padded; i += 4) {
        uint32_t word = in.U32();
        ArrayAppendItem(words, &word);
      }
      at += padded;
    }
  }

  // A glyph chain of composites deeper than the limit, or one that comes back to a glyph on
  // the way, makes the file malformed.
  void CheckComposite(ReadGlyphs& glyphs, const std::vector<uint32_t>& loca, int32_t index, std::set<int32_t>& path,
                      int32_t depth) {
    // The starting glyph has depth 0, so sixteen levels below it pass and a seventeenth fails. The
    // path holds only the glyphs between the start and this one.
    if (depth > kDeepestComposite || !path.insert(index).second) Malformed();
    const ObjRef glyph = LoadGlyph(glyphs, loca, index);
    if (glyph != kNullObject && IsKindOf(glyph, kClassCompGlyph)) {
      for (const ComponentRecord& e : CompGlyphElements(glyph)) CheckComposite(glyphs, loca, e.glyph, path, depth + 1);
    }
    // Leaving the glyph takes it off the path, so two parts of a composite may share a component
    // without counting as a circle.
    path.erase(index);
  }

  ObjRef LoadGlyph(ReadGlyphs& glyphs, const std::vector<uint32_t>& loca, int32_t index) {
    if (glyphs.Has(index)) return glyphs.GlyphAt(index);
    // The index is clamped into loca, which must have at least one entry. With 5 entries, index 9
    // gives 4 for both ends, which is an empty range and so an empty glyph.
    const size_t at = std::min(size_t(std::max(index, 0)), loca.size() - 1);
    const size_t next = std::min(at + 1, loca.size() - 1);
    ObjRef glyph = kNullObject;
    if (loca[at] < loca[next]) {
      bytes::Reader in(tables_.Table(kTagGlyf).subspan(loca[at], loca[next] - loca[at]));
      glyph = ReadGlyphObject(in);
      if (glyph == kNullObject) Malformed();
    } else {
      // Equal or falling offsets mean a glyph without outline, such as a space. It still gets an
      // object, so later lookups do not find null.
      glyph = NewBasicGlyph();
    }
    glyphs.Keep(index, glyph);
    return glyph;
  }

  void ReadCharacters(const CodeMapping& mapping) {
    const std::vector<uint32_t> loca = tables_.ReadLoca(values_);
    const auto metrics = tables_.ReadMetrics(values_);
    const int32_t maxChars = TagLong(font_, kTagMaxChars);
    // Owns the loaded glyph objects until this method returns; the context below points to it and
    // is used only here.
    ReadGlyphs glyphs(mapping);
    TrueTypeGlyphContext context;
    context.services = &glyphs;
    context.font = font_;
    context.hmtx = metrics;
    // First pass: checks every mapped glyph and, through LoadGlyph, fills the cache with it and
    // its components. The break relies on codes in ascending order.
    for (const auto& [code, glyph] : mapping.glyphOfCode) {
      if (code >= maxChars) break;
      std::set<int32_t> path;
      CheckComposite(glyphs, loca, glyph, path, 0);
    }
    const ObjRef chars = TagObject(font_, kTagChars);
    for (const auto& [code, glyph] : mapping.glyphOfCode) {
      if (code >= maxChars) break;
      // Glyphs 0 and 1, by convention the missing glyph and the null glyph, make no character.
      if (glyph <= 1) continue;
      context.character_number = code;
      context.glyph_index = glyph;
      const ObjRef object = glyphs.GlyphAt(glyph);
      const ObjRef character = IsKindOf(object, kClassCompGlyph) ? CompGlyphToChar(object, context)
                                                                  : BasicGlyphToChar(object, context);
      // A glyph beyond the metrics gets the width 0.
      const uint16_t advance = glyph < metrics.size() ? metrics[glyph].first : 0;
      PutReal(character, kTagWidth, 0, IntToFixedClamped(advance));
      Send(chars, kMsgLODictPut, code, character);
    }
    // Runs only when all characters are in the dictionary; codes without a character are passed
    // over.
    for (const auto& [code, glyph] : mapping.glyphOfCode) {
      if (code >= maxChars) break;
      if (const ObjRef character = FontGetChar(font_, code, nullptr, false)) CharRunPathOpResult(character);
    }
    GiveUnicodeValues(mapping);
  }

  // The Unicode subtable's values for characters whose glyph names do not already say them.
  void GiveUnicodeValues(const CodeMapping& mapping) {
    const std::optional<Format4> table = tables_.FindFormat4(false);
    if (!table) return;
    const int32_t offset = TrueTypeFileTables::SymbolOffset(*table);
    const ObjRef encoding = TagObject(font_, kTagEncoding);
    table->Walk([&](int32_t k, uint16_t glyph) {
      // Removes the symbol shift from the code point: with an offset of 0xF000, 0xF041 gives 0x41.
      // Code points below the offset are skipped.
      const int32_t c = k - offset;
      if (c < 0 || glyph == 0 || glyph >= mapping.codeOfGlyph.size()) return;
      int32_t code = mapping.codeOfGlyph[glyph];
      if (code == kNoCodeOfGlyph) return;
      // Code 202 is the no-break space of the Macintosh character set and may share its glyph with
      // the space. codeOfGlyph has room for one code per glyph, so the value for the plain space
      // is sent to code 32.
      if (k == 32 && code == 202) code = 32;
      const ObjRef character = FontGetChar(font_, code, nullptr, false);
      // The first code point walked wins when several lead to the same character.
      if (character == kNullObject || TagKnown(character, kTagUnicode)) return;
      const ObjRef name = EncodingNameAt(encoding, code);
      if (name != kNullObject && CharGetUnicode(name) >= 0) return;
      PutLong(character, kTagUnicode, 0, c);
    });
  }

  std::span<const uint8_t> file_;
  TrueTypeFileTables tables_;
  TrueTypeFontValues values_;
  ObjRef font_ = kNullObject;
};

}  // namespace

CollectionChooser ChooseFontDialog(const std::string& file) {
  // The file name is captured by value, because the returned function runs after this call has
  // ended.
  return [file](const std::vector<std::string>& names) {
    ui::framework::ChooseFontState state;
    ui::framework::NewChooseFontState(state, file);
    state.checkBoxes = false;
    // Each entry carries its position in the names, the same numbering in which ChosenMember
    // expects the answer.
    for (size_t i = 0; i < names.size(); ++i) ui::framework::AddChooseFontEntry(&state, names[i].c_str(), uint32_t(i));
    const int32_t chosen = ui::framework::RunChooseFontDialog(state);
    ui::framework::FreeChooseFontState(state);
    return chosen;
  };
}

// The size test comes before any header is read. ChosenMember runs before the font is created, so
// a cancelled choice leaves no font behind.
ObjRef TrueTypeFontRead(std::span<const uint8_t> file, const CollectionChooser& choose) {
  if (file.size() < size_t(kSmallestTrueTypeStream)) Failure(kErrTrueTypeMalformed, 0);
  return FontReader(file, ChosenMember(file, choose)).Read();
}

}  // namespace fontio
