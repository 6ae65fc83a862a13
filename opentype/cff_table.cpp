/*
 * Turns the bytes of a CFF table into CFFFont objects, or lays such objects out as a table. Parse
 * walks the top-level INDEXes in file order, then builds each font from its Top DICT, lending it
 * the table's strings and global subroutines. Layout writes the Top DICTs before the data they
 * point at, lets the fonts append that data and set their offsets, then writes the DICTs over the
 * first copy. Write chooses between the stored bytes and a fresh layout.
 */
#include "opentype/cff_table.h"

#include <algorithm>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "opentype/helpers.h"
#include "opentype/table_factory.h"

namespace otf {

namespace {

class NameWriter : public IndexedWriter {
 public:
  explicit NameWriter(const std::vector<std::unique_ptr<CFFFont>>& fonts) : fonts_(fonts) {}
  bool WriteItem(bytes::Writer& out, std::uint32_t i) override {
    out.Text(fonts_[i]->GetName());
    return true;
  }

 private:
  const std::vector<std::unique_ptr<CFFFont>>& fonts_;
};

class TopDictWriter : public IndexedWriter {
 public:
  explicit TopDictWriter(const std::vector<std::unique_ptr<CFFFont>>& fonts) : fonts_(fonts) {}
  // Layout calls this twice for each font; the second call picks up the offsets that
  // CFFFont::Write has set in the meantime.
  bool WriteItem(bytes::Writer& out, std::uint32_t i) override {
    if (fonts_[i]->GetTopDict() == nullptr) return false;
    fonts_[i]->GetTopDict()->Write(out);
    return true;
  }

 private:
  const std::vector<std::unique_ptr<CFFFont>>& fonts_;
};

class StringsWriter : public IndexedWriter {
 public:
  explicit StringsWriter(const Strings& strings) : strings_(strings) {}
  bool WriteItem(bytes::Writer& out, std::uint32_t i) override {
    std::string text;
    if (!strings_.GetCustom(i, text)) return false;
    out.Text(text);
    return true;
  }

 private:
  const Strings& strings_;
};

}  // namespace

CFFTable::CFFTable(std::uint32_t tag) : FontTable(tag) {}
CFFTable::~CFFTable() = default;

CFFFont* CFFTable::GetFont(std::int32_t index) const {
  return index >= 0 && std::size_t(index) < fonts_.size() ? fonts_[index].get() : nullptr;
}

bool CFFTable::Read(IOStream& stream) {
  std::vector<std::uint8_t> table;
  if (!LoadTable(stream, table)) return false;
  return Parse(std::move(table));
}

bool CFFTable::Parse(std::vector<std::uint8_t> bytes) {
  // The bytes are stored before parsing because INDEX items and font data are later looked up in
  // them by position.
  bytes_ = std::move(bytes);
  wasRead_ = true;
  fonts_.clear();
  bytes::Reader r(bytes_);
  major_ = r.U8();
  if (!r.ok() || major_ != 1) return false;
  Progress& progress = Progress::Instance();
  progress.SetFraction(0, 5);
  minor_ = r.U8();
  hdrSize_ = r.U8();
  offSize_ = r.U8();
  // The header gives its own length, so the first INDEX is found by seeking rather than assumed to
  // follow the fourth byte.
  if (!r.ok() || !r.Seek(hdrSize_)) return false;
  int step = 1;
  // Nothing points at these INDEXes: each starts where the one before ends, so the order of this
  // list is the file order and one failure ends the parse.
  for (IndexData* index : {&names_, &topDicts_, &stringIndex_, &globalSubrs_}) {
    if (!index->Read(r)) return false;
    progress.SetFraction(step++, 5);
  }
  if (stringIndex_.GetCount() > 0) strings_.Load(bytes_, stringIndex_);
  const std::uint32_t glyphs = FontInfo::Instance().GetNumGlyphs();
  // Names without a Top DICT have no font.
  const std::uint32_t count = std::min(names_.GetCount(), topDicts_.GetCount());
  for (std::uint32_t i = 0; i < count; ++i) {
    std::span<const std::uint8_t> name = names_.Item(bytes_, i);
    auto top = std::make_unique<TopDict>(std::int32_t(topDicts_.GetItemLength(i)));
    bytes::Reader table(bytes_);
    bytes::Reader item = table;
    if (!item.Seek(topDicts_.GetItemOffset(i)) || !top->Read(item)) continue;
    // The font gets plain pointers to members of this table, which therefore has to outlive its
    // use of them.
    auto font = std::make_unique<CFFFont>(std::string(name.begin(), name.end()), std::move(top),
                                          &globalSubrs_, &strings_);
    // A font that fails is skipped, so a position in fonts_ can be lower than the font's position
    // in the Name INDEX.
    if (font->Read(table, glyphs)) fonts_.push_back(std::move(font));
  }
  progress.SetFraction(5, 5);
  return true;
}

// The writer should be empty on entry, since the offsets in the DICTs count from the start of the
// table.
bool CFFTable::Layout(bytes::Writer& w) {
  w.U8(1);
  w.U8(0);
  w.U8(4);
  w.U8(3);
  NameWriter names(fonts_);
  names_.WriteItems(w, std::uint32_t(fonts_.size()), names);
  // The Top DICTs are written with placeholder offsets first; every offset has the fixed
  // 5-byte form, so the final pass below takes exactly the same room.
  const std::size_t topStart = w.size();
  TopDictWriter tops(fonts_);
  topDicts_.WriteItems(w, std::uint32_t(fonts_.size()), tops);
  const std::size_t topLength = w.size() - topStart;
  StringsWriter strings(strings_);
  stringIndex_.WriteItems(w, std::uint32_t(strings_.GetCustomCount()), strings);
  // The format has a Global Subr INDEX even when it is empty; a reader going from one INDEX to the
  // next would otherwise take font data for it.
  IndexData().Write(w);  // no global subroutines
  for (auto& font : fonts_) {
    if (!font->Write(w)) return false;
  }
  bytes::Writer final;
  topDicts_.WriteItems(final, std::uint32_t(fonts_.size()), tops);
  // A different length would shift everything behind the Top DICTs and make the offsets just set
  // wrong, so the layout fails instead.
  if (final.size() != topLength) return false;
  for (std::size_t i = 0; i < topLength; ++i) w.SetUBigAt(topStart + i, final.bytes()[i], 1);
  return w.ok() && final.ok();
}

bool CFFTable::Write(IOStream& stream) {
  // A table that was read is written back as it was: its fonts hold no charstring tokens.
  if (wasRead_) return WriteTable(stream, std::span<const std::uint8_t>(bytes_));
  bytes::Writer w;
  if (!Layout(w)) return false;
  return WriteTable(stream, w);
}

}  // namespace otf
