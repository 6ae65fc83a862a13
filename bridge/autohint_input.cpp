#include "bridge/autohint_input.h"

#include <algorithm>
#include <cmath>

#include "fontlib/formats/font_transfer.h"
#include "fontlib/formats/font_walk.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/outline/node.h"
#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_walk.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"

namespace bridge {

namespace {

constexpr uint32_t kPrimaryZones = 0x3;  // top and baseline zones; the rest are other zones

// A document length (16.16) in whole library units, the integer part kept.
int32_t LibraryUnits(Fixed v) {
  return FontToInternalUnits(v) >> 16;
}

AutohintInput& Input(PathWalkContext& c) {
  return *static_cast<AutohintInput*>(c.user);
}

void Add(PathWalkContext& c, Fixed x, Fixed y, int32_t kind) {
  Input(c).points.push_back({LibraryUnits(x), LibraryUnits(y), kind});
}

void WalkContours(ObjRef outline, AutohintInput* input) {
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef path = MListAt(list, i);
    if (path == kNullObject || IsKindOf(path, kClassCharCompPath)) continue;
    PathWalkContext walk;
    PathWalkInit(path, walk, nullptr);
    walk.moveto = [](Fixed x, Fixed y, PathWalkContext& c) { Add(c, x, y, kAutohintMovePoint); };
    walk.lineto = [](Fixed x, Fixed y, PathWalkContext& c) { Add(c, x, y, kAutohintLinePoint); };
    walk.curveto = [](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3,
                      PathWalkContext& c) {
      Add(c, x1, y1, kAutohintCurvePoint);
      Add(c, x2, y2, kAutohintCurvePoint);
      Add(c, x3, y3, kAutohintCurvePoint);
    };
    walk.closepath = [](PathWalkContext&) {};
    walk.user = input;
    PathForAll(path, walk);
  }
}

// The point list as a one-master glyph: moves, lines and cubic curves.
void FillGlyph(const AutohintInput& input, fontlib::GLYPH* glyph) {
  const std::vector<AutohintPoint>& p = input.points;
  const auto point = [](const AutohintPoint& a) {
    return fontlib::SHORTPOINT(static_cast<int16_t>(a.x), static_cast<int16_t>(a.y));
  };
  for (size_t i = 0; i < p.size(); ++i) {
    fontlib::NODE_BUFFER node;
    if (p[i].kind == kAutohintCurvePoint) {
      if (i + 2 >= p.size()) break;
      // A cubic node holds its end point first, then the two control points.
      const fontlib::SHORTPOINT pairs[3] = {point(p[i + 2]), point(p[i]), point(p[i + 1])};
      node.Set(1, fontlib::kNodeCubic, pairs);
      i += 2;
    } else {
      const fontlib::SHORTPOINT pairs[3] = {point(p[i]), point(p[i]), point(p[i])};
      node.Set(1, p[i].kind == kAutohintMovePoint ? fontlib::kNodeMove : fontlib::kNodeLine, pairs);
    }
    glyph->AppendNode(node);
  }
}

}  // namespace

void BuildAutohintInput(CharacterAutohintState* state, ObjRef character) {
  const ObjRef outline = character != kNullObject ? TagObject(character, kTagPath) : kNullObject;
  if (outline == kNullObject) return;
  state->input = std::make_unique<AutohintInput>();
  AutohintInput& input = *state->input;
  const ObjRef font = CharFont(character);
  input.upm = static_cast<int32_t>(
      std::lround(font != kNullObject ? FixedToDouble(TagReal(font, kTagUserEm)) : 1000.0));
  WalkContours(outline, &input);
  const ObjRef zones =
      font != kNullObject && TagKnown(font, kTagYZones) ? TagObject(font, kTagYZones) : kNullObject;
  for (int32_t i = 0; zones != kNullObject && i < ArrayGetCount(zones); ++i) {
    const BlueZoneRecord zone = BlueZoneAt(zones, i);
    std::vector<int32_t>& into = (zone.kind & kPrimaryZones) != 0 ? input.zones : input.otherZones;
    into.push_back(LibraryUnits(zone.low));
    into.push_back(LibraryUnits(zone.high));
  }
}

CQlmAutohint::CQlmAutohint(int32_t flagWord, const AutohintInput& input)
    : CAutoHint(flagWord | fontlib::kAutoHintNoZoneArrays, nullptr) {
  upm = input.upm > 0 ? input.upm : 1000;
  master = 0;
  const auto pairs = [](const std::vector<int32_t>& values, std::vector<fontlib::KitZone>* into) {
    for (size_t i = 0; i + 1 < values.size(); i += 2)
      into->push_back({static_cast<int16_t>(values[i]), static_cast<int16_t>(values[i + 1])});
  };
  pairs(input.zones, &zones);
  pairs(input.otherZones, &otherZones);
  stemSnapHCount = static_cast<int32_t>(std::min<size_t>(input.stemsH.size(), 12));
  stemSnapVCount = static_cast<int32_t>(std::min<size_t>(input.stemsV.size(), 12));
  std::copy_n(input.stemsH.begin(), stemSnapHCount, stemSnapH);
  std::copy_n(input.stemsV.begin(), stemSnapVCount, stemSnapV);
}

int AutohintPointList(const AutohintInput* input, fontlib::zt2qlm_transfer* receiver,
                      std::string* missing) {
  if (input == nullptr) return -1;
  if (input->points.empty()) return 0;
  // The kit gives one direction a run: vertical stems first, then horizontal ones hinted on a
  // copy of the same outline, so the character keeps stems of both directions.
  fontlib::GLYPH glyph(1), across(1);
  FillGlyph(*input, &glyph);
  FillGlyph(*input, &across);
  CQlmAutohint vertical(1, *input), horizontal(1 | fontlib::kAutoHintHorizontal, *input);
  const int first = vertical.HintGlyph(-1, &glyph);
  const int second = horizontal.HintGlyph(-1, &across);
  if (missing != nullptr)
    *missing = !vertical.Missing().empty() ? vertical.Missing() : horizontal.Missing();
  if (first != 0 && second != 0) return 0;
  if (first != 0) {
    delete glyph.hints;
    glyph.hints = nullptr;
  }
  if (second == 0 && across.hints != nullptr) {
    if (glyph.hints == nullptr) glyph.hints = new fontlib::HINTS(1);
    const fontlib::HINTS_STEMS* stems = across.hints->Stems(fontlib::kHorizontal);
    for (int32_t i = 0; i < stems->count; ++i)
      glyph.hints->AddStemOnce(fontlib::kHorizontal, stems->Get(i));
  }
  if (glyph.hints == nullptr) return 0;
  if (receiver != nullptr) fontlib::WalkGlyphHints(&glyph, receiver);
  return glyph.hints->horizontal->count + glyph.hints->vertical->count;
}

}  // namespace bridge
