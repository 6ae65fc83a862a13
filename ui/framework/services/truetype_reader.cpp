/*
 * Opens a TrueType file, picks the collection member wanted, and turns glyph outlines into move,
 * line and cubic steps scaled to the target em. The constructor fixes the member's offset first,
 * then loads the tables over the file bytes the reader owns. Character queries go from code to
 * glyph index through `GlyphOf`, then to the loaded font, with `Scale` converting the units. Raw
 * table queries bypass the loaded font and go through `Directory` to the file bytes.
 */
#include "ui/framework/services/truetype_reader.h"

#include <algorithm>
#include <tuple>

#include "bytes/tag.h"
#include "bytes/utf.h"
#include "runtime/core/failure.h"
#include "runtime/io/mfile.h"
#include "sfnt/table_directory.h"
#include "truetype/cmap_table.h"
#include "truetype/glyf_table.h"
#include "truetype/header_tables.h"
#include "truetype/name_table.h"
#include "truetype/sfnt_file.h"
#include "truetype/tt_glyph.h"
#include "truetype/ttf_file.h"

namespace ui::framework {
namespace {

constexpr int16_t kErrNotAFont = -108;

// The character maps tried in turn: Unicode (Windows, then Unicode platform), the symbol
// map, then Mac Roman.
constexpr uint16_t kMaps[][2] = {{3, 1}, {0, 3}, {0, 4}, {3, 10}, {3, 0}, {1, 0}};

struct Point {
  Fixed x, y;
};
Point Mid(Point a, Point b) {
  return {static_cast<Fixed>((int64_t{a.x} + b.x) / 2), static_cast<Fixed>((int64_t{a.y} + b.y) / 2)};
}
// The cubic control point 2/3 of the way from an end to the quadratic control point.
Fixed TwoThirds(Fixed end, Fixed control) {
  // From end 0 with control 300 this gives 200; the product is formed in 64 bits before dividing.
  return static_cast<Fixed>(end + (int64_t{control} - end) * 2 / 3);
}

// `OutlineSteps` has no quadratic step, so the curve is raised to the cubic of the same shape.
// `from` must be the point the last step ended on, as CurveTo does not take it.
void QuadTo(OutlineSteps& steps, Point from, Point control, Point to) {
  steps.CurveTo(TwoThirds(from.x, control.x), TwoThirds(from.y, control.y), TwoThirds(to.x, control.x),
                TwoThirds(to.y, control.y), to.x, to.y);
}

constexpr uint32_t kMostMembers = 0x10000;

// The text of the first record matching the four numbers (0x7FFF matches any).
std::string NameText(const truetype::nameTABLE* names, int platform, int encoding, int language, int nameId) {
  if (names == nullptr) return {};
  auto matches = [](int wanted, int have) { return wanted == 0x7FFF || wanted == have; };
  for (int32_t i = 0; i < names->GetRecordCount(); ++i) {
    const truetype::TTNameRecord* r = names->GetRecord(static_cast<uint16_t>(i));
    if (r == nullptr || !matches(platform, r->platformId) || !matches(encoding, r->encodingId) ||
        !matches(language, r->languageId) || !matches(nameId, r->nameId)) {
      continue;
    }
    if (r->IsUnicodePlatform() && r->GetText() != nullptr) return bytes::Utf16ToUtf8(r->GetText());
    return r->GetBytes();
  }
  return {};
}

// A collection member's full name: the first of its Macintosh, Windows (US English), Unicode
// and any other full name of language 0 that is not empty.
std::string MemberFullName(const std::vector<uint8_t>& file, uint32_t offset) {
  truetype::TTF_FILE_RAM stream(const_cast<uint8_t*>(file.data()), static_cast<int32_t>(file.size()));
  truetype::TTF font;
  font.SetBaseOffset(offset);
  if (!font.ReadNameTable(&stream)) return {};
  constexpr int kAny = 0x7FFF, kFullName = 4;
  for (const auto& [platform, encoding, language] :
       {std::tuple{1, 0, 0}, std::tuple{3, kAny, 0x409}, std::tuple{0, kAny, 0}, std::tuple{kAny, kAny, 0}}) {
    std::string name = NameText(font.GetName(), platform, encoding, language, kFullName);
    if (!name.empty()) return name;
  }
  return {};
}

// Where the font to read starts: 0 for a plain font, else the offset of the collection member
// with the wanted full name.
uint32_t MemberOffset(const std::vector<uint8_t>& file, const std::string& wantedName) {
  const sfnt::CollectionHeader collection = sfnt::ReadCollectionHeader(file);
  if (!collection.isCollection) return 0;
  if (!collection.complete || collection.count > kMostMembers) Failure(kErrNotAFont, 0);
  for (const uint32_t offset : collection.memberOffsets) {
    // Offsets past the file's end are skipped instead of failing, so one bad entry does not hide a
    // good member.
    if (offset < file.size() && MemberFullName(file, offset) == wantedName) return offset;
  }
  Failure(kErrFileNotFound, 0);
  return 0;
}

}  // namespace

TrueTypeReader::TrueTypeReader(std::vector<uint8_t> file, Fixed targetUnitsPerEm, const std::string& wantedName)
    : file_(std::move(file)), target_(targetUnitsPerEm) {
  if (file_.size() > 0x7FFFFFFF) Failure(kErrNotAFont, 0);
  member_ = MemberOffset(file_, wantedName);
  const sfnt::TableDirectory directory = Directory();
  if (directory.Find(bytes::Tag("cmap")) == nullptr || directory.Find(bytes::Tag("head")) == nullptr) {
    Failure(kErrNotAFont, 0);
  }
  stream_ = std::make_unique<truetype::TTF_FILE_RAM>(file_.data(), static_cast<int32_t>(file_.size()));
  font_ = std::make_unique<truetype::TTF>();
  font_->SetBaseOffset(member_);
  font_->LoadFrom(stream_.get());
  if (font_->GetCmap() == nullptr || font_->GetHead() == nullptr) Failure(kErrNotAFont, 0);
  // At least 1, because `Scale` divides by it.
  unitsPerEm_ = std::max<int32_t>(font_->GetHead()->unitsPerEm, 1);
}

// Defined here because the header only declares TTF and TTF_FILE_RAM, and unique_ptr needs the
// full types to delete them.
TrueTypeReader::~TrueTypeReader() = default;

Fixed TrueTypeReader::Scale(int32_t units) const {
  // In 64 bits, as units times a 16.16 em can exceed 32. With 2048 units per em and a target of
  // 1000.0, 1024 units become 500.0.
  const int64_t scaled = int64_t{units} * target_;
  // Rounded to the nearest 1/65536, halves away from zero.
  const int64_t half = unitsPerEm_ / 2;
  return static_cast<Fixed>(scaled >= 0 ? (scaled + half) / unitsPerEm_ : -((-scaled + half) / unitsPerEm_));
}

uint16_t TrueTypeReader::GlyphOf(uint32_t code) const {
  auto* cmap = dynamic_cast<truetype::cmapTABLE*>(font_->GetCmap());
  if (cmap == nullptr) return 0;
  for (const auto& map : kMaps) {
    const truetype::TTcmapSubtable* sub = cmap->FindSubtable(map[0], map[1]);
    if (sub == nullptr) continue;
    uint32_t lookup = code;
    // Only the {3, 0} map is shifted: code 0x41 is looked up there as 0xF041.
    if (map[0] == 3 && map[1] == 0 && code < 0x100) lookup = 0xF000 + code;  // symbol fonts
    // Glyph 0 means the map lacks the character, so the search goes on; the first map with a glyph
    // wins.
    if (const uint32_t glyph = sub->Lookup(lookup); glyph != 0) return static_cast<uint16_t>(glyph);
  }
  return 0;
}

bool TrueTypeReader::GlyphOutline(uint32_t code, OutlineSteps& steps) const {
  const uint16_t index = GlyphOf(code);
  truetype::TTGLYPH* glyph = index == 0 ? nullptr : font_->GetGlyph(index);
  if (glyph == nullptr) return false;
  std::vector<truetype::TTPoint> points;
  std::vector<uint16_t> ends;
  glyph->Flatten(points, ends);
  if (ends.empty()) return false;
  size_t first = 0;
  for (const uint16_t end : ends) {
    // `ends` holds the index of a contour's last point, inclusive. An end past the point list is
    // clamped to the last point; one before `first` leaves no points and the contour is skipped.
    const size_t last = std::min<size_t>(end, points.size() - 1);
    if (last < first) continue;
    const size_t n = last - first + 1;
    auto at = [&](size_t i) {
      // The index wraps, so asking for the point after the last gives the contour's first.
      const truetype::TTPoint& p = points[first + i % n];
      return Point{Scale(p.x), Scale(p.y)};
    };
    auto onCurve = [&](size_t i) { return (points[first + i % n].flags & truetype::kOnCurve) != 0; };
    // Start at the first on-curve point; a contour of control points alone starts halfway
    // between its last and first points.
    size_t start = 0;
    while (start < n && !onCurve(start)) ++start;
    Point origin;
    if (start == n) {
      origin = Mid(at(n - 1), at(0));
      start = 0;
      steps.MoveTo(origin.x, origin.y);
      Point current = origin;
      for (size_t k = 0; k < n; ++k) {
        const Point control = at(k);
        // Between two control points the curve passes through their midpoint, which TrueType
        // leaves implied; n control points thus give n curves, the last ending at the origin.
        const Point to = k + 1 < n ? Mid(control, at(k + 1)) : origin;
        QuadTo(steps, current, control, to);
        current = to;
      }
    } else {
      origin = at(start);
      steps.MoveTo(origin.x, origin.y);
      Point current = origin;
      // Runs to n inclusive so that the start point is seen again as the end. For on A, off B, off
      // C: k = 1 curves by B to the midpoint of B and C, k = 2 curves by C back to A.
      for (size_t k = 1; k <= n; ++k) {
        const size_t i = start + k;
        if (onCurve(i)) {
          // The contour's end on its start point is left to the close.
          if (k == n) break;
          const Point to = at(i);
          steps.LineTo(to.x, to.y);
          current = to;
          continue;
        }
        const Point control = at(i);
        const Point to = onCurve(i + 1) ? at(i + 1) : Mid(control, at(i + 1));
        QuadTo(steps, current, control, to);
        current = to;
        // The curve already ended on that on-curve point; without the skip it would also get a
        // line of no length.
        if (onCurve(i + 1)) ++k;
      }
    }
    steps.ClosePath();
    first = last + 1;
  }
  return true;
}

Fixed TrueTypeReader::AdvanceWidth(uint32_t code) const {
  const uint16_t index = GlyphOf(code);
  truetype::TTGLYPH* glyph = index == 0 ? nullptr : font_->GetGlyph(index);
  return glyph == nullptr ? 0 : Scale(glyph->advanceWidth);
}

std::string TrueTypeReader::NameRecord(int platform, int encoding, int language, int nameId) const {
  return NameText(font_->GetName(), platform, encoding, language, nameId);
}

sfnt::TableDirectory TrueTypeReader::Directory() const {
  const std::span<const uint8_t> font = std::span<const uint8_t>(file_).subspan(std::min<size_t>(member_, file_.size()));
  const sfnt::OffsetTable header = sfnt::ParseOffsetTable(font);
  // Table offsets in a member count from the start of the whole file, hence the full file size as
  // the limit here and the whole file in `TableBytes`.
  return sfnt::ParseTableDirectory(header, font.subspan(std::min<size_t>(sfnt::kOffsetTableSize, font.size())),
                                   file_.size());
}

std::span<const uint8_t> TrueTypeReader::TableBytes(uint32_t tag) const {
  const sfnt::TableDirectory directory = Directory();
  const sfnt::DirectoryEntry* entry = directory.Find(tag);
  // The bounds test has to come before subspan, which does not check its range. The bytes returned
  // belong to the reader and last only as long as it does.
  if (entry == nullptr || !entry->inBounds) return {};
  return std::span<const uint8_t>(file_).subspan(entry->offset, entry->length);
}

}  // namespace ui::framework
