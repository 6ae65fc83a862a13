#include "bridge/autohint_service.h"

#include <cmath>
#include <memory>
#include <vector>

#include "bridge/autohint_input.h"
#include "bridge/char_vectors.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/font_walk.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/outline/contour.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"

namespace bridge {
namespace {

constexpr uint16_t kHorizontalStemKind = 4;
constexpr uint16_t kVerticalStemKind = 2;
constexpr int32_t kHorizontalStemList = 1;
constexpr int32_t kVerticalStemList = 0;
constexpr uint32_t kBlueValueZones = 0x3;  // top and baseline zones; the rest are other blues

// A document length (16.16) in whole library units, the integer part kept.
int16_t LibraryUnits(Fixed v) {
  return static_cast<int16_t>(FontToInternalUnits(v) >> 16);
}

// The character's own contours as one library glyph: each move, line and curve of the walk
// appended as a node, components passed over.
class GlyphFromOutline {
 public:
  GlyphFromOutline() = default;
  void Walk(ObjRef outline) {
    const ObjRef list = CompPathList(outline);
    for (int32_t i = 0; i < MListSize(list); ++i) {
      const ObjRef path = MListAt(list, i);
      if (path == kNullObject || IsKindOf(path, kClassCharCompPath)) continue;
      PathWalkContext walk;
      PathWalkInit(path, walk, nullptr);
      Hook(walk);
      PathForAll(path, walk);
    }
  }
  fontlib::GLYPH& Glyph() { return glyph_; }

 private:
  void Hook(PathWalkContext& walk) {
    walk.moveto = [](Fixed x, Fixed y, PathWalkContext& c) {
      Self(c).Add(fontlib::kNodeMove, {Point(x, y)});
    };
    walk.lineto = [](Fixed x, Fixed y, PathWalkContext& c) {
      Self(c).Add(fontlib::kNodeLine, {Point(x, y)});
    };
    walk.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3,
                      PathWalkContext& c) {
      // A cubic node holds its end point first, then the two control points.
      Self(c).Add(fontlib::kNodeCubic, {Point(x3, y3), Point(x1, y1), Point(x2, y2)});
    };
    walk.closepath = [](PathWalkContext&) {};
    walk.user = this;
  }
  static GlyphFromOutline& Self(PathWalkContext& c) {
    return *static_cast<GlyphFromOutline*>(c.user);
  }
  static fontlib::SHORTPOINT Point(Fixed x, Fixed y) {
    return fontlib::SHORTPOINT(LibraryUnits(x), LibraryUnits(y));
  }
  void Add(uint16_t kind, std::initializer_list<fontlib::SHORTPOINT> points) {
    fontlib::SHORTPOINT pairs[3];
    int32_t n = 0;
    for (const fontlib::SHORTPOINT& p : points) pairs[n++] = p;
    fontlib::NODE_BUFFER node;
    node.Set(1, kind, pairs);
    glyph_.AppendNode(node);
  }

  fontlib::GLYPH glyph_{1};
};

// The font's zones as the autohinter takes them: the baseline zone from its bottom edge, top
// zones from their top edge with a negative width, other zones from their bottom edge.
std::vector<fontlib::HINT_ZONE> ZonesOf(ObjRef font) {
  std::vector<fontlib::HINT_ZONE> zones;
  const ObjRef list =
      font != kNullObject && TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject;
  if (list == kNullObject) return zones;
  std::vector<fontlib::HINT_ZONE> others;
  for (int32_t i = 0; i < ArrayGetCount(list); ++i) {
    const BlueZoneRecord zone = BlueZoneAt(list, i);
    const int16_t low = LibraryUnits(zone.low), high = LibraryUnits(zone.high);
    if ((zone.kind & kBlueValueZones) == 0) {
      others.push_back({low, static_cast<int16_t>(high - low)});
    } else if (zone.kind == kZoneTop) {
      zones.push_back({high, static_cast<int16_t>(low - high)});
    } else {
      zones.push_back({low, static_cast<int16_t>(high - low)});
    }
  }
  zones.insert(zones.end(), others.begin(), others.end());
  return zones;
}

void AppendStem(ObjRef list, uint16_t kind, int32_t position, int32_t width) {
  if (list == kNullObject) return;
  Hint hint;
  hint.flags = kind;
  hint.v[0] = InternalToFontUnits(position * kFixedOne);
  hint.v[1] = InternalToFontUnits((position + width) * kFixedOne);
  AppendHint(list, hint);
}

// The library's own autohinter on the character's own contours, for when the kit cannot run.
bool AutohintWithLibrary(ObjRef character, ObjRef outline, ZT2QlmAutohintTransfer* receiver) {
  GlyphFromOutline made;
  made.Walk(outline);
  fontlib::GLYPH& glyph = made.Glyph();
  if (glyph.nodeCount == 0) return false;
  const ObjRef font = CharFont(character);
  const std::vector<fontlib::HINT_ZONE> zones = ZonesOf(font);
  const double userEm = font != kNullObject ? FixedToDouble(TagReal(font, kTagUserEm)) : 1000.0;
  const fontlib::LIBRARY_OPTIONS* options = fontlib::LibraryOptions();
  const fontlib::AUTOHINT_PARAMS params =
      options != nullptr ? options->AutohintParams() : fontlib::AUTOHINT_PARAMS{};
  fontlib::AutohintGlyph(&glyph, 0, zones.data(), static_cast<int32_t>(zones.size()),
                         static_cast<int32_t>(std::lround(userEm)), params, 0);
  fontlib::WalkGlyphHints(&glyph, receiver);
  const fontlib::HINTS* hints = glyph.hints;
  return hints != nullptr && ((hints->horizontal != nullptr && hints->horizontal->count > 0) ||
                              (hints->vertical != nullptr && hints->vertical->count > 0));
}

}  // namespace

ZT2QlmAutohintTransfer::ZT2QlmAutohintTransfer(ObjRef hintSet)
    : horizontal_(GetHintOfType(hintSet, kHorizontalStemList, 0)),
      vertical_(GetHintOfType(hintSet, kVerticalStemList, 0)) {}

void ZT2QlmAutohintTransfer::AddHorizontalStem(int32_t position, int32_t width) {
  AppendStem(horizontal_, kHorizontalStemKind, position, width);
}

void ZT2QlmAutohintTransfer::AddVerticalStem(int32_t position, int32_t width) {
  AppendStem(vertical_, kVerticalStemKind, position, width);
}

bool AutohintCharacter(ObjRef character, ObjRef set) {
  if (character == kNullObject || set == kNullObject) return false;
  const ObjRef outline = TagObject(character, kTagPath);
  if (outline == kNullObject) return false;
  // A failure of the library or of the document model ends the hinting with false.
  try {
    fontlib::InitLibrary(nullptr);
    ZT2QlmAutohintTransfer receiver(set);
    // The state lives for this call only: nothing points at it afterwards.
    CharacterAutohintState state;
    BuildAutohintInput(&state, character);
    if (!state.input || state.input->points.empty()) return false;
    std::string missing;
    const int stems = AutohintPointList(state.input.get(), &receiver, &missing);
    if (!missing.empty()) return AutohintWithLibrary(character, outline, &receiver);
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
