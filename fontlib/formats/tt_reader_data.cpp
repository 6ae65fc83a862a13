// The TrueType reader's keeping of TrueType data: the OS/2 values the information block
// holds, the programs, limits, grid-fitting ranges, vertical device metrics and device sizes
// (option kTTKeepData), each glyph's own TrueType record and its device widths.
#include <algorithm>
#include <cstring>

#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "truetype/device_tables.h"
#include "truetype/header_tables.h"
#include "truetype/instruction_tables.h"
#include "truetype/os2_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace fontlib {

namespace {

// The test against this bound is strict, so 29999 bytes is the longest glyph program kept. It also
// keeps the length within the record's 16-bit signed count, which ends at 32767.
constexpr int32_t kMostInstructions = 30000;
constexpr size_t kMostGaspRanges = 100;
// Bits of the font's headFlags. The first lies inside the 16 bits that come from 'head'; the other
// three lie above them, so merging the file's flags can't set or hide them.
enum : uint32_t {
  kHeadInstructionsAlterWidths = 0x10,
  kKeptTrueTypeData = 0x10000,
  kFourLeadingGlyphs = 0x40000,
  kVerticalMetrics = 0x100000,
};

// fsType with its four licence bits reduced to the most restrictive one set.
int32_t EmbeddingFlags(uint16_t fsType) {
  // The bits above the low four pass through unchanged. Bits are tested from 8 downwards and the
  // first hit wins: 0x010C gives rest 0x0100 and returns 0x0108. With none of 8, 4 and 2 set, the
  // value is returned as it is.
  const uint16_t rest = fsType & ~0xFu;
  if (fsType & 8) return rest | 8;
  if (fsType & 4) return rest | 4;
  if (fsType & 2) return rest | 2;
  return fsType;
}

// The table's bytes as an own copy. A missing table gives an empty vector, so assigning the result
// also clears what the field held before.
std::vector<uint8_t> TableBytes(const truetype::TTF_TABLE* table) {
  const uint8_t* data = nullptr;
  const uint32_t length = table != nullptr ? table->GetData(&data) : 0;
  return data != nullptr ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

}  // namespace

void TrueTypeReader::ReadOs2Info(FONT* font, const truetype::OS2TABLE& os2) {
  TT_INFO& tt = font->ttInfo;
  const truetype::headTABLE* head = model_->GetHead();
  tt.weightClass = os2.usWeightClass;
  tt.widthClass = os2.usWidthClass;
  tt.fsType = EmbeddingFlags(os2.fsType);
  tt.fsSelection = static_cast<int16_t>(os2.fsSelection);
  tt.typoAscender = os2.sTypoAscender;
  tt.typoDescender = os2.sTypoDescender;
  tt.typoLineGap = os2.sTypoLineGap;
  tt.subscriptXSize = os2.ySubscriptXSize;
  tt.subscriptYSize = os2.ySubscriptYSize;
  tt.subscriptXOffset = os2.ySubscriptXOffset;
  tt.subscriptYOffset = os2.ySubscriptYOffset;
  tt.superscriptXSize = os2.ySuperscriptXSize;
  tt.superscriptYSize = os2.ySuperscriptYSize;
  tt.superscriptXOffset = os2.ySuperscriptXOffset;
  tt.superscriptYOffset = os2.ySuperscriptYOffset;
  tt.strikeoutSize = os2.yStrikeoutSize;
  tt.strikeoutPosition = os2.yStrikeoutPosition;
  tt.familyClass = os2.sFamilyClass;
  // The sign is turned: an average width of 500 in the table is held as -500.
  tt.avgCharWidth = -int32_t{os2.xAvgCharWidth};
  // The size of the destination sets how much is copied, so the source array must be at least as
  // long.
  std::memcpy(tt.codePageRange, os2.ulCodePageRange, sizeof tt.codePageRange);
  std::memcpy(tt.unicodeRange, os2.ulUnicodeRange, sizeof tt.unicodeRange);
  // Win metrics far from the font's box are taken from the box: a descent stored negative
  // (as unsigned) is negated first.
  const int32_t unitsPerEm = head != nullptr ? head->unitsPerEm : 0;
  int32_t descent = os2.usWinDescent;
  // With 1000 units per em the limit is 59536: a stored 65036 is -500 read as unsigned and becomes
  // 500, while 300 stays. Without 'head' the limit is 65536, which a 16-bit value can't exceed.
  if (descent > 65536 - 6 * unitsPerEm) descent = 65536 - descent;
  int32_t ascent = os2.usWinAscent;
  if (head != nullptr) {
    // The descent counts downwards and yMin upwards, hence the negation. With 1000 units per em
    // and yMin -200, a descent of 5000 is 4800 away, more than 4000, and becomes 200.
    if (std::abs(-descent - head->yMin) > 4 * unitsPerEm) descent = -head->yMin;
    if (std::abs(ascent - head->yMax) > 4 * unitsPerEm) ascent = head->yMax;
  }
  // A box wholly above the baseline can make the descent negative: yMin 50 gives -50, held as 0. A
  // bare cast would wrap it to 65486.
  tt.winDescent = static_cast<uint16_t>(std::clamp(descent, 0, 65535));
  tt.winAscent = static_cast<uint16_t>(std::clamp(ascent, 0, 65535));
}

// Has to run before ReadDeviceWidths, which takes its sizes from the list filled here. Programs
// are replaced even when their table is missing, but the control values, limits and ranges stay as
// they were without theirs.
void TrueTypeReader::ReadTrueTypeInfo(FONT* font) {
  TT_INFO& tt = font->ttInfo;
  if (const auto* cvt = dynamic_cast<const truetype::cvtTABLE*>(model_->GetCvt())) tt.cvt = TableBytes(cvt);
  tt.fpgm = TableBytes(model_->GetFpgm());
  tt.prep = TableBytes(model_->GetPrep());
  if (const truetype::maxpTABLE* maxp = model_->GetMaxp()) {
    // Users of maxpLimits find each limit by its position, so this order must not change.
    const uint16_t limits[6] = {maxp->maxZones, maxp->maxTwilightPoints, maxp->maxStorage,
                                maxp->maxFunctionDefs, maxp->maxInstructionDefs, maxp->maxStackElements};
    std::copy(std::begin(limits), std::end(limits), tt.maxpLimits);
  }
  if (const auto* gasp = dynamic_cast<const truetype::gaspTABLE*>(model_->GetGasp())) {
    // Cleared before the size test, so a table with too many ranges leaves an empty list, not a
    // shortened one.
    tt.gasp.clear();
    if (gasp->ranges.size() <= kMostGaspRanges) {
      for (const truetype::GaspRange& r : gasp->ranges) tt.gasp.push_back({r.rangeMaxPPEM, r.rangeGaspBehavior});
    }
  }
  if (const auto* vdmx = dynamic_cast<const truetype::vdmxTABLE*>(model_->GetVDMX())) {
    // The group of the first 1:1 ratio.
    for (size_t k = 0; k < vdmx->ratios.size(); ++k) {
      const truetype::VdmxRatio& ratio = vdmx->ratios[k];
      if (ratio.xRatio != 1 || ratio.yStartRatio != 1 || ratio.yEndRatio != 1) continue;
      // A negative group index means the ratio's own position picks the group: the ratio at k = 2
      // then takes group 2. A group outside the list leaves the metrics empty.
      const size_t group = ratio.groupIndex >= 0 ? static_cast<size_t>(ratio.groupIndex) : k;
      tt.vdmx.clear();
      if (group < vdmx->groups.size()) {
        for (const truetype::VdmxEntry& e : vdmx->groups[group].entries) tt.vdmx.push_back({e.yPelHeight, e.yMax, e.yMin});
      }
      break;
    }
  }
  const truetype::headTABLE* head = model_->GetHead();
  if (head != nullptr) {
    tt.headFlags |= head->flags;
    tt.lowestRecPPEM = head->lowestRecPPEM;
    tt.fontDirectionHint = head->fontDirectionHint;
  }
  tt.headFlags = (tt.headFlags | kKeptTrueTypeData) & ~kFourLeadingGlyphs;
  if (model_->GetVhea() != nullptr) tt.headFlags |= kVerticalMetrics;
  const auto* hdmx = dynamic_cast<const truetype::hdmxTABLE*>(model_->GetHdmx());
  if (hdmx != nullptr && !hdmx->records.empty()) {
    tt.hdmxSizes.clear();
    // Sizes keep the order of the records, because ReadDeviceWidths pairs size j with record j.
    for (const truetype::HdmxRecord& r : hdmx->records) tt.hdmxSizes.push_back(r.pixelSize);
    tt.hdmxSizesCopy = tt.hdmxSizes;
  } else if (head != nullptr) {
    // Must follow the merge of the file's flags, which would set the bit again. Flags 0x1B have
    // become 0x1001B by now and end as 0x1000B.
    tt.headFlags &= ~kHeadInstructionsAlterWidths;
  }
}

// Values are copied in the file's units, without the reader's scale. An empty source glyph returns
// early and gets no new record.
void TrueTypeReader::CopyGlyphData(GLYPH* glyph, const truetype::TTGLYPH& source) {
  if (glyph == nullptr || source.GetKind() == truetype::kGlyphEmpty) return;
  delete glyph->ttGlyph;
  auto* record = glyph->ttGlyph = new TT_GLYPH_RECORD();
  record->advanceWidth = source.advanceWidth;
  record->leftSideBearing = source.lsb;
  record->advanceHeight = source.advanceHeight;
  record->topSideBearing = source.tsb;
  record->setting = source.linearThreshold;
  record->box.min = SHORTPOINT(source.xMin, source.yMin);
  record->box.max = SHORTPOINT(source.xMax, source.yMax);
  const size_t ends = source.endPoints.size();
  // Capped before the cast: 40000 would otherwise turn into -25536, and the test below would drop
  // the whole array.
  record->endPointCount = static_cast<int16_t>(std::min<size_t>(ends, INT16_MAX));
  if (record->endPointCount > 0) {
    record->endPoints = new uint16_t[static_cast<size_t>(record->endPointCount)];
    std::copy_n(source.endPoints.begin(), record->endPointCount, record->endPoints);
  }
  record->pointCount = static_cast<int16_t>(std::min<size_t>(source.points.size(), INT16_MAX));
  if (record->pointCount > 0) {
    record->points = new TT_POINT[static_cast<size_t>(record->pointCount)];
    for (int16_t p = 0; p < record->pointCount; ++p) {
      const truetype::TTPoint& from = source.points[static_cast<size_t>(p)];
      record->points[p].x = from.x;
      record->points[p].y = from.y;
      record->points[p].flags = static_cast<uint8_t>(from.flags);
    }
  }
  const int32_t instructions = static_cast<int32_t>(source.instructions.size());
  // A program that is too long is left out whole, while the metrics and points already copied stay
  // in the record.
  if (instructions > 0 && instructions < kMostInstructions) {
    record->instructionCount = static_cast<int16_t>(instructions);
    record->instructions = new uint8_t[static_cast<size_t>(instructions)];
    std::copy(source.instructions.begin(), source.instructions.end(), record->instructions);
  }
}

// Turns the table from one row per size into one list per glyph: if glyph 5 is 7 pixels wide in
// the first record and 9 in the second, it gets 7, 9. Only glyphs with a record from CopyGlyphData
// take part. The font's glyph index also picks the column, so glyphs must still stand in file
// order, before DropEmptyGlyphs renumbers them.
void TrueTypeReader::ReadDeviceWidths(FONT* font) {
  const auto* hdmx = dynamic_cast<const truetype::hdmxTABLE*>(model_->GetHdmx());
  const std::vector<uint8_t>& sizes = font->ttInfo.hdmxSizes;
  if (hdmx == nullptr || hdmx->records.empty() || sizes.empty()) return;
  // A glyph keeps at most 255 device widths.
  const size_t count = std::min({sizes.size(), hdmx->records.size(), size_t{255}});
  std::vector<uint8_t> widths(count);
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    GLYPH* glyph = font->glyphs->data[i];
    if (glyph == nullptr || glyph->ttGlyph == nullptr) continue;
    for (size_t j = 0; j < count; ++j) {
      const std::vector<uint8_t>& row = hdmx->records[j].widths;
      // A row too short for this glyph gives 0, which keeps the later widths at the positions of
      // their sizes.
      widths[j] = static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)] : 0;
    }
    glyph->ttGlyph->SetExtraBytes(widths.data(), static_cast<int32_t>(count));
  }
}

}  // namespace fontlib
