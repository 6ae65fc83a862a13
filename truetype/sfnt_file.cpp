#include "truetype/sfnt_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>

#include "bytes/safe_replace.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "sfnt/table_directory.h"
#include "truetype/cmap_table.h"
#include "truetype/device_tables.h"
#include "truetype/glyf_table.h"
#include "truetype/instruction_tables.h"
#include "truetype/os2_table.h"
#include "truetype/header_tables.h"
#include "truetype/name_table.h"
#include "truetype/post_table.h"
#include "truetype/registries.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

// Physical order of the tables in a written file; tags not listed follow them.
constexpr char kPreferredOrder[] =
    "headhheamaxpOS/2hmtxLTSHVDMXhdmxcmapfpgmprepcvt glyflocakernnamepostgaspPCLTDSIGvheavmtx"
    "EBDTEBLCbdatblocEBSCGDEFGPOSGSUBmortJSTFBASE";

int32_t PreferredRank(uint32_t tag) {
  const std::string text = TagText(tag);
  for (size_t i = 0; i + 4 <= sizeof(kPreferredOrder) - 1; i += 4)
    if (std::memcmp(kPreferredOrder + i, text.data(), 4) == 0) return static_cast<int32_t>(i / 4);
  return 1000;
}

// Load order: head and maxp first so that loca and glyf find their glyphs.
constexpr int32_t kLoadOrder[] = {kIdHead, kIdBhed, kIdMaxp, kIdLoca, kIdGlyf, kIdCmap, kIdHhea,
                                  kIdHmtx, kIdName, kIdPost, kIdOS2,  kIdCvt,  kIdEBLC, kIdEBDT,
                                  kIdEBSC, kIdFpgm, kIdGasp, kIdHdmx, kIdKern, kIdLTSH, kIdPrep,
                                  kIdPCLT, kIdVDMX, kIdVhea, kIdVmtx, kIdBloc, kIdBdat};

// The default tables of a new font, in creation order.
constexpr int32_t kDefaultTables[] = {kIdHead, kIdMaxp, kIdOS2,  kIdName, kIdGlyf,
                                      kIdPost, kIdLoca, kIdCmap, kIdHhea, kIdHmtx};

constexpr uint32_t kTagMaxp = MakeTag("maxp");
constexpr uint32_t kTagCid = MakeTag("CID ");

struct DirEntry {
  uint32_t tag, checksum, offset, length;
};

template <typename T>
T* TableAs(const TTF* font, int32_t id) {
  // Every T is a table, so one cast from the child gives what a cast to a table and then
  // to T would.
  return CastTo<T>(font->GetTableObject(id));
}

}  // namespace

TTF_TABLE* CreateTableForId(int32_t id, uint32_t tag, TTObject* parent, uint32_t length,
                            uint32_t checksum, uint32_t offset) {
  switch (id) {
    case kIdHead: return new (std::nothrow) headTABLE(parent, length, checksum, offset);
    case kIdHhea: return new (std::nothrow) hheaTABLE(parent, length, checksum, offset);
    case kIdVhea: return new (std::nothrow) vheaTABLE(parent, length, checksum, offset);
    case kIdMaxp: return new (std::nothrow) maxpTABLE(parent, length, checksum, offset);
    case kIdHmtx: return new (std::nothrow) hmtxTABLE(parent, length, checksum, offset);
    case kIdVmtx: return new (std::nothrow) vmtxTABLE(parent, length, checksum, offset);
    case kIdGlyf: return new (std::nothrow) glyfTABLE(parent, length, checksum, offset);
    case kIdLoca: return new (std::nothrow) locaTABLE(parent, length, checksum, offset);
    case kIdName: return new (std::nothrow) nameTABLE(parent, length, checksum, offset);
    case kIdPost: return new (std::nothrow) postTABLE(parent, length, checksum, offset);
    case kIdCmap: return new (std::nothrow) cmapTABLE(parent, length, checksum, offset);
    case kIdOS2: return new (std::nothrow) OS2TABLE(parent, length, checksum, offset);
    case kIdLTSH: return new (std::nothrow) ltshTABLE(parent, length, checksum, offset);
    case kIdVDMX: return new (std::nothrow) vdmxTABLE(parent, length, checksum, offset);
    case kIdHdmx: return new (std::nothrow) hdmxTABLE(parent, length, checksum, offset);
    case kIdGasp: return new (std::nothrow) gaspTABLE(parent, length, checksum, offset);
    case kIdPCLT: return new (std::nothrow) pcltTABLE(parent, length, checksum, offset);
    case kIdCvt: return new (std::nothrow) cvtTABLE(parent, length, checksum, offset);
    case kIdFpgm: return new (std::nothrow) fpgmTABLE(parent, length, checksum, offset);
    case kIdPrep: return new (std::nothrow) prepTABLE(parent, length, checksum, offset);
    default: return new (std::nothrow) TTF_TABLE(tag, parent, length, checksum, offset);
  }
}

TTF* TTF_TABLE::Font() const { return dynamic_cast<TTF*>(parent_); }

TTF::TTF(uint32_t loadFlags) : loadFlags_(loadFlags) { TTF::Reset(); }

TTF::~TTF() { unregistered_.clear(); }

void TTF::Reset() {
  TTStreamed::Reset();
  baseOffset_ = 0;
  progress_ = nullptr;
  boxMargin_ = 0;
  unregistered_.clear();
  version_ = 0x00010000;
  ClearIndex();
  directoryValidated_ = false;
  for (int32_t id : kDefaultTables) {
    TTF_TABLE* table = CreateTableForId(id, GetTableIdEntry(id)->tag, this, 0, 0, 0);
    if (!table) {
      error_ = kTTOutOfMemory;
      continue;
    }
    SetTable(id, table);
    table->Reset();
  }
}

TTObject* TTF::GetTableObject(int32_t id) const {
  if (id < 0 || id >= kTableIdCount || index_[id] == 0) return nullptr;
  return GetChild(index_[id] - 1);
}

TTF_TABLE* TTF::GetTable(int32_t id) const { return dynamic_cast<TTF_TABLE*>(GetTableObject(id)); }

glyfTABLE* TTF::GetGlyf() const { return TableAs<glyfTABLE>(this, kIdGlyf); }
headTABLE* TTF::GetHead() const { return TableAs<headTABLE>(this, kIdHead); }
hheaTABLE* TTF::GetHhea() const { return TableAs<hheaTABLE>(this, kIdHhea); }
hmtxTABLE* TTF::GetHmtx() const { return TableAs<hmtxTABLE>(this, kIdHmtx); }
locaTABLE* TTF::GetLoca() const { return TableAs<locaTABLE>(this, kIdLoca); }
maxpTABLE* TTF::GetMaxp() const { return TableAs<maxpTABLE>(this, kIdMaxp); }
nameTABLE* TTF::GetName() const { return TableAs<nameTABLE>(this, kIdName); }
postTABLE* TTF::GetPost() const { return TableAs<postTABLE>(this, kIdPost); }
vheaTABLE* TTF::GetVhea() const { return TableAs<vheaTABLE>(this, kIdVhea); }
vmtxTABLE* TTF::GetVmtx() const { return TableAs<vmtxTABLE>(this, kIdVmtx); }

int32_t TTF::GetGlyphCount() const {
  const glyfTABLE* glyf = GetGlyf();
  return glyf ? glyf->GetChildCount() : 0;
}

TTGLYPH* TTF::GetGlyph(int32_t index) const {
  const glyfTABLE* glyf = GetGlyf();
  return glyf ? glyf->GetGlyph(index) : nullptr;
}

int32_t TTF::SetTable(int32_t id, TTF_TABLE* table) {
  if (!table) {
    error_ = kTTOutOfMemory;
    return GetChildCount();
  }
  const int32_t count = AddChild(table);
  if (id >= 0 && id < kTableIdCount && GetChild(count - 1) == table) index_[id] = count;
  return count;
}

void TTF::AddUnregistered(TTF_TABLE* table) {
  if (!table) {
    error_ = kTTOutOfMemory;
    return;
  }
  const int32_t count = AddChild(table);
  if (GetChild(count - 1) == table) unregistered_.push_back(count - 1);
}

int32_t TTF::RemoveTable(int32_t id) {
  if (id < 0 || id >= kTableIdCount || index_[id] == 0) return GetChildCount();
  const int32_t position = index_[id] - 1;
  RemoveChildren(position, position);
  index_[id] = 0;
  for (int32_t& entry : index_)
    if (entry > position + 1) --entry;
  unregistered_.erase(std::remove(unregistered_.begin(), unregistered_.end(), position),
                      unregistered_.end());
  for (int32_t& entry : unregistered_)
    if (entry > position) --entry;
  return GetChildCount();
}

void TTF::SearchFields(int32_t n, uint16_t* searchRange, uint16_t* entrySelector,
                       uint16_t* rangeShift) {
  const bytes::SearchFields f = bytes::ComputeSearchFields(n > 0 ? static_cast<uint32_t>(n) : 0, 16);
  *searchRange = f.searchRange;
  *entrySelector = f.entrySelector;
  *rangeShift = f.rangeShift;
}

int32_t TTF::CheckDirectory(int32_t mode) {
  error_ = kTTNoError;
  if (directoryValidated_) return 1;
  directoryValidated_ = true;
  std::vector<uint8_t> header;
  if (!ReadRange(baseOffset_, sfnt::kOffsetTableSize, header)) return 0;
  const sfnt::OffsetTable offsets = sfnt::ParseOffsetTable(header);
  if (offsets.numTables < 1 || offsets.numTables > 1024) {
    error_ = kTTReadFailure;
    return 0;
  }
  std::vector<uint8_t> dir;
  if (!ReadRange(baseOffset_ + sfnt::kOffsetTableSize, sfnt::kDirectoryEntrySize * offsets.numTables, dir))
    return 0;
  const sfnt::TableDirectory directory = sfnt::ParseTableDirectory(offsets, dir, UINT64_MAX);
  for (const sfnt::DirectoryEntry& e : directory.entries) {
    if (mode == 1 && e.tag == kTagCid && FindTableId(e.tag) < 0) return 1;
    if (mode == 0 && e.tag == kTagMaxp) return 1;
  }
  error_ = kTTReadFailure;
  return 0;
}

int32_t TTF::ReadDirectory(TTF_FILE* stream, int32_t mode) {
  in_ = stream;
  if (state_ == kTTRead) return 1;
  if (!CheckDirectory(mode)) return 0;
  state_ = kTTRead;
  DeleteChildren();
  ClearIndex();
  unregistered_.clear();
  std::vector<uint8_t> header;
  if (!ReadRange(baseOffset_, sfnt::kOffsetTableSize, header)) return 0;
  const sfnt::OffsetTable offsets = sfnt::ParseOffsetTable(header);
  version_ = offsets.version;
  searchRange_ = offsets.searchRange;
  entrySelector_ = offsets.entrySelector;
  rangeShift_ = offsets.rangeShift;
  std::vector<uint8_t> dir;
  if (!ReadRange(baseOffset_ + sfnt::kOffsetTableSize, sfnt::kDirectoryEntrySize * offsets.numTables, dir))
    return 0;
  // The directory keeps the first entry of a tag; Apple's bitmap tags also count as their
  // twins' here, so that a font holding both keeps one.
  const sfnt::TableDirectory directory =
      sfnt::ParseTableDirectory(offsets, dir, static_cast<uint64_t>(std::max(ResolveInput()->GetLength(), 0)));
  if (directory.damage & sfnt::kDirectoryOverlap) NoteDamage(kTTDamageTableOverlap);
  std::vector<uint32_t> seen;
  auto firstOf = [&seen](uint32_t tag) {
    if (std::find(seen.begin(), seen.end(), tag) != seen.end()) return false;
    seen.push_back(tag);
    return true;
  };
  for (const sfnt::DirectoryEntry& entry : directory.entries) {
    const DirEntry e{entry.tag, entry.checksum, entry.offset, entry.length};
    int32_t id = FindTableId(e.tag);
    const uint32_t keptTag = id == kIdBdat ? MakeTag("EBDT") : id == kIdBloc ? MakeTag("EBLC") : e.tag;
    if (!firstOf(keptTag)) continue;
    if (id == kIdGDEF || id == kIdGPOS || id == kIdGSUB) id = -1;
    if (id == kIdBhed) continue;
    if (id == kIdMort) {
      AddUnregistered(new (std::nothrow) TTF_TABLE(e.tag, this, e.length, e.checksum, e.offset));
      continue;
    }
    if (id < 0) {
      if ((e.tag >> 24) == ';') continue;
      AddUnregistered(new (std::nothrow) TTF_TABLE(e.tag, this, e.length, e.checksum, e.offset));
      continue;
    }
    // Apple's bitmap tables are kept under the ids and tags of their OpenType twins.
    uint32_t tag = e.tag;
    if (id == kIdBdat) id = kIdEBDT, tag = MakeTag("EBDT");
    if (id == kIdBloc) id = kIdEBLC, tag = MakeTag("EBLC");
    SetTable(id, CreateTableForId(id, tag, this, e.length, e.checksum, e.offset));
  }
  return 1;
}

int32_t TTF::LoadChild(int32_t position) {
  auto* table = dynamic_cast<TTF_TABLE*>(GetChild(position));
  if (!table || table->IsLoaded()) return 1;
  table->LoadFrom(in_);
  if (table->GetError() == kTTNoError) {
    table->SetLoaded(true);
    return 1;
  }
  error_ = table->GetError();
  return 0;
}

int32_t TTF::LoadTable(int32_t id) {
  if (id < 0 || id >= kTableIdCount || index_[id] == 0) return 0;
  return LoadChild(index_[id] - 1);
}

int32_t TTF::Load() {
  readFailed_ = true;
  if (!ReadDirectory(in_, 0)) return 0;
  int32_t lastError = kTTNoError;
  for (int32_t id : kLoadOrder) {
    if (!LoadTable(id) && index_[id] != 0) lastError = error_;
  }
  for (int32_t i = 0; i < GetChildCount(); ++i)
    if (!LoadChild(i)) lastError = error_;
  error_ = lastError;
  readFailed_ = lastError != kTTNoError;
  return !readFailed_;
}

namespace {

bool LoadTablesIfPresent(TTF* font, std::initializer_list<int32_t> ids) {
  for (int32_t id : ids) {
    TTF_TABLE* table = font->GetTable(id);
    if (table && table->GetState() != kTTRead) font->LoadTable(id);
  }
  return font->GetError() == kTTNoError;
}

}  // namespace

int32_t TTF::ReadHeaderTables(TTF_FILE* stream) {
  if (!ReadDirectory(stream, 0)) return 0;
  return LoadTablesIfPresent(this, {kIdHead, kIdBhed, kIdMaxp, kIdName, kIdOS2});
}

int32_t TTF::ReadNameTable(TTF_FILE* stream) {
  if (!ReadDirectory(stream, 0)) return 0;
  return LoadTablesIfPresent(this, {kIdName});
}

int32_t TTF::ReadBitmapTables(TTF_FILE* stream) {
  if (!ReadDirectory(stream, 0)) return 0;
  return LoadTablesIfPresent(
      this, {kIdHead, kIdMaxp, kIdCmap, kIdEBLC, kIdEBDT, kIdEBSC, kIdBloc, kIdBdat});
}

std::string TTF::DescribeDamage() const {
  std::string text;
  auto add = [&](uint32_t flag, const char* what) {
    if (!(damage_ & flag)) return;
    if (!text.empty()) text += "; ";
    text += what;
  };
  add(kTTDamageLocaOrder, "glyph locations run backwards: the glyphs after them were read as empty");
  add(kTTDamageNoLongMetrics, "the horizontal header lists no advance widths: every advance was read as 0");
  add(kTTDamageCmapRanges, "character-map entries pointing outside their table were dropped");
  add(kTTDamageDeviceWidths, "the device widths (hdmx) could not be trusted and were dropped");
  add(kTTDamageGlyphCount, "the glyph count (maxp) exceeds the glyph locations (loca): only the located glyphs were read");
  add(kTTDamageTableOverlap, sfnt::DescribeDirectoryDamage(sfnt::kDirectoryOverlap));
  add(kTTDamageNameStrings, "name strings lying outside the name table were read as empty");
  add(kTTDamageGlyphData, "glyph outlines that could not be read were read as empty glyphs");
  return text;
}

int32_t TTF::Save() {
  TTF_FILE* out = ResolveOutput();
  if (!out) {
    error_ = kTTNoStream;
    return 0;
  }
  error_ = kTTNoError;
  if (readFailed_ || (damage_ && !repairsAccepted_)) {
    error_ = kTTDamaged;
    return 0;
  }
  // The glyph boxes first: the headers written before glyf (head, hhea, hmtx) are made from them.
  if (glyfTABLE* glyf = GetGlyf(); glyf && glyf->GetState() != kTTListed) {
    if (!glyf->BoxesCurrent()) glyf->UpdateGlyphBoxes();
    if (headTABLE* head = GetHead()) head->UpdateFromGlyphs();
  }
  std::vector<TTF_TABLE*> tables;
  for (int32_t i = 0; i < GetChildCount(); ++i)
    if (auto* t = dynamic_cast<TTF_TABLE*>(GetChild(i))) tables.push_back(t);
  const auto n = static_cast<int32_t>(tables.size());
  SearchFields(n, &searchRange_, &entrySelector_, &rangeShift_);

  // Every write below is checked: a stream that takes fewer bytes than given leaves its code
  // in the font's error field (TTStreamed::Write), and the save ends there.
  bytes::Writer header;
  sfnt::WriteOffsetTable(header, version_, static_cast<uint16_t>(n));
  WriteBytes(header.bytes());
  if (error_ != kTTNoError) return 0;
  const int32_t directoryStart = out->Tell();

  std::vector<TTF_TABLE*> dirOrder = tables;
  std::stable_sort(dirOrder.begin(), dirOrder.end(),
                   [](const TTF_TABLE* a, const TTF_TABLE* b) { return a->GetTag() < b->GetTag(); });
  std::vector<TTF_TABLE*> dataOrder = tables;
  std::stable_sort(dataOrder.begin(), dataOrder.end(), [](const TTF_TABLE* a, const TTF_TABLE* b) {
    return PreferredRank(a->GetTag()) < PreferredRank(b->GetTag());
  });

  auto writeDirectory = [&](bool final) {
    int32_t number = 0;
    for (TTF_TABLE* t : dirOrder) {
      if (final) t->ComputeChecksum(out);
      bytes::Writer entry;
      sfnt::WriteDirectoryEntry(entry, {t->GetTag(), t->GetComputedChecksum(), t->GetOffset(), t->GetLength()});
      WriteBytes(entry.bytes());
      if (error_ != kTTNoError) return false;
      if (final && progress_ && progress_(1, number, 0)) {
        error_ = kTTCancelled;
        return false;
      }
      ++number;
    }
    return true;
  };
  if (!writeDirectory(false)) return 0;

  static const uint8_t kZeros[4] = {0, 0, 0, 0};
  for (TTF_TABLE* t : dataOrder) {
    const int32_t offset = out->Tell();
    t->SetOffsetAndLength(static_cast<uint32_t>(offset), 0);
    t->SaveTo(out);
    if (t->GetError() != kTTNoError) {
      error_ = t->GetError();
      return 0;
    }
    const int32_t end = out->Tell();
    t->SetOffsetAndLength(static_cast<uint32_t>(offset), static_cast<uint32_t>(end - offset));
    if (end % 4) Write(kZeros, 1, 4 - end % 4);
    if (error_ != kTTNoError) return 0;
  }
  const int32_t fileEnd = out->Tell();

  // head and maxp carry values that only the tables written after them provide.
  TTF_TABLE* head = GetTable(kIdHead);
  if (!head) head = GetTable(kIdBhed);
  for (TTF_TABLE* again : {head, static_cast<TTF_TABLE*>(GetMaxp())}) {
    if (!again || again->GetLength() == 0) continue;
    out->Seek(static_cast<int32_t>(again->GetOffset()), 0);
    again->SaveTo(out);
    if (again->GetError() != kTTNoError) {
      error_ = again->GetError();
      return 0;
    }
  }

  out->Seek(directoryStart, 0);
  if (progress_ && progress_(2, 0, kTableIdCount)) {
    error_ = kTTCancelled;
    return 0;
  }
  if (!writeDirectory(true)) return 0;
  if (auto* h = dynamic_cast<headTABLE*>(head)) {
    h->FixChecksumAdjustment(out);
    if (h->GetError() != kTTNoError) {
      error_ = h->GetError();
      return 0;
    }
  }
  out->Seek(fileEnd, 0);
  return error_ == kTTNoError;
}

namespace {

// A table that refers to glyphs by index but is still held as raw bytes: it cannot follow a
// change of the glyph list, so the change is refused instead of leaving it inconsistent.
bool HoldsGlyphIndicesAsRawBytes(const TTF_TABLE* table) {
  return table && typeid(*table) == typeid(TTF_TABLE) && table->GetData(nullptr) > 0;
}

// The tables that refer to glyphs by index and that this library may hold as raw bytes.
constexpr uint32_t kTablesNumberingGlyphs[] = {MakeTag("kern"), MakeTag("GDEF"), MakeTag("GPOS"),
                                               MakeTag("GSUB")};

const TTF_TABLE* TableWithTag(const TTF& font, uint32_t tag) {
  for (int32_t i = 0; i < font.GetChildCount(); ++i)
    if (auto* t = dynamic_cast<const TTF_TABLE*>(font.GetChild(i)); t && t->GetTag() == tag) return t;
  return nullptr;
}

}  // namespace

int32_t TTF::DeleteGlyphs(int32_t first, int32_t last) {
  const int32_t count = GetGlyphCount();
  const bool rawGlyphTables =
      std::any_of(std::begin(kTablesNumberingGlyphs), std::end(kTablesNumberingGlyphs),
                  [this](uint32_t tag) { return HoldsGlyphIndicesAsRawBytes(TableWithTag(*this, tag)); });
  if (!(first > 0 && first < count && first < last && last <= count) || rawGlyphTables) {
    error_ = kTTInvalid;
    return 1;
  }
  state_ = kTTChanged;
  // `last` is the end of the range (the first glyph kept after it), so it may equal the count.
  if (auto* cmap = dynamic_cast<cmapTABLE*>(GetCmap())) cmap->RemoveGlyphs(first, last - 1);
  if (auto* hdmx = dynamic_cast<hdmxTABLE*>(GetHdmx())) hdmx->RemoveGlyphs(first, last);
  GetGlyf()->RemoveGlyphs(first, last);
  return 0;
}

TTGLYPH* TTF::AddGlyph(const char* name, int32_t kind, int16_t xMin, int16_t yMin, int16_t xMax,
                       int16_t yMax) {
  glyfTABLE* glyf = GetGlyf();
  if (!glyf) return nullptr;
  state_ = kTTChanged;
  TTGLYPH* glyph = glyf->AddNewGlyph(kind, xMin, yMin, xMax, yMax);
  if (auto* hdmx = dynamic_cast<hdmxTABLE*>(GetHdmx()); hdmx && glyph) hdmx->AddGlyphWidths(glyph);
  if (glyph && name) glyph->SetName(name);
  return glyph;
}

int32_t TTF::ExtractEmbeddedFont(TTF_FILE* stream, const char* path) {
  if (!ReadDirectory(stream, 0) || !path) return 0;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* table = dynamic_cast<TTF_TABLE*>(GetChild(i));
    if (!table || table->GetTag() != MakeTag("ZTDK")) continue;
    std::vector<uint8_t> bytes;
    if (!ReadRange(table->GetDirectoryOffset(), table->GetDirectoryLength(), bytes)) return 0;
    return bytes::ReplaceFile(path, bytes) ? 1 : 0;
  }
  return 0;
}

}  // namespace truetype
