// The Multiple Master parts of the library's Type 1 writer that sit beside the ordinary
// program: the blend Subrs and the OtherSubrs that blend.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/t1_hint_calls.h"
#include "fontlib/formats/t1_mm_procedures.h"
#include "fontlib/formats/t1_three_stems.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/hint_groups.h"

namespace fontlib {
namespace {

using PerMaster = std::array<int32_t, 16>;

// A null pointer gives an empty string, so callers may pass an axis name that is not set. The cast
// to unsigned char is needed because tolower is undefined for negative char values.
std::string Lower(const char* s) {
  std::string out = s != nullptr ? s : "";
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Here digits counts the places after the decimal point: 0.25 with 4 gives 0.2500. to_chars
// ignores the locale, so the separator stays a point, as PostScript requires.
std::string Fixed(double x, int digits) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, digits);
  return std::string(text, r.ptr);
}

// Here digits counts significant digits, not decimal places, and trailing zeros are dropped:
// 0.039625 with 15 stays 0.039625. Very small or large values come out in exponent form, which
// PostScript also reads.
std::string General(double x, int digits) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, x, std::chars_format::general, digits);
  return std::string(text, r.ptr);
}

// The axis type written for an axis name: the three registered types by name, else the name.
std::string AxisType(const char* name) {
  static constexpr const char* kTypes[] = {"Weight", "Width", "OpticalSize"};
  const std::string lower = Lower(name);
  for (const char* t : kTypes) {
    // The comparison ignores case but the table's spelling is written, so an axis named "weight"
    // or "WEIGHT" becomes /Weight.
    if (lower == Lower(t)) return std::string("/") + t;
  }
  return std::string("/") + (name != nullptr ? name : "");
}

constexpr int32_t kFirstBlendOtherSubr = 14;
// Entry j is the number of blended results given by OtherSubr kFirstBlendOtherSubr + j, so 14
// gives one value and 18 gives six. The order must match the procedures from MMBlendOtherSubrs.
constexpr int32_t kBlendValueCounts[] = {1, 2, 3, 4, 6};

}  // namespace

// Builds one small Subr for each blend size. The caller has already pushed k * masters_ values;
// the Subr adds that argument count and the OtherSubr number, calls it, then pops the k results
// back to the charstring stack. With 4 masters and j = 1, k is 2, so it pushes 8 and 15, calls,
// and pops twice.
void T1ESTREAM::BuildBlendSubrs() {
  const int32_t count = MMBlendSubrCount(masters_);
  for (int32_t j = 0; j < count; ++j) {
    const int32_t k = kBlendValueCounts[j];
    CHARSTRING_BUFFER cs;
    cs.WriteLenIV(kT1LenIV);
    cs.WriteNumber(k * masters_);
    cs.WriteNumber(kFirstBlendOtherSubr + j);
    cs.WriteOperator(kCsCallothersubr);
    for (int32_t i = 0; i < k; ++i) cs.WriteOperator(kCsPop);
    cs.WriteOperator(kCsReturn);
    AddSubr(cs.Bytes());
  }
}

// The opening end closes the blend Private dictionary that WriteMMPrivateBlend left open, so this
// must run straight after it.
void T1ESTREAM::WriteMMOtherSubrs() {
  WriteToken("end", true);
  WriteSection(Type1Text::OtherSubrsComment);
  const auto lines = Type1TextLines(Type1Text::HintReplacementOtherSubrs);
  // The stored array text is written without its last line, which closes the array, so that more
  // procedures can be put in. That last line follows after the blend procedures.
  WriteLines(Type1Text::HintReplacementOtherSubrs, 0, lines.size() - 2);
  // Empty procedures that only take up array places, so that the first blend procedure lands at
  // index 14, the number the blend Subrs call. Adding or removing one would shift them all.
  WriteToken("{ } { } { } { } { } { } { } { } { } { }", true);
  for (const std::string& line : MMBlendOtherSubrs(masters_)) WriteToken(line, true);
  WriteLines(Type1Text::HintReplacementOtherSubrs, lines.size() - 1, lines.size() - 1);
}

}  // namespace fontlib

namespace fontlib {

// Writes the whole blended program, or hands a font with one master or no design to Generate.
// Returns 0 for a missing font or glyph table and when preparing the glyphs sets an error. The
// master count, weights and hint values are set first because the writing methods below read them
// from members.
int T1ESTREAM::GenerateMultipleMaster(FONT* font, uint32_t opts, const T1Progress& progress) {
  if (font == nullptr || font->glyphs == nullptr) return 0;
  options = opts;
  const int32_t masters = font->design != nullptr ? font->design->Masters() : 1;
  if (masters <= 1) return Generate(font, opts, nullptr, nullptr, progress);
  // Flex is written as one master's curve only: a blended program never carries it.
  options &= ~uint32_t{kT1Flex};
  const int32_t total = hasGlyphOrder ? static_cast<int32_t>(glyphOrder.size()) : font->glyphs->count;
  weights_ = font->info.weights;
  // PerMaster arrays have 16 places and the encoders loop up to masters_, so this upper bound
  // keeps them within range.
  masters_ = std::clamp(masters, 1, 16);
  weights_.masters = masters_;
  mmForm_ = true;
  PrepareHintValues(font);
  if (progress) {
    static const char16_t kText[] = u"Generating PostScript font...";
    progress(kT1ProgressText, reinterpret_cast<intptr_t>(kText));
    // The callback gets the address of a local array, so it must read the two numbers before it
    // returns.
    int32_t range[2] = {0, total};
    progress(kT1ProgressRange, reinterpret_cast<intptr_t>(range));
  }
  AssignWrittenNames(font);
  Poll(progress);
  WriteMMTopDict(font);
  WritePrivate(font);
  WriteMMPrivateBlend(font);
  WriteMMOtherSubrs();
  Poll(progress);
  StartEexec();
  // Charstrings call Subrs by number, so the order in which the groups are added matters. The hint
  // Subrs come last because they need the prepared glyphs.
  BuildStandardSubrs();
  BuildBlendSubrs();
  Poll(progress);
  PrepareGlyphs(font, progress);
  if (error != 0) return 0;
  Poll(progress);
  BuildHintSubrs(font);
  return FinishProgram(font, progress);
}

// Reads font->design without a null check: GenerateMultipleMaster gets here only with a design of
// more than one master. The text runs from the font information through the blend dictionary to
// the eexec line.
void T1ESTREAM::WriteMMTopDict(FONT* font) {
  const MM_DESIGN& d = *font->design;
  const int32_t axes = d.Axes();
  WriteHeaderAndFontInfo(font, "17 dict begin");
  bool weightAxis = false;
  for (int32_t k = 0; k < axes; ++k) weightAxis = weightAxis || (d.axes[k] != nullptr && Lower(d.axes[k]->name) == "weight");
  WriteToken("/Weight", false);
  // A font with a weight axis has no single weight word, so "All" is written. Otherwise the font's
  // own word is used, or "Roman" if it is null or empty.
  WritePSString(weightAxis ? "All" : font->info.weightWord != nullptr && font->info.weightWord[0] != 0 ? font->info.weightWord : "Roman");
  WriteToken("/BlendDesignPositions", false);
  WriteString("[");
  for (int32_t j = 0; j < masters_; ++j) {
    WriteString("[");
    for (int32_t k = 0; k < axes; ++k) WriteNumber(d.masters[j].coords.values[k], 3, false);
    WriteString("]");
  }
  WriteToken("] def", true);
  WriteToken("/BlendDesignMap", false);
  WriteString("[");
  for (int32_t k = 0; k < axes; ++k) {
    WriteString("[");
    // Each axis gets a list of pairs, design coordinate then normalized value; a point at 200 that
    // maps to 0 is written as 200.0 and 0.000. The clamp keeps the loop inside the fixed-size map.
    for (int32_t p = 0; p < std::clamp(d.mapCounts[k], 0, kMaxDesignMapPoints); ++p) {
      WriteString("[");
      WriteToken(Fixed(d.designMaps[k][p].design, 1), false);
      WriteToken(Fixed(d.designMaps[k][p].normalized, 3), false);
      WriteString("]");
    }
    WriteString("]");
  }
  WriteToken("] def", true);
  WriteToken("/BlendAxisTypes", false);
  WriteString("[");
  std::vector<std::string> written;
  for (int32_t k = 0; k < axes; ++k) {
    const std::string type = AxisType(d.axes[k] != nullptr ? d.axes[k]->name : "");
    if (std::find(written.begin(), written.end(), type) != written.end()) continue;  // each axis type once
    written.push_back(type);
    WriteToken(type, false);
  }
  WriteToken("] def", true);
  // Closes the font information dictionary. The blend entries above belong inside it, while
  // /WeightVector and what follows go into the font dictionary.
  WriteToken("end readonly def", true);
  WriteToken("/WeightVector", false);
  WriteString("[");
  for (int32_t j = 0; j < masters_; ++j) WriteToken(Fixed(weights_.x[j], 4), false);
  WriteToken("] def", true);
  WriteNameAndType(font);
  WriteToken("/$Blend", false);
  WriteString("{ ");
  // Made from the same weights_ as /WeightVector, so the procedure and the vector describe the
  // same instance.
  WriteString(MMBlendProcedure(weights_, masters_));
  WriteToken("} bind def", true);
  WriteMatrixAndBox(font);
  WriteToken("/Blend 3 dict dup begin", true);
  WriteToken("/FontBBox", false);
  WriteString("{");
  // Values are grouped by edge, not by master: with left edges of -50 and -80 in two masters, the
  // first group holds -50 -80.
  for (int e = 0; e < 4; ++e) {
    WriteString("{ ");
    for (int32_t j = 0; j < masters_; ++j) {
      const BOX& b = masterRecords_[j].fontBBox;
      const int32_t edges[4] = {b.min.x, b.min.y, b.max.x, b.max.y};
      WriteClamped(edges[e], -4000, 4000, false);
    }
    WriteString(e < 3 ? "} " : "}");
  }
  WriteToken("} def", true);
  // Created empty here; WriteMMPrivateBlend later opens it through /Blend and fills it.
  WriteToken("/Private 14 dict def", true);
  WriteToken("end def", true);
  WriteToken("/NormalizeDesignVector {", true);
  for (const std::string& line : MMNormalizeDesignVectorLines(d)) WriteToken(line, true);
  WriteToken("} bind def", true);
  WriteToken("/ConvertDesignVector {", true);
  for (const std::string& line : MMConvertDesignVectorLines(d)) WriteToken(line, true);
  WriteToken("} bind def", true);
  // Leaves the font dictionary on the operand stack while taking it off the dictionary stack, as a
  // Type 1 program does before eexec.
  WriteToken("currentdict end", true);
  WriteToken("currentfile eexec", true);
}

// /ForceBoldThreshold goes into the ordinary Private dictionary, so it is written before the begin
// that switches to the blend one. All later entries go to the blend dictionary, which stays open
// for WriteMMOtherSubrs to close.
void T1ESTREAM::WriteMMPrivateBlend(FONT* font) {
  const FONT_INFO& info = font->info;
  WriteToken("/ForceBoldThreshold", false);
  WriteToken(General(font->masters.forceBoldThreshold, 5), false);
  WriteToken("def", true);
  // This counts on the font dictionary lying fourth from the top of the operand stack, since index
  // counts from zero. Anything that leaves one more or one fewer object there breaks the lookup.
  WriteToken("3 index /Blend get /Private get begin", true);
  struct ZoneList {
    const char* key;
    const int32_t* (*values)(const MASTER_INFO&);
    int32_t count;
  };
  // The rows are used by position below: 0 to 3 are the alignment zones, 4 and 5 the stem lists. A
  // stem list with fewer than two values gets count 0 and is left out.
  const ZoneList zones[] = {
      {"/BlueValues", [](const MASTER_INFO& r) -> const int32_t* { return r.blueValues; }, std::min(info.blueValuesCount, 14)},
      {"/OtherBlues", [](const MASTER_INFO& r) -> const int32_t* { return r.otherBlues; }, std::min(info.otherBluesCount, 10)},
      {"/FamilyBlues", [](const MASTER_INFO& r) -> const int32_t* { return r.familyBlues; }, std::min(info.familyBluesCount, 14)},
      {"/FamilyOtherBlues", [](const MASTER_INFO& r) -> const int32_t* { return r.familyOtherBlues; },
       std::min(info.familyOtherBluesCount, 10)},
      {"/StemSnapH", [](const MASTER_INFO& r) -> const int32_t* { return r.stemSnapH; }, stemSnapHCount_ > 1 ? stemSnapHCount_ : 0},
      {"/StemSnapV", [](const MASTER_INFO& r) -> const int32_t* { return r.stemSnapV; }, stemSnapVCount_ > 1 ? stemSnapVCount_ : 0},
  };
  // Turns the per-master records round, so that each inner array holds one list entry across the
  // masters. Two masters with -12 0 and -15 0 give [-12 -15] and then [0 0].
  const auto writeLists = [&](const ZoneList& z, int32_t low, int32_t high) {
    if (z.count <= 0) return;
    WriteToken(z.key, false);
    WriteString("[");
    for (int32_t i = 0; i < z.count; ++i) {
      WriteString("[ ");
      for (int32_t j = 0; j < masters_; ++j) WriteClamped(z.values(masterRecords_[j])[i], low, high, false);
      WriteString("]");
    }
    WriteToken("] def", true);
  };
  for (int z = 0; z < 4; ++z) writeLists(zones[z], -4000, 4000);
  WriteToken("/BlueScale", false);
  WriteString("[");
  for (int32_t j = 0; j < masters_; ++j) WriteToken(General(masterRecords_[j].blueScale, 15), false);
  WriteToken("] def", true);
  const auto perMaster = [&](const char* key, int32_t MASTER_INFO::*field) {
    WriteToken(key, false);
    WriteString("[ ");
    for (int32_t j = 0; j < masters_; ++j) WriteClamped(masterRecords_[j].*field, -4000, 4000, false);
    WriteToken("] def", true);
  };
  perMaster("/BlueShift", &MASTER_INFO::blueShift);
  perMaster("/BlueFuzz", &MASTER_INFO::blueFuzz);
  WriteToken("/ForceBold", false);
  WriteString("[");
  for (int32_t j = 0; j < masters_; ++j) WriteBool(masterRecords_[j].forceBold != 0, false);
  WriteToken("] def", true);
  // The standard width is itself a one-element array, hence the double brackets: widths of 80 and
  // 120 give [[ 80 120 ]]. It takes the first stem value from the font's own records, not from
  // masterRecords_.
  const auto standardStem = [&](const char* key, int32_t count, int32_t* (*list)(MASTER_INFO&)) {
    if (count <= 0) return;
    WriteToken(key, false);
    WriteString("[[ ");
    for (int32_t j = 0; j < masters_; ++j) WriteClamped(list(font->masters.records[j])[0], -4000, 4000, false);
    WriteToken("]] def", true);
  };
  standardStem("/StdHW", info.stemSnapHCount, [](MASTER_INFO& r) { return r.stemSnapH; });
  standardStem("/StdVW", info.stemSnapVCount, [](MASTER_INFO& r) { return r.stemSnapV; });
  writeLists(zones[4], 0, 2000);
  writeLists(zones[5], 0, 2000);
}

// Needs the results of PrepareGlyphs. An outline takes precedence over an accented composite; a
// glyph with neither gets a zero side bearing, its blended width and endchar.
void T1ESTREAM::EncodeGlyphMM(FONT* font, int32_t index, CHARSTRING_BUFFER& cs) {
  cs.SetMasters(masters_);
  const PreparedGlyph& prepared = prepared_[index];
  const GLYPH& g = *prepared.glyph;
  if (g.nodeCount > 0) return EncodeOutlineMM(g, prepared, cs, WrittenName(index).c_str());
  if (prepared.seac) return EncodeSeacMM(font, g, cs);
  PerMaster width{};
  // A glyph with fewer masters than the font repeats its last one: a single-master width of 500
  // becomes 500 in all places.
  for (int32_t m = 0; m < masters_; ++m) width[m] = g.advances[std::min(m, g.masters - 1)].x;
  cs.WriteNumber(0);
  cs.WriteBlend1(width.data());
  cs.WriteOperator(kCsHsbw);
  cs.WriteOperator(kCsEndchar);
}

void T1ESTREAM::EncodeSeacMM(FONT* font, const GLYPH& glyph, CHARSTRING_BUFFER& cs) {
  GLYPH_LIST list{font->glyphs->data, font->glyphs->count};
  const COMPONENT& base = glyph.components->data[0];
  const COMPONENT& accent = glyph.components->data[1];
  const GLYPH* baseGlyph = font->GetGlyph(base.glyph);
  const GLYPH* accentGlyph = font->GetGlyph(accent.glyph);
  PerMaster sbx{}, width{}, asb{}, adx{}, ady{};
  for (int32_t m = 0; m < masters_; ++m) {
    BOX whole, accentBox;
    glyph.GetBounds(m, &whole, &list, 0.0, 0);
    accentGlyph->GetBounds(m, &accentBox, &list, 0.0, 0);
    sbx[m] = whole.IsEmpty() ? 0 : whole.min.x;
    asb[m] = accentBox.IsEmpty() ? 0 : accentBox.min.x;
    width[m] = glyph.advances[std::min(m, glyph.masters - 1)].x;
    // seac shifts the accent by the composite's side bearing less the accent's, so that difference
    // is undone here. With offset 120, accent bearing 40 and composite bearing 30, adx is 130, and
    // 30 - 40 + 130 gives 120 again.
    adx[m] = accent.offsets[m].x + asb[m] - sbx[m];
    ady[m] = accent.offsets[m].y;
  }
  // seac names its parts by their StandardEncoding codes, so the glyph name is looked up there.
  // The first match wins, and 0 is returned if there is none.
  const auto code = [&](const GLYPH* part) {
    for (int32_t c = 0; c < standardEncoding_.Count(); ++c) {
      const char* s = standardEncoding_.NameAt(c);
      if (s != nullptr && std::strcmp(s, part->GetName()) == 0) return c;
    }
    return 0;
  };
  cs.WriteBlend({sbx.data(), width.data()});
  cs.WriteOperator(kCsHsbw);
  // The operands must stand in the order asb, adx, ady, base code, accent code. The codes are the
  // same for all masters and so are written as plain numbers.
  cs.WriteBlend1(asb.data());
  cs.WriteBlend({adx.data(), ady.data()});
  cs.WriteNumber(code(baseGlyph));
  cs.WriteNumber(code(accentGlyph));
  cs.WriteOperator(kCsSeac);
}

// Tries to write three stems as a single hstem3 or vstem3. All masters are checked before any
// output, so false means cs is untouched and the caller can write the stems one by one.
bool T1ESTREAM::WriteThreeStemsMM(const GLYPH& glyph, const std::vector<STEM>& all, bool horizontal,
                                  const int32_t* sideBearing, CHARSTRING_BUFFER& cs) {
  if ((glyph.flags & (horizontal ? kHstem3Flag : kVstem3Flag)) == 0 || all.size() != 3 * 16) return false;
  // Each master's three stems in position order; every master must form the three.
  std::array<PerMaster, 3> position{}, width{};
  for (int32_t m = 0; m < masters_; ++m) {
    const size_t at = static_cast<size_t>(std::min(m, glyph.masters - 1));
    // The list holds 16 places for each stem, so stem k of a master lies at 16 * k + at; for
    // master 2 these are 2, 18 and 34.
    const std::vector<STEM> stems = {all[at], all[16 + at], all[32 + at]};
    if (!FormsThreeStems(stems)) return false;
    const std::vector<STEM> sorted = SortedStems(stems);
    for (int k = 0; k < 3; ++k) position[k][m] = sorted[k].position, width[k][m] = sorted[k].width;
  }
  const int32_t* p[3] = {position[0].data(), position[1].data(), position[2].data()};
  const int32_t* w[3] = {width[0].data(), width[1].data(), width[2].data()};
  if (horizontal) {
    cs.WriteHStem3(p, w);
  } else {
    // Type 1 measures vertical stems from the left side bearing, which differs by master, so it is
    // passed along. Horizontal stems need none because the vertical bearing is zero.
    cs.WriteVStem3(p, w, sideBearing);
  }
  return true;
}

// Writes side bearing and width, then hints, then the contours as moves relative to the last point
// written in each master, and ends with endchar.
void T1ESTREAM::EncodeOutlineMM(const GLYPH& glyph, const PreparedGlyph& prepared, CHARSTRING_BUFFER& cs,
                                const char* name) {
  const int32_t gm = glyph.masters;
  const auto master = [&](int32_t m) { return std::min(m, gm - 1); };
  PerMaster sbx{}, width{};
  for (int32_t m = 0; m < masters_; ++m) {
    BOX b;
    glyph.CONTOUR::GetBounds(&b, master(m));
    sbx[m] = b.IsEmpty() ? 0 : b.min.x;
    width[m] = glyph.advances[master(m)].x;
  }
  cs.WriteBlend({sbx.data(), width.data()});
  cs.WriteOperator(kCsHsbw);
  // Stems of every master: the first hint group's when the glyph's hints are replaced on
  // the way (the groups were made with the Subrs), else all of them.
  const bool replacing = glyph.hints != nullptr && glyph.hints->program.count > 0;
  cs.AppendBytes(InitialHintsOf(prepared).data(), prepared.initialHintsSize);
  if (glyph.hints != nullptr && !replacing) {
    std::vector<STEM>& h = collected_[0];
    std::vector<STEM>& v = collected_[1];
    CollectStems(*glyph.hints, &glyph, &h, &v, nullptr, true);
    for (int dir = 0; dir < 2; ++dir) {
      const std::vector<STEM>& all = dir == 0 ? h : v;
      if (WriteThreeStemsMM(glyph, all, dir == 0, sbx.data(), cs)) continue;
      // One step covers the 16 places of one stem. The loop condition leaves out an incomplete
      // block at the end.
      for (size_t k = 0; k + 16 <= all.size(); k += 16) {
        PerMaster pos{}, wid{};
        for (int32_t m = 0; m < masters_; ++m) {
          pos[m] = all[k + static_cast<size_t>(master(m))].position;
          wid[m] = all[k + static_cast<size_t>(master(m))].width;
        }
        if (dir == 0) {
          cs.WriteHStem(pos.data(), wid.data());
        } else {
          cs.WriteVStem(pos.data(), wid.data(), sbx.data());
        }
      }
    }
  }
  const bool skipMarked = (options & kT1SkipMarkedContours) && glyph.HasMarkedContour();
  // If contours are to be left out, the replacement program is not passed on, so no hint changes
  // are taken from it along the path.
  HintGroupCalls groups(
      replacing && !skipMarked ? ProgramOf(prepared) : std::span<const HINTSTEP>(),
      HintSubrsOf(prepared));
  std::array<CsPoint, 16> cur{}, to{}, c1{}, c2{};
  // hsbw puts the current point at the side bearing on the baseline, so the first move is measured
  // from there in each master.
  for (int32_t m = 0; m < masters_; ++m) cur[m] = {sbx[m], 0};
  const auto point = [&](const NODE* node, int p, std::array<CsPoint, 16>& out) {
    for (int32_t m = 0; m < masters_; ++m) {
      const SHORTPOINT s = node->Point(gm, master(m), p);
      out[m] = {s.x, s.y};
    }
  };
  const int32_t n = glyph.nodeCount;
  const NODE* node = reinterpret_cast<const NODE*>(glyph.nodes);
  int32_t lastMove = 0;
  bool skipping = false;
  for (int32_t i = 0; i < n; ++i, node = node->Next(gm)) {
    if (cs.Used() > kT1MostGlyphBytes) {
      ReportTooLong(name, n);
      // Leaving the loop still reaches the code below it, so a glyph cut short gets its endchar.
      break;
    }
    const int type = node->GetType();
    if (type == kNodeMove) {
      // At a move, i is one past the previous contour. With moves at 0 and 5 the difference is 5,
      // so the contour is closed; a move with no drawn node after it gives 1 and gets no
      // closepath.
      if (i - lastMove > 1 && !skipping) {
        // A negative number stands for the place before closepath, after the contour's last node,
        // while positive ones stand for the place before a node is written.
        groups.Call(-(i - 1), cs);
        cs.WriteOperator(kCsClosepath);
      }
      lastMove = i;
      skipping = skipMarked && (node->Flags() & kNodeMark);
      // cur is left alone for a dropped contour, so the next move is still relative to the last
      // point actually written.
      if (skipping) continue;
      groups.Call(i, cs);
      point(node, 0, to);
      cs.WriteLineOrMoveMM(cur.data(), to.data(), false);
      cur = to;
      continue;
    }
    if (skipping) continue;
    groups.Call(i, cs);
    point(node, 0, to);
    if (type == kNodeCubic) {
      point(node, 1, c1);
      point(node, 2, c2);
      const CsPoint* curve[3] = {c1.data(), c2.data(), to.data()};
      cs.WriteCurveMM(cur.data(), curve);
    } else {
      cs.WriteLineOrMoveMM(cur.data(), to.data(), true);
    }
    cur = to;
  }
  if (n - lastMove - 1 > 1 && !skipping) {
    if (!groups.Call(-n, cs)) groups.Call(n, cs);
    cs.WriteOperator(kCsClosepath);
  }
  cs.WriteOperator(kCsEndchar);
}

}  // namespace fontlib
