#include "bridge/autohint_service.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/char_vectors.h"
#include "fontlib/font/auto_hint_driver.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/font_walk.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/kit_process.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/contour.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"

namespace bridge {
namespace {

constexpr uint32_t kBlueValueZones = 0x3;  // top and baseline zones; the rest are other blues

// A document length (16.16) in whole library units, the integer part kept.
int16_t LibraryUnits(Fixed v) {
  return static_cast<int16_t>(FontToInternalUnits(v) >> 16);
}

// Walks the character's own contours (components passed over) into a description: with no
// points array it only counts.
class DescriptionBuilder {
 public:
  explicit DescriptionBuilder(GlyphDescription::Point* points) : points_(points) {}
  int32_t Walk(ObjRef outline) {
    const ObjRef list = CompPathList(outline);
    for (int32_t i = 0; i < MListSize(list); ++i) {
      const ObjRef path = MListAt(list, i);
      if (path == kNullObject || IsKindOf(path, kClassCharCompPath)) continue;
      PathWalkContext walk;
      PathWalkInit(path, walk, nullptr);
      walk.moveto = [](Fixed x, Fixed y, PathWalkContext& c) {
        Self(c).Add(x, y, kDescriptionMove);
      };
      walk.lineto = [](Fixed x, Fixed y, PathWalkContext& c) {
        Self(c).Add(x, y, kDescriptionLine);
      };
      walk.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3,
                        PathWalkContext& c) {
        Self(c).Add(x1, y1, kDescriptionCurve);
        Self(c).Add(x2, y2, kDescriptionCurve);
        Self(c).Add(x3, y3, kDescriptionCurve);
      };
      walk.closepath = [](PathWalkContext&) {};
      walk.user = this;
      PathForAll(path, walk);
    }
    return next_;
  }

 private:
  static DescriptionBuilder& Self(PathWalkContext& c) {
    return *static_cast<DescriptionBuilder*>(c.user);
  }
  void Add(Fixed x, Fixed y, int32_t kind) {
    if (points_ != nullptr) points_[next_] = {LibraryUnits(x), LibraryUnits(y), kind};
    ++next_;
  }

  GlyphDescription::Point* points_;
  int32_t next_ = 0;
};

void AppendNode(fontlib::GLYPH& glyph, uint16_t kind,
                std::initializer_list<fontlib::SHORTPOINT> points) {
  fontlib::SHORTPOINT pairs[3];
  int32_t n = 0;
  for (const fontlib::SHORTPOINT& p : points) pairs[n++] = p;
  fontlib::NODE_BUFFER node;
  node.Set(1, kind, pairs);
  glyph.AppendNode(node);
}

void AppendStem(ObjRef list, uint16_t kind, int32_t position, int32_t width) {
  if (list == kNullObject) return;
  Hint hint;
  hint.flags = kind;
  hint.v[0] = InternalToFontUnits(position * kFixedOne);
  hint.v[1] = InternalToFontUnits((position + width) * kFixedOne);
  AppendHint(list, hint);
}

std::vector<CQlmAutohint::Zone> ZonePairs(const std::vector<int32_t>& values) {
  std::vector<CQlmAutohint::Zone> zones;
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    zones.push_back({static_cast<int16_t>(values[i]), static_cast<int16_t>(values[i + 1])});
  }
  return zones;
}

std::vector<int32_t> FirstValues(const std::vector<int32_t>& values) {
  return std::vector<int32_t>(
      values.begin(), values.begin() + static_cast<long>(std::min(
                                           values.size(), CQlmAutohint::kMostFurtherValues)));
}

}  // namespace

GlyphDescription DescribeCharacter(ObjRef character) {
  GlyphDescription d;
  const ObjRef font = character != kNullObject ? CharFont(character) : kNullObject;
  d.unitsPerEm = font != kNullObject
                     ? static_cast<int32_t>(std::lround(FixedToDouble(TagReal(font, kTagUserEm))))
                     : 1000;
  const ObjRef outline = character != kNullObject ? TagObject(character, kTagPath) : kNullObject;
  if (outline != kNullObject) {
    d.points.resize(static_cast<size_t>(DescriptionBuilder(nullptr).Walk(outline)));
    DescriptionBuilder(d.points.data()).Walk(outline);
  }
  const ObjRef zones =
      font != kNullObject && TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject;
  for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
    const BlueZoneRecord zone = BlueZoneAt(zones, i);
    std::vector<int32_t>& list = (zone.kind & kBlueValueZones) != 0 ? d.blueValues : d.otherBlues;
    list.push_back(LibraryUnits(zone.low));
    list.push_back(LibraryUnits(zone.high));
  }
  return d;
}

std::unique_ptr<fontlib::GLYPH> GlyphOfDescription(const GlyphDescription& d) {
  auto glyph = std::make_unique<fontlib::GLYPH>(1);
  auto at = [&](size_t i) {
    return fontlib::SHORTPOINT(static_cast<int16_t>(d.points[i].x),
                               static_cast<int16_t>(d.points[i].y));
  };
  for (size_t i = 0; i < d.points.size(); ++i) {
    switch (d.points[i].kind) {
      case kDescriptionMove:
        AppendNode(*glyph, fontlib::kNodeMove, {at(i)});
        break;
      case kDescriptionLine:
        AppendNode(*glyph, fontlib::kNodeLine, {at(i)});
        break;
      case kDescriptionCurve:
        if (i + 2 >= d.points.size()) return glyph;
        // A cubic node holds its end point first, then the two control points.
        AppendNode(*glyph, fontlib::kNodeCubic, {at(i + 2), at(i), at(i + 1)});
        i += 2;
        break;
      default:
        break;
    }
  }
  return glyph;
}

CQlmAutohint::CQlmAutohint(uint32_t f, const GlyphDescription* d) : flags(f) {
  if (d == nullptr) return;
  unitsPerEm = d->unitsPerEm;
  furtherFirst = FirstValues(d->furtherFirst);
  furtherSecond = FirstValues(d->furtherSecond);
  blueZones = ZonePairs(d->blueValues);
  otherZones = ZonePairs(d->otherBlues);
}

namespace {

// The kit's drivers of both directions for one set of zones and stems. Hinting a font runs
// one character after another with the same zones: the drivers, and with them the kit's
// program they share, are kept for as long as the zones, stems and kit program stay the
// same, so a font costs one program start instead of two per character, and one question
// to the kit per character for both directions.
struct KitDrivers {
  std::vector<int32_t> key;
  std::string program;
  std::unique_ptr<fontlib::CAutoHint> vertical, horizontal;
};

std::vector<int32_t> DriverKey(const CQlmAutohint& a) {
  std::vector<int32_t> key = {a.unitsPerEm, static_cast<int32_t>(a.blueZones.size()),
                              static_cast<int32_t>(a.otherZones.size()),
                              static_cast<int32_t>(a.furtherFirst.size())};
  for (const auto* zones : {&a.blueZones, &a.otherZones})
    for (const CQlmAutohint::Zone& z : *zones) key.insert(key.end(), {z.bottom, z.top});
  key.insert(key.end(), a.furtherFirst.begin(), a.furtherFirst.end());
  key.insert(key.end(), a.furtherSecond.begin(), a.furtherSecond.end());
  return key;
}

std::unique_ptr<fontlib::CAutoHint> NewKitDriver(const CQlmAutohint& a, int32_t kitFlags) {
  auto d = std::make_unique<fontlib::CAutoHint>(kitFlags | fontlib::kAutoHintNoZoneArrays,
                                                nullptr);
  d->upm = a.unitsPerEm > 0 ? a.unitsPerEm : 1000;
  d->master = 0;
  for (const CQlmAutohint::Zone& z : a.blueZones) d->zones.push_back({z.bottom, z.top});
  for (const CQlmAutohint::Zone& z : a.otherZones) d->otherZones.push_back({z.bottom, z.top});
  d->stemSnapHCount = static_cast<int32_t>(std::min<size_t>(a.furtherFirst.size(), 12));
  d->stemSnapVCount = static_cast<int32_t>(std::min<size_t>(a.furtherSecond.size(), 12));
  std::copy_n(a.furtherFirst.begin(), d->stemSnapHCount, d->stemSnapH);
  std::copy_n(a.furtherSecond.begin(), d->stemSnapVCount, d->stemSnapV);
  return d;
}

KitDrivers& CurrentDrivers() {
  static KitDrivers drivers;
  return drivers;
}

KitDrivers& DriversFor(const CQlmAutohint& a) {
  KitDrivers& drivers = CurrentDrivers();
  std::vector<int32_t> key = DriverKey(a);
  const std::string program = fontlib::KitPython() + "\n" + fontlib::KitProgramPath();
  if (drivers.vertical == nullptr || drivers.key != key || drivers.program != program) {
    drivers.key = std::move(key);
    drivers.program = program;
    drivers.vertical = NewKitDriver(a, 1);
    drivers.horizontal = NewKitDriver(a, 1 | fontlib::kAutoHintHorizontal);
  }
  return drivers;
}

}  // namespace

int32_t CQlmAutohint::HintWithKit(fontlib::GLYPH* glyph) const {
  // The kit takes one direction a run: vertical stems on the glyph, horizontal ones on a copy
  // of it, so the character keeps stems of both directions.
  KitDrivers& drivers = DriversFor(*this);
  fontlib::CAutoHint& vertical = *drivers.vertical;
  fontlib::CAutoHint& horizontal = *drivers.horizontal;
  fontlib::GLYPH across(glyph->masters);
  across.Assign(glyph);
  const int first = vertical.HintGlyph(-1, glyph);
  const int second = horizontal.HintGlyph(-1, &across);
  kitMissing = !vertical.Missing().empty() ? vertical.Missing() : horizontal.Missing();
  if (!kitMissing.empty() || (first != 0 && second != 0)) return -1;
  if (second == 0 && across.hints != nullptr) {
    if (glyph->hints == nullptr) glyph->hints = new fontlib::HINTS(glyph->masters);
    const fontlib::HINTS_STEMS* stems = across.hints->Stems(fontlib::kHorizontal);
    for (int32_t i = 0; i < stems->count; ++i)
      glyph->hints->AddStemOnce(fontlib::kHorizontal, stems->Get(i));
  }
  const fontlib::HINTS* hints = glyph->hints;
  return hints == nullptr ? 0 : hints->horizontal->count + hints->vertical->count;
}

namespace {

// The character's hints are made afresh by a font-wide update: out of date, not fixed, with
// a path of at least one segment.
bool HintsWillBeMade(ObjRef character) {
  if ((TagLong(character, kTagFlags) & kCharHintsCurrent) != 0) return false;
  const ObjRef set = TagObject(character, kTagHints);
  if (set != kNullObject && IsKindOf(set, kClassCharHint) &&
      (GetCharHintFlags(set) & kHintSetFixed) != 0)
    return false;
  const ObjRef path = TagObject(character, kTagPath);
  return path != kNullObject && PathCountTriples(path) >= 1;
}

// The kit's questions for those characters, in the dictionary's order, from the drivers of
// the first one's zones (a character with other zones ends the list: its drivers differ).
std::vector<std::string> KitQuestionsOf(ObjRef font, fontlib::CAutoHint** asker) {
  std::vector<std::string> questions;
  const ObjRef chars = TagObject(font, kTagChars);
  if (chars == kNullObject || !IsKindOf(chars, kClassLODict)) return questions;
  const EmUnitScope scales(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  fontlib::InitLibrary(nullptr);
  std::vector<int32_t> key;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t number = 0, character = 0;
    DictElement(chars, i, &number, &character);
    if (character == kNullObject || !IsKindOf(character, kClassOutlineCharacter) ||
        !HintsWillBeMade(character))
      continue;
    const GlyphDescription description = DescribeCharacter(character);
    const std::unique_ptr<fontlib::GLYPH> glyph = GlyphOfDescription(description);
    if (glyph->nodeCount == 0) continue;
    const CQlmAutohint autohinter(1, &description);
    if (key.empty()) key = DriverKey(autohinter);
    if (DriverKey(autohinter) != key) break;
    *asker = DriversFor(autohinter).vertical.get();
    if (std::optional<std::string> question = (*asker)->KitQuestion(*glyph))
      questions.push_back(std::move(*question));
  }
  return questions;
}

}  // namespace

KitQuestionsAhead::KitQuestionsAhead(ObjRef font) {
  fontlib::CAutoHint* asker = nullptr;
  std::vector<std::string> questions = KitQuestionsOf(font, &asker);
  if (asker != nullptr) asker->ExpectKitQuestions(std::move(questions));
}

KitQuestionsAhead::~KitQuestionsAhead() {
  if (const std::unique_ptr<fontlib::CAutoHint>& asker = CurrentDrivers().vertical)
    asker->ForgetKitQuestions();
}

int32_t CQlmAutohint::HintGlyph(fontlib::GLYPH* glyph) const {
  if (glyph == nullptr || glyph->nodeCount == 0) return 0;
  const int32_t kit = HintWithKit(glyph);
  if (kit >= 0) return kit;
  // Without the kit the library's own autohinter serves.
  // The autohinter takes a bottom zone from its bottom edge and a top zone from its top edge
  // with a negative width; a blue zone reaching the baseline or below is a bottom zone.
  std::vector<fontlib::HINT_ZONE> zones;
  for (const Zone& z : blueZones) {
    if (z.top <= 0) {
      zones.push_back({z.bottom, static_cast<int16_t>(z.top - z.bottom)});
    } else {
      zones.push_back({z.top, static_cast<int16_t>(z.bottom - z.top)});
    }
  }
  for (const Zone& z : otherZones)
    zones.push_back({z.bottom, static_cast<int16_t>(z.top - z.bottom)});
  const fontlib::LIBRARY_OPTIONS* options = fontlib::LibraryOptions();
  const fontlib::AUTOHINT_PARAMS params =
      options != nullptr ? options->AutohintParams() : fontlib::AUTOHINT_PARAMS{};
  fontlib::AutohintGlyph(glyph, 0, zones.data(), static_cast<int32_t>(zones.size()), unitsPerEm,
                         params, 0);
  const fontlib::HINTS* hints = glyph->hints;
  return hints == nullptr ? 0 : hints->horizontal->count + hints->vertical->count;
}

ZT2QlmAutohintTransfer::ZT2QlmAutohintTransfer(ObjRef hintSet) {
  SetCharHintDefaults(hintSet, kDefaultHintOptions);
  horizontal_ = GetHintOfType(hintSet, kHorizontalStemList, 0);
  vertical_ = GetHintOfType(hintSet, kVerticalStemList, 0);
}

void ZT2QlmAutohintTransfer::AddHorizontalStem(int32_t position, int32_t width) {
  AppendStem(horizontal_, kHintMeasuresY, position, width);
}

void ZT2QlmAutohintTransfer::AddVerticalStem(int32_t position, int32_t width) {
  AppendStem(vertical_, kHintMeasuresX, position, width);
}

bool AutohintCharacter(ObjRef character, ObjRef set) {
  if (character == kNullObject || set == kNullObject) return false;
  if (TagObject(character, kTagPath) == kNullObject) return false;
  // A failure of the library or of the document model ends the hinting with false.
  try {
    fontlib::InitLibrary(nullptr);
    ZT2QlmAutohintTransfer receiver(set);
    const GlyphDescription description = DescribeCharacter(character);
    std::unique_ptr<fontlib::GLYPH> glyph = GlyphOfDescription(description);
    if (glyph->nodeCount == 0) return false;
    const CQlmAutohint autohinter(1, &description);
    const int32_t stems = autohinter.HintGlyph(glyph.get());
    fontlib::WalkGlyphHints(glyph.get(), &receiver);
    return stems > 0;
  } catch (...) {
    return false;
  }
}

void InstallAutohintService() {
  InstallCharVectorMethods();
  SetAutohintService({GetCharVectors, AutohintCharacter});
}

}  // namespace bridge
