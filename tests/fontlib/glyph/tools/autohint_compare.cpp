// Compares the library autohinter's stems with those of another autohinter, glyph by
// glyph: reads the font's outlines through FreeType, hints each glyph (one master, no
// zones) and matches its stems against a listing "name|h pairs|v pairs" (position,width
// separated by ";"). Ghost stems (widths -20 and -21) are left out on both sides.
//
// Usage: fontlib_autohint_compare FONT STEM_LISTING
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/outline/freetype_glyphs.h"

using namespace fontlib;

namespace {

using Stem = std::pair<int, int>;

// A negative width counts down from the position: (100, -30) becomes (70, 30), so both sides
// compare by lower edge and positive width.
Stem Normalised(int position, int width) { return width < 0 ? Stem{position + width, -width} : Stem{position, width}; }
bool IsGhost(int width) { return width == -20 || width == -21; }

std::vector<Stem> Parse(const std::string& text) {
  std::vector<Stem> out;
  std::stringstream pairs(text);
  std::string pair;
  while (std::getline(pairs, pair, ';')) {
    int p = 0, w = 0;
    // Ghosts are tested before normalising, which would turn -20 into 20, a width that a real stem
    // may have. Entries without two numbers are skipped.
    if (std::sscanf(pair.c_str(), "%d,%d", &p, &w) == 2 && !IsGhost(w)) out.push_back(Normalised(p, w));
  }
  return out;
}

// True when each stem of a has one in b within 2 units in both position and width: (70, 30)
// matches (72, 28) but not (73, 30). An empty a is covered, and several stems may share one in b,
// so a test for equal sets needs both directions.
bool Covered(const std::vector<Stem>& a, const std::vector<Stem>& b) {
  for (const Stem& s : a) {
    bool found = false;
    for (const Stem& t : b) found = found || (std::abs(s.first - t.first) <= 2 && std::abs(s.second - t.second) <= 2);
    if (!found) return false;
  }
  return true;
}

std::vector<Stem> Ours(const GLYPH& g, int32_t direction) {
  std::vector<Stem> out;
  if (g.hints == nullptr) return out;
  const HINTS_STEMS* stems = g.hints->Stems(direction);
  for (int32_t i = 0; i < stems->count; ++i) {
    const STEM* s = stems->Get(i);
    if (!IsGhost(s->width)) out.push_back(Normalised(s->position, s->width));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontlib_autohint_compare FONT STEM_LISTING\n");
    return 2;
  }
  std::map<std::string, std::pair<std::vector<Stem>, std::vector<Stem>>> theirs;
  std::ifstream listing(argv[2]);
  std::string line;
  while (std::getline(listing, line)) {
    size_t a = line.find('|'), b = line.find('|', a + 1);
    // Without a first bar, a + 1 wraps to 0 and the second search fails too; both are tested
    // before substr uses them.
    if (a == std::string::npos || b == std::string::npos) continue;
    theirs[line.substr(0, a)] = {Parse(line.substr(a + 1, b - a - 1)), Parse(line.substr(b + 1))};
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) return 1;
  // The zeroed shift and delta hand the coordinates to the callbacks unchanged.
  FT_Outline_Funcs funcs{};
  funcs.move_to = test::MoveToCb;
  funcs.line_to = test::LineToCb;
  funcs.conic_to = test::ConicToCb;
  funcs.cubic_to = test::CubicToCb;
  int compared = 0, matched = 0, oursWithin = 0, hinted = 0;
  for (FT_Long i = 0; i < face->num_glyphs; ++i) {
    char name[128] = "";
    FT_Get_Glyph_Name(face, static_cast<FT_UInt>(i), name, sizeof name);
    auto it = theirs.find(name);
    if (it == theirs.end()) continue;
    // Unscaled outlines are in font units, matching the units_per_EM given to the autohinter
    // below.
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
    GLYPH g;
    test::OutlineSink sink{&g};
    // The next load reuses the face's glyph slot, so the outline goes into g at once.
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    AutohintGlyph(&g, 0, nullptr, 0, static_cast<int32_t>(face->units_per_EM), AUTOHINT_PARAMS(), 1);
    // Glyphs left without hints are still compared: with no stems on either side they count as
    // equal.
    if (g.hints != nullptr) ++hinted;
    std::vector<Stem> h = Ours(g, kHorizontal), v = Ours(g, kVertical);
    const auto& [th, tv] = it->second;
    ++compared;
    bool same = Covered(h, th) && Covered(th, h) && Covered(v, tv) && Covered(tv, v);
    matched += same;
    oursWithin += Covered(h, th) && Covered(v, tv);
  }
  // The face goes first, because closing the library also destroys its faces.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  std::printf("%s: %d glyphs compared, %d hinted by us; stem sets equal within 2 units: %d (%.1f%%); "
              "ours all found by the other: %d (%.1f%%)\n",
              argv[1], compared, hinted, matched, compared ? 100.0 * matched / compared : 0.0, oursWithin,
              compared ? 100.0 * oursWithin / compared : 0.0);
  // The share of matches does not affect the exit code; 1 means that FreeType or the font could
  // not be opened, 2 wrong usage.
  return 0;
}
