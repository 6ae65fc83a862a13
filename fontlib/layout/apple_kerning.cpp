/*
 * Walks the subtables of a 'kern' table, keeps them for pair queries and rewrites the class-based
 * ones as pair lookups. ConvertAATKern attaches the layout's bytes to a reader, and ReadKernTable
 * steps from subtable to subtable by their lengths and passes formats 2 and 3 to their own
 * readers. Those sort glyphs into left and right classes, from which FillKernLookup writes
 * records. Kept subtables answer in the file's units, while lookup records are scaled to the
 * font's. The reader needs its bytes attached before the walk, and its list of subtables grows
 * with each walk.
 */
#include "fontlib/layout/apple_kerning.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "bytes/reader.h"
#include "fontlib/font/font.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

namespace {

// The pair lookup of a class-based subtable, attached to the layout's "kern" feature (made,
// with the script "latn" and its default language, when the layout has none).
OT_LSP_PAIR* NewKernLookup(OT_DATA* layout, const char* note) {
  auto lookup = std::make_unique<OT_LOOKUP>(MakeTag("kern"));
  lookup->table = kTableGpos;
  // In GPOS, lookup type 2 is pair adjustment. Value format 4 below declares an x advance alone,
  // the one value FillKernLookup sets.
  lookup->lookupType = 2;
  lookup->referenced = 1;
  auto pair = std::make_unique<OT_LSP_PAIR>();
  pair->valueFormat1 = 4;
  // The raw pointer is taken before ownership moves to the lookup. It stays valid, since the
  // object itself does not move when the lookup joins the layout.
  OT_LSP_PAIR* subtable = pair.get();
  lookup->subtables.push_back(std::move(pair));

  OT_FEATURE* feature = layout->FeatureAt(layout->FindFeature("kern"));
  if (feature == nullptr) {
    int32_t scriptIndex = -1;
    OT_SCRIPT* script = layout->FindScript(MakeTag("latn"), &scriptIndex);
    if (script == nullptr) {
      layout->scripts.push_back(std::make_unique<OT_SCRIPT>(MakeTag("latn")));
      script = layout->scripts.back().get();
      scriptIndex = static_cast<int32_t>(layout->scripts.size()) - 1;
    }
    if (!script->defaultLanguage) {
      script->defaultLanguage = std::make_unique<OT_LANGUAGE>(MakeTag("DFLT"));
      // The language refers to its script by index, so scriptIndex must be right both for a script
      // that was found and for one just appended.
      script->defaultLanguage->script = scriptIndex;
    }
    auto made = std::make_unique<OT_FEATURE>(MakeTag("kern"));
    // The size before the push is the index the new feature will get, so this line has to come
    // before the feature is appended.
    script->defaultLanguage->features.push_back(static_cast<int32_t>(layout->features.size()));
    made->languages.push_back(script->defaultLanguage.get());
    feature = made.get();
    layout->features.push_back(std::move(made));
  }
  // As with the feature, the size is read before the lookup is appended and so equals its index.
  feature->lookups.push_back(static_cast<int32_t>(layout->lookups.size()));
  feature->SetNote(note);
  layout->lookups.push_back(std::move(lookup));
  return subtable;
}

// One pair record per non-zero value of left class j and right class n; records with an
// empty class are left out.
void FillKernLookup(OT_DATA* layout, OT_BUFFER* buffer, const char* note, const std::vector<OT_COVERAGE>& left,
                    const std::vector<OT_COVERAGE>& right, const std::function<int16_t(size_t, size_t)>& value,
                    double scale, int32_t* converted) {
  // The lookup is attached before any value is read, so it stays in the layout if a later read
  // throws.
  OT_LSP_PAIR* subtable = NewKernLookup(layout, note);
  for (size_t j = 0; j < left.size(); ++j) {
    for (size_t n = 0; n < right.size(); ++n) {
      buffer->Spend(1);
      // The value is fetched before the classes are checked, so a cell past the table's end throws
      // even if its classes are empty.
      int16_t v = value(j, n);
      if (v == 0 || left[j].Count() == 0 || right[n].Count() == 0) continue;
      buffer->Spend(static_cast<uint64_t>(left[j].Count()) + right[n].Count());
      OT_PAIRRECORD& record = subtable->records.emplace_back();
      record.first.glyphs = left[j].glyphs;
      record.second.glyphs = right[n].glyphs;
      // Rounds to the nearest unit, with halves going down: at a scale of 0.5, a value of 5 gives
      // 2.5 and then 2, while -5 gives -2.5 and then -3.
      record.value1.values[OT_VALUE::XAdvance] = static_cast<int16_t>(std::ceil(v * scale - 0.5));
    }
  }
  subtable->RegisterClasses(layout);
  *converted = 1;
}

void AddToClass(std::vector<OT_COVERAGE>* classes, size_t c, FONT* font, uint16_t glyph) {
  // A class number beyond the list is dropped, and the glyph then takes part in no record.
  if (c >= classes->size()) return;
  OT_GLYPHREF g;
  g.SetFromFont(font, glyph);
  (*classes)[c].Add(g);
}

}  // namespace

int16_t CAATKerningTableFmt0::GetKerning(uint16_t first, uint16_t second) const {
  // The binary search compares left glyphs first and right glyphs second, so it relies on the
  // pairs being sorted that way in the file.
  auto it = std::lower_bound(pairs.begin(), pairs.end(), std::pair{first, second}, [](const Pair& p, const auto& key) {
    return p.left != key.first ? p.left < key.first : p.right < key.second;
  });
  // The search stops at the first pair not below the key, which may be a different pair or the
  // end, so both glyphs are compared again.
  return it != pairs.end() && it->left == first && it->right == second ? it->value : 0;
}

// The 64-bit offset keeps sums of table offsets from wrapping. On failure *out keeps its value.
bool CAATKerningTableFmt2::At(uint64_t offset, uint16_t* out) const {
  bytes::Reader reader(raw.data(), raw.size());
  if (!reader.Seek(offset)) return false;
  const uint16_t value = reader.U16();
  if (!reader.ok()) return false;
  *out = value;
  return true;
}

int16_t CAATKerningTableFmt2::GetKerning(uint16_t first, uint16_t second) const {
  if (first < leftFirst || first - leftFirst >= leftCount || second < rightFirst || second - rightFirst >= rightCount) {
    return 0;
  }
  // The left value is the row's byte offset from the subtable's start and the right value a byte
  // offset within the row; their sum locates the cell. With the array at 16 and rows of 6 bytes,
  // 22 and 4 lead to byte 26: row 1, column 2.
  uint16_t row = 0, column = 0, value = 0;
  if (!At(leftValues + 2u * (first - leftFirst), &row) || !At(rightValues + 2u * (second - rightFirst), &column) ||
      !At(uint64_t{row} + column, &value)) {
    return 0;
  }
  // The cast restores the sign of the stored bits: 0xFFCE becomes -50.
  return static_cast<int16_t>(value);
}

int16_t CAATKerningTableFmt3::GetKerning(uint16_t first, uint16_t second) const {
  if (first >= glyphCount || second >= glyphCount) return 0;
  // The index matrix is stored row by row: left class 2 and right class 3 with 5 right classes
  // give cell 13. A right class out of range would land in another row, hence the separate class
  // checks.
  size_t cell = size_t{leftClasses[first]} * rightClassCount + rightClasses[second];
  if (leftClasses[first] >= leftClassCount || rightClasses[second] >= rightClassCount || cell >= kernIndex.size()) return 0;
  uint8_t index = kernIndex[cell];
  // The cell holds an index into the shared list of values, not the value itself.
  return index < kernValues.size() ? kernValues[index] : 0;
}

int32_t AATKerningReader::GetKerning(uint16_t first, uint16_t second, int32_t tuple) const {
  for (const auto& s : subtables) {
    // The first subtable with the tuple index decides, even if it answers 0; values of several
    // subtables are not added up.
    if (s->tupleIndex == tuple) return s->GetKerning(first, second);
  }
  return 0;
}

int32_t AATKerningReader::ReadKernTable(FONT* font, OT_DATA* layout, int32_t variation, int32_t* converted) {
  int32_t ignored = 0;
  if (converted == nullptr) converted = &ignored;
  *converted = 0;
  const double fontUnits = font != nullptr ? font->info.unitsPerEm : 1000;
  const double sourceUnits = layout != nullptr && layout->sourceUnitsPerEm != 0 ? layout->sourceUnitsPerEm : fontUnits;
  // With 1000 units in the font and 2048 in the source the scale is about 0.488, so a value of
  // -100 becomes -49 in a record. Missing source units give a scale of 1.
  const double scale = sourceUnits != 0 ? fontUnits / sourceUnits : 1.0;

  ReadUShort(0);
  uint32_t count = ReadUShort();
  // Apple's version 1.0 is the 32-bit number 0x00010000, so its second word is 0 where the
  // Microsoft layout has its count. The real count then follows as 32 bits.
  const bool apple = count == 0;
  if (apple) count = ReadULong();
  uint32_t start = Tell();
  int32_t walked = 0;
  for (uint32_t i = 0; i < count; ++i, ++walked) {
    Spend(1);
    uint32_t length = 0, header = 0, format = 0;
    uint16_t tuple = 0;
    bool used = false;
    // Each step seeks anew, because the format readers leave the position wherever their last read
    // ended.
    Seek(start);
    if (apple) {
      length = ReadULong();
      uint16_t coverage = ReadUShort();
      tuple = ReadUShort();
      header = 8;
      format = coverage & 0xFF;
      // Bit 15 marks vertical subtables, which are skipped. Bit 13 marks variation subtables and
      // must match the variation argument, 0 or 1.
      used = (coverage & 0x8000) == 0 && ((coverage >> 13) & 1) == static_cast<uint32_t>(variation);
    } else {
      ReadUShort();
      length = ReadUShort();
      uint16_t coverage = ReadUShort();
      header = 6;
      // The Microsoft layout keeps the format in the high byte, not the low one, and bit 0 means
      // horizontal. It has no variation subtables, so a request for them keeps nothing.
      format = coverage >> 8;
      used = (coverage & 1) != 0 && variation == 0;
    }
    // A subtable shorter than its own header cannot lead to the next one: the walk ends.
    if (length < header) break;
    if (used) {
      if (format == 0) {
        auto table = std::make_unique<CAATKerningTableFmt0>();
        table->tupleIndex = tuple;
        table->pairCount = ReadUShort();
        table->searchRange = ReadUShort();
        table->entrySelector = ReadUShort();
        table->rangeShift = ReadUShort();
        // Limits the declared pair count to what the subtable's length holds: length 40 with a
        // 6-byte header leaves 26 bytes, so 4 whole pairs.
        uint32_t room = length >= header + 8 ? (length - header - 8) / 6 : 0;
        uint32_t n = std::min<uint32_t>(table->pairCount, room);
        for (uint32_t k = 0; k < n; ++k) {
          CAATKerningTableFmt0::Pair p;
          p.left = ReadUShort();
          p.right = ReadUShort();
          p.value = ReadShort();
          table->pairs.push_back(p);
        }
        subtables.push_back(std::move(table));
      } else if (format == 2 && layout != nullptr) {
        ReadFormat2(font, layout, start, length, header, tuple, scale, converted);
      } else if (format == 3 && layout != nullptr) {
        ReadFormat3(font, layout, start, header, tuple, scale, converted);
      }
    }
    // The next start comes from the length alone, so unused or unknown subtables are stepped over
    // in the same way.
    start = BufferAt(start, length);
  }
  // Skipped subtables count too; the result is below the table's count when the walk ended early.
  return walked;
}

void AATKerningReader::ReadFormat2(FONT* font, OT_DATA* layout, uint32_t start, uint32_t length, uint32_t header,
                                   uint16_t tuple, double scale, int32_t* converted) {
  auto table = std::make_unique<CAATKerningTableFmt2>();
  table->tupleIndex = tuple;
  Seek(start);
  // A length beyond the remaining bytes leaves the copy empty and so leads to the exception below.
  table->raw.resize(length <= Size() - start ? length : 0);
  if (table->raw.empty()) throw OT_EXCEPTION{kOtPastEnd};
  ReadBytes(table->raw.data(), length);
  Seek(BufferAt(start, header));
  table->rowWidth = ReadUShort();
  table->leftOffset = ReadUShort();
  table->rightOffset = ReadUShort();
  table->arrayOffset = ReadUShort();
  table->leftFirst = ReadUShort(BufferAt(start, table->leftOffset));
  table->leftCount = ReadUShort();
  table->rightFirst = ReadUShort(BufferAt(start, table->rightOffset));
  table->rightCount = ReadUShort();
  // Each class table opens with its first glyph and its glyph count, 4 bytes in all; the values
  // follow.
  table->leftValues = table->leftOffset + 4u;
  table->rightValues = table->rightOffset + 4u;
  // Without a row width there are no rows to find: the subtable is left out.
  if (table->rowWidth == 0) return;

  std::vector<uint16_t> leftValues(table->leftCount), rightValues(table->rightCount);
  Seek(BufferAt(start, table->leftValues));
  for (uint16_t& v : leftValues) v = ReadUShort();
  Seek(BufferAt(start, table->rightValues));
  for (uint16_t& v : rightValues) v = ReadUShort();
  // Rows below the array are no rows; they are left out of the classes.
  int64_t highest = -1;
  for (uint16_t v : leftValues) {
    // The file states no number of rows, so it is derived from the largest row offset. With the
    // array at 16 and rows of 6 bytes, offsets 16 and 28 give a highest row of 2 and thus 3 left
    // classes.
    if (v >= table->arrayOffset) highest = std::max<int64_t>(highest, (v - table->arrayOffset) / table->rowWidth);
  }
  // Cells take 2 bytes, so a row width of 6 makes 3 right classes. If no left value reaches the
  // array, highest stays -1 and there are no left classes.
  std::vector<OT_COVERAGE> left(static_cast<size_t>(highest + 1)), right(table->rowWidth / 2u);
  for (size_t i = 0; i < leftValues.size(); ++i) {
    if (leftValues[i] < table->arrayOffset) continue;
    AddToClass(&left, (leftValues[i] - table->arrayOffset) / table->rowWidth, font,
               static_cast<uint16_t>(table->leftFirst + i));
  }
  for (size_t i = 0; i < rightValues.size(); ++i) {
    // Right values are byte offsets within a row, so halving gives the column: 4 becomes class 2.
    AddToClass(&right, rightValues[i] / 2u, font, static_cast<uint16_t>(table->rightFirst + i));
  }
  const uint32_t array = BufferAt(start, table->arrayOffset);
  const uint16_t rowWidth = table->rowWidth;
  FillKernLookup(layout, this, "from AAT 'kern' format 2", left, right,
                 [&](size_t j, size_t n) { return ReadShort(BufferAt(array, uint64_t{j} * rowWidth + 2 * n)); }, scale, converted);
  // The subtable is kept only once its lookup is filled; if a read throws before that, queries
  // will not see it.
  subtables.push_back(std::move(table));
}

void AATKerningReader::ReadFormat3(FONT* font, OT_DATA* layout, uint32_t start, uint32_t header, uint16_t tuple,
                                   double scale, int32_t* converted) {
  auto table = std::make_unique<CAATKerningTableFmt3>();
  table->tupleIndex = tuple;
  Seek(BufferAt(start, header));
  table->glyphCount = ReadUShort();
  table->kernValueCount = ReadByte();
  table->leftClassCount = ReadByte();
  table->rightClassCount = ReadByte();
  ReadByte();  // flags
  table->kernValues.resize(table->kernValueCount);
  for (int16_t& v : table->kernValues) v = ReadShort();
  auto readBytes = [&](std::vector<uint8_t>* out, uint32_t n) {
    // Checked before the resize, so a count larger than the remaining bytes throws without
    // allocating.
    if (n > Size() - Tell()) throw OT_EXCEPTION{kOtPastEnd};
    out->resize(n);
    if (n != 0) ReadBytes(out->data(), n);
  };
  // The three arrays lie one after another in the file and each read starts where the last one
  // ended, so their order must stay.
  readBytes(&table->leftClasses, table->glyphCount);
  readBytes(&table->rightClasses, table->glyphCount);
  readBytes(&table->kernIndex, uint32_t{table->leftClassCount} * table->rightClassCount);
  std::vector<OT_COVERAGE> left(table->leftClassCount), right(table->rightClassCount);
  for (uint32_t g = 0; g < table->glyphCount; ++g) {
    Spend(2);
    AddToClass(&left, table->leftClasses[g], font, static_cast<uint16_t>(g));
    AddToClass(&right, table->rightClasses[g], font, static_cast<uint16_t>(g));
  }
  const CAATKerningTableFmt3& t = *table;
  FillKernLookup(layout, this, "from AAT 'kern' format 3", left, right,
                 [&](size_t m, size_t n) {
                   // m and n stay below the class counts and kernIndex holds their full product,
                   // so the cell exists. The index read from it may still exceed the value list;
                   // it then counts as 0 and makes no record.
                   uint8_t index = t.kernIndex[m * t.rightClassCount + n];
                   return index < t.kernValues.size() ? t.kernValues[index] : int16_t{0};
                 },
                 scale, converted);
  subtables.push_back(std::move(table));
}

int32_t ConvertAATKern(FONT* font, OT_DATA* layout) {
  if (layout == nullptr) return 0;
  AATKerningReader reader;
  reader.Init(layout->Data());
  int32_t converted = 0;
  // Variation 0 selects the ordinary subtables. The kept subtables vanish with the local reader;
  // what lasts is the lookups added to the layout.
  reader.ReadKernTable(font, layout, 0, &converted);
  return converted;
}

}  // namespace fontlib::layout
