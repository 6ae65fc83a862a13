/*
 * Reads, edits and writes the structure shared by the OpenType layout tables: scripts with their
 * language systems, features, and lookups with their subtables. The parts refer to each other by
 * index, so records and the objects beside them are kept in parallel vectors and lookups keep
 * their places. `Parse` follows offsets with a fresh reader for each target and charges a common
 * budget, which bounds the work when many offsets lead to the same bytes. `Layout` writes each
 * list into its own buffer, fills in offsets once positions are known, and falls back to extension
 * lookups when 16-bit offsets do not reach.
 */
#include "opentype/layout_common.h"

#include <algorithm>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace otf {

namespace {

constexpr std::uint32_t kDflt = MakeTag("dflt");

// A reader over the whole table placed at `at`.
bool ReaderAt(const bytes::Reader& table, std::uint64_t at, bytes::Reader& out) {
  // Working on a copy leaves the caller's position alone, and the copy still sees the whole table,
  // so `at` counts from the table's start.
  out = table;
  return out.Seek(at);
}

// Reads a count and that many records of `size` bytes each, checking they fit and charging
// one unit per record.
bool CountFits(bytes::Reader& r, std::uint16_t& count, std::uint64_t size, ReadBudget& budget) {
  count = r.U16();
  // The extra unit makes even an empty list cost something, so repeated references to empty lists
  // also use up the budget.
  return r.ok() && r.CanRead(count, size) && budget.Spend(count + 1u);
}

void ReadIndices(bytes::Reader& r, std::vector<std::uint16_t>& indices, ReadBudget& budget) {
  std::uint16_t count = 0;
  // A refused budget does not mark the reader by itself. Failing it here lets callers learn of
  // either problem from `ok()`.
  if (!CountFits(r, count, 2, budget)) return r.Fail();
  indices.resize(count);
  for (std::uint16_t& i : indices) i = r.U16();
}

bool ReadLangSys(const bytes::Reader& table, std::uint64_t at, LangSys& ls, ReadBudget& budget) {
  bytes::Reader r;
  if (!ReaderAt(table, at, r)) return false;
  ls.lookupOrder = r.U16();
  ls.reqFeatureIndex = r.U16();
  ReadIndices(r, ls.featureIndices, budget);
  return r.ok();
}

void WriteLangSys(bytes::Writer& w, const LangSys& ls) {
  w.U16(ls.lookupOrder);
  w.U16(ls.reqFeatureIndex);
  w.U16(ls.featureIndices.size());
  for (std::uint16_t i : ls.featureIndices) w.U16(i);
}

bool ReadTagRecords(bytes::Reader& r, std::vector<TagRecord>& records, ReadBudget& budget) {
  std::uint16_t count = 0;
  if (!CountFits(r, count, 6, budget)) return false;
  records.resize(count);
  for (TagRecord& rec : records) {
    rec.tag = r.U32();
    rec.offset = r.U16();
  }
  return r.ok();
}

// Writes the records with placeholder offsets; answers where the first offset field is.
std::size_t WriteTagRecords(bytes::Writer& w, const std::vector<TagRecord>& records) {
  w.U16(records.size());
  // The first offset field follows the count just written and a 4-byte tag. In an empty writer
  // that is position 6, and the field of record i lies 6 * i further on.
  const std::size_t first = w.size() + 4;
  for (const TagRecord& rec : records) {
    w.U32(rec.tag);
    w.U16(0);
  }
  return first;
}

bool ReadScript(const bytes::Reader& table, std::uint64_t at, Script& script, ReadBudget& budget) {
  bytes::Reader r;
  if (!ReaderAt(table, at, r)) return false;
  script.defaultLangSys = r.U16();
  if (!ReadTagRecords(r, script.langSysRecords, budget)) return false;
  // Language system offsets count from the start of the script, and an offset of 0 means there is
  // no default.
  if (script.defaultLangSys != 0 &&
      !ReadLangSys(table, at + script.defaultLangSys, script.defaultLangSysTable, budget)) {
    return false;
  }
  script.langSysTables.resize(script.langSysRecords.size());
  for (std::size_t i = 0; i < script.langSysRecords.size(); ++i) {
    if (!ReadLangSys(table, at + script.langSysRecords[i].offset, script.langSysTables[i], budget)) return false;
  }
  return true;
}

void WriteScript(bytes::Writer& w, const Script& script) {
  const std::size_t start = w.size();
  // Holds the place of the default offset; it stays 0 when the script has no default language
  // system.
  w.U16(0);
  const std::size_t offsets = WriteTagRecords(w, script.langSysRecords);
  if (script.defaultLangSys != 0) {
    // Only now is the position known. With one language record the default starts at 2 + 2 + 6 =
    // 10; if it lists two features it takes 10 bytes, and the record's own language system starts
    // at 20.
    w.SetU16At(start, w.size() - start);
    WriteLangSys(w, script.defaultLangSysTable);
  }
  for (std::size_t i = 0; i < script.langSysTables.size(); ++i) {
    w.SetU16At(offsets + 6 * i, w.size() - start);
    WriteLangSys(w, script.langSysTables[i]);
  }
}

}  // namespace

std::int32_t Script::FindLangSys(std::uint32_t tag) const {
  // Answers -1 for the default language system, an index from 0 up for a record, and -2 when the
  // tag is not found. `SelectLangSys` and `AddFeatureIndex` depend on these values.
  if (tag == kDflt && defaultLangSys != 0) return -1;
  for (std::size_t i = 0; i < langSysRecords.size(); ++i) {
    if (langSysRecords[i].tag == tag) return std::int32_t(i);
  }
  return -2;
}

void Script::SelectLangSys(std::uint32_t tag, bool makeCurrent) {
  std::int32_t index = FindLangSys(tag);
  if (index == -2) {
    if (tag == kDflt) {
      // Any nonzero value marks the default as present; the real offset is worked out in
      // `WriteScript`.
      defaultLangSys = 1;
      defaultLangSysTable = LangSys();
      index = -1;
    } else {
      langSysRecords.push_back({tag, 0});
      // The record and its table are added together, because both vectors are used with the same
      // index.
      langSysTables.emplace_back();
      index = std::int32_t(langSysTables.size() - 1);
    }
  }
  if (makeCurrent) current = index;
}

std::int32_t ScriptList::FindScript(std::uint32_t tag) const {
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].tag == tag) return std::int32_t(i);
  }
  return -1;
}

std::int32_t ScriptList::SelectScript(std::uint32_t tag, bool makeCurrent) {
  std::int32_t index = FindScript(tag);
  if (index < 0) {
    records.push_back({tag, 0});
    Script script;
    // A new script starts with an empty default language system, so features can be added to the
    // default at once.
    script.defaultLangSys = 1;
    scripts.push_back(script);
    index = std::int32_t(scripts.size() - 1);
  }
  if (makeCurrent) current = index;
  return index;
}

bool ScriptList::AddFeatureIndex(std::uint16_t feature, bool toDefault) {
  if (current < 0 || std::size_t(current) >= scripts.size()) return false;
  Script& script = scripts[current];
  // Maps the request onto the index values of `FindLangSys`. Asking for a default that the script
  // lacks gives -2, which matches neither branch below and answers false.
  std::int32_t ls = toDefault ? (script.defaultLangSys != 0 ? -1 : -2) : script.current;
  if (ls == -1 && script.defaultLangSys != 0) {
    script.defaultLangSysTable.featureIndices.push_back(feature);
    return true;
  }
  if (ls >= 0 && std::size_t(ls) < script.langSysTables.size()) {
    script.langSysTables[ls].featureIndices.push_back(feature);
    return true;
  }
  return false;
}

std::uint16_t FeatureList::AddFeature(std::uint32_t tag) {
  records.push_back({tag, 0});
  features.emplace_back();
  // The index answered here is what `AddFeatureIndex` and `AddLookupToFeature` expect.
  return std::uint16_t(features.size() - 1);
}

bool FeatureList::AddLookupToFeature(std::uint32_t feature, std::uint16_t lookup) {
  if (feature >= features.size()) return false;
  features[feature].lookupListIndices.push_back(lookup);
  return true;
}

bool Coverage::Read(bytes::Reader& r, ReadBudget& budget) {
  // Format 1 lists single glyphs and format 2 lists ranges. Another format reads as an empty
  // coverage and is not an error.
  format = r.U16();
  std::uint16_t count = 0;
  if (format == 1) {
    if (!CountFits(r, count, 2, budget)) return false;
    glyphs.resize(count);
    for (std::uint16_t& g : glyphs) g = r.U16();
  } else if (format == 2) {
    if (!CountFits(r, count, 6, budget)) return false;
    ranges.resize(count);
    for (RangeRecord& range : ranges) {
      range.start = r.U16();
      range.end = r.U16();
      range.startCoverageIndex = r.U16();
    }
  }
  return r.ok();
}

void Coverage::Write(bytes::Writer& w) const {
  w.U16(format);
  if (format == 2) {
    w.U16(ranges.size());
    for (const RangeRecord& range : ranges) {
      w.U16(range.start);
      w.U16(range.end);
      w.U16(range.startCoverageIndex);
    }
    return;
  }
  w.U16(glyphs.size());
  for (std::uint16_t g : glyphs) w.U16(g);
}

std::int32_t Coverage::IndexOf(std::uint16_t glyph) const {
  auto found = indexOfGlyph.find(glyph);
  return found != indexOfGlyph.end() ? found->second : -1;
}

std::int32_t Coverage::Add(std::uint16_t glyph) {
  // A glyph already added keeps its index: adding 5, 9 and 5 to an empty coverage answers 0, 1 and
  // 0.
  std::int32_t index = IndexOf(glyph);
  if (index >= 0) return index;
  glyphs.push_back(glyph);
  index = std::int32_t(glyphs.size() - 1);
  indexOfGlyph.emplace(glyph, index);
  return index;
}

std::uint16_t Coverage::GlyphAt(std::uint32_t index) const {
  if (format == 1) return index < glyphs.size() ? glyphs[index] : 0;
  if (format == 2) {
    for (const RangeRecord& range : ranges) {
      // The start is compared first so that the unsigned subtraction cannot wrap. A range of
      // glyphs 10 to 14 starting at coverage index 3 answers glyph 12 for index 5, since 10 + (5 -
      // 3) = 12.
      if (range.startCoverageIndex <= index && range.end >= range.start &&
          index - range.startCoverageIndex <= std::uint32_t(range.end - range.start)) {
        return std::uint16_t(range.start + (index - range.startCoverageIndex));
      }
    }
  }
  // An index outside the coverage also gives 0, so callers that must tell this from glyph 0 have
  // to check the index themselves.
  return 0;
}

std::uint32_t Coverage::GlyphCount() const {
  if (format == 1) return std::uint32_t(glyphs.size());
  std::uint32_t count = 0;
  for (const RangeRecord& range : ranges) {
    // Both ends belong to the range, so 10 to 14 counts 5. A reversed range adds nothing, and
    // overlapping ranges count their common glyphs again.
    if (range.end >= range.start) count += std::uint32_t(range.end - range.start) + 1;
  }
  return count;
}

bool ClassDef::Read(bytes::Reader& r, std::uint32_t glyphs, ReadBudget& budget) {
  format = r.U16();
  std::uint16_t count = 0;
  if (format == 1) {
    startGlyph = r.U16();
    if (!CountFits(r, count, 2, budget)) return false;
    classValues.resize(count);
    for (std::uint16_t& c : classValues) c = r.U16();
  } else if (format == 2) {
    if (!CountFits(r, count, 6, budget)) return false;
    ranges.resize(count);
    for (ClassRangeRecord& range : ranges) {
      range.start = r.U16();
      range.end = r.U16();
      range.cls = r.U16();
    }
  }
  // The per-glyph tables, and the walk over every range, cost the font's glyph count.
  if (!budget.Spend(glyphs)) return false;
  classOfGlyph.assign(glyphs, 0);
  // `listed` tells a glyph that the table puts into class 0 from one it does not mention;
  // `classOfGlyph` holds 0 for both.
  listed.assign(glyphs, false);
  wasRead = true;
  if (format == 1) {
    for (std::size_t i = 0; i < classValues.size(); ++i) {
      // The sum is wider than 16 bits, so a start near 65535 runs past the glyph count instead of
      // wrapping round to glyph 0.
      std::size_t g = startGlyph + i;
      if (g < glyphs) classOfGlyph[g] = classValues[i], listed[g] = true;
    }
  } else if (format == 2) {
    for (const ClassRangeRecord& range : ranges) {
      // Only the part inside the font is charged: with 8 glyphs, a range from 5 to 9 costs min(9,
      // 7) - 5 + 1 = 3. Testing `range.start < glyphs` first also rules out zero glyphs, for which
      // `glyphs - 1` would wrap.
      if (range.start <= range.end && range.start < glyphs &&
          !budget.Spend(std::min<std::uint32_t>(range.end, glyphs - 1) - range.start + 1u)) {
        return false;
      }
      // The counter needs 32 bits, as a 16-bit one could never pass an end of 65535. Where ranges
      // overlap, the later one decides the class.
      for (std::uint32_t g = range.start; g <= range.end && g < glyphs; ++g) {
        classOfGlyph[g] = range.cls;
        listed[g] = true;
      }
    }
  }
  return r.ok();
}

void ClassDef::Write(bytes::Writer& w) const {
  w.U16(format);
  if (format == 2) {
    w.U16(ranges.size());
    for (const ClassRangeRecord& range : ranges) {
      w.U16(range.start);
      w.U16(range.end);
      w.U16(range.cls);
    }
    return;
  }
  w.U16(startGlyph);
  w.U16(classValues.size());
  for (std::uint16_t c : classValues) w.U16(c);
}

std::uint16_t ClassDef::ClassOf(std::uint16_t glyph) const {
  return glyph < classOfGlyph.size() ? classOfGlyph[glyph] : 0;
}

std::uint32_t ClassDef::GlyphCountOfClass(std::uint16_t cls) const {
  // Builds the whole list just to count it, so a caller that also needs the glyphs should fetch
  // the list once.
  return std::uint32_t(GlyphsOfClass(cls).size());
}

std::vector<std::uint16_t> ClassDef::GlyphsOfClass(std::uint16_t cls) const {
  std::vector<std::uint16_t> glyphs;
  if (wasRead) {
    // Walks the font's glyphs once, however the table's ranges overlap.
    for (std::size_t g = 0; g < classOfGlyph.size(); ++g) {
      // For class 0 this gives only glyphs the table names, not all those that fall back to 0.
      // Glyphs come out in rising order, each once.
      if (listed[g] && classOfGlyph[g] == cls) glyphs.push_back(std::uint16_t(g));
    }
    return glyphs;
  }
  if (format == 1) {
    for (std::size_t i = 0; i < classValues.size(); ++i) {
      // Values whose glyph number would pass 65535 are left out, since the cast would turn them
      // into low glyph numbers.
      if (classValues[i] == cls && startGlyph + i <= 0xFFFF) glyphs.push_back(std::uint16_t(startGlyph + i));
    }
  } else if (format == 2) {
    for (const ClassRangeRecord& range : ranges) {
      if (range.cls != cls) continue;
      // As in `Read`, a 32-bit counter lets a range ending at 65535 finish.
      for (std::uint32_t g = range.start; g <= range.end; ++g) glyphs.push_back(std::uint16_t(g));
    }
  }
  return glyphs;
}

LayoutTable::LayoutTable(std::uint32_t tag, std::uint16_t supportedType, std::uint16_t extensionType)
    : FontTable(tag), supportedType_(supportedType), extensionType_(extensionType) {}

bool LayoutTable::SetCurrentScript(std::int32_t index) {
  // A refused index leaves the current script as it was.
  if (index < 0 || std::size_t(index) >= scripts_.records.size()) return false;
  scripts_.current = index;
  return true;
}

std::uint16_t LayoutTable::AddLookup(std::uint16_t type, std::uint16_t flag) {
  lookups_.push_back(Lookup{type, flag, {}, 0});
  // Features refer to a lookup by this index, so the order of `lookups_` must not change
  // afterwards.
  return std::uint16_t(lookups_.size() - 1);
}

bool LayoutTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  // The loaded bytes are gone once this call returns, so whatever subtables keep must be their own
  // copy.
  return Parse(table);
}

bool LayoutTable::Parse(std::span<const std::uint8_t> bytes) {
  // Stays at the table's start as the pattern that `ReaderAt` copies for each target.
  const bytes::Reader table(bytes);
  // The allowance is set up from the table's length and shared by all lists and subtables below,
  // so the total is bounded and not just each part.
  ReadBudget budget(bytes.size());
  bytes::Reader r = table;
  version_ = r.U32();
  // Each declaration is finished before the next begins, so the three offsets are read in file
  // order. As arguments of one call their order would not be fixed.
  const std::uint16_t scriptOffset = r.U16(), featureOffset = r.U16(), lookupOffset = r.U16();
  if (!r.ok()) return false;

  bytes::Reader s;
  if (!ReaderAt(table, scriptOffset, s) || !ReadTagRecords(s, scripts_.records, budget)) return false;
  // One script for each record, so that an index found by tag in `records` also fits `scripts`.
  scripts_.scripts.resize(scripts_.records.size());
  for (std::size_t i = 0; i < scripts_.records.size(); ++i) {
    // Script offsets count from the start of the script list, so both parts are added, in 64 bits,
    // before seeking.
    if (!ReadScript(table, std::uint64_t(scriptOffset) + scripts_.records[i].offset, scripts_.scripts[i],
                    budget)) {
      return false;
    }
  }

  bytes::Reader f;
  if (!ReaderAt(table, featureOffset, f) || !ReadTagRecords(f, features_.records, budget)) return false;
  features_.features.resize(features_.records.size());
  for (std::size_t i = 0; i < features_.records.size(); ++i) {
    bytes::Reader fr;
    if (!ReaderAt(table, std::uint64_t(featureOffset) + features_.records[i].offset, fr)) return false;
    features_.features[i].featureParams = fr.U16();
    ReadIndices(fr, features_.features[i].lookupListIndices, budget);
    if (!fr.ok()) return false;
  }

  bytes::Reader l;
  std::uint16_t count = 0;
  if (!ReaderAt(table, lookupOffset, l) || !CountFits(l, count, 2, budget)) return false;
  std::vector<std::uint16_t> offsets(count);
  for (std::uint16_t& o : offsets) o = l.U16();
  // Lookups from an earlier parse are dropped, since the loop below appends.
  lookups_.clear();
  lookups_.reserve(count);
  // Each subtable offset is read once; later references share what was read.
  std::map<std::uint64_t, std::shared_ptr<LayoutSubtable>> readAt;
  for (std::uint16_t offset : offsets) {
    const std::uint64_t start = std::uint64_t(lookupOffset) + offset;
    bytes::Reader lr;
    if (!ReaderAt(table, start, lr)) return false;
    Lookup lookup;
    lookup.type = lr.U16();
    lookup.flag = lr.U16();
    std::vector<std::uint16_t> subOffsets;
    ReadIndices(lr, subOffsets, budget);
    // This field follows the subtable offsets and is there only when the flag is set, so it must
    // be read after them.
    if (lookup.flag & Lookup::kUseMarkFilteringSet) lookup.markFilteringSet = lr.U16();
    // Catches a failure in the header, in `ReadIndices` or in the filtering set alike.
    if (!lr.ok()) return false;
    // Worked out once before the loop, because the loop changes `lookup.type` to the supported
    // type while the remaining subtables must still be read as extensions.
    const bool extension = lookup.type == extensionType_;
    if (lookup.type == supportedType_ || extension) {
      for (std::uint16_t sub : subOffsets) {
        std::uint64_t at = start + sub;
        if (extension) {
          // An extension subtable points, with 32 bits, at a subtable of another type.
          bytes::Reader er;
          if (!ReaderAt(table, at, er)) return false;
          std::uint16_t format = er.U16(), type = er.U16();
          std::uint32_t offset32 = er.U32();
          if (!er.ok() || format != 1) return false;
          // An extension that wraps another type ends the subtable loop. If it is the first one,
          // the lookup keeps its extension type and has no subtables.
          if (type != supportedType_) break;
          lookup.type = supportedType_;
          // The 32-bit offset counts from the extension subtable itself: a lookup at 200 with
          // subtable offset 20 and extension offset 5000 leads to 200 + 20 + 5000 = 5220.
          at += offset32;
        }
        // The key is the final position, so direct and extension references to the same bytes meet
        // here. A new key starts with a null pointer, which triggers the one read; since lookups
        // then share the object, a change made through one shows in all.
        std::shared_ptr<LayoutSubtable>& subtable = readAt[at];
        if (!subtable) {
          bytes::Reader sr;
          subtable = MakeSubtable();
          if (!ReaderAt(table, at, sr) || !subtable->Read(sr, budget)) return false;
        }
        lookup.subtables.push_back(subtable);
      }
    }
    // Lookups of unsupported types are added too, so that the lookup indices held by features
    // still match.
    lookups_.push_back(std::move(lookup));
  }
  return true;
}

bool LayoutTable::LayoutLookups(bytes::Writer& w, bool extensions,
                                std::vector<std::uint8_t>& tail) const {
  // Lookups of other types keep their place (so feature references stay right) but are
  // written without subtables, whose bytes the table does not keep.
  bytes::Writer tailWriter;
  std::vector<std::pair<std::size_t, std::size_t>> extensionOffsets;  // (field, tail position)
  w.U16(lookups_.size());
  const std::size_t offsets = w.size();
  for (std::size_t i = 0; i < lookups_.size(); ++i) w.U16(0);
  for (std::size_t i = 0; i < lookups_.size(); ++i) {
    const Lookup& lookup = lookups_[i];
    const std::size_t start = w.size();
    // `start` is used directly as an offset from the list, so `w` must be empty when this method
    // is called.
    w.SetU16At(offsets + 2 * i, start);
    const bool supported = lookup.type == supportedType_;
    const std::size_t subCount = supported ? lookup.subtables.size() : 0;
    // In extension mode the lookup itself carries the extension type, and the real type moves into
    // each extension subtable.
    w.U16(supported && extensions ? extensionType_ : lookup.type);
    w.U16(lookup.flag);
    w.U16(subCount);
    const std::size_t subOffsets = w.size();
    for (std::size_t k = 0; k < subCount; ++k) w.U16(0);
    // Has to come after the subtable offsets, where `Parse` looks for it.
    if (lookup.flag & Lookup::kUseMarkFilteringSet) w.U16(lookup.markFilteringSet);
    for (std::size_t k = 0; k < subCount; ++k) {
      w.SetU16At(subOffsets + 2 * k, w.size() - start);
      if (extensions) {
        w.U16(1);
        w.U16(supportedType_);
        // Remembers the field and the place in the tail, because the distance depends on the final
        // size of `w`. With one lookup and one subtable the extension starts at 12, its field is
        // at 16 and `w` ends at 20, so the offset becomes 20 - 12 + 0 = 8.
        extensionOffsets.push_back({w.size(), tailWriter.size()});
        w.U32(0);
        lookup.subtables[k]->Write(tailWriter);
      } else {
        // Subtables that lookups share in memory are written out in full for each reference.
        lookup.subtables[k]->Write(w);
      }
    }
  }
  // Each extension offset counts from its own subtable, 4 bytes before the field.
  for (auto [field, at] : extensionOffsets) w.SetU32At(field, w.size() - (field - 4) + at);
  tail = tailWriter.Take();
  return w.ok() && tailWriter.ok();
}

bool LayoutTable::Layout(bytes::Writer& w) const {
  bytes::Writer scripts;
  const std::size_t scriptOffsets = WriteTagRecords(scripts, scripts_.records);
  for (std::size_t i = 0; i < scripts_.scripts.size(); ++i) {
    // Offsets count from the start of the list, which is position 0 of its own buffer.
    scripts.SetU16At(scriptOffsets + 6 * i, scripts.size());
    WriteScript(scripts, scripts_.scripts[i]);
  }
  bytes::Writer features;
  const std::size_t featureOffsets = WriteTagRecords(features, features_.records);
  for (std::size_t i = 0; i < features_.features.size(); ++i) {
    features.SetU16At(featureOffsets + 6 * i, features.size());
    features.U16(0);  // feature parameters are not kept
    features.U16(features_.features[i].lookupListIndices.size());
    for (std::uint16_t l : features_.features[i].lookupListIndices) features.U16(l);
  }
  bytes::Writer lookups;
  std::vector<std::uint8_t> tail;
  // The first attempt places subtables directly and leaves `tail` empty.
  if (!LayoutLookups(lookups, false, tail)) {
    // Some subtable lies beyond the reach of a 16-bit offset: every subtable moves behind an
    // extension lookup, whose 32-bit offsets reach the end of the table.
    lookups = bytes::Writer();
    if (!LayoutLookups(lookups, true, tail)) return false;
  }
  w.U32(version_);
  // The header takes 10 bytes: a 4-byte version and three 2-byte offsets. With 30 bytes of scripts
  // and 40 of features the offsets are 10, 40 and 80.
  w.U16(10);
  w.U16(10 + scripts.size());
  w.U16(10 + scripts.size() + features.size());
  w.Bytes(scripts.view());
  w.Bytes(features.view());
  w.Bytes(lookups.view());
  // The tail must follow the lookups with no gap, since extension offsets were computed as if it
  // began where they end.
  w.Bytes(tail);
  // Each buffer records its own failures, so all are asked; the lookups were already checked by
  // `LayoutLookups`.
  return w.ok() && scripts.ok() && features.ok();
}

bool LayoutTable::Write(IOStream& stream) {
  bytes::Writer w;
  // The layout is finished in memory first, so a table that cannot be laid out leaves the stream
  // untouched.
  if (!Layout(w)) return false;
  return WriteTable(stream, w);
}

}  // namespace otf
