// The font library's single entry for PostScript-style autohinting of one glyph: the library's
// own autohinter or the development kit's (through CAutoColor), guided by a font's zones and
// standard stems; and the small numeric helpers the outline code shares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fontlib/glyph/auto_color.h"
#include "fontlib/glyph/autohint.h"

namespace fontlib {

class FONT;
class GLYPH;

enum : int32_t {
  kAutoHintEngineMask = 3,  // 0 the library's autohinter, 1 the kit's; 2 and 3 hint nothing
  kAutoHintNoZoneArrays = 0x10,
  kAutoHintKitMessages = 0x20,
  kAutoHintHorizontal = 0x40,
};

class CAutoHint {
 public:
  int32_t upm = 1000;
  int32_t master = -1;
  // Engine 0: the font's zones for the library's autohinter; engine 1: the kit's zones.
  std::vector<HINT_ZONE> ownZones;
  std::vector<KitZone> zones, otherZones;
  bool hasZoneArrays = false;
  int32_t stemSnapHCount = 0;
  int32_t stemSnapH[12] = {};
  int32_t stemSnapVCount = 0;
  int32_t stemSnapV[12] = {};
  int32_t flags = 0;
  FONT* font = nullptr;

  CAutoHint(int32_t flagWord, FONT* f);
  CAutoHint(const CAutoHint&) = delete;
  CAutoHint& operator=(const CAutoHint&) = delete;
  virtual ~CAutoHint();

  void LoadMaster(int32_t m);
  // 0 on success, -1 on failure or for engines 2 and 3.
  int HintGlyph(int32_t m, GLYPH* glyph, int32_t unused = 0,
                const std::function<void(int32_t)>& progress = {});
  // What the kit lacks (a program or module), empty when nothing is missing.
  const std::string& Missing() const { return missing_; }
  // For a caller about to hint many glyphs with the kit: the question HintGlyph (with master
  // -1) would send the kit for the glyph, none when it sends none; then the questions about
  // to be asked, in order, so that they go to the kit in batches; and the end of that run.
  std::optional<std::string> KitQuestion(const GLYPH& glyph);
  void ExpectKitQuestions(std::vector<std::string> questions);
  void ForgetKitQuestions();

 private:
  int HintWithKit(GLYPH* glyph);
  // The kit's switches for the library's options and this driver's flags.
  int32_t KitFlags() const;
  // The kit's program is started once and kept for the glyphs that follow as long as the
  // zones, stems and switches it was started with stay the same.
  CAutoColor& KitFor(int32_t kitFlags);
  // What the kit's settings are made of: the switches, units per em, zones and stems.
  std::vector<int32_t> KitInputs(int32_t kitFlags) const;
  std::unique_ptr<CAutoColor> kit_;
  std::vector<int32_t> kitInputs_;
  std::string missing_;
};

// Roots of a·t² + b·t + c = 0 (out cleared to two zeros first); the number of roots.
int SolveQuadratic(double out[2], double a, double b, double c);
// The roots in [0, 1], ascending.
int SolveQuadraticInUnitInterval(double out[2], double a, double b, double c);
// (a + b / 2) / b truncated toward zero; 0 when b is 0.
int32_t RoundedDivide(int32_t a, int32_t b);

}  // namespace fontlib
