// The font-level groups of DKF files: font information (257...513), encoding (262...518) and
// Multiple Master data (271...527), written and read.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/ot_data.h"
#include "fontlib/formats/dkf_coded.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/dkf_font_fields.h"
#include "fontlib/formats/dkf_font_groups.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

using namespace dkf;

namespace {

enum : int32_t {
  kTagFontName = 1026,
  kTagMasterCount = 1503,
  kTagWeights = 1517,
  kTagPanose = 1118,
  kTagVendor = 1121,
  kTagXuid = 1133,
  kTagId1 = 1057,
  kTagId2 = 1058,
  kTagExtraName = 1059,
  kTagCvt = 1261,
  kTagPrep = 1262,
  kTagFpgm = 1263,
  kTagTrueTypeValues = 1264,
  kTagTriples = 1271,
  kTagStemThresholds = 1268,
  kTagStemNames = 1269,
  kTagStemValues = 1524,
  kTagZones = 1255,
  kTagOldStems = 1266,
  kTagOldFlag = 2022,
  kTagZoneTriples = 1273,
  kTagDistance = 2032,
  kTagNameRecords = 1138,
  kTagFontFlags = 2030,
  kTagFontText1 = 2025,
  kTagFontText2 = 2033,
  kTagFontBlock = 2016,
  kTagMetricsClassBlock = 2024,
  kTagKerningClassBlock = 2026,
  kTagStoredTable = 2014,
  kTagLayout = 1276,
  kTagClass = 1277,
  kTagInfoEnd = 513,
  kTagEncodingEntry = 1500,
  kTagCustomEntry = 1501,
  kTagEncodingKind = 1502,
  kTagEncodingEnd = 518,
  kTagAxisCount = 1513,
  kTagAxisName = 1514,
  kTagAxisPoints = 1523,
  kTagMapCounts = 1515,
  kTagMaps = 1516,
  kTagMasterName = 1504,
  kTagMasterPosition = 1505,
  kTagInstancePositions = 1247,
  kTagInstances = 1254,
  kTagAxisRecords = 1252,
  kTagMasterValues = 1536,
  kTagMastersEnd = 527,
};

constexpr uint8_t kKeyEnd = 50;
constexpr uint8_t kKeyByteString1 = 83;
constexpr uint8_t kKeyByteString2 = 88;

void PutLE(bytes::Writer& w, int64_t v, int32_t size) {
  if (size == 2) {
    w.U16LE(static_cast<uint16_t>(v));
  } else {
    w.U32LE(static_cast<uint32_t>(v));
  }
}

int64_t GetLE(const uint8_t* p, int32_t size, bool isSigned) {
  const uint32_t u = size == 4 ? U32At(p) : static_cast<uint32_t>(U16At(p));
  if (!isSigned) return u;
  return size == 2 ? static_cast<int16_t>(u) : static_cast<int32_t>(u);
}


void PutTriples(const ITEMARRAY<TT_TRIPLE>& triples, ByteBuffer& b) {
  b.PutNumber(triples.count);
  for (int32_t i = 0; i < triples.count; ++i) {
    b.PutNumber(triples.data[i].a);
    b.PutNumber(triples.data[i].b);
    b.PutNumber(triples.data[i].value);
  }
}

bool ReadTriples(ByteBuffer& b, ITEMARRAY<TT_TRIPLE>* triples) {
  int32_t n = 0;
  if (!ReadCount(b, &n, 3)) return false;
  triples->Clear();
  for (int32_t i = 0; i < n; ++i) {
    int32_t a = 0, c = 0, v = 0;
    if (!ReadNumber(b, &a) || !ReadNumber(b, &c) || !ReadNumber(b, &v)) return false;
    TT_TRIPLE triple;
    triple.a = static_cast<int16_t>(a);
    triple.b = static_cast<int16_t>(c);
    triple.value = static_cast<int16_t>(v);
    triples->Append(&triple, 1);
  }
  return true;
}

// A coded string into a fixed field of `room` bytes (terminated, at most room - 1 kept).
bool ReadName(ByteBuffer& b, char* out, int32_t room) {
  std::optional<int32_t> n = b.GetBlock(out, room - 1);
  if (!n) return false;
  out[*n < 0 ? 0 : *n < room - 1 ? *n : room - 1] = 0;
  return true;
}

int WriteBytes(DKF_WRITER& w, int32_t tag, const std::vector<uint8_t>& data) {
  return data.empty() ? 1 : w.WriteRecord(tag, data.data(), static_cast<uint32_t>(data.size()));
}

int WriteInts(DKF_WRITER& w, const FONT& font, const DkfIntField* fields, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    bytes::Writer v;
    PutLE(v, fields[i].get(font), fields[i].size);
    if (!w.WriteRecord(fields[i].tag, v.bytes().data(), static_cast<uint32_t>(v.size()))) return 0;
  }
  return 1;
}

int WriteTexts(DKF_WRITER& w, const FONT& font, const DkfTextField* fields, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!w.WriteText(fields[i].tag, font.info.*fields[i].member)) return 0;
  }
  return 1;
}

// The feature-file text of the layout data: the language-system lines, then every block.
std::string LayoutText(const OT_DATA& layout) {
  std::string text = layout.languageSystemText;
  for (const auto& block : layout.featureBlocks) text += block->text;
  return text;
}

// An instance position as written: the smallest integer not below position x 10000 (0 for a
// position that is no number, the nearest int32 for one beyond the range).
int32_t InstanceNumber(double position) {
  const double v = std::ceil(position * 10000);
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int DKF_WRITER::WriteFontInfo(const FONT* font) {
  const FONT_INFO& info = font->info;
  const int32_t masters = font->design->Masters();
  if (!WriteTag(257, 0) || !WriteText(kTagFontName, info.fontName)) return 0;
  if (!WriteShort(kTagMasterCount, static_cast<uint16_t>(masters))) return 0;
  bytes::Writer weights;
  for (int32_t m = 0; m < masters; ++m) {
    uint64_t bits;
    std::memcpy(&bits, &info.weights.x[m], 8);
    weights.U32LE(bits & 0xFFFFFFFFu);
    weights.U32LE(bits >> 32);
  }
  if (!WriteRecord(kTagWeights, weights.bytes().data(), static_cast<uint32_t>(weights.size()))) return 0;
  if (!WriteInts(*this, *font, kDkfInfoInts, 1)) return 0;
  if (!WriteTexts(*this, *font, kDkfInfoTexts, kDkfInfoTextCount)) return 0;
  if (!WriteInts(*this, *font, kDkfInfoInts + 1, kDkfInfoIntCount - 1)) return 0;
  for (int32_t i = 0; i < kDkfInfoDoubleCount; ++i) {
    if (!WriteRecord(kDkfInfoDoubles[i].tag, &(info.*kDkfInfoDoubles[i].member), 8)) return 0;
  }
  if (!WriteRecord(kTagPanose, info.panose, 10)) return 0;
  if (!WriteTexts(*this, *font, kDkfNameTexts, kDkfNameTextCount)) return 0;
  if (!WriteRecord(kTagVendor, info.vendorCode, 4)) return 0;
  bytes::Writer xuid;
  for (int32_t v : info.xuid) xuid.U32LE(static_cast<uint32_t>(v));
  if (!WriteRecord(kTagXuid, xuid.bytes().data(), 80)) return 0;
  if (!WriteInts(*this, *font, kDkfCountInts, kDkfCountIntCount)) return 0;
  for (auto [tag, value] : {std::pair{kTagId1, info.id1}, std::pair{kTagId2, info.id2}}) {
    if (value >= 0 && !WriteShort(tag, static_cast<uint16_t>(value))) return 0;
  }
  if (info.extraName != nullptr && !WriteText(kTagExtraName, info.extraName)) return 0;

  const TT_INFO& tt = font->ttInfo;
  if (!WriteBytes(*this, kTagCvt, tt.cvt) || !WriteBytes(*this, kTagPrep, tt.prep) ||
      !WriteBytes(*this, kTagFpgm, tt.fpgm)) {
    return 0;
  }
  for (int32_t i = 0; i < kDkfTrueTypeKeyCount; ++i) {
    buffer_.PutByte(kDkfTrueTypeKeys[i].key);
    buffer_.PutNumber(static_cast<int32_t>(kDkfTrueTypeKeys[i].get(tt)));
  }
  for (auto [key, text] : {std::pair{kKeyByteString1, &tt.byteString1}, std::pair{kKeyByteString2, &tt.byteString2}}) {
    const auto length = static_cast<int32_t>(std::min<size_t>(text->size(), 255));
    buffer_.PutByte(key);
    buffer_.PutNumber(length);
    buffer_.PutBytes(text->data(), length);
  }
  buffer_.PutByte(84);
  buffer_.PutNumber(static_cast<int32_t>(tt.codePageRange[0]));
  buffer_.PutNumber(static_cast<int32_t>(tt.codePageRange[1]));
  buffer_.PutByte(76);
  buffer_.PutBytes(tt.reserved10, 10);
  buffer_.PutByte(kKeyEnd);
  if (!WriteCoded(kTagTrueTypeValues)) return 0;
  PutTriples(tt.triples, buffer_);
  if (!WriteCoded(kTagTriples)) return 0;
  if (!WriteInts(*this, *font, kDkfTrueTypeInts, 3)) return 0;
  for (const ITEMARRAY<TT_STEM>* list : {&tt.hStems, &tt.vStems}) {
    buffer_.PutNumber(list->count);
    for (int32_t i = 0; i < list->count; ++i) {
      for (int k = 0; k < 4; ++k) buffer_.PutNumber(list->data[i].ppm[k]);
    }
  }
  if (!WriteCoded(kTagStemThresholds)) return 0;
  for (const ITEMARRAY<TT_STEM>* list : {&tt.hStems, &tt.vStems}) {
    buffer_.PutNumber(list->count);
    for (int32_t i = 0; i < list->count; ++i) {
      const TT_STEM& stem = list->data[i];
      const auto length = static_cast<uint8_t>(strnlen(stem.name, 63));
      buffer_.PutNumber(stem.width);
      buffer_.PutByte(length);
      buffer_.PutBytes(stem.name, length);
      buffer_.PutNumber(stem.ppm[4]);
    }
  }
  if (!WriteCoded(kTagStemNames)) return 0;
  for (const ITEMARRAY<TT_STEM>* list : {&tt.hStems, &tt.vStems}) {
    for (int32_t i = 0; i < list->count; ++i) buffer_.PutNumber(list->data[i].kept);
  }
  if (!WriteCoded(kTagStemValues)) return 0;
  for (const ITEMARRAY<TT_ZONE>* list : {&tt.topZones, &tt.bottomZones}) {
    buffer_.PutNumber(list->count);
    for (int32_t i = 0; i < list->count; ++i) {
      buffer_.PutNumber(list->data[i].position);
      buffer_.PutNumber(list->data[i].width);
      buffer_.PutString(list->data[i].name);
    }
  }
  if (!WriteCoded(kTagZones)) return 0;
  if (!WriteInts(*this, *font, kDkfTrueTypeInts + 3, kDkfTrueTypeIntCount - 3)) return 0;
  PutTriples(tt.zoneTriples, buffer_);
  if (!WriteCoded(kTagZoneTriples)) return 0;
  buffer_.PutNumber(tt.nameRecords.count);
  for (int32_t i = 0; i < tt.nameRecords.count; ++i) {
    const NAME_RECORD& r = *tt.nameRecords.data[i];
    for (int32_t v : {r.platformID, r.encodingID, r.languageID, r.nameID}) buffer_.PutNumber(v);
    buffer_.PutNumber(static_cast<int32_t>(r.text.size()));
    for (char16_t c : r.text) buffer_.PutNumber(c);
  }
  if (!WriteCoded(kTagNameRecords)) return 0;
  if (font->extraText1 != nullptr && !WriteText(kTagFontText1, font->extraText1)) return 0;
  if (font->extraText2 != nullptr && !WriteText(kTagFontText2, font->extraText2)) return 0;
  uint8_t flags[4] = {static_cast<uint8_t>(font->state & 1), 0, 0, 0};
  if (!WriteRecord(kTagFontFlags, flags, 4)) return 0;
  for (auto [tag, block, size] : {std::tuple{kTagFontBlock, font->extraData, font->extraDataSize},
                                  std::tuple{kTagMetricsClassBlock, font->metricsClassBlob, font->metricsClassBlobSize},
                                  std::tuple{kTagKerningClassBlock, font->kerningClassBlob, font->kerningClassBlobSize}}) {
    if (block != nullptr && size > 0 && !WriteRecord(tag, block, static_cast<uint32_t>(size))) return 0;
  }
  for (int32_t i = 0; i < font->storedTables.count; ++i) {
    const STORED_TABLE& table = *font->storedTables.data[i];
    if (!WriteTag(kTagStoredTable, static_cast<uint32_t>(table.data.size() + 4))) return 0;
    out_.Bytes(table.tag, 4);
    out_.Bytes(table.data);
  }
  if (font->layout != nullptr && font->layout->HasFeatureText()) {
    std::string text = LayoutText(*font->layout);
    if (!WriteRecord(kTagLayout, text.data(), static_cast<uint32_t>(text.size()))) return 0;
  }
  for (int32_t i = 0; i < font->classes.count; ++i) {
    if (!WriteText(kTagClass, font->classes.data[i])) return 0;
  }
  return WriteTag(kTagInfoEnd, 0);
}

int DKF_WRITER::WriteEncoding(const FONT* font) {
  if (!WriteTag(262, 0)) return 0;
  for (auto [tag, encoding] : {std::pair{kTagCustomEntry, font->customEncoding}, std::pair{kTagEncodingEntry, font->encoding}}) {
    for (int32_t code = 0; encoding != nullptr && code < encoding->Count() && code < 256; ++code) {
      const char* name = encoding->NameAt(code);
      if (name == nullptr || *name == 0) continue;
      bytes::Writer entry;
      entry.U16LE(static_cast<uint16_t>(code));
      entry.Text(name);
      if (!WriteRecord(tag, entry.bytes().data(), static_cast<uint32_t>(entry.size()))) return 0;
    }
  }
  return WriteShort(kTagEncodingKind, static_cast<uint16_t>(font->encodingKind)) && WriteTag(kTagEncodingEnd, 0);
}

int DKF_WRITER::WriteMasters(const FONT* font) {
  const MM_DESIGN& design = *font->design;
  if (!WriteTag(271, 0) || !WriteShort(kTagAxisCount, static_cast<uint16_t>(design.axisCount))) return 0;
  for (int32_t a = 0; a < design.axisCount; ++a) {
    if (!WriteText(kTagAxisName, design.axes[a]->name)) return 0;
  }
  for (int32_t a = 0; a < design.axisCount; ++a) {
    const ITEMARRAY<POINT>& map = design.axes[a]->userMap;
    buffer_.PutNumber(map.count);
    for (int32_t i = 0; i < map.count; ++i) {
      buffer_.PutNumber(map.data[i].x);
      buffer_.PutNumber(map.data[i].y);
    }
  }
  if (!WriteCoded(kTagAxisPoints)) return 0;
  bytes::Writer counts, maps;
  for (int32_t a = 0; a < kMaxAxes; ++a) counts.U32LE(static_cast<uint32_t>(design.mapCounts[a]));
  if (!WriteRecord(kTagMapCounts, counts.bytes().data(), 16)) return 0;
  if (!WriteRecord(kTagMaps, design.designMaps, sizeof design.designMaps)) return 0;
  const int32_t masters = design.Masters();
  for (int32_t m = 0; m < masters; ++m) {
    const MM_MASTER& master = design.masters[m];
    if (!WriteText(kTagMasterName, master.name)) return 0;
    bytes::Writer position;
    position.U32LE(static_cast<uint32_t>(master.ordinal));
    position.Bytes(master.coords.values, sizeof master.coords.values);
    if (!WriteRecord(kTagMasterPosition, position.bytes().data(), 36)) return 0;
  }
  if (font->instances.count > 0) {
    bytes::Writer positions;
    for (int32_t i = 0; i < font->instances.count; ++i) positions.Bytes(font->instances.data[i].coords, 32);
    if (!WriteRecord(kTagInstancePositions, positions.bytes().data(), static_cast<uint32_t>(positions.size()))) return 0;
    buffer_.PutNumber(font->instances.count);
    for (int32_t i = 0; i < font->instances.count; ++i) {
      const MM_INSTANCE& instance = font->instances.data[i];
      buffer_.PutString(instance.name);
      for (double c : instance.coords) buffer_.PutNumber(InstanceNumber(c));
    }
    if (!WriteCoded(kTagInstances)) return 0;
  }
  if (font->axisRecords.count > 0 &&
      !WriteRecord(kTagAxisRecords, font->axisRecords.data, 18u * static_cast<uint32_t>(font->axisRecords.count))) {
    return 0;
  }
  for (int32_t m = 0; m < masters; ++m) {
    int32_t values[100];
    MasterToDkfValues(font->masters.records[m], values);
    bytes::Writer record;
    for (int32_t v : values) record.U32LE(static_cast<uint32_t>(v));
    if (!WriteRecord(kTagMasterValues, record.bytes().data(), 400)) return 0;
  }
  return WriteTag(kTagMastersEnd, 0);
}

// ---- reading ----

// The reader of one group: records to its end tag, each loaded and handled; 0 on failure.
int DkfGroupReaders::ReadGroup(DKF_READER& r, int32_t endTag, const std::function<int(int32_t, uint32_t)>& handle) {
  for (;;) {
    int32_t tag = 0;
    uint32_t length = 0;
    if (!r.ReadRecordHeader(&tag, &length)) return r.Fail(endTag);
    if (tag == endTag) return r.Skip(length) ? 1 : r.Fail(tag);
    if (!handle(tag, length)) return r.Fail(tag);
  }
}

int DkfGroupReaders::ReadFontInfo(DKF_READER& r, FONT* font) {
  FONT_INFO& info = font->info;
  TT_INFO& tt = font->ttInfo;
  int32_t masters = 1;
  auto raw = [&r](uint32_t length) -> const uint8_t* {
    if (!r.LoadCoded(length)) return nullptr;
    return r.buffer().Start() != nullptr ? r.buffer().Start() : reinterpret_cast<const uint8_t*>("");
  };
  auto findInt = [](const DkfIntField* fields, int32_t count, int32_t tag) -> const DkfIntField* {
    for (int32_t i = 0; i < count; ++i) {
      if (fields[i].tag == tag) return &fields[i];
    }
    return nullptr;
  };
  auto findText = [](const DkfTextField* fields, int32_t count, int32_t tag) -> const DkfTextField* {
    for (int32_t i = 0; i < count; ++i) {
      if (fields[i].tag == tag) return &fields[i];
    }
    return nullptr;
  };
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    const DkfTextField* text = findText(kDkfInfoTexts, kDkfInfoTextCount, tag);
    if (text == nullptr) text = findText(kDkfNameTexts, kDkfNameTextCount, tag);
    if (tag == kTagFontText1 || tag == kTagFontText2) {
      std::string value;
      if (!r.ReadString(&value, length)) return 0;
      SetString(tag == kTagFontText1 ? &font->extraText1 : &font->extraText2, value.empty() ? nullptr : value.c_str());
      return 1;
    }
    if (tag == kTagFontBlock || tag == kTagMetricsClassBlock || tag == kTagKerningClassBlock) {
      const uint8_t* p = raw(length);
      if (p == nullptr) return 0;
      uint8_t** block = tag == kTagFontBlock ? &font->extraData
                        : tag == kTagMetricsClassBlock ? &font->metricsClassBlob
                                                       : &font->kerningClassBlob;
      int32_t* size = tag == kTagFontBlock ? &font->extraDataSize
                      : tag == kTagMetricsClassBlock ? &font->metricsClassBlobSize
                                                     : &font->kerningClassBlobSize;
      FreeBlock(block);
      *block = DupBlock(p, static_cast<int32_t>(length));
      *size = *block != nullptr ? static_cast<int32_t>(length) : 0;
      return 1;
    }
    if (text != nullptr || tag == kTagFontName || tag == kTagExtraName || tag == kTagClass) {
      std::string value;
      if (!r.ReadString(&value, length)) return 0;
      const char* v = value.empty() ? nullptr : value.c_str();
      if (tag == kTagClass) {
        if (v != nullptr) {
          char* copy = strdup(v);
          font->classes.Append(&copy, 1);
        }
      } else {
        SetString(text != nullptr ? &(info.*text->member) : tag == kTagFontName ? &info.fontName : &info.extraName, v);
      }
      return 1;
    }
    const DkfIntField* field = findInt(kDkfInfoInts, kDkfInfoIntCount, tag);
    if (field == nullptr) field = findInt(kDkfCountInts, kDkfCountIntCount, tag);
    if (field == nullptr) field = findInt(kDkfTrueTypeInts, kDkfTrueTypeIntCount, tag);
    if (field == nullptr) field = findInt(kDkfOlderInts, kDkfOlderIntCount, tag);
    if (field != nullptr) {
      if (field->exact && length != static_cast<uint32_t>(field->size)) return 0;
      const uint8_t* p = raw(length);
      if (p == nullptr) return 0;
      uint8_t value[4] = {};
      std::memcpy(value, p, length < 4 ? length : 4);
      field->set(*font, GetLE(value, field->size, field->isSigned));
      // A distance of five em or more cannot be meant.
      if (tag == kTagDistance && std::abs(font->distanceValue) >= 5 * info.unitsPerEm) font->distanceValue = 0;
      if (tag == 1278 || tag == 1279) r.metricsRead_ = true;
      return 1;
    }
    for (int32_t i = 0; i < kDkfInfoDoubleCount; ++i) {
      if (kDkfInfoDoubles[i].tag != tag) continue;
      const uint8_t* p = raw(length);
      if (p == nullptr) return 0;
      double d = 0;
      std::memcpy(&d, p, length < 8 ? length : 8);
      info.*kDkfInfoDoubles[i].member = d;
      return 1;
    }
    switch (tag) {
      case kTagMasterCount: {
        const uint8_t* p = raw(length);
        if (p == nullptr || length != 2) return 0;
        masters = p[0] | (p[1] << 8);
        if (masters < 1 || masters > 16) return 0;
        font->design->masterCount = masters;
        info.weights.masters = masters;
        return 1;
      }
      case kTagWeights: {
        const uint8_t* p = raw(length);
        if (p == nullptr) return 0;
        if (length == 8u * static_cast<uint32_t>(masters)) std::memcpy(info.weights.x, p, length);
        return 1;
      }
      case kTagPanose:
      case kTagVendor:
      case kTagXuid: {
        const uint8_t* p = raw(length);
        if (p == nullptr) return 0;
        void* target = tag == kTagPanose ? static_cast<void*>(info.panose)
                       : tag == kTagVendor ? static_cast<void*>(info.vendorCode)
                                           : static_cast<void*>(info.xuid);
        const uint32_t room = tag == kTagPanose ? 10 : tag == kTagVendor ? 4 : 80;
        std::memset(target, 0, room);
        std::memcpy(target, p, length < room ? length : room);
        if (tag == kTagVendor) {
          for (int i = 3; i >= 0 && static_cast<uint8_t>(info.vendorCode[i]) <= 32; --i) info.vendorCode[i] = 0;
        }
        return 1;
      }
      case kTagId1:
      case kTagId2: {
        const uint8_t* p = raw(length);
        if (p == nullptr) return 0;
        const int32_t value = length >= 2 ? (p[0] | (p[1] << 8)) : 0;
        (tag == kTagId1 ? info.id1 : info.id2) = value;
        return 1;
      }
      case kTagCvt:
      case kTagPrep:
      case kTagFpgm: {
        const uint8_t* p = raw(length);
        if (p == nullptr) return 0;
        std::vector<uint8_t>& program = tag == kTagCvt ? tt.cvt : tag == kTagPrep ? tt.prep : tt.fpgm;
        program.assign(p, p + length);
        return 1;
      }
      case kTagTrueTypeValues: return raw(length) != nullptr && DecodeTrueTypeValues(r.buffer(), &tt);
      case kTagTriples:
      case kTagZoneTriples:
        return raw(length) != nullptr && ReadTriples(r.buffer(), tag == kTagTriples ? &tt.triples : &tt.zoneTriples);
      case kTagStemThresholds:
      case kTagStemNames:
      case kTagStemValues:
        return raw(length) != nullptr && DecodeStems(r.buffer(), tag, font);
      case kTagOldFlag:
        return length == 2 && r.Skip(length);
      case kTagOldStems: {
        if (raw(length) == nullptr) return 0;
        ByteBuffer& b = r.buffer();
        for (ITEMARRAY<TT_STEM>* stems : {&tt.hStems, &tt.vStems}) {
          int32_t n = 0;
          if (!ReadCount(b, &n, 2)) return 0;
          for (int32_t i = 0; i < n; ++i) {
            int32_t first = 0, second = 0;
            if (!ReadNumber(b, &first) || !ReadNumber(b, &second)) return 0;
            if (i >= stems->count) continue;
            stems->data[i].ppm[0] = static_cast<int16_t>(first);
            stems->data[i].ppm[1] = static_cast<int16_t>(second);
          }
        }
        return 1;
      }
      case kTagZones:
        r.zonesRead_ = true;
        return raw(length) != nullptr && DecodeZones(r.buffer(), &tt);
      case kTagNameRecords: return raw(length) != nullptr && DecodeNameRecords(r.buffer(), &tt);
      case kTagFontFlags: {
        const uint8_t* p = raw(length);
        if (p == nullptr) return 0;
        if (length == 4) font->state = static_cast<uint16_t>((font->state & ~1u) | (p[0] & 1));
        return 1;
      }
      case kTagStoredTable: {
        const uint8_t* p = raw(length);
        if (p == nullptr || length < 4) return 0;
        auto* table = new STORED_TABLE();
        std::memcpy(table->tag, p, 4);
        table->data.assign(p + 4, p + length);
        font->storedTables.Append(&table, 1);
        return 1;
      }
      case kTagLayout: {
        const uint8_t* p = raw(length);
        if (p == nullptr) return 0;
        // Stored as text only: the feature text is split into its blocks and never compiled
        // or followed into other files here.
        SplitLayoutText(std::string(reinterpret_cast<const char*>(p), length), font);
        return 1;
      }
      default:
        return r.Skip(length);
    }
  };
  if (!ReadGroup(r, kTagInfoEnd, handle)) return 0;
  const int32_t zones = tt.topZones.count + tt.bottomZones.count;
  for (int32_t i = tt.zoneTriples.count - 1; i >= 0; --i) {
    if (tt.zoneTriples.data[i].a >= zones) tt.zoneTriples.Remove(i, 1, true);
  }
  if (font->info.styleFlags == 0) font->info.styleFlags = 0x40;
  return 1;
}

int DkfGroupReaders::DecodeTrueTypeValues(ByteBuffer& b, TT_INFO* tt) {
  while (!b.AtEnd()) {
    const uint8_t key = b.GetByte();
    if (key == kKeyEnd) return 1;
    int32_t v = 0;
    if (key == 76) {
      b.GetBytes(tt->reserved10, 10);
      continue;
    }
    if (key == kKeyByteString1 || key == kKeyByteString2) {
      int32_t length = 0;
      if (!ReadCount(b, &length)) return 0;
      // The field holds at most 255 bytes; a longer string is read past and cut.
      std::vector<uint8_t>& text = key == kKeyByteString1 ? tt->byteString1 : tt->byteString2;
      text.resize(static_cast<size_t>(length));
      b.GetBytes(text.data(), length);
      if (text.size() > 255) text.resize(255);
      continue;
    }
    if (key == 84) {
      int32_t c = 0, d = 0;
      if (!ReadNumber(b, &c) || !ReadNumber(b, &d)) return 0;
      tt->codePageRange[0] = static_cast<uint32_t>(c);
      tt->codePageRange[1] = static_cast<uint32_t>(d);
      continue;
    }
    const DkfKeyedValue* known = nullptr;
    for (int32_t i = 0; i < kDkfTrueTypeKeyCount && known == nullptr; ++i) {
      if (kDkfTrueTypeKeys[i].key == key) known = &kDkfTrueTypeKeys[i];
    }
    if (known == nullptr) return 1;  // an unknown key ends the block
    if (!ReadNumber(b, &v)) return 0;
    if (key == 64) {
      // Embedding permissions: one of the exclusive levels, the strongest first.
      const int32_t level = (v & 8) ? 8 : (v & 4) ? 4 : (v & 2) ? 2 : 0;
      v = level | (v & 0x0F00);
    }
    known->set(*tt, v);
  }
  return b.IsOverrun() ? 0 : 1;
}

int DkfGroupReaders::DecodeStems(ByteBuffer& b, int32_t tag, FONT* font) {
  TT_INFO& tt = font->ttInfo;
  const MASTER_INFO& master = font->masters.records[0];
  ITEMARRAY<TT_STEM>* lists[2] = {&tt.hStems, &tt.vStems};
  for (int list = 0; list < 2; ++list) {
    ITEMARRAY<TT_STEM>& stems = *lists[list];
    if (tag == kTagStemValues) {
      for (int32_t i = 0; i < stems.count; ++i) {
        int32_t v = 0;
        if (!ReadNumber(b, &v)) return 0;
        stems.data[i].kept = static_cast<int16_t>(v);
      }
      continue;
    }
    int32_t n = 0;
    if (!ReadCount(b, &n, tag == kTagStemNames ? 3 : 4)) return 0;
    for (int32_t i = 0; i < n; ++i) {
      if (tag == kTagStemThresholds) {
        TT_STEM* stem = i < stems.count ? &stems.data[i] : nullptr;
        TT_STEM fresh;
        if (stem == nullptr) {
          fresh.Clear();
          stem = &fresh;
        }
        for (int k = 0; k < 4; ++k) {
          int32_t v = 0;
          if (!ReadNumber(b, &v)) return 0;
          stem->ppm[k] = static_cast<int16_t>(v);
        }
        if (stem == &fresh) {
          const int32_t* snaps = list == 0 ? master.stemSnapH : master.stemSnapV;
          const int32_t width = i < 12 ? snaps[i] : 0;
          std::snprintf(fresh.name, sizeof fresh.name, list == 0 ? "X: %d" : "Y: %d", width);
          fresh.SetWidth(static_cast<uint16_t>(width), font->info.unitsPerEm);
          stems.Append(&fresh, 1);
        }
        continue;
      }
      // Names and widths complete the stems the thresholds made, or add stems.
      TT_STEM stem;
      stem.Clear();
      if (i < stems.count) stem = stems.data[i];
      int32_t width = 0, fifth = 0;
      if (!ReadNumber(b, &width)) return 0;
      const uint8_t length = b.GetByte();
      if (length > 63) return 0;
      b.GetBytes(stem.name, length);
      stem.name[length] = 0;
      if (!ReadNumber(b, &fifth)) return 0;
      stem.width = static_cast<uint16_t>(width);
      stem.ppm[4] = static_cast<int16_t>(fifth);
      if (i < stems.count) {
        stems.data[i] = stem;
      } else {
        stems.Append(&stem, 1);
      }
    }
    if (tag == kTagStemNames && stems.count > n) stems.count = n;
  }
  return b.IsOverrun() ? 0 : 1;
}

int DkfGroupReaders::DecodeZones(ByteBuffer& b, TT_INFO* tt) {
  for (ITEMARRAY<TT_ZONE>* list : {&tt->topZones, &tt->bottomZones}) {
    int32_t n = 0;
    if (!ReadCount(b, &n, 3)) return 0;
    list->Clear();
    for (int32_t i = 0; i < n; ++i) {
      TT_ZONE zone;
      zone.Clear();
      int32_t position = 0, width = 0;
      if (!ReadNumber(b, &position) || !ReadNumber(b, &width) || !ReadName(b, zone.name, 64)) return 0;
      zone.position = static_cast<int16_t>(position);
      zone.width = static_cast<int16_t>(width);
      list->Append(&zone, 1);
    }
  }
  return 1;
}

int DkfGroupReaders::DecodeNameRecords(ByteBuffer& b, TT_INFO* tt) {
  int32_t n = 0;
  if (!ReadCount(b, &n, 5)) return 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t ids[4] = {};
    int32_t count = 0;
    for (int32_t& id : ids) {
      if (!ReadNumber(b, &id)) return 0;
    }
    if (!ReadCount(b, &count)) return 0;
    auto* record = new NAME_RECORD();
    record->platformID = static_cast<uint16_t>(ids[0]);
    record->encodingID = static_cast<uint16_t>(ids[1]);
    record->languageID = static_cast<uint16_t>(ids[2]);
    record->nameID = static_cast<uint16_t>(ids[3]);
    tt->nameRecords.Append(&record, 1);
    for (int32_t k = 0; k < count; ++k) {
      int32_t unit = 0;
      if (!ReadNumber(b, &unit)) return 0;
      record->text.push_back(static_cast<char16_t>(unit));
    }
  }
  return 1;
}

void DkfGroupReaders::SplitLayoutText(const std::string& text, FONT* font) {
  if (font->layout == nullptr) font->layout = new OT_DATA();
  OT_DATA& layout = *font->layout;
  layout.featureBlocks.clear();
  layout.languageSystemText.clear();
  // A block runs from a line beginning "feature" to the line that closes it ("} tag;").
  size_t at = 0;
  while (at < text.size()) {
    size_t start = text.find("feature ", at);
    while (start != std::string::npos && start > 0 && text[start - 1] != '\n') start = text.find("feature ", start + 1);
    if (start == std::string::npos) {
      if (layout.featureBlocks.empty()) layout.languageSystemText += text.substr(at);
      break;
    }
    if (layout.featureBlocks.empty()) layout.languageSystemText += text.substr(at, start - at);
    size_t nameStart = start + 8;
    size_t nameEnd = text.find_first_of(" \t{\r\n", nameStart);
    std::string tag = text.substr(nameStart, nameEnd == std::string::npos ? std::string::npos : nameEnd - nameStart);
    size_t close = text.find("} " + tag + ";", nameStart);
    size_t end = close == std::string::npos ? text.size() : text.find('\n', close);
    end = end == std::string::npos ? text.size() : end + 1;
    auto block = std::make_unique<OT_FEATURE_INFO>();
    block->tag = tag;
    block->text = text.substr(start, end - start);
    layout.featureBlocks.push_back(std::move(block));
    at = end;
  }
}

int DkfGroupReaders::ReadEncoding(DKF_READER& r, FONT* font, std::vector<std::string>* extraNames) {
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag != kTagEncodingEntry && tag != kTagCustomEntry && tag != kTagEncodingKind) return r.Skip(length);
    if (!r.LoadCoded(length)) return 0;
    const uint8_t* p = r.buffer().Start();
    if (length < 2) return tag == kTagEncodingKind ? 0 : 1;
    const int32_t code = p[0] | (p[1] << 8);
    if (tag == kTagEncodingKind) {
      font->encodingKind = code;
      return 1;
    }
    ENCODING*& encoding = tag == kTagEncodingEntry ? font->encoding : font->customEncoding;
    if (encoding == nullptr) encoding = new ENCODING();
    std::string name(reinterpret_cast<const char*>(p + 2), length - 2);
    size_t nul = name.find('\0');
    if (nul != std::string::npos) name.resize(nul);
    while (!name.empty() && static_cast<uint8_t>(name.back()) < 32) name.pop_back();
    if (code > 255) {
      if (extraNames != nullptr && tag == kTagEncodingEntry) {
        if (extraNames->size() <= static_cast<size_t>(code - 256)) extraNames->resize(static_cast<size_t>(code - 255));
        (*extraNames)[static_cast<size_t>(code - 256)] = name;
      }
      return 1;
    }
    encoding->SetName(code, name.empty() ? nullptr : name.c_str());
    return 1;
  };
  // The group holds the whole encoding: codes it does not name have no glyph.
  if (font->encoding != nullptr) font->encoding->Reset();
  if (!ReadGroup(r, kTagEncodingEnd, handle)) return 0;
  if (font->encoding != nullptr) font->encoding->UpdateUnicodes();
  return 1;
}

int DkfGroupReaders::ReadMasters(DKF_READER& r, FONT* font) {
  MM_DESIGN& design = *font->design;
  const int32_t masters = design.Masters();
  int32_t nameAt = 0, positionAt = 0, valuesAt = 0;
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag == kTagAxisCount) {
      if (!r.LoadCoded(length) || length != 2) return 0;
      const int32_t count = r.buffer().Start()[0] | (r.buffer().Start()[1] << 8);
      design.DeleteAxes();
      design.axisCount = 0;
      for (int32_t a = 0; a < count; ++a) {
        int32_t t = 0;
        uint32_t n = 0;
        std::string name;
        if (!r.ReadRecordHeader(&t, &n) || t != kTagAxisName || !r.ReadString(&name, n)) return 0;
        if (design.axisCount < kMaxAxes) {
          design.axes[design.axisCount] = new MM_AXIS(name.c_str());
          ++design.axisCount;
        }
      }
      return 1;
    }
    if (!r.LoadCoded(length)) return 0;
    ByteBuffer& b = r.buffer();
    const uint8_t* p = b.Start();
    switch (tag) {
      case kTagAxisPoints:
        for (int32_t a = 0; a < design.axisCount; ++a) {
          int32_t k = 0;
          if (!ReadCount(b, &k, 2)) return 0;
          ITEMARRAY<POINT>& map = design.axes[a]->userMap;
          map.Clear();
          for (int32_t i = 0; i < k; ++i) {
            POINT point;
            if (!ReadNumber(b, &point.x) || !ReadNumber(b, &point.y)) return 0;
            map.Append(&point, 1);
          }
        }
        return 1;
      case kTagMapCounts:
        for (uint32_t a = 0; a < 4 && 4 * a + 4 <= length; ++a) {
          const int32_t n = static_cast<int32_t>(GetLE(p + 4 * a, 4, true));
          design.mapCounts[a] = n < 0 ? 0 : n > kMaxDesignMapPoints ? kMaxDesignMapPoints : n;
        }
        return 1;
      case kTagMaps:
        std::memcpy(design.designMaps, p, length < sizeof design.designMaps ? length : sizeof design.designMaps);
        return 1;
      case kTagMasterName: {
        if (nameAt >= masters) return 1;
        MM_MASTER& master = design.masters[nameAt++];
        std::memset(master.name, 0, sizeof master.name);
        std::memcpy(master.name, p, length < 39 ? length : 39);
        return 1;
      }
      case kTagMasterPosition:
        if (positionAt >= masters || length != 36) return 0;
        design.masters[positionAt].ordinal = static_cast<int32_t>(GetLE(p, 4, true));
        std::memcpy(design.masters[positionAt].coords.values, p + 4, 32);
        ++positionAt;
        return 1;
      case kTagInstancePositions:
        font->instances.Clear();
        for (uint32_t at = 0; at + 32 <= length; at += 32) {
          MM_INSTANCE instance{};
          std::memcpy(instance.coords, p + at, 32);
          font->instances.Append(&instance, 1);
        }
        return 1;
      case kTagInstances: {
        int32_t n = 0;
        if (!ReadCount(b, &n, 5)) return 0;
        font->instances.Clear();
        for (int32_t i = 0; i < n; ++i) {
          MM_INSTANCE instance{};
          if (!ReadName(b, instance.name, 32)) return 0;
          for (double& c : instance.coords) {
            int32_t v = 0;
            if (!ReadNumber(b, &v)) return 0;
            c = v / 10000.0;
          }
          font->instances.Append(&instance, 1);
        }
        return 1;
      }
      case kTagAxisRecords:
        if (length % 18 != 0) return 1;
        font->axisRecords.Clear();
        font->axisRecords.Append(reinterpret_cast<const AXIS_RECORD*>(p), static_cast<int32_t>(length / 18));
        return 1;
      case kTagMasterValues: {
        if (length != 400) return 1;
        if (valuesAt >= masters) return 0;
        int32_t values[100];
        for (int i = 0; i < 100; ++i) values[i] = static_cast<int32_t>(GetLE(p + 4 * i, 4, true));
        DkfValuesToMaster(values, &font->masters.records[valuesAt++]);
        return 1;
      }
      default:
        return 1;
    }
  };
  return ReadGroup(r, kTagMastersEnd, handle);
}

}  // namespace fontlib
