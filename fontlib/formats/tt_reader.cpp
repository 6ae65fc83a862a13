#include "fontlib/formats/tt_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "bytes/tag.h"
#include "bytes/text_conversion.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/layout/apple_kerning.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"
#include "sfnt/table_directory.h"
#include "truetype/cmap_table.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/name_table.h"
#include "truetype/os2_table.h"
#include "truetype/post_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"
#include "truetype/ttf_file.h"

namespace fontlib {

using truetype::TTGLYPH;

namespace {

constexpr int32_t kMaxPoints = 32767;
constexpr int32_t kMaxCompositeDepth = 8;
// Progress is reported about this many times per pass over the glyphs.
constexpr int32_t kProgressReports = 110;
// The standard stems the hints of an autohinted font give it, per direction.
constexpr int32_t kMostStandardStems = 6;
constexpr uint16_t kLanguages[] = {1033, 2057, 3081, 4105, 5129, 0};
constexpr uint16_t kAnyLanguage = 0xFFFF;
enum : uint32_t { kArgsAreOffsets = 0x0002, kOneScale = 0x0008, kXYScale = 0x0040, kTwoByTwo = 0x0080 };

// Halves go down: ceil(x - 0.5), held to 32 bits.
int32_t RoundDown(double x) {
  double r = std::ceil(x - 0.5);
  return std::isfinite(r) ? static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0)) : 0;
}
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

const truetype::TTNameRecord* FindName(const truetype::nameTABLE* names, uint16_t platform, uint16_t language, uint16_t id) {
  if (names == nullptr) return nullptr;
  for (int32_t i = 0; i < names->GetRecordCount(); ++i) {
    const truetype::TTNameRecord* r = names->GetRecord(static_cast<uint16_t>(i));
    if (r != nullptr && r->platformId == platform && r->nameId == id && (language == kAnyLanguage || r->languageId == language)) return r;
  }
  return nullptr;
}

std::string TextOf(const truetype::TTNameRecord* record) {
  if (record == nullptr || record->GetText() == nullptr) return {};
  return bytes::WideToUtf8(record->GetText());
}

// Walks one closed contour that starts on an on-curve point, into quadratic nodes or cubics
// through the reader's one run fitter.
void EmitContour(SIMPLE_ITERATOR& out, QUAD_RUN_FITTER& fitter, std::span<const truetype::TTPoint> points, bool cubic) {
  auto at = [](const truetype::TTPoint& p) { return POINT(p.x, p.y); };
  auto on = [](const truetype::TTPoint& p) { return (p.flags & 1) != 0; };
  if (cubic) {
    fitter.target = &out;
    fitter.Start(at(points[0]), 0);
    for (size_t i = 1; i < points.size(); ++i) fitter.AddPoint(at(points[i]), on(points[i]));
    fitter.Finish();
    return;
  }
  out.MoveTo(at(points[0]), 0);
  // Quadratic pieces in doubled coordinates, so that implied midpoints stay exact.
  POINT from = at(points[0]).Scale(2);
  bool haveControl = false;
  POINT control;
  for (size_t i = 1; i <= points.size(); ++i) {
    const truetype::TTPoint& p = points[i % points.size()];
    const POINT doubled = at(p).Scale(2);
    if (on(p)) {
      if (haveControl) {
        out.QuadTo(SHORTSPLINE(from, control, doubled), 1);
      } else if (i < points.size()) {
        out.LineTo(at(p));
      }
      from = doubled;
      haveControl = false;
    } else {
      if (haveControl) {
        const POINT middle = POINT::Sum(control, doubled).Divide(2);
        out.QuadTo(SHORTSPLINE(from, control, middle), 0);
        from = middle;
      }
      control = doubled;
      haveControl = true;
    }
  }
  out.Close();
}

// Puts one contour's points into `c`, rotated to start on an on-curve point; a contour
// without one gets the midpoint of its first and last point in front. False when it has
// fewer than two points and is left out.
bool ContourFrom(std::span<const truetype::TTPoint> points, bool reversed, std::vector<truetype::TTPoint>& c) {
  c.assign(points.begin(), points.end());
  if (reversed) std::reverse(c.begin() + 1, c.end());
  auto k = std::find_if(c.begin(), c.end(), [](const truetype::TTPoint& p) { return p.flags & 1; });
  if (k == c.end()) {
    if (c.size() >= 2) {
      truetype::TTPoint middle;
      middle.flags = 1;
      middle.x = static_cast<int16_t>((c.front().x + c.back().x) / 2);
      middle.y = static_cast<int16_t>((c.front().y + c.back().y) / 2);
      c.insert(c.begin(), middle);
    }
  } else {
    std::rotate(c.begin(), k, c.end());
  }
  return c.size() >= 2;
}

}  // namespace

TrueTypeReader::TrueTypeReader(std::span<const uint8_t> file, uint32_t start) : file_(file), start_(start) {}

TrueTypeReader::~TrueTypeReader() = default;

int32_t TrueTypeReader::Scaled(double value) const { return RoundDown(value * scale_); }

truetype::headTABLE* TrueTypeReader::LoadModel() {
  if (!model_) {
    // The stream stays with the model, which may load glyph data when it is asked for.
    stream_ = std::make_unique<truetype::TTF_FILE_RAM>(file_.data(), static_cast<int32_t>(std::min<size_t>(file_.size(), INT32_MAX)));
    model_ = std::make_unique<truetype::TTF>();
    model_->SetBaseOffset(start_);
    model_->LoadFrom(stream_.get());
  }
  return model_->GetHead();
}

int32_t TrueTypeReader::GlyphCountInFile(const truetype::headTABLE* head) const {
  // 'maxp' may claim more glyphs than the 'loca' table present in the file can place: only
  // those the file's bytes locate are read, so a short file never makes a large font.
  const truetype::TTF_TABLE* loca = model_->GetTable(truetype::kIdLoca);
  if (loca == nullptr || loca->GetOffset() >= file_.size()) return 0;
  const uint64_t bytesPresent = std::min<uint64_t>(loca->GetLength(), file_.size() - loca->GetOffset());
  const uint64_t entries = bytesPresent / (head->indexToLocFormat == 0 ? 2 : 4);
  return static_cast<int32_t>(std::min<uint64_t>(model_->GetGlyphCount(), entries > 0 ? entries - 1 : 0));
}

int32_t TrueTypeReader::ReadNamesAndMetrics(FONT* font) {
  truetype::headTABLE* head = LoadModel();
  if (head == nullptr || head->unitsPerEm == 0) return 1;
  fileUnitsPerEm_ = head->unitsPerEm;
  scale_ = static_cast<double>(font->info.unitsPerEm) / fileUnitsPerEm_;
  ReadNames(font);
  ReadMetrics(font);
  return 0;
}

void TrueTypeReader::ReadKerning(FONT* font) {
  if (LoadModel() == nullptr) return;
  const truetype::TTF_TABLE* table = model_->GetKern();
  const uint8_t* data = nullptr;
  const uint32_t length = table != nullptr ? table->GetData(&data) : 0;
  if (data == nullptr || length == 0) return;
  layout::AATKerningReader reader;
  reader.Init({data, length});
  try {
    // Without a layout only the pair lists are kept; class-based subtables are the layout's.
    reader.ReadKernTable(font, nullptr, 0, nullptr);
  } catch (const OT_EXCEPTION&) {
    // The subtables read before the cut stay.
  }
  const int32_t masters = font->design != nullptr ? font->design->Masters() : 1;
  for (const auto& subtable : reader.subtables) {
    const auto* list = dynamic_cast<const layout::CAATKerningTableFmt0*>(subtable.get());
    if (list == nullptr) continue;
    for (const auto& pair : list->pairs) {
      GLYPH* glyph = font->GetGlyph(pair.left);
      if (glyph == nullptr || pair.value == 0) continue;
      PAIR_REQUEST request;
      request.partner = pair.right;
      request.value = Scaled(pair.value);
      for (request.master = 0; request.master < masters; ++request.master) glyph->SetKerningPair(request);
    }
  }
}

std::vector<int32_t> TrueTypeReader::DamagedGlyphs() const {
  const truetype::glyfTABLE* glyf = model_ ? model_->GetGlyf() : nullptr;
  return glyf != nullptr ? glyf->DamagedGlyphs() : std::vector<int32_t>();
}

int32_t TrueTypeReader::ReadFont(FONT** fontSlot, Progress progress, uint32_t options) {
  std::unique_ptr<FONT> created;
  if (*fontSlot == nullptr) created = std::make_unique<FONT>(1);
  FONT* font = created ? created.get() : *fontSlot;
  truetype::headTABLE* head = LoadModel();
  if (head == nullptr || head->unitsPerEm == 0) return 1;
  if ((options & kTTGlyphLimit) && model_->GetGlyphCount() > 1000) return 2;
  // Beside CFF outlines the units and the TrueType block are those the CFF reader set.
  const bool besideCff = (options & kTTBesideCff) != 0;
  if (!besideCff) {
    font->info.unitsPerEm = (options & kTTThousandUnits) ? 1000 : head->unitsPerEm;
    font->ttInfo.Reset(head->unitsPerEm);
  }
  if (ReadNamesAndMetrics(font) != 0) return 1;
  if (options & kTTKeepData) ReadTrueTypeInfo(font);
  if (options & (kTTKeepTables | kTTKeepLayoutTables)) KeepRawTables(font, options);
  ReadRevision(font, *head);
  const int32_t count = besideCff ? 0 : GlyphCountInFile(head);
  if (!besideCff) {
    ReadGlyphs(font, count, progress, options);
    NameGlyphsFromPost(font);
  }
  if (options & kTTBitmaps) ReadBitmaps(font);
  ReadCharacterMap(font, options);
  if (!besideCff) FinishGlyphNames(font);
  ReadKerning(font);
  if (options & kTTKeepData) ReadDeviceWidths(font);
  if (options & kTTAutohint) AutohintFont(font, count, progress);
  if (options & kTTDropEmpty) DropEmptyGlyphs(font);
  if (!(options & kTTKeepData) && !besideCff) font->ttInfo.RescaleForUnitsPerEm(font->info.unitsPerEm);
  if (created) *fontSlot = created.release();
  return 0;
}

void TrueTypeReader::ReadRevision(FONT* font, const truetype::headTABLE& head) {
  // The revision as major.minor, the minor in thousandths without trailing zeros.
  font->info.versionMajor = static_cast<uint16_t>(head.fontRevision >> 16);
  int32_t minor = RoundDown((head.fontRevision & 0xFFFF) / 65.535);
  for (int i = 0; i < 3 && minor != 0 && minor % 10 == 0; ++i) minor /= 10;
  font->info.versionMinor = static_cast<uint16_t>(minor);
  // The creation year (UTC); seconds counted from 1904, dates out of any calendar ignored.
  constexpr uint64_t kSecondsTo1970 = 2082844800;
  const uint64_t seconds = (uint64_t{head.created.high} << 32) | head.created.low;
  if (seconds < (uint64_t{1} << 40)) {
    std::tm utc{};
    const std::time_t createdAt = static_cast<std::time_t>(static_cast<int64_t>(seconds) - static_cast<int64_t>(kSecondsTo1970));
    if (gmtime_r(&createdAt, &utc) != nullptr) font->info.year = static_cast<uint16_t>(utc.tm_year + 1900);
  }
}

void TrueTypeReader::KeepRawTables(FONT* font, uint32_t options) {
  if (start_ >= file_.size()) return;
  const std::span<const uint8_t> member = file_.subspan(start_);
  const sfnt::OffsetTable header = sfnt::ParseOffsetTable(member);
  const sfnt::TableDirectory directory =
      sfnt::ParseTableDirectory(header, member.subspan(std::min<size_t>(sfnt::kOffsetTableSize, member.size())), file_.size());
  for (const sfnt::DirectoryEntry& entry : directory.entries) {
    const bool layout = entry.tag == bytes::Tag("GDEF") || entry.tag == bytes::Tag("GPOS") || entry.tag == bytes::Tag("GSUB");
    // 'mort' reaches the font through the layout conversion, which is always on here.
    if (entry.tag == bytes::Tag("DSIG") || entry.tag == bytes::Tag("CFF ") || entry.tag == bytes::Tag("mort")) continue;
    if (!(options & kTTKeepTables) && !layout) continue;
    if (!entry.inBounds) continue;
    auto* table = new STORED_TABLE();
    for (int k = 0; k < 4; ++k) table->tag[k] = static_cast<char>(entry.tag >> (24 - 8 * k));
    const auto bytes = file_.subspan(entry.offset, entry.length);
    table->data.assign(bytes.begin(), bytes.end());
    font->storedTables.Append(&table, 1);
  }
}

void TrueTypeReader::ReadGlyphs(FONT* font, int32_t count, Progress progress, uint32_t options) {
  ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  glyphs.Reserve(glyphs.count + count);
  if (progress != nullptr) {
    // Autohinting after the read takes a second pass over the glyphs.
    int32_t range[2] = {0, (options & kTTAutohint) ? 2 * count : count};
    progress(2, reinterpret_cast<intptr_t>(range));
  }
  const int32_t step = std::max(1, count / kProgressReports);
  counterclockwise_.assign(static_cast<size_t>(glyphs.count), false);
  for (int32_t i = 0; i < count; ++i) {
    TTGLYPH* source = model_->GetGlyph(i);
    GLYPH* glyph = source != nullptr ? ReadGlyph(font, source, options, 0) : nullptr;
    if (glyph != nullptr && corners_.size() > 1) glyph = AddVariedMasters(font, *source, static_cast<uint32_t>(i), glyph, options);
    bool counterclockwise = false;
    if (glyph != nullptr && glyph->nodeCount > 0) {
      // Outlines are built without smooth groups; they are computed here, once per glyph.
      // Both this and the direction walk the nodes in order, so no node index is made.
      if (!(options & kTTNoSmoothGroups)) glyph->ComputeSmoothFlags(0);
      // TrueType outer contours run clockwise; the library's run the other way.
      if (options & kTTOuterDirection) {
        bool topShared = false;
        const bool clockwise = glyph->GetOuterDirection(0, &topShared) != 0;
        if (clockwise) glyph->ReverseContours();
        // A cubic outline turned round keeps its points and its path order reversed: when one
        // path alone reaches the top, that path now runs the other way (its area, summed
        // exactly, changes sign), and the hinter need not ask again.
        counterclockwise = (options & kTTCubic) && !(clockwise && topShared);
      }
    }
    counterclockwise_.push_back(counterclockwise);
    glyphs.Append(&glyph, 1);
    if (progress != nullptr && i % step == 0 && progress(1, i) != 0) break;
  }
  // Every master starts with the font-wide values read into the first.
  for (size_t m = 1; m < corners_.size(); ++m) font->masters.records[m] = font->masters.records[0];
}

void TrueTypeReader::AutohintFont(FONT* font, int32_t count, Progress progress) {
  font->MeasureAlignmentZones();
  font->AutohintGlyphs(0, progress, count, std::max(1, count / kProgressReports), &counterclockwise_);
  font->BuildAlignmentZones();
  font->Autohint(0, kMostStandardStems, kMostStandardStems, 0, nullptr);
}

void TrueTypeReader::DropEmptyGlyphs(FONT* font) {
  ITEMARRAY<GLYPH*>& glyphs = *font->glyphs;
  std::vector<int32_t> renumbered(static_cast<size_t>(glyphs.count), -1);
  int32_t kept = 0;
  for (int32_t i = 0; i < glyphs.count; ++i) {
    GLYPH* glyph = glyphs.data[i];
    const bool empty = glyph == nullptr || (glyph->nodeCount == 0 && glyph->advances[0].x == 0 &&
                                            (glyph->components == nullptr || glyph->components->count == 0));
    if (empty) {
      delete glyph;
      continue;
    }
    renumbered[static_cast<size_t>(i)] = kept;
    glyphs.data[kept++] = glyph;
  }
  const int32_t before = glyphs.count;
  glyphs.count = kept;
  // Pairs with and components of a removed glyph go with it: it drew nothing.
  for (int32_t i = 0; i < kept; ++i) {
    GLYPH* glyph = glyphs.data[i];
    glyph->RemapPairGlyphs(renumbered.data(), before);
    while (glyph->FindKerningPair(-1) >= 0) glyph->RemovePair(-1);
    while (glyph->FindPair2(-1) >= 0) glyph->RemovePair2(-1);
    for (int32_t k = glyph->components != nullptr ? glyph->components->count - 1 : -1; k >= 0; --k) {
      if (glyph->components->data[k].glyph < 0) glyph->components->Remove(k, 1, true);
    }
  }
}

GLYPH* TrueTypeReader::ReadGlyph(FONT* font, TTGLYPH* source, uint32_t options, int32_t depth) {
  auto glyph = std::make_unique<GLYPH>(1);
  glyph->advances[0].x = Clamp16(Scaled(source->advanceWidth));
  if (source->advanceHeight != 0) {
    glyph->advances[0].y = Clamp16(Scaled(source->yMax + source->tsb));
    glyph->bottoms[0] = Clamp16(Scaled(source->yMax + source->tsb - source->advanceHeight));
  }
  if (source->GetKind() == truetype::kGlyphEmpty) return glyph.release();
  if (options & kTTKeepData) CopyGlyphData(glyph.get(), *source);
  const int32_t glyphCount = model_->GetGlyphCount();
  bool keep = source->GetKind() == truetype::kGlyphComposite && !(options & kTTDecompose) && depth < kMaxCompositeDepth &&
              source->GetComponentCount() > 0;
  // A first component placed by point matching and skewing transforms have no component
  // form here; later components may be placed on the points of those before them.
  keep = keep && (source->GetComponent(0).flags & kArgsAreOffsets);
  bool matching = false;
  for (int32_t k = 0; keep && k < source->GetComponentCount(); ++k) {
    const truetype::TTComponent& c = source->GetComponent(k);
    keep = !((c.flags & kTwoByTwo) && (c.xy != 0 || c.yx != 0)) && c.glyphIndex < glyphCount &&
           GlyphAt(c.glyphIndex) != nullptr;
    matching = matching || !(c.flags & kArgsAreOffsets);
  }
  if (keep) {
    glyph->components = new GlyphComponents();
    // The points of the simple components placed so far, in the composite's file coordinates.
    std::vector<std::pair<int32_t, int32_t>> matched;
    for (int32_t k = 0; keep && k < source->GetComponentCount(); ++k) {
      const truetype::TTComponent& c = source->GetComponent(k);
      TTGLYPH* part = GlyphAt(c.glyphIndex);
      double sx = 1.0, sy = 1.0;
      if (c.flags & kOneScale) sx = sy = c.scale / 16384.0;
      if (c.flags & (kXYScale | kTwoByTwo)) {
        sx *= c.xx / 16384.0;
        sy *= c.yy / 16384.0;
      }
      double dx = c.argument1, dy = c.argument2;
      const bool simple = part->GetKind() == truetype::kGlyphSimple;
      if (!(c.flags & kArgsAreOffsets)) {
        // Point matching: the component's point argument 2 lands on matched point argument 1;
        // numbers out of range place it at (0, 0).
        const int32_t from = static_cast<uint16_t>(c.argument1), to = static_cast<uint16_t>(c.argument2);
        dx = dy = 0;
        if (simple && from < static_cast<int32_t>(matched.size()) && to < part->GetPointCount()) {
          dx = matched[static_cast<size_t>(from)].first - part->points[static_cast<size_t>(to)].x;
          dy = matched[static_cast<size_t>(from)].second - part->points[static_cast<size_t>(to)].y;
        }
      }
      if (matching && simple) {
        // A point number is 16 bits: later points could never be named.
        for (size_t p = 0; p < part->points.size() && matched.size() <= 0xFFFF; ++p) {
          matched.emplace_back(RoundDown(part->points[p].x * sx) + static_cast<int32_t>(dx),
                               RoundDown(part->points[p].y * sy) + static_cast<int32_t>(dy));
        }
      }
      if (part->GetKind() == truetype::kGlyphComposite) {
        std::unique_ptr<GLYPH> inner(ReadGlyph(font, part, options, depth + 1));
        if (inner->nodeCount > 0 || inner->components == nullptr) {
          keep = false;
          break;
        }
        // Each inner component is placed by the outer one: its scale and its offset are
        // both multiplied by the outer scale (a flip mirrors the offset too), then moved.
        for (int32_t j = 0; j < inner->components->count; ++j) {
          COMPONENT copy = inner->components->data[j];
          copy.scales[0] = DPOINT(copy.scales[0].x * sx, copy.scales[0].y * sy);
          copy.offsets[0] = SHORTPOINT(Clamp16(RoundDown(copy.offsets[0].x * sx) + Scaled(dx)),
                                       Clamp16(RoundDown(copy.offsets[0].y * sy) + Scaled(dy)));
          glyph->components->Append(&copy, 1);
        }
        continue;
      }
      // Library outlines start at the left side bearing: the offset follows the shift, as
      // the component's scale places it.
      dx += (part->xMin - part->lsb) * sx;
      COMPONENT component;
      component.Init();
      component.glyph = c.glyphIndex;
      component.scales[0] = DPOINT(sx, sy);
      component.offsets[0] = SHORTPOINT(Clamp16(Scaled(dx)), Clamp16(Scaled(dy)));
      glyph->components->Append(&component, 1);
    }
    if (keep) return glyph.release();
    delete glyph->components;
    glyph->components = nullptr;
  }
  // Components come as they stand in the master being read; a simple glyph is read as it is.
  std::optional<TTGLYPH> decomposed;
  TTGLYPH* flat = source;
  if (source->GetKind() == truetype::kGlyphComposite) {
    decomposed.emplace(*source);
    decomposed->Decompose([this](uint16_t part) { return GlyphAt(part); });
    flat = &*decomposed;
  }
  // One point buffer for every glyph of the font, grown to the largest glyph read; an outline
  // of more than kMaxPoints points is not read.
  const int32_t wanted = flat->GetPointCount();
  if (wanted <= kMaxPoints && pointBuffer_.size() < static_cast<size_t>(wanted)) pointBuffer_.resize(static_cast<size_t>(wanted));
  const int32_t n = wanted <= kMaxPoints ? flat->GetScaledPoints(pointBuffer_.data(), wanted, font->info.unitsPerEm) : 0;
  const std::span<const truetype::TTPoint> points(pointBuffer_.data(), static_cast<size_t>(std::max(n, 0)));
  if (points.empty()) return glyph.release();
  if (!fitter_) {
    fitter_ = std::make_unique<QUAD_RUN_FITTER>(nullptr);
    fitter_->rememberRuns = true;
  }
  SIMPLE_ITERATOR out(glyph.get());
  // Every outline read gets its smooth groups computed afresh from its points.
  out.markSmoothJoins = false;
  out.Begin();
  // Contours end where their end points say; the first end out of order or out of range
  // ends the outline.
  size_t first = 0;
  for (uint16_t end : flat->endPoints) {
    if (end >= points.size() || end < first) break;
    const std::span<const truetype::TTPoint> slice = points.subspan(first, size_t{end} + 1 - first);
    first = size_t{end} + 1;
    const bool reversed = (options & kTTReversed) != 0, cubic = (options & kTTCubic) != 0;
    if (!reversed && slice.size() >= 2 && (slice[0].flags & 1)) {
      // Already in order and starting on the curve: walked where it stands.
      EmitContour(out, *fitter_, slice, cubic);
    } else if (ContourFrom(slice, reversed, contourBuffer_)) {
      EmitContour(out, *fitter_, contourBuffer_, cubic);
    }
  }
  out.End();
  return glyph.release();
}

void TrueTypeReader::ReadNames(FONT* font) {
  const truetype::nameTABLE* names = model_->GetName();
  uint16_t platform = 0, language = kAnyLanguage;
  bool found = false;
  for (uint16_t p : {3, 1}) {
    for (uint16_t l : kLanguages) {
      const truetype::TTNameRecord* r = FindName(names, p, l, 1);
      if (r == nullptr) continue;
      if (!TextOf(r).empty()) platform = p, language = l, found = true;
      break;
    }
    if (found) break;
  }
  if (!found) {
    platform = !TextOf(FindName(names, 3, kAnyLanguage, 1)).empty() ? 3 : 1;
    found = !TextOf(FindName(names, platform, kAnyLanguage, 1)).empty();
  }
  FONT_INFO& info = font->info;
  auto text = [&](uint16_t id) { return TextOf(FindName(names, platform, language, id)); };
  auto set = [&](char** slot, const std::string& value) {
    if (!value.empty()) SetString(slot, value.c_str());
  };
  if (!found) {
    SetString(&info.familyName, "UntitledTrueType");
    SetString(&info.fontName, "UntitledTrueType");
  } else {
    struct Field {
      uint16_t id;
      char* FONT_INFO::*slot;
    };
    static const Field kFields[] = {
        {1, &FONT_INFO::familyName}, {2, &FONT_INFO::styleName}, {0, &FONT_INFO::copyright},
        {3, &FONT_INFO::uniqueIdentifier}, {5, &FONT_INFO::versionRecord}, {7, &FONT_INFO::trademark},
        {8, &FONT_INFO::manufacturer}, {9, &FONT_INFO::designer}, {10, &FONT_INFO::description},
        {11, &FONT_INFO::vendorURL}, {12, &FONT_INFO::designerURL}, {13, &FONT_INFO::licence},
        {14, &FONT_INFO::licenceURL}, {16, &FONT_INFO::typographicFamily}, {17, &FONT_INFO::typographicStyle},
        {19, &FONT_INFO::sampleText},
    };
    for (const Field& f : kFields) set(&(info.*f.slot), text(f.id));
    if (info.copyright != nullptr) info.DeriveVendor();
    std::string full = TextOf(FindName(names, 1, kAnyLanguage, 4));
    set(&info.fullName, full.empty() ? text(4) : full);
    std::string postscript = text(6);
    if (postscript.empty()) postscript = TextOf(FindName(names, 1, kAnyLanguage, 6));
    if (postscript.empty()) {
      // A family name of control characters only is stored as none.
      std::string made = std::string(info.familyName != nullptr ? info.familyName : "").substr(0, 254);
      if (info.styleName != nullptr) made += std::string("-") + info.styleName;
      for (char c : made) {
        if (static_cast<unsigned char>(c) > 32) postscript.push_back(c);
      }
    }
    set(&info.fontName, postscript);
    const std::string compatible = TextOf(FindName(names, 1, kAnyLanguage, 18));
    set(&info.compatibleFullName, compatible);
    set(&info.appleName, compatible);
  }
  SetString(&info.msMenuName, info.familyName);
  if (info.appleName == nullptr) SetString(&info.appleName, info.familyName);
  if (const truetype::postTABLE* post = model_->GetPost()) {
    info.underlineThickness = Clamp16(Scaled(post->underlineThickness));
    info.underlinePosition = Clamp16(Scaled(post->underlinePosition) - info.underlineThickness / 2);
    info.italicAngle = post->italicAngle / 65536.0;
  }
}

void TrueTypeReader::ReadMetrics(FONT* font) {
  MASTER_INFO& master = font->masters.records[0];
  TT_INFO& tt = font->ttInfo;
  const truetype::headTABLE* head = model_->GetHead();
  const truetype::hheaTABLE* hhea = model_->GetHhea();
  if (hhea != nullptr) {
    tt.lineGap = hhea->lineGap;
    tt.ascender = hhea->ascender;
    tt.descender = hhea->descender;
  }
  const auto* os2 = dynamic_cast<const truetype::OS2TABLE*>(model_->GetOS2());
  if (os2 == nullptr) {
    master.xHeight = master.capHeight = -1;
    if (hhea != nullptr) {
      master.ascender = Scaled(hhea->ascender);
      master.descender = Scaled(hhea->descender);
    }
    if (head != nullptr && (head->macStyle & 2) && font->info.italicAngle == 0) font->info.italicAngle = -12;
    tt.typoAscender = tt.ascender;
    tt.typoDescender = tt.descender;
    tt.typoLineGap = tt.lineGap;
    if (head != nullptr) {
      tt.winDescent = static_cast<uint16_t>(std::clamp(-int32_t{head->yMin}, 0, 65535));
      tt.winAscent = static_cast<uint16_t>(std::clamp(int32_t{head->yMax}, 0, 65535));
    }
    return;
  }
  ReadOs2Info(font, *os2);
  font->info.weightClass = os2->usWeightClass;
  font->info.styleFlags = os2->fsSelection;
  master.ascender = Scaled(os2->sTypoAscender);
  master.descender = Scaled(os2->sTypoDescender);
  if (os2->version >= 2) {
    master.xHeight = Scaled(os2->sxHeight);
    master.capHeight = Scaled(os2->sCapHeight);
  } else {
    master.xHeight = master.capHeight = -1;
  }
  std::memcpy(font->info.panose, os2->panose, sizeof font->info.panose);
  // The vendor code without trailing spaces or control characters.
  int32_t length = 4;
  while (length > 0 && os2->achVendID[length - 1] <= 32) --length;
  std::memset(font->info.vendorCode, 0, sizeof font->info.vendorCode);
  std::memcpy(font->info.vendorCode, os2->achVendID, static_cast<size_t>(length));
  const uint8_t kind = os2->panose[0], proportion = os2->panose[3];
  if (kind >= 2 && kind <= 5) font->info.isFixedPitch = proportion == ((kind == 2 || kind == 4) ? 9 : 3);
  master.forceBold = (os2->fsSelection & 0x20) ? 1 : 0;
}

}  // namespace fontlib
