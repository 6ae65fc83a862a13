// Mac font suitcases as the font opener reads them: the outline files of the suitcase's
// families that lie beside it, the families' widths, kerning and vertical metrics carried into
// the library font read from such a file, and the families' bitmap strikes carried into its
// glyphs. Outline file names come from font names inside the suitcase; names that would lead
// out of the suitcase's folder are left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/formats/font_walk.h"
#include "mac/fond.h"
#include "mac/win_suitcase.h"

namespace fontlib {

class FONT;
class FONTMETRICS;

// The outline files of a suitcase that exist beside it, in the order of the suitcase's
// collected outline fonts.
struct SuitcaseOutlineFiles {
  std::vector<std::string> fileNames;    // entry k: the file name (no folder, no extension)
  std::vector<std::int16_t> positions;   // entry k: the font's position in the outline-font list
  std::string namesBlock;                // the fonts' names, each followed by a zero byte
  std::int32_t count = 0;
  std::int32_t total = 0;                // the names block's size
};

// Lists the suitcase's outline fonts whose file (folder + file name + the suitcase's own
// extension) exists.
SuitcaseOutlineFiles ListSuitcaseOutlineFiles(const std::string& suitcasePath, const mac::CWinSuitcase& suitcase);

// The path of an outline file listed for the suitcase, or empty when the name is unsafe.
std::string SuitcaseOutlinePath(const std::string& suitcasePath, const std::string& fileName);

// Outline fonts kept inside a suitcase as 'sfnt' resources are not opened: answers 0 and
// makes no font.
int32_t ReadSuitcaseSfnt(mac::CWinSuitcase& suitcase, std::uint16_t sfntID, std::uint32_t options, FONT** font,
                         LibraryProgress progress);

// Metric values of a family (4.12 fixed fractions of the em) in units of `unitsPerEm`:
// trunc(RoundNearest(v / 4096 * 1000) * unitsPerEm / 1000).
int32_t EmScale(std::int32_t value, int32_t unitsPerEm);

// Widths (flags bit 0) and kerning (bits 1 or 2) of the family's style into the record;
// answers the record flags gained (0x10 or 0x20 with kerning).
uint32_t ImportWidthsAndKerning(const mac::CMacFOND& family, FONTMETRICS& record, std::int16_t style,
                                std::int32_t master, uint32_t flags);

// Carries the family's metrics of the style into master `master` of the font (negative:
// master 0): kerning, and with flags 0x10 or 0x20 the family's ascent and descent. Answers 0.
int32_t ImportFamilyMetrics(const mac::CMacFOND& family, FONT* font, std::int16_t style, std::int32_t master,
                            uint32_t flags);

// The family's bitmap strikes of the style, for the glyphs of the font whose characters the
// strikes' codes stand for; answers the family's number of associations (0 without the family).
int32_t ImportSuitcaseBitmaps(const mac::CWinSuitcase& suitcase, FONT* font, std::uint16_t fondID,
                              std::int16_t style);

// The flags the font opener imports a family's metrics with: widths, kerning, vertical metrics.
inline constexpr uint32_t kSuitcaseMetricsFlags = 171;

// Reads the PostScript outline file of a suitcase font (a MacBinary file of 'POST' resources)
// and applies its family's metrics and ID when the suitcase has the family. Null when nothing
// was read.
FONT* ReadSuitcaseOutlineFont(const std::string& path, const mac::COutlineFamilyFont& entry,
                              const mac::CWinSuitcase& suitcase, LibraryProgress progress);

}  // namespace fontlib
