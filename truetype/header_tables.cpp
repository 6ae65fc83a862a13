/*
 * Reads, resets, recomputes and writes the fixed-layout sfnt tables head, bhed, hhea, vhea and
 * maxp, and moves the hmtx and vmtx metrics between bytes and glyph objects. The header fields
 * pass through the sfnt layer's field lists in both directions, so reading and writing share one
 * order. The glyf table's glyphs are the shared state: loading maxp creates them, loading a metric
 * table fills in their advances and bearings, and the UpdateFromGlyphs methods derive boxes,
 * extremes and counts from them. A metric table needs its header loaded first, because the count
 * of long metrics decides how its bytes divide. FixChecksumAdjustment comes last, on the finished
 * file.
 */
#include "truetype/header_tables.h"

#include <algorithm>

#include "bytes/reader.h"
#include "bytes/sfnt_checksum.h"
#include "bytes/writer.h"
#include "sfnt/head_table.h"
#include "sfnt/table_directory.h"
#include "sfnt/table_fields.h"
#include "truetype/glyf_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"

namespace truetype {
namespace {

// The smallest size Load accepts; a longer table passes and its extra bytes are not read.
constexpr uint32_t kHeadSize = sfnt::kHeadSize;
constexpr uint32_t kMetricsHeaderSize = sfnt::kHheaSize;
constexpr uint32_t kTrueTypeMaxpVersion = 0x00010000;

// The glyf table of the table's font when it has been read or created.
glyfTABLE* ActiveGlyf(const TTF_TABLE* table) {
  const TTF* font = table->Font();
  glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  // A glyf table still in the listed state gives null, like a missing font or table, so callers
  // need one test and keep their stored fields instead of deriving them from glyphs that are not
  // there yet.
  return glyf && glyf->GetState() != kTTListed ? glyf : nullptr;
}

// The head table's fields through the sfnt layer's field list; the dates are MacDate here.
struct HeadFieldReader {
  bytes::Reader& r;
  template <class T>
  void operator()(T& field) {
    sfnt::Take(r, field);
  }
  // Overload resolution prefers this exact non-template match for the two dates; every other field
  // type goes to the template above. The high half comes first in the file.
  void operator()(MacDate& d) {
    d.high = r.U32();
    d.low = r.U32();
  }
};

struct HeadFieldWriter {
  bytes::Writer& w;
  template <class T>
  void operator()(const T& field) {
    // The FieldWriter made for each field appends to the same `w`, so the bytes gather there in
    // the order of the field list.
    sfnt::FieldWriter{w}(field);
  }
  void operator()(const MacDate& d) {
    w.U32(d.high);
    w.U32(d.low);
  }
};

}  // namespace

// ---- head ----

headTABLE::headTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("head"), parent, length, checksum, offset) {}

headTABLE::headTABLE(uint32_t tag, TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(tag, parent, length, checksum, offset) {}

TTObject* headTABLE::Clone() const { return CloneTable(*this); }

void headTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  // Another kind of table hands over only its TTF_TABLE part. A bhed passes this cast too, being a
  // headTABLE, so the two can be assigned to each other.
  if (const auto* o = dynamic_cast<const headTABLE*>(&other)) {
    version = o->version, fontRevision = o->fontRevision;
    checkSumAdjustment = o->checkSumAdjustment, magicNumber = o->magicNumber;
    flags = o->flags, unitsPerEm = o->unitsPerEm, created = o->created, modified = o->modified;
    xMin = o->xMin, yMin = o->yMin, xMax = o->xMax, yMax = o->yMax;
    macStyle = o->macStyle, lowestRecPPEM = o->lowestRecPPEM;
    fontDirectionHint = o->fontDirectionHint, indexToLocFormat = o->indexToLocFormat;
    glyphDataFormat = o->glyphDataFormat;
  }
}

void headTABLE::Reset() {
  TTF_TABLE::Reset();
  // These values repeat the member initializers in the header, so a fresh table and a reset one
  // agree; change both together. An indexToLocFormat of 1 means 4-byte loca entries, and a
  // fontDirectionHint of 2 is left to right with neutrals.
  version = 0x00010000, fontRevision = 0, checkSumAdjustment = 0, magicNumber = 0x5F0F3CF5;
  flags = 0, unitsPerEm = 2048, created = {}, modified = {};
  xMin = yMin = xMax = yMax = 0;
  macStyle = 0, lowestRecPPEM = 9, fontDirectionHint = 2, indexToLocFormat = 1;
  glyphDataFormat = 0;
}

int32_t headTABLE::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadTableBytes(bytes)) return 0;
  // The size is tested before any field is read, so a short table is refused without leaving the
  // fields half overwritten.
  if (bytes.size() < kHeadSize) {
    error_ = kTTReadFailure;
    return 0;
  }
  bytes::Reader r(bytes.data(), bytes.size());
  sfnt::VisitHeadFields(*this, HeadFieldReader{r});
  return 1;
}

int32_t headTABLE::Save() {
  if (!BeginSave()) return 0;
  // The adjustment is computed over a file in which this field is zero, so zero goes out here and
  // FixChecksumAdjustment fills in the real value once the whole file exists.
  checkSumAdjustment = 0;
  TimeToMacDate(&modified, CurrentTime());
  bytes::Writer w;
  sfnt::VisitHeadFields(static_cast<const headTABLE&>(*this), HeadFieldWriter{w});
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

void headTABLE::UpdateFromGlyphs() {
  const glyfTABLE* glyf = ActiveGlyf(this);
  if (!glyf) return;
  state_ = kTTChanged;
  TimeToMacDate(&modified, CurrentTime());
  // A zero creation date counts as unset; one that is already set survives every update.
  if (created.IsZero()) created = modified;
  // The font box is the union of the boxes of the glyphs that have an outline, or all zero
  // when none has.
  int32_t x0 = 32767, y0 = 32767, x1 = -32767, y1 = -32767;
  bool any = false;
  for (int32_t i = 0; i < glyf->GetChildCount(); ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    // Empty glyphs are left out because a box of zeros would pull the union towards the origin.
    // With them skipped, a single outline spanning 50 to 450 in x gives exactly those limits
    // before the margin is added.
    if (!g || g->kind == kGlyphEmpty) continue;
    any = true;
    x0 = std::min<int32_t>(x0, g->xMin), y0 = std::min<int32_t>(y0, g->yMin);
    x1 = std::max<int32_t>(x1, g->xMax), y1 = std::max<int32_t>(y1, g->yMax);
  }
  if (!any) x0 = y0 = x1 = y1 = 0;
  SetWidenedBox(x0, y0, x1, y1);
}

void headTABLE::SetWidenedBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const TTF* font = Font();
  const int32_t margin = font ? font->GetBoundingBoxMargin() : 0;
  // Sums are made in 32 bits and then limited: a maximum of 32767 with a margin of 10 stays 32767,
  // where a plain cast would wrap to -32759.
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  xMin = clamp16(x0 - margin), yMin = clamp16(y0 - margin);
  xMax = clamp16(x1 + margin), yMax = clamp16(y1 + margin);
}

// Precondition: the stream holds the complete file, this table lies at offset_ in it, and its
// adjustment field was written as zero by Save. The stream's position is put back at the end. A
// failed write is reported only through error_.
void headTABLE::FixChecksumAdjustment(TTF_FILE* stream) {
  if (!stream) return;
  const int32_t saved = stream->Tell();
  const int32_t length = stream->GetLength();
  // Only whole 4-byte words are summed, so a length of 1002 reads 1000 bytes. The max keeps a
  // negative length from turning into a huge size.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max(length, 0)) / 4 * 4);
  stream->Seek(0, 0);
  if (!bytes.empty()) stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  checkSumAdjustment = sfnt::ChecksumAdjustment(bytes::TableChecksum(bytes));
  bytes::Writer w;
  w.U32(checkSumAdjustment);
  stream->Seek(static_cast<int32_t>(offset_ + sfnt::kHeadChecksumAdjustmentOffset), 0);
  if (stream->Write(w.bytes().data(), 4) != 4) error_ = kTTWriteFailure;
  stream->Seek(saved, 0);
}

const char* headTABLE::GetDirectionHintText(int32_t hint) {
  switch (hint) {
    case -2: return "Right to left and neutrals";
    case -1: return "Right to left only";
    case 0: return "Mixed";
    case 1: return "Left to right only";
    case 2: return "Left to right and neutrals";
    // An unknown hint gives an empty string, so the result is never null.
    default: return "";
  }
}

// ---- bhed ----

bhedTABLE::bhedTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : headTABLE(MakeTag("bhed"), parent, length, checksum, offset) {
  // The base class's initializers have already set 9 and 2 by now; Reset has to make the same two
  // replacements after the base Reset.
  lowestRecPPEM = 0;
  fontDirectionHint = 0;
}

TTObject* bhedTABLE::Clone() const { return CloneTable(*this); }

void bhedTABLE::Reset() {
  headTABLE::Reset();
  lowestRecPPEM = 0;
  fontDirectionHint = 0;
}

int32_t bhedTABLE::Save() {
  state_ = kTTChanged;
  TimeToMacDate(&modified, CurrentTime());
  if (created.IsZero()) created = modified;
  int32_t x0 = 32767, y0 = 32767, x1 = 0, y1 = 0;
  bool any = false;
  const glyfTABLE* glyf = ActiveGlyf(this);
  // The null test sits in the loop condition, so without modelled glyphs the loop is skipped and
  // the zero box below applies.
  for (int32_t i = 0; glyf && i < glyf->GetChildCount(); ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    if (!g) continue;
    any = true;
    x0 = std::min<int32_t>(x0, g->xMin), y0 = std::min<int32_t>(y0, g->yMin);
    x1 = std::max<int32_t>(x1, g->xMax), y1 = std::max<int32_t>(y1, g->yMax);
  }
  // Left at its start the box would have its minima above its maxima.
  if (!any) x0 = y0 = x1 = y1 = 0;
  SetWidenedBox(x0, y0, x1, y1);
  // The base Save comes last so that it writes the dates and box set above; it also zeroes
  // checkSumAdjustment and stamps the modified date again.
  return headTABLE::Save();
}

// ---- hhea, vhea ----

void MetricsHeaderTable::CopyHeaderFields(const MetricsHeaderTable& o) {
  version = o.version, ascender = o.ascender, descender = o.descender, lineGap = o.lineGap;
  advanceMax = o.advanceMax, minLeadingBearing = o.minLeadingBearing;
  minTrailingBearing = o.minTrailingBearing, maxExtent = o.maxExtent;
  caretSlopeRise = o.caretSlopeRise, caretSlopeRun = o.caretSlopeRun, caretOffset = o.caretOffset;
  std::copy(o.reserved, o.reserved + 4, reserved);
  metricDataFormat = o.metricDataFormat, numberOfLongMetrics = o.numberOfLongMetrics;
}

void MetricsHeaderTable::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  // The cast is to the shared base, so an hhea can take its fields from a vhea and the other way
  // round.
  if (const auto* o = dynamic_cast<const MetricsHeaderTable*>(&other)) CopyHeaderFields(*o);
}

sfnt::HheaBinding MetricsHeaderTable::Fields() {
  // The binding refers to the members themselves, which is why Load needs no copying back after
  // the visit. The order here must match the members of sfnt::HheaBinding: many have the same
  // type, so a swapped pair would still compile.
  return {version,         ascender,       descender,    lineGap,   advanceMax,
          minLeadingBearing, minTrailingBearing, maxExtent, caretSlopeRise, caretSlopeRun,
          caretOffset,     reserved,       metricDataFormat, numberOfLongMetrics};
}

int32_t MetricsHeaderTable::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadTableBytes(bytes)) return 0;
  if (bytes.size() < kMetricsHeaderSize) {
    error_ = kTTReadFailure;
    return 0;
  }
  bytes::Reader r(bytes.data(), bytes.size());
  sfnt::HheaBinding fields = Fields();
  sfnt::VisitHheaFields(fields, sfnt::FieldReader{r});
  return 1;
}

// The glyph-derived fields are recomputed before writing whenever the glyphs are modelled,
// so that the count of long metrics agrees with the metrics table written after this one.
int32_t MetricsHeaderTable::Save() {
  if (!BeginSave()) return 0;
  if (ActiveGlyf(this)) UpdateFromGlyphs();
  bytes::Writer w;
  sfnt::HheaBinding fields = Fields();
  sfnt::VisitHheaFields(fields, sfnt::FieldWriter{w});
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

hheaTABLE::hheaTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : MetricsHeaderTable(MakeTag("hhea"), parent, length, checksum, offset) {}

TTObject* hheaTABLE::Clone() const { return CloneTable(*this); }

void hheaTABLE::Reset() {
  TTF_TABLE::Reset();
  const TTF* font = Font();
  const headTABLE* head = font ? font->GetHead() : nullptr;
  // The proportions follow the head table's em, so head should have its final unitsPerEm before
  // this runs. The casts drop the fraction: an em of 2048 gives 1536, -348 (from -348.16) and 61
  // (from 61.44).
  const double em = head ? head->unitsPerEm : 2048;
  version = 0x00010000;
  ascender = static_cast<int16_t>(em * 0.75);
  descender = static_cast<int16_t>(em * -0.17);
  lineGap = static_cast<int16_t>(em * 0.03);
  advanceMax = 0, minLeadingBearing = minTrailingBearing = maxExtent = 0;
  caretSlopeRise = 1, caretSlopeRun = 0, caretOffset = 0;
  std::fill(reserved, reserved + 4, 0);
  metricDataFormat = 0, numberOfLongMetrics = 0;
}

void hheaTABLE::UpdateFromGlyphs() {
  const glyfTABLE* glyf = ActiveGlyf(this);
  if (!glyf) return;
  state_ = kTTChanged;
  uint16_t widest = 0;
  int32_t minLsb = 32767, minRsb = 32767, maxExt = 0;
  for (int32_t i = 0; i < glyf->GetChildCount(); ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    if (!g) continue;
    // An advance of 0x8000 or more is negative as a signed number and does not count towards the
    // maximum. Empty glyphs such as spaces do count here, but are left out of the bearings and
    // extents below.
    if (static_cast<int16_t>(g->advanceWidth) > 0) widest = std::max(widest, g->advanceWidth);
    if (g->kind == kGlyphEmpty) continue;
    minLsb = std::min(minLsb, g->GetLsb());
    minRsb = std::min(minRsb, g->GetRsb());
    maxExt = std::max(maxExt, g->GetXExtent());
  }
  advanceMax = widest;
  minLeadingBearing = static_cast<int16_t>(minLsb);
  minTrailingBearing = static_cast<int16_t>(minRsb);
  maxExtent = static_cast<int16_t>(maxExt);
  // Each glyph gets its own long metric; unlike vhea, a run of equal advances at the end is not
  // shortened.
  numberOfLongMetrics = static_cast<uint16_t>(glyf->GetChildCount());
}

vheaTABLE::vheaTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : MetricsHeaderTable(MakeTag("vhea"), parent, length, checksum, offset) {
  // Replaces the shared initializer of 1, so that a new table agrees with Reset.
  caretSlopeRise = 0;
}

TTObject* vheaTABLE::Clone() const { return CloneTable(*this); }

void vheaTABLE::Reset() {
  TTF_TABLE::Reset();
  version = 0x00010000;
  ascender = descender = lineGap = 0;
  advanceMax = 0, minLeadingBearing = minTrailingBearing = maxExtent = 0;
  caretSlopeRise = caretSlopeRun = caretOffset = 0;
  std::fill(reserved, reserved + 4, 0);
  metricDataFormat = 0, numberOfLongMetrics = 0;
}

void vheaTABLE::UpdateFromGlyphs() {
  const glyfTABLE* glyf = ActiveGlyf(this);
  if (!glyf) return;
  state_ = kTTChanged;
  // Version 1.1: the header written from the glyphs.
  version = 0x00011000;
  int32_t tallest = 0, minTsb = 32767, minBsb = 32767, maxExt = 0;
  const int32_t count = glyf->GetChildCount();
  for (int32_t i = 0; i < count; ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    if (!g) continue;
    // The signed reading and the start at 0 mean that a height of 0x8000 or more never raises the
    // maximum. Empty glyphs take part in all four measures here, unlike in hhea.
    tallest = std::max<int32_t>(tallest, static_cast<int16_t>(g->advanceHeight));
    minTsb = std::min(minTsb, g->GetTsb());
    minBsb = std::min(minBsb, g->GetBsb());
    maxExt = std::max(maxExt, g->GetYExtent());
  }
  advanceMax = static_cast<uint16_t>(tallest);
  minLeadingBearing = static_cast<int16_t>(minTsb);
  minTrailingBearing = static_cast<int16_t>(minBsb);
  maxExtent = static_cast<int16_t>(maxExt);
  int32_t longMetrics = count;
  if (count > 0) {
    // A run of equal heights at the end needs only its first long metric, since the reader repeats
    // the last advance. Heights 1000, 900, 900, 900 start at 4 and stop at 2. The count does not
    // fall below 1 while there are glyphs.
    const uint16_t last = glyf->GetGlyph(count - 1)->advanceHeight;
    while (longMetrics > 1 && glyf->GetGlyph(longMetrics - 2)->advanceHeight == last) --longMetrics;
  }
  numberOfLongMetrics = static_cast<uint16_t>(longMetrics);
}

// ---- maxp ----

maxpTABLE::maxpTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(MakeTag("maxp"), parent, length, checksum, offset) {
  version = kTrueTypeMaxpVersion;
}

TTObject* maxpTABLE::Clone() const { return CloneTable(*this); }

void maxpTABLE::Assign(const TTObject& other) {
  TTF_TABLE::Assign(other);
  // The cast limits the assignment to the MaxpFields part; assigning whole objects would also copy
  // the TTF_TABLE base a second time.
  if (const auto* o = dynamic_cast<const maxpTABLE*>(&other))
    static_cast<sfnt::MaxpFields&>(*this) = *o;
}

void maxpTABLE::Reset() {
  TTF_TABLE::Reset();
  static_cast<sfnt::MaxpFields&>(*this) = sfnt::MaxpFields{};
  version = kTrueTypeMaxpVersion;
}

// Version 0.5 (fonts with PostScript outlines) has only the glyph count.
namespace {

// The glyphs the outline tables can hold: no more than a listed loca has locations for (one
// entry more than glyphs), so that a count the file merely claims never decides how much is
// built.
int32_t LocatedGlyphCount(TTF* font, uint16_t claimed) {
  // Without a loca table there is nothing to measure the claim against, so it stands.
  const locaTABLE* loca = font->GetLoca();
  if (!loca) return claimed;
  const headTABLE* head = font->GetHead();
  // Format 0 stores 2-byte entries; any other format, or a missing head, counts as 4. Head must
  // therefore be loaded before maxp for short entries to be recognised.
  const uint32_t entrySize = head && head->indexToLocFormat == 0 ? 2 : 4;
  const uint32_t entries = loca->GetDirectoryLength() / entrySize;
  // The test for zero entries keeps the unsigned subtraction from wrapping. A short loca of 202
  // bytes has 101 entries, so it locates 100 glyphs; a claim of 500 is then cut to 100 and noted
  // as damage.
  const int32_t located = entries > 0 ? static_cast<int32_t>(std::min<uint32_t>(entries - 1, 0xFFFF)) : 0;
  if (claimed <= located) return claimed;
  font->NoteDamage(kTTDamageGlyphCount);
  return located;
}

}  // namespace

int32_t maxpTABLE::Load() {
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadTableBytes(bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  // The length depends on the version just read, so the reader's state is checked after the visit
  // instead of comparing with a fixed size. On failure some fields may already hold new values.
  sfnt::VisitMaxpFields(*this, sfnt::FieldReader{r});
  if (!r.ok()) {
    error_ = kTTReadFailure;
    return 0;
  }
  TTF* font = Font();
  glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  // Glyphs that were already read are not created anew. numGlyphs itself keeps the claimed value
  // even when fewer glyphs are created.
  if (glyf && glyf->GetState() != kTTRead) glyf->CreateGlyphs(LocatedGlyphCount(font, numGlyphs));
  return 1;
}

int32_t maxpTABLE::Save() {
  if (!BeginSave()) return 0;
  const TTF* font = Font();
  const glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  // The count is replaced in a copy, so saving leaves the member numGlyphs as it was.
  sfnt::MaxpFields fields = *this;
  if (glyf) fields.numGlyphs = static_cast<uint16_t>(glyf->GetChildCount());
  bytes::Writer w;
  sfnt::VisitMaxpFields(fields, sfnt::FieldWriter{w});
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

void maxpTABLE::UpdateFromGlyphs() {
  const TTF* font = Font();
  glyfTABLE* glyf = font ? font->GetGlyf() : nullptr;
  if (!glyf || glyf->GetState() == kTTListed) return;
  state_ = kTTChanged;
  // Zeroed first so that a maximum can also shrink after glyphs change. The maxp fields not named
  // in this method keep their stored values.
  maxPoints = maxContours = maxCompositePoints = maxCompositeContours = 0;
  maxSizeOfInstructions = maxComponentElements = maxComponentDepth = 0;
  // The instruction maximum covers these two programs as well as the glyphs' own. Sizes are capped
  // before narrowing: 70000 becomes 65535, where a bare cast would give 4464.
  for (const TTF_TABLE* program : {font->GetFpgm(), font->GetPrep()})
    if (program) maxSizeOfInstructions = std::max<uint16_t>(maxSizeOfInstructions,
                                                            static_cast<uint16_t>(std::min<uint32_t>(program->GetData(nullptr), 0xFFFF)));
  // Measured once for the whole font, then indexed by glyph number; composites take their totals
  // from here, while simple glyphs use their own fields.
  const glyfTABLE::Measures measures = glyf->MeasureAll();
  for (int32_t i = 0; i < glyf->GetChildCount(); ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    if (!g) continue;
    if (g->kind == kGlyphSimple) {
      maxContours = std::max(maxContours, static_cast<uint16_t>(g->numberOfContours));
      maxPoints = std::max(maxPoints, static_cast<uint16_t>(g->numPoints));
      maxSizeOfInstructions = std::max(maxSizeOfInstructions, g->instructionLength);
    } else if (g->kind == kGlyphComposite) {
      maxSizeOfInstructions = std::max(maxSizeOfInstructions, measures.instructions[i]);
      maxComponentDepth = std::max(maxComponentDepth, measures.depth[i]);
      maxCompositePoints = std::max(maxCompositePoints, measures.points[i]);
      maxCompositeContours = std::max(maxCompositeContours, measures.contours[i]);
      maxComponentElements = std::max(maxComponentElements, g->numComponents);
    }
  }
}

// ---- hmtx, vmtx ----

MetricsTable::MetricsTable(uint32_t tag, int32_t headerId, TTObject* parent, uint32_t length,
                           uint32_t checksum, uint32_t offset)
    : TTF_TABLE(tag, parent, length, checksum, offset), headerId_(headerId) {}

// `header` is set, possibly to null, even when the answer is false; it may be used without a check
// only after true.
bool MetricsTable::GlyphsModelled(MetricsHeaderTable** header) const {
  const TTF* font = Font();
  *header = font ? dynamic_cast<MetricsHeaderTable*>(font->GetTable(headerId_)) : nullptr;
  return ActiveGlyf(this) && *header && (*header)->GetState() != kTTListed;
}

int32_t MetricsTable::Load() {
  MetricsHeaderTable* header = nullptr;
  // Three outcomes: with glyphs and a loaded header the metrics are read below; with glyphs but no
  // usable header only BeginLoad runs and no advance is set, as the split is unknown; otherwise
  // the base class loads.
  if (!GlyphsModelled(&header)) {
    // Without modelled glyphs (no glyf table) the bytes are kept as they are.
    return ActiveGlyf(this) ? (BeginLoad() ? 1 : 0) : TTF_TABLE::Load();
  }
  if (!BeginLoad()) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadTableBytes(bytes)) return 0;
  bytes::Reader r(bytes.data(), bytes.size());
  glyfTABLE* glyf = ActiveGlyf(this);
  // The header's id also tells the direction, and so which pair of glyph fields this table fills.
  const bool vertical = headerId_ == kIdVhea;
  if (header->numberOfLongMetrics == 0 && glyf->GetChildCount() > 0 && !vertical) {
    if (TTF* font = Font()) font->NoteDamage(kTTDamageNoLongMetrics);
  }
  // Kept outside the loop so that glyphs beyond the long metrics repeat the last advance. Five
  // glyphs with three long metrics take 3 * 4 + 2 * 2 = 16 bytes, and glyphs 3 and 4 share the
  // advance of glyph 2. With no long metrics the advance stays 0.
  uint16_t advance = 0;
  for (int32_t i = 0; i < glyf->GetChildCount(); ++i) {
    if (i < header->numberOfLongMetrics) advance = r.U16();
    const int16_t bearing = r.I16();
    // Glyphs before the point where the bytes run out keep the metrics just read, although the
    // load fails.
    if (!r.ok()) {
      error_ = kTTReadFailure;
      return 0;
    }
    TTGLYPH* g = glyf->GetGlyph(i);
    if (vertical) {
      g->advanceHeight = advance, g->tsb = bearing;
    } else {
      g->advanceWidth = advance, g->lsb = bearing;
    }
  }
  return 1;
}

int32_t MetricsTable::Save() {
  MetricsHeaderTable* header = nullptr;
  if (!GlyphsModelled(&header)) {
    if (ActiveGlyf(this)) return 0;  // the header is missing: nothing to write
    return TTF_TABLE::Save();
  }
  if (!BeginSave()) return 0;
  // Refreshes the count that the loop below relies on. The header's bytes may already be written,
  // so the glyphs must not change between the two saves, or the stored count would no longer match
  // this table.
  header->UpdateFromGlyphs();
  const glyfTABLE* glyf = ActiveGlyf(this);
  const bool vertical = headerId_ == kIdVhea;
  bytes::Writer w;
  for (int32_t i = 0; i < glyf->GetChildCount(); ++i) {
    const TTGLYPH* g = glyf->GetGlyph(i);
    // Mirrors Load: an advance only below the long count, a bearing for each glyph. Leaving
    // advances out is lossless because the count was derived from these same glyphs.
    if (i < header->numberOfLongMetrics) w.U16(vertical ? g->advanceHeight : g->advanceWidth);
    w.I16(vertical ? g->tsb : g->lsb);
  }
  WriteBytes(w.bytes());
  return error_ == kTTNoError;
}

hmtxTABLE::hmtxTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : MetricsTable(MakeTag("hmtx"), kIdHhea, parent, length, checksum, offset) {}

TTObject* hmtxTABLE::Clone() const { return CloneTable(*this); }

// Pairing the tag with kIdVhea is what switches the shared Load and Save to advanceHeight and tsb.
vmtxTABLE::vmtxTABLE(TTObject* parent, uint32_t length, uint32_t checksum, uint32_t offset)
    : MetricsTable(MakeTag("vmtx"), kIdVhea, parent, length, checksum, offset) {}

TTObject* vmtxTABLE::Clone() const { return CloneTable(*this); }

}  // namespace truetype
