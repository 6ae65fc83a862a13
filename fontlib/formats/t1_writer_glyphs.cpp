// The glyph side of the Type 1 writer: glyphs prepared for Type 1 (composites kept for seac
// or drawn in, quadratic curves made cubic, outer contours counter-clockwise, missing hints
// made, conflicting hints regrouped), their hints and hint-replacement Subrs, their
// charstrings with the shortest path operators, flex and seac, and the Subrs and CharStrings
// dictionaries.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "bytes/fnv_hash.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/t1_group_programs.h"
#include "fontlib/formats/t1_hint_calls.h"
#include "fontlib/formats/t1_outline_charstrings.h"
#include "fontlib/formats/t1_three_stems.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/hint_groups.h"
#include "fontlib/glyph/library_options.h"
#include "sfnt/type1_cipher.h"

namespace fontlib {
namespace {

constexpr int32_t kMostStems = 1000;
constexpr int32_t kFlexHeight = 50;

// The standard Subrs 0 to 4 after their lenIV bytes: flex end, flex start, flex point,
// return, and the hint-replacement call.
const std::vector<uint8_t> kStandardSubrs[] = {
    {142, 139, 12, 16, 12, 17, 12, 17, 12, 33, 11},
    {139, 140, 12, 16, 11},
    {139, 141, 12, 16, 11},
    {11},
    {140, 142, 12, 16, 12, 17, 10, 11},
};

// Characters that end a glyph name: PostScript's delimiters and white space, and a few more
// that tools reading a font program take as the end of a name; a table by byte, as every
// character of every name is asked.
constexpr std::array<bool, 256> kEndsName = [] {
  std::array<bool, 256> ends{};
  for (int c = 0; c < 256; ++c) ends[static_cast<size_t>(c)] = c < 33 || c >= 127;
  for (const char c : std::string_view(",;![]{}'\"<>?/`()%")) ends[static_cast<unsigned char>(c)] = true;
  return ends;
}();
bool EndsName(unsigned char c) { return kEndsName[c]; }

// The name up to its first character that ends a name.
std::string_view FirstToken(const char* name) {
  if (name == nullptr) return {};
  const char* p = name;
  while (*p != 0 && !EndsName(static_cast<unsigned char>(*p))) ++p;
  return std::string_view(name, static_cast<size_t>(p - name));
}

// Names, each with a number, seen where they are kept (which must stay put while the table
// is used): an open-addressed table of views with their hashes, a power of two in size, grown
// to stay at most half full. Every glyph's name may go in, so no entry is an allocation.
class NumberedNames {
 public:
  explicit NumberedNames(size_t expected) {
    size_t size = 16;
    while (size < 2 * expected) size *= 2;
    slots_.resize(size);
  }
  // The name's number; -1 when the table does not hold the name.
  int32_t Find(std::string_view name) const { return slots_[At(name, bytes::Fnv1a(name))].number; }
  // Holds the name with the number; false (the number held kept) when it was held already.
  bool Insert(std::string_view name, int32_t number) {
    const uint32_t hash = bytes::Fnv1a(name);
    Slot& slot = slots_[At(name, hash)];
    if (slot.number >= 0) return false;
    slot = Slot{name, hash, number};
    if (2 * ++held_ > slots_.size()) Grow();
    return true;
  }

 private:
  struct Slot {
    std::string_view name;
    uint32_t hash = 0;
    int32_t number = -1;  // -1: a free slot
  };
  size_t At(std::string_view name, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.number < 0 || (slot.hash == hash && slot.name == name)) return at;
    }
  }
  void Grow() {
    std::vector<Slot> old(2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.number >= 0) slots_[At(slot.name, slot.hash)] = slot;
    }
  }
  std::vector<Slot> slots_;
  size_t held_ = 0;
};

using Point = POINT;

// A stem blended over the masters with weights w (one value per master).
STEM BlendStem(const STEM* stems, int32_t masters, const double* w) {
  double position = 0, width = 0;
  for (int32_t m = 0; m < masters; ++m) {
    position += w[m] * stems[m].position;
    width += w[m] * stems[m].width;
  }
  STEM out;
  out.position = static_cast<int16_t>(std::lround(position));
  out.width = static_cast<int16_t>(std::lround(width));
  return out;
}

// The glyph's program made afresh for its nodes as they stand, as HINT_GROUP_BUILDER's Build
// makes it.
void RegroupHints(GLYPH* g) {
  if (g->nodeCount == 0 || g->hints == nullptr) return;
  g->hints->ClearProgram();
  const std::vector<HINTSTEP> program =
      GroupProgramRemembered(g, HINT_GROUP_BUILDER::Reading::kAsItIs);
  g->hints->program.Append(program.data(), static_cast<int32_t>(program.size()));
}

}  // namespace

void T1ESTREAM::EncryptCharString(uint8_t* data, size_t n) { sfnt::EncryptType1({data, n}, sfnt::kCharstringKey); }

int32_t T1ESTREAM::AddSubr(std::span<const uint8_t> plain) {
  const size_t at = subrBytes_.size();
  subrBytes_.insert(subrBytes_.end(), plain.begin(), plain.end());
  EncryptCharString(subrBytes_.data() + at, plain.size());
  const auto number = static_cast<int32_t>(subrs_.size());
  subrs_.push_back({number, at, plain.size()});
  return number;
}

void T1ESTREAM::BuildStandardSubrs() {
  for (const std::vector<uint8_t>& body : kStandardSubrs) {
    CHARSTRING_BUFFER cs;
    cs.WriteLenIV(kT1LenIV);
    cs.AppendBytes(body.data(), body.size());
    AddSubr(cs.Bytes());
  }
}

// The names written in the CharStrings, per glyph index: the first token of the glyph's name;
// a name taken already (by a glyph whose own name it is, or an earlier glyph) gets the first
// free ".NNN" suffix, so that no two glyphs share a key.
void T1ESTREAM::AssignWrittenNames(FONT* font) {
  const int32_t n = font->glyphs->count;
  writtenNames_.assign(n, std::string());
  // The names taken, seen where they are kept (the glyphs' names, the names written), which
  // stay put while the names are assigned.
  NumberedNames taken(static_cast<size_t>(n));
  std::vector<int32_t> reduced;
  for (int32_t i = 0; i < n; ++i) {
    const GLYPH* g = font->glyphs->data[i];
    if (g == nullptr || g->GetName() == nullptr) continue;
    const std::string_view token = FirstToken(g->GetName());
    if (token.empty()) continue;
    if (g->GetName()[token.size()] == 0 && taken.Insert(token, i)) {
      writtenNames_[i] = token;
    } else {
      reduced.push_back(i);
    }
  }
  for (const int32_t i : reduced) {
    const std::string_view token = FirstToken(font->glyphs->data[i]->GetName());
    std::string name(token);
    for (int k = 1; taken.Find(name) >= 0; ++k) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".%03d", k);
      name = std::string(token) + suffix;
    }
    writtenNames_[i] = std::move(name);
    taken.Insert(writtenNames_[i], i);
  }
}

const std::string& T1ESTREAM::WrittenName(int32_t index) const {
  static const std::string kNone;
  return index >= 0 && index < static_cast<int32_t>(writtenNames_.size()) ? writtenNames_[index] : kNone;
}

std::vector<int32_t> T1ESTREAM::GlyphsToWrite(FONT* font) const {
  if (hasGlyphOrder) return glyphOrder;
  std::vector<int32_t> order(static_cast<size_t>(std::max(font->glyphs->count, 0)));
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  if (!(options & kT1SortGlyphs)) return order;
  // Each name's lowest code; the names stay in the font's encoding while the order is found.
  const int32_t encoded = font->encoding != nullptr ? font->encoding->Count() : 0;
  NumberedNames codes(static_cast<size_t>(encoded));
  for (int32_t code = 0; code < encoded; ++code) {
    const char* name = font->encoding->NameAt(code);
    if (name != nullptr) codes.Insert(name, code);
  }
  // Rank: .notdef, space, encoded glyphs by code, the others by index, unnamed ones last;
  // each glyph's rank found once, before the sort compares them.
  auto key = [&](int32_t i) {
    const GLYPH* g = font->GetGlyph(i);
    if (g == nullptr || g->GetName() == nullptr) return std::pair<int, int32_t>(4, i);
    const std::string_view name = g->GetName();
    if (name == ".notdef") return std::pair<int, int32_t>(0, 0);
    if (name == "space") return std::pair<int, int32_t>(1, 0);
    const int32_t code = codes.Find(name);
    if (code >= 0) return std::pair<int, int32_t>(2, code);
    return std::pair<int, int32_t>(3, i);
  };
  // Sorted with each glyph's index after its rank, which keeps glyphs of equal rank in
  // index order as a stable sort would, without its merging buffer.
  struct Ranked {
    int rank;
    int32_t value, index;
    bool operator<(const Ranked& o) const {
      return rank != o.rank ? rank < o.rank : value != o.value ? value < o.value : index < o.index;
    }
  };
  std::vector<Ranked> ranked(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const auto [rank, value] = key(order[i]);
    ranked[i] = {rank, value, order[i]};
  }
  std::sort(ranked.begin(), ranked.end());
  for (size_t i = 0; i < order.size(); ++i) order[i] = ranked[i].index;
  return order;
}

// Whether a composite can be written with seac: two unscaled components, the base at the
// origin, no outline of its own, both parts in the font and named in StandardEncoding, and the
// base's advance in every master.
static bool KeepsForSeac(FONT* font, const GLYPH* g, uint32_t options, bool hasOrder, const ENCODING& standard) {
  if ((options & kT1DecomposeAll) || hasOrder || g->components->count != 2 || g->nodeCount > 0) return false;
  const COMPONENT& base = g->components->data[0];
  const COMPONENT& accent = g->components->data[1];
  const GLYPH* baseGlyph = font->GetGlyph(base.glyph);
  const GLYPH* accentGlyph = font->GetGlyph(accent.glyph);
  if (baseGlyph == nullptr || accentGlyph == nullptr) return false;
  for (int32_t m = 0; m < g->masters; ++m) {
    if (base.scales[m].x != 1.0 || base.scales[m].y != 1.0 || base.offsets[m].x != 0 || base.offsets[m].y != 0)
      return false;
    if (accent.scales[m].x != 1.0 || accent.scales[m].y != 1.0) return false;
    if (m < baseGlyph->masters && g->advances[m].x != baseGlyph->advances[m].x) return false;
  }
  auto standardCode = [&](const GLYPH* part) {
    const char* name = part->GetName();
    if (name == nullptr) return false;
    for (int32_t code = 0; code < standard.Count(); ++code) {
      const char* s = standard.NameAt(code);
      if (s != nullptr && std::strcmp(s, name) == 0) return true;
    }
    return false;
  };
  return standardCode(baseGlyph) && standardCode(accentGlyph);
}

// Whether reversing the paths of a glyph ReadableReversed accepts leaves its hints as they
// are: reversal renumbers each node and the two places after the last, and drops a link that
// names any other place; a program of several groups is reordered with the paths, which
// only a reversed copy is given.
static bool HintsSurviveReversal(const GLYPH& g) {
  if (g.hints == nullptr) return true;
  const int64_t places = int64_t{g.nodeCount} + 2;
  const auto placed = [&](int64_t node) { return node >= 0 && node < places; };
  const HintProgram& program = g.hints->program;
  for (int32_t k = 0; k < program.count; ++k) {
    if (program.data[k].code == kStepGroup) return false;
  }
  for (const int32_t direction : {kHorizontal, kVertical}) {
    const HintLinks* links = g.hints->Links(direction);
    for (int32_t i = 0; links != nullptr && i < links->count; ++i) {
      const HINT_LINK& link = links->data[i];
      if (!placed(link.first) || (link.second >= 0 && !placed(link.second))) return false;
    }
  }
  return true;
}

std::span<const HINTSTEP> T1ESTREAM::ProgramOf(const PreparedGlyph& prepared) {
  if (prepared.ownProgram) return prepared.program;
  const HINTS* hints = prepared.glyph != nullptr ? prepared.glyph->hints : nullptr;
  if (hints == nullptr) return {};
  return {hints->program.data, static_cast<size_t>(std::max(hints->program.count, 0))};
}

GLYPH* T1ESTREAM::PrepareOne(FONT* font, GLYPH* source, PreparedGlyph* prepared) {
  GLYPH* g = source;
  bool* isCopy = &prepared->isCopy;
  auto own = [&]() {
    if (!*isCopy) {
      g = new GLYPH(source);
      *isCopy = true;
    }
    return g;
  };
  GLYPH_LIST list{font->glyphs->data, font->glyphs->count};
  if (g->components != nullptr && g->components->count > 0) {
    if (KeepsForSeac(font, g, options, hasGlyphOrder, standardEncoding_)) {
      prepared->seac = true;
    } else {
      own()->DecomposeComponents(&list, 7);
    }
  }
  // A glyph whose mask is applied is written with its own outline (and its own advances).
  if (g->maskFlag && g->mask != nullptr) own()->ApplyMask(0);
  if (g->HasQuadratic()) {
    own()->ToCubic();
    if (g->hints != nullptr) g->hints->ClearProgram();
  }
  const bool autohint = (options & kT1Autohint) && g->nodeCount > 0 &&
                        !g->HasParts(kPartHorizontalStems | kPartVerticalStems |
                                     kPartHorizontalLinks | kPartVerticalLinks);
  // Stems that meet are regrouped on the glyph as written; reversing its paths neither moves
  // a stem nor reorders the program, so the question has the same answer either way.
  bool regroup = !autohint && g->hints != nullptr && HasConflictingHints(g);
  if (g->nodeCount > 0 && g->GetOuterDirection(0) != 0) {
    // A glyph written as it stands but for its direction (or a copy made for another reason)
    // is read reversed while it is written, instead of being reversed (and copied); its
    // groups, when its stems meet, are made for its nodes as that reading numbers them (stems
    // given by nodes are measured on a reversed copy).
    const bool hasLinks = g->hints != nullptr && (g->hints->horizontalLinks != nullptr || g->hints->verticalLinks != nullptr);
    if (!autohint && !(regroup && hasLinks) && masters_ <= 1 && !mmForm_ && ReadableReversed(*g) &&
        HintsSurviveReversal(*g)) {
      prepared->reversed = true;
      if (regroup) {
        prepared->program = GroupProgramRemembered(g, HINT_GROUP_BUILDER::Reading::kPathsReversed);
        prepared->ownProgram = true;
        regroup = false;
      }
    } else {
      own()->ReverseContours();
      // Renumbering may have dropped groups or links the answer counted.
      regroup = !autohint && g->hints != nullptr && HasConflictingHints(g);
    }
  }
  if (autohint) {
    int32_t pairs[2 * kMostZones];
    const int32_t zones = font->GetAutohintZones(pairs, kMostZones - 2, 0);
    HINT_ZONE table[kMostZones];
    for (int32_t i = 0; i < zones; ++i) {
      table[i] = {static_cast<int16_t>(pairs[2 * i]), static_cast<int16_t>(pairs[2 * i + 1])};
    }
    const LIBRARY_OPTIONS* lib = LibraryOptions();
    AutohintGlyph(own(), 0, table, zones, font->info.unitsPerEm, lib != nullptr ? lib->AutohintParams() : AUTOHINT_PARAMS{},
                  0);
    regroup = g->hints != nullptr && HasConflictingHints(g);
  }
  // The copy's hint-state flags are not written: the program alone is built.
  if (regroup) RegroupHints(own());
  return g;
}

const std::vector<OutlineStep>& T1ESTREAM::StepsOf(const GLYPH& glyph,
                                                   const PreparedGlyph& prepared) {
  if (prepared.reversed) {
    ReadStepsReversed(glyph, &steps_);
  } else {
    ReadSteps(glyph, &steps_);
  }
  return steps_;
}

void T1ESTREAM::PrepareGlyphs(FONT* font, const T1Progress& progress) {
  prepared_.assign(font->glyphs->count, PreparedGlyph());
  FONT_INFO& info = font->info;
  const bool deriveZones = (options & kT1Autohint) && info.blueValuesCount == 0 && info.otherBluesCount == 0;
  if (deriveZones) font->BuildAlignmentZones();
  // The order is found once: the CharStrings are written in it after the glyphs are prepared.
  writtenGlyphs = GlyphsToWrite(font);
  const std::vector<int32_t>& order = writtenGlyphs;
  for (size_t position = 0; position < order.size(); ++position) {
    if (position % 10 == 0 && progress && progress(kT1ProgressStep, static_cast<intptr_t>(position)) != 0) {
      error = kT1WriteCancelled;
      break;
    }
    const int32_t index = order[position];
    GLYPH* source = font->GetGlyph(index);
    if (source == nullptr || prepared_[index].glyph != nullptr) continue;
    PreparedGlyph& p = prepared_[index];
    p.glyph = PrepareOne(font, source, &p);
  }
  if (deriveZones) info.blueValuesCount = info.otherBluesCount = 0;
}

void T1ESTREAM::BuildHintSubrs(FONT* font) {
  GLYPH_LIST list{font->glyphs->data, font->glyphs->count};
  for (PreparedGlyph& p : prepared_) {
    const GLYPH* g = p.glyph;
    if (g == nullptr || g->nodeCount == 0 || g->hints == nullptr) continue;
    // A Multiple Master glyph without hint replacement writes its stems with its outline.
    if (mmForm_ && ProgramOf(p).empty()) continue;
    const int32_t index = static_cast<int32_t>(&p - prepared_.data());
    // The side bearing: the left edge of the glyph's box.
    const auto leftOf = [](const BOX& box) { return box.IsEmpty() ? 0 : static_cast<int32_t>(box.min.x); };
    const auto measuredLeft = [&](const GLYPH& glyph) {
      BOX bounds;
      glyph.GetBounds(0, &bounds, &list, 0.0, 0);
      return leftOf(bounds);
    };
    int32_t sbx = 0;
    if (masters_ > 1) {
      sbx = measuredLeft(GLYPH(g, -1, &weights_));
    } else if (p.reversed) {
      sbx = ReversedLeftEdge(*g);  // the outline as written, as a reversed copy's
    } else if (!p.isCopy && index < static_cast<int32_t>(sourceBounds_.size())) {
      sbx = leftOf(sourceBounds_[index]);  // the font's own glyph, measured for the font's box
    } else if (g->components == nullptr || g->components->count == 0) {
      sbx = g->OutlineLeftEdge(0);  // a prepared copy: its outline alone
    } else {
      sbx = measuredLeft(*g);
    }
    p.sideBearing = sbx;
    p.hasSideBearing = true;
    std::vector<STEM>& hAll = collected_[0];
    std::vector<STEM>& vAll = collected_[1];
    // Every master's values where they are blended or written; the first master's alone for
    // the font as it stands.
    const int32_t rowWidth = masters_ > 1 || mmForm_ ? 16 : 1;
    CollectStems(*g->hints, g, &hAll, &vAll, nullptr, true, rowWidth);
    // One stem per entry at the instance; at most the writer's table of stems per direction.
    auto instanceStems = [&](const std::vector<STEM>& all, const double* w, std::vector<STEM>& out) -> const std::vector<STEM>& {
      out.clear();
      const auto row = static_cast<size_t>(rowWidth);
      for (size_t k = 0; k + row <= all.size() && out.size() < static_cast<size_t>(kMostStems); k += row) {
        out.push_back(masters_ > 1 ? BlendStem(&all[k], masters_, w) : all[k]);
      }
      return out;
    };
    const std::vector<STEM>& h = instanceStems(hAll, weights_.y, instanceStems_[0]);
    const std::vector<STEM>& v = instanceStems(vAll, weights_.x, instanceStems_[1]);
    // A Multiple Master program's stems carry every master's values, vertical ones measured
    // from each master's side bearing.
    std::array<int32_t, 16> sbxOf{};
    for (int32_t m = 0; mmForm_ && m < masters_; ++m) {
      BOX b;
      g->CONTOUR::GetBounds(&b, std::min(m, g->masters - 1));
      sbxOf[m] = b.IsEmpty() ? 0 : b.min.x;
    }
    auto writeStem = [&](CHARSTRING_BUFFER& cs, int16_t code, int32_t index) {
      if (mmForm_) {
        const std::vector<STEM>& all = code == kStepHorizontal ? hAll : vAll;
        if (index < 0 || static_cast<size_t>(index + 1) * 16 > all.size()) return;
        std::array<int32_t, 16> position{}, width{};
        for (int32_t m = 0; m < masters_; ++m) {
          const STEM& s = all[static_cast<size_t>(index) * 16 + static_cast<size_t>(std::min(m, g->masters - 1))];
          position[m] = s.position, width[m] = s.width;
        }
        cs.SetMasters(masters_);
        if (code == kStepHorizontal) {
          cs.WriteHStem(position.data(), width.data());
        } else {
          cs.WriteVStem(position.data(), width.data(), sbxOf.data());
        }
        return;
      }
      const std::vector<STEM>& stems = code == kStepHorizontal ? h : v;
      if (index < 0 || index >= static_cast<int32_t>(stems.size())) return;
      const STEM& s = stems[index];
      cs.WriteNumber(code == kStepHorizontal ? s.position : s.position - sbx);
      cs.WriteNumber(s.width);
      cs.WriteOperator(code == kStepHorizontal ? kCsHstem : kCsVstem);
    };
    auto writeThree = [&](CHARSTRING_BUFFER& cs, const std::vector<STEM>& stems, int32_t offset, uint16_t op) {
      for (const STEM& s : SortedStems(stems)) {
        cs.WriteNumber(s.position - offset);
        cs.WriteNumber(s.width);
      }
      cs.WriteOperator(op);
    };
    const std::span<const HINTSTEP> program = ProgramOf(p);
    CHARSTRING_BUFFER& initial = hintBuffer_;
    initial.Reset();
    if (program.empty()) {
      const bool h3 = (g->flags & kHstem3Flag) && FormsThreeStems(h);
      const bool v3 = (g->flags & kVstem3Flag) && FormsThreeStems(v);
      if (h3) {
        writeThree(initial, h, 0, kCsHstem3);
      } else {
        for (int32_t k = 0; k < static_cast<int32_t>(h.size()); ++k) writeStem(initial, kStepHorizontal, k);
      }
      if (v3) {
        writeThree(initial, v, sbx, kCsVstem3);
      } else {
        for (int32_t k = 0; k < static_cast<int32_t>(v.size()); ++k) writeStem(initial, kStepVertical, k);
      }
    } else {
      CHARSTRING_BUFFER& group = groupBuffer_;
      group.Reset();
      p.hintSubrsAt = hintSubrNumbers_.size();
      bool inGroup = false;
      auto closeGroup = [&]() {
        if (!inGroup) return;
        group.WriteOperator(kCsReturn);
        hintSubrNumbers_.push_back(AddSubr(group.Bytes()));
        ++p.hintSubrCount;
        group.Reset();
      };
      for (const HINTSTEP& step : program) {
        if (step.code == kStepGroup) {
          closeGroup();
          inGroup = true;
          group.WriteLenIV(kT1LenIV);
          continue;
        }
        writeStem(inGroup ? group : initial, step.code, step.value);
      }
      closeGroup();
    }
    p.initialHintsAt = initialHintBytes_.size();
    p.initialHintsSize = initial.Used();
    initialHintBytes_.insert(initialHintBytes_.end(), initial.Bytes().begin(),
                             initial.Bytes().end());
  }
}

void T1ESTREAM::WriteSubrs() {
  WriteToken("/Subrs", false);
  WriteInt(static_cast<int64_t>(subrs_.size()), false);
  WriteToken("array", true);
  for (const Subr& s : subrs_)
    WriteEntry({}, "dup", s.number, subrBytes_.data() + s.at, s.size, false, " NP");
  WriteToken("ND", true);
}

void T1ESTREAM::EncodeSeac(FONT* font, const GLYPH& glyph, CHARSTRING_BUFFER& cs) {
  GLYPH_LIST list{font->glyphs->data, font->glyphs->count};
  const COMPONENT& base = glyph.components->data[0];
  const COMPONENT& accent = glyph.components->data[1];
  const GLYPH* baseGlyph = font->GetGlyph(base.glyph);
  const GLYPH* accentGlyph = font->GetGlyph(accent.glyph);
  BOX whole, accentBox;
  glyph.GetBounds(0, &whole, &list, 0.0, 0);
  accentGlyph->GetBounds(0, &accentBox, &list, 0.0, 0);
  const int32_t sbx = whole.IsEmpty() ? 0 : whole.min.x;
  const int32_t asb = accentBox.IsEmpty() ? 0 : accentBox.min.x;
  auto code = [&](const GLYPH* part) {
    for (int32_t c = 0; c < standardEncoding_.Count(); ++c) {
      const char* s = standardEncoding_.NameAt(c);
      if (s != nullptr && std::strcmp(s, part->GetName()) == 0) return c;
    }
    return 0;
  };
  cs.WriteNumber(sbx);
  cs.WriteNumber(glyph.advances[0].x);
  cs.WriteOperator(kCsHsbw);
  cs.WriteNumber(asb);
  cs.WriteNumber(accent.offsets[0].x + asb - sbx);
  cs.WriteNumber(accent.offsets[0].y);
  cs.WriteNumber(code(baseGlyph));
  cs.WriteNumber(code(accentGlyph));
  cs.WriteOperator(kCsSeac);
}

void T1ESTREAM::EncodeOutline(FONT* font, const GLYPH& glyph, const PreparedGlyph& prepared, CHARSTRING_BUFFER& cs,
                              const char* name) {
  (void)font;
  int32_t sbx = prepared.sideBearing;
  if (!prepared.hasSideBearing || masters_ > 1) {
    BOX bounds;
    glyph.CONTOUR::GetBounds(&bounds, 0);
    sbx = bounds.IsEmpty() ? 0 : bounds.min.x;
  }
  // A one-master glyph without hint replacement is drawn from what the key holds alone: drawn
  // before with the same input, it is taken as it was drawn. One that grew too long is not
  // remembered, so that it is reported again.
  const std::string* key = nullptr;
  if (prepared.hintSubrCount == 0 && masters_ <= 1 && glyph.masters == 1) {
    key = &OutlineCharstringKey({options & (kT1Flex | kT1SkipMarkedContours), flexThreshold_,
                                 prepared.reversed, sbx, glyph.advances[0].x,
                                 InitialHintsOf(prepared), glyph});
    if (AppendRememberedCharstring(*key, cs)) return;
  }
  const size_t start = cs.Used();
  cs.WriteNumber(sbx);
  cs.WriteNumber(glyph.advances[0].x);
  cs.WriteOperator(kCsHsbw);
  cs.AppendBytes(InitialHintsOf(prepared).data(), prepared.initialHintsSize);

  const std::vector<OutlineStep>& steps = StepsOf(glyph, prepared);
  // A marked path shows in its move's step, read either way: the steps already read answer
  // whether the outline has one, instead of another walk over its nodes.
  const bool skipMarked = (options & kT1SkipMarkedContours) &&
                          std::any_of(steps.begin(), steps.end(), [](const OutlineStep& s) {
                            return s.type == kNodeMove && s.marked;
                          });
  const bool replacing =
      !skipMarked && prepared.hintSubrCount != 0 && prepared.glyph->hints != nullptr;
  HintGroupCalls groups(replacing ? ProgramOf(prepared) : std::span<const HINTSTEP>(),
                        HintSubrsOf(prepared));
  auto replaceHints = [&](int32_t key) { return groups.Call(key, cs); };
  auto startsGroup = [&](int32_t key) { return groups.StartsAt(key); };

  const auto n = static_cast<int32_t>(steps.size());
  Point cur{sbx, 0};
  int32_t lastMove = 0;
  bool skipping = false;
  for (int32_t i = 0; i < n; ++i) {
    if (cs.Used() > kT1MostGlyphBytes) {
      ReportTooLong(name, n);
      break;
    }
    const OutlineStep& step = steps[static_cast<size_t>(i)];
    const int type = step.type;
    if (type == kNodeMove) {
      if (i - lastMove > 1 && !skipping) {
        replaceHints(-(i - 1));
        cs.WriteOperator(kCsClosepath);
      }
      lastMove = i;
      skipping = skipMarked && step.marked;
      if (skipping) continue;
      replaceHints(i);
      const Point to = step.end;
      if (to.x == cur.x) {
        cs.WriteNumber(to.y - cur.y);
        cs.WriteOperator(kCsVmoveto);
      } else if (to.y == cur.y) {
        cs.WriteNumber(to.x - cur.x);
        cs.WriteOperator(kCsHmoveto);
      } else {
        cs.WriteNumber(to.x - cur.x);
        cs.WriteNumber(to.y - cur.y);
        cs.WriteOperator(kCsRmoveto);
      }
      cur = to;
      continue;
    }
    if (skipping) continue;
    replaceHints(i);
    if (type == kNodeCubic) {
      const Point c1 = step.c1, c2 = step.c2, e = step.end;
      const OutlineStep* next = i + 1 < n ? &steps[static_cast<size_t>(i) + 1] : nullptr;
      // A hint group that starts at the second curve keeps the two curves apart: flex would
      // pass over the node where the group is called.
      if ((options & kT1Flex) && next != nullptr && next->type == kNodeCubic &&
          !startsGroup(i + 1)) {
        const Point c3 = next->c1, c4 = next->c2, e2 = next->end;
        const bool horizontal = cur.y == e2.y && c2.y == e.y && e.y == c3.y && std::abs(e.y - cur.y) < flexThreshold_;
        const bool vertical = cur.x == e2.x && c2.x == e.x && e.x == c3.x && std::abs(e.x - cur.x) < flexThreshold_;
        if (horizontal || vertical) {
          const Point reference = horizontal ? Point{e.x, cur.y} : Point{cur.x, e.y};
          cs.WriteNumber(1);
          cs.WriteOperator(kCsCallsubr);
          Point before = cur;
          for (const Point& pt : {reference, c1, c2, e, c3, c4, e2}) {
            cs.WriteNumber(pt.x - before.x);
            cs.WriteNumber(pt.y - before.y);
            cs.WriteOperator(kCsRmoveto);
            cs.WriteNumber(2);
            cs.WriteOperator(kCsCallsubr);
            before = pt;
          }
          cs.WriteNumber(kFlexHeight);
          cs.WriteNumber(e2.x);
          cs.WriteNumber(e2.y);
          cs.WriteNumber(0);
          cs.WriteOperator(kCsCallsubr);
          cur = e2;
          ++i;
          continue;
        }
      }
      if (c1.x == cur.x && c2.y == e.y) {
        cs.WriteNumber(c1.y - cur.y);
        cs.WriteNumber(c2.x - c1.x);
        cs.WriteNumber(c2.y - c1.y);
        cs.WriteNumber(e.x - c2.x);
        cs.WriteOperator(kCsVhcurveto);
      } else if (c1.y == cur.y && c2.x == e.x) {
        cs.WriteNumber(c1.x - cur.x);
        cs.WriteNumber(c2.x - c1.x);
        cs.WriteNumber(c2.y - c1.y);
        cs.WriteNumber(e.y - c2.y);
        cs.WriteOperator(kCsHvcurveto);
      } else {
        cs.WriteNumber(c1.x - cur.x);
        cs.WriteNumber(c1.y - cur.y);
        cs.WriteNumber(c2.x - c1.x);
        cs.WriteNumber(c2.y - c1.y);
        cs.WriteNumber(e.x - c2.x);
        cs.WriteNumber(e.y - c2.y);
        cs.WriteOperator(kCsRrcurveto);
      }
      cur = e;
      continue;
    }
    const Point to = step.end;
    if (to.x == cur.x) {
      cs.WriteNumber(to.y - cur.y);
      cs.WriteOperator(kCsVlineto);
    } else if (to.y == cur.y) {
      cs.WriteNumber(to.x - cur.x);
      cs.WriteOperator(kCsHlineto);
    } else {
      cs.WriteNumber(to.x - cur.x);
      cs.WriteNumber(to.y - cur.y);
      cs.WriteOperator(kCsRlineto);
    }
    cur = to;
  }
  if (n - lastMove - 1 > 1 && !skipping) {
    // A group switched after the last node may be keyed by the node count itself, as a font
    // read from a file that switches hints just before its final closepath has it.
    if (!replaceHints(-n)) replaceHints(n);
    cs.WriteOperator(kCsClosepath);
  }
  cs.WriteOperator(kCsEndchar);
  if (key != nullptr && cs.Used() <= kT1MostGlyphBytes)
    RememberCharstring(*key, cs.Bytes().subspan(start));
}

void T1ESTREAM::ReportTooLong(const char* name, int32_t nodes) {
  // Too long for a charstring: the caller drops the rest of the outline.
  if (progress_) {
    T1_PROBLEM_REPORT problem;
    progress_(kT1ProgressGlyphTooLong, reinterpret_cast<intptr_t>(&problem.Set(name, -12, nodes, anyTooLong_ ? 1 : 0)));
  }
  anyTooLong_ = true;
}

std::span<const uint8_t> T1ESTREAM::EncodeGlyph(FONT* font, int32_t index) {
  CHARSTRING_BUFFER& cs = glyphBuffer_;
  cs.Reset();
  cs.WriteLenIV(kT1LenIV);
  if (mmForm_) {
    EncodeGlyphMM(font, index, cs);
    return cs.Bytes();
  }
  const PreparedGlyph& prepared = prepared_[index];
  const GLYPH* source = prepared.glyph;
  std::unique_ptr<GLYPH> instance;
  if (masters_ > 1) {
    instance = std::make_unique<GLYPH>(source, -1, &weights_);
    source = instance.get();
  }
  const std::string& name = WrittenName(index);
  if (source->nodeCount > 0) {
    EncodeOutline(font, *source, prepared, cs, name.c_str());
  } else if (prepared.seac) {
    EncodeSeac(font, *prepared.glyph, cs);
  } else {
    GLYPH_LIST list{font->glyphs->data, font->glyphs->count};
    BOX bounds;
    if (source->components != nullptr && source->components->count > 0) source->GetBounds(0, &bounds, &list, 0.0, 0);
    cs.WriteNumber(bounds.IsEmpty() ? 0 : bounds.min.x);
    cs.WriteNumber(source->advances[0].x);
    cs.WriteOperator(kCsHsbw);
    cs.WriteOperator(kCsEndchar);
  }
  return cs.Bytes();
}

void T1ESTREAM::WriteCharStrings(FONT* font, const T1Progress& progress) {
  anyTooLong_ = false;
  progress_ = progress;
  bool hasNotdef = false;
  for (const int32_t i : writtenGlyphs) hasNotdef = hasNotdef || WrittenName(i) == ".notdef";
  WriteToken("2 index /CharStrings", false);
  WriteInt(static_cast<int64_t>(writtenGlyphs.size()) + (hasNotdef ? 0 : 1), false);
  WriteToken("dict dup begin", true);
  // Each entry's charstring is given before its encryption.
  auto writeEntry = [&](const std::string& name, std::span<const uint8_t> plain) {
    WriteEntry("/", name, -1, plain.data(), plain.size(), true, " ND");
  };
  if (!hasNotdef) {
    CHARSTRING_BUFFER cs;
    cs.WriteLenIV(kT1LenIV);
    cs.WriteNumber(0);
    cs.WriteNumber(font->info.unitsPerEm / 2);
    cs.WriteOperator(kCsHsbw);
    cs.WriteOperator(kCsEndchar);
    writeEntry(".notdef", cs.Bytes());
  }
  for (size_t position = 0; position < writtenGlyphs.size(); ++position) {
    if (position % 10 == 0 && progress && progress(kT1ProgressStep, static_cast<intptr_t>(position + 20)) != 0) {
      error = kT1WriteCancelled;
      break;
    }
    const int32_t index = writtenGlyphs[position];
    if (index < 0 || index >= static_cast<int32_t>(prepared_.size()) || prepared_[index].glyph == nullptr) continue;
    const std::string& name = WrittenName(index);
    if (name.empty()) continue;
    currentGlyph_ = static_cast<int32_t>(position);
    writeEntry(name, EncodeGlyph(font, index));
  }
  if (anyTooLong_ && error == 0) error = kT1WriteGlyphTooLong;
  progress_ = nullptr;
}

}  // namespace fontlib
