#pragma once
// The sfnt font file in memory: the offset table and directory of a TrueType or OpenType
// file, one table object per directory entry, reached by a fixed table id, and written back
// with a sorted directory, tables in a preferred order, 4-byte padding and checksums.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "truetype/tt_object.h"

namespace truetype {

class headTABLE;
class hheaTABLE;
class vheaTABLE;
class maxpTABLE;
class hmtxTABLE;
class vmtxTABLE;
class glyfTABLE;
class locaTABLE;
class nameTABLE;
class postTABLE;
class TTGLYPH;

// Table ids: the rows of the table-id registry.
enum TableId : int32_t {
  kIdEBDT = 0, kIdEBLC = 1, kIdEBSC = 2, kIdGDEF = 3, kIdGPOS = 4, kIdGSUB = 5, kIdLTSH = 6,
  kIdOS2 = 7, kIdPCLT = 8, kIdVDMX = 9, kIdBdat = 10, kIdBloc = 11, kIdCmap = 12, kIdCvt = 13,
  kIdFpgm = 14, kIdGasp = 15, kIdGlyf = 16, kIdHdmx = 17, kIdHead = 18, kIdBhed = 19,
  kIdHhea = 20, kIdHmtx = 21, kIdKern = 22, kIdLoca = 23, kIdMaxp = 24, kIdMort = 25,
  kIdName = 26, kIdPost = 27, kIdPrep = 28, kIdVhea = 29, kIdVmtx = 30,
};
inline constexpr int32_t kTableIdCount = 31;

// Load flag: glyphs keep only their header when read and parse outlines on demand.
inline constexpr uint32_t kLoadGlyphHeadersOnly = 0x4;

// Called while the font is written: kind 2 with (0, 31) before the directory, kind 1 with
// the number of each directory entry, and kind 1 with (glyph count + index) while glyf is
// written. A non-zero answer cancels the write.
using ProgressCallback = std::function<int(int32_t kind, int32_t first, int32_t second)>;

// Creates the table object for a registered id (the table classes the library models, a raw
// table otherwise).
TTF_TABLE* CreateTableForId(int32_t id, uint32_t tag, TTObject* parent, uint32_t length,
                            uint32_t checksum, uint32_t offset);

// What reading repaired in a damaged font.
enum TTDamage : uint32_t {
  kTTDamageLocaOrder = 1,     // glyph locations ran backwards: the glyphs after were read empty
  kTTDamageNoLongMetrics = 2, // numberOfHMetrics 0: every advance width read as 0
  kTTDamageCmapRanges = 4,    // character-map entries outside their table or ranges were dropped
  kTTDamageDeviceWidths = 8,  // an hdmx table that could not be trusted was read as empty
  kTTDamageGlyphCount = 16,   // maxp claimed more glyphs than loca locates: the count was cut
  kTTDamageTableOverlap = 32, // two directory entries share bytes: one table reads another's
  kTTDamageNameStrings = 64,  // name strings outside the table were read as empty
  kTTDamageGlyphData = 128,   // glyph entries that could not be parsed were read as empty
};

class TTF : public TTStreamed {
 public:
  explicit TTF(uint32_t loadFlags = 0);
  ~TTF() override;

  const char* GetTypeName() const override { return "type_TTF"; }
  int32_t Load() override;
  int32_t Save() override;
  void Reset() override;

  virtual int32_t ReadDirectory(TTF_FILE* stream, int32_t mode);
  virtual int32_t ReadHeaderTables(TTF_FILE* stream);
  virtual int32_t ReadNameTable(TTF_FILE* stream);
  virtual int32_t ReadBitmapTables(TTF_FILE* stream);
  virtual int32_t CheckDirectory(int32_t mode);
  virtual int32_t LoadChild(int32_t position);
  virtual int32_t LoadTable(int32_t id);

  TTF_TABLE* GetTable(int32_t id) const;
  // The child held for a table id, whatever its class; null when absent.
  TTObject* GetTableObject(int32_t id) const;
  TTF_TABLE* GetEBDT() const { return GetTable(kIdEBDT); }
  TTF_TABLE* GetEBLC() const { return GetTable(kIdEBLC); }
  TTF_TABLE* GetLTSH() const { return GetTable(kIdLTSH); }
  TTF_TABLE* GetOS2() const { return GetTable(kIdOS2); }
  TTF_TABLE* GetVDMX() const { return GetTable(kIdVDMX); }
  TTF_TABLE* GetCmap() const { return GetTable(kIdCmap); }
  TTF_TABLE* GetCvt() const { return GetTable(kIdCvt); }
  TTF_TABLE* GetFpgm() const { return GetTable(kIdFpgm); }
  TTF_TABLE* GetGasp() const { return GetTable(kIdGasp); }
  glyfTABLE* GetGlyf() const;
  TTF_TABLE* GetHdmx() const { return GetTable(kIdHdmx); }
  headTABLE* GetHead() const;
  TTF_TABLE* GetBhed() const { return GetTable(kIdBhed); }
  hheaTABLE* GetHhea() const;
  hmtxTABLE* GetHmtx() const;
  TTF_TABLE* GetKern() const { return GetTable(kIdKern); }
  locaTABLE* GetLoca() const;
  maxpTABLE* GetMaxp() const;
  nameTABLE* GetName() const;
  postTABLE* GetPost() const;
  TTF_TABLE* GetPrep() const { return GetTable(kIdPrep); }
  vheaTABLE* GetVhea() const;
  vmtxTABLE* GetVmtx() const;

  int32_t GetGlyphCount() const;
  TTGLYPH* GetGlyph(int32_t index) const;

  int32_t SetTable(int32_t id, TTF_TABLE* table);
  int32_t RemoveTable(int32_t id);
  // Drops the glyphs first … last − 1 (glyph 0 stays); 0 on success. Refused (1, kTTInvalid)
  // while a table that numbers glyphs is held as raw bytes (kern, GDEF, GPOS, GSUB).
  int32_t DeleteGlyphs(int32_t first, int32_t last);
  TTGLYPH* AddGlyph(const char* name, int32_t kind, int16_t xMin, int16_t yMin, int16_t xMax,
                    int16_t yMax);
  int32_t ExtractEmbeddedFont(TTF_FILE* stream, const char* path);

  uint32_t GetLoadFlags() const { return loadFlags_; }
  uint16_t GetSubtableAlignment() const { return subtableAlignment_; }
  uint32_t GetBaseOffset() const { return baseOffset_; }
  void SetBaseOffset(uint32_t offset) { baseOffset_ = offset; }
  void SetProgressCallback(ProgressCallback callback) { progress_ = std::move(callback); }
  const ProgressCallback& GetProgressCallback() const { return progress_; }
  int32_t GetBoundingBoxMargin() const { return boxMargin_; }
  void SetBoundingBoxMargin(int32_t margin) { boxMargin_ = margin; }
  uint32_t GetVersion() const { return version_; }
  void SetVersion(uint32_t version) { version_ = version; }
  uint16_t GetSearchRange() const { return searchRange_; }
  uint16_t GetEntrySelector() const { return entrySelector_; }
  uint16_t GetRangeShift() const { return rangeShift_; }
  const std::vector<int32_t>& GetUnregisteredTables() const { return unregistered_; }

  // Damage that reading repaired (kTTDamage… flags): the font reads, but parts of it were cut
  // or replaced, so it is saved only once the caller has looked and accepted the repairs.
  uint32_t GetDamage() const { return damage_; }
  std::string DescribeDamage() const;
  void NoteDamage(uint32_t damage) { damage_ |= damage; }
  void AcceptRepairs() { repairsAccepted_ = true; }
  // A read that failed (Load answered 0) leaves tables half read: such a font is never written,
  // accepted repairs or not (Save answers 0 with kTTDamaged).
  bool ReadFailed() const { return readFailed_; }

  // searchRange, entrySelector and rangeShift of a directory of n tables.
  static void SearchFields(int32_t n, uint16_t* searchRange, uint16_t* entrySelector,
                           uint16_t* rangeShift);

 private:
  void ClearIndex() { index_.fill(0); }
  void AddUnregistered(TTF_TABLE* table);

  uint32_t loadFlags_;
  uint16_t subtableAlignment_ = 4;
  uint32_t baseOffset_ = 0;
  ProgressCallback progress_;
  int32_t boxMargin_ = 0;
  uint32_t version_ = 0x00010000;
  uint16_t searchRange_ = 0, entrySelector_ = 0, rangeShift_ = 0;
  bool directoryValidated_ = false;
  std::array<int32_t, kTableIdCount> index_{};  // child position + 1, 0 = absent
  std::vector<int32_t> unregistered_;
  uint32_t damage_ = 0;
  bool repairsAccepted_ = false;
  bool readFailed_ = false;
};

}  // namespace truetype
