// The development kit's autohinter for one glyph at a time: the kit's font-wide settings
// ("fontinfo" keys) from zones, standard stems and units per em; one master of the glyph's
// outline handed over; its hinted answer read back into the glyph's hint record (stems of one
// direction and the hint-replacement program).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fontlib {

class GLYPH;
class KitSession;

// A zone as the kit takes it: bottom and top in font units.
struct KitZone {
  int16_t bottom;
  int16_t top;
};

enum : int32_t {
  kKitOwnMessages = 1,  // the kit's messages are left to it (else discarded)
  kKitKeepHints = 2,    // the glyph's hints are kept and the kit's stems added to them
  kKitHorizontal = 4,   // horizontal stems are taken (else vertical ones)
};

// The kit's 25 fontinfo keys, in its order.
extern const char* const kKitFontInfoKeys[25];

class CAutoColor {
 public:
  CAutoColor(const KitZone* zones, int32_t zoneCount, const KitZone* otherZones,
             int32_t otherZoneCount, const int32_t* stemsH, int32_t stemHCount,
             const int32_t* stemsV, int32_t stemVCount, int32_t unitsPerEm, int32_t flags);
  virtual ~CAutoColor();

  // 0 when the glyph's hint record was rewritten, -1 when nothing was done.
  int HintGlyph(int32_t master, GLYPH* glyph, int32_t unused = 0);
  // The text HintGlyph sends the kit for the glyph; none for a glyph it does not send.
  std::optional<std::string> Question(int32_t master, const GLYPH& glyph) const;
  // The questions about to be asked, in order, and the end of that run (KitSession).
  void ExpectQuestions(std::vector<std::string> questions);
  void ForgetExpected();
  // The module or program the kit needs and lacks, empty while nothing is missing.
  const std::string& Missing() const { return missing_; }
  const std::string& FontInfo() const { return fontInfo_; }

 private:
  int32_t flags_;
  std::map<std::string, std::string> keys_;
  std::string fontInfo_;
  // The kit program of these settings, shared with the other autohinters using them (started
  // at the first glyph).
  std::shared_ptr<KitSession> session_;
  std::string missing_;
};

}  // namespace fontlib
