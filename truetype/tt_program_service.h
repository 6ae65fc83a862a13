#pragma once
// What the TrueType generator needs of the program builder and the TrueType autohinter: the
// control program (cvt, fpgm, prep and the limits they need) built from the font's zones and
// stems, one glyph's program from its visual hint commands or from automatic hinting, and the
// hinted vertical extremes of a glyph at one size. The hinting subsystem installs the
// service; until it does, a generation that needs it fails naming it.

#include <cstdint>
#include <functional>
#include <vector>

namespace fontlib {
class FONT;
class GLYPH;
}  // namespace fontlib

namespace truetype {

struct ControlProgramJob {
  const fontlib::FONT* font = nullptr;
  uint16_t unitsPerEm = 0;
  // Zones (position, height) and stems, already scaled to unitsPerEm.
  std::vector<int32_t> bottomZones, topZones, horizontalStems, verticalStems;
  // The font's own programs when they are to be reused (empty otherwise).
  std::vector<uint8_t> prep, fpgm, cvt;
  bool useOwnPrograms = false;
  int32_t ownMaxFunctionDefs = 0;
  // The four program settings; the second one is passed as the zone-snap value
  // (unitsPerEm ÷ setting, 0 when the setting is 0).
  int32_t settings[4] = {68, 48, 0, 255};
  int32_t lowestRecommendedSize = 0;
};

struct ControlProgramResult {
  std::vector<uint8_t> prep, fpgm;
  std::vector<int16_t> cvt;
  uint16_t maxZones = 0, maxStorage = 0, maxStackElements = 0, maxFunctionDefs = 0;
};

struct GlyphProgramJob {
  const fontlib::FONT* font = nullptr;
  fontlib::GLYPH* glyph = nullptr;  // the working copy, in output units
  bool autohint = false;            // hint its contours automatically, else its own commands
  int32_t autohintMask = 0xFF07;
  uint16_t unitsPerEm = 0;
  std::vector<uint8_t> sizes;         // device sizes, pixels per em
  std::vector<uint8_t> linearWidths;  // per size
};

struct GlyphProgramResult {
  std::vector<uint8_t> instructions;
  std::vector<uint8_t> widths;  // per size: the hinted advance in whole pixels
  bool verticalCommands = false;  // some command acts in the vertical direction
};

struct ProgramBuilderService {
  std::function<void(const ControlProgramJob&, ControlProgramResult*)> buildControlProgram;
  std::function<void(const GlyphProgramJob&, GlyphProgramResult*)> buildGlyphProgram;
  // The lowest and highest hinted point of a font glyph at `size`, in 1/64 pixel.
  std::function<bool(const fontlib::FONT&, const fontlib::GLYPH&, uint16_t unitsPerEm, int32_t size,
                     int32_t* bottom, int32_t* top)>
      hintedExtremes;
};

// Installs the service (an empty one removes it).
void SetProgramBuilderService(ProgramBuilderService service);
const ProgramBuilderService& GetProgramBuilderService();

}  // namespace truetype
