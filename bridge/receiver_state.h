// The working record of the document receiver, shared by its font-level, glyph-level and
// chooser operations.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/document_receiver.h"
#include "bridge/received_encoding_names.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/hints/hint_lists.h"
#include "model/paths/cubic_path.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct ArrivedKerning;

namespace bridge {

// Appends the image, stretched over the rectangle (file units) and scaled to the document's
// units, to the `bits` of a background character.
void AppendBackgroundImage(ObjRef background, const fontlib::TRANSFER_IMAGE& image, int32_t left, int32_t bottom,
                           int32_t right, int32_t top, double scale);

// std::llround, without the library call below 2^52: the fraction left by truncating toward
// zero is exact there, and decides the step away from zero. Beyond, a value is whole already
// (or no number) and goes to the library.
inline int64_t RoundHalfAway(double v) {
  if (!(std::fabs(v) < 4503599627370496.0)) return std::llround(v);
  const int64_t whole = static_cast<int64_t>(v);
  const double rest = v - static_cast<double>(whole);
  return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

struct ZT2QlmTransfer::_Impl {
  ObjRef font = kNullObject;
  ObjRef character = kNullObject;
  bool characterWritten = false;  // `character` was built marked written: EndGlyph leaves it
  ObjRef backgroundCharacter = kNullObject;
  ObjRef heldBackgroundPath = kNullObject;  // retained by the record
  // The contour being received: its points are gathered here and its path made when it closes.
  bool contourOpen = false;
  bool contourClosed = false;  // a marked contour stays open
  CubicContourBuilder contourPoints;
  ObjRef hintSet = kNullObject;
  ObjRef horizontalStems = kNullObject;
  ObjRef verticalStems = kNullObject;
  // The stems received for `horizontalStems` and `verticalStems`, appended in one go when the
  // glyph ends (or another begins).
  std::vector<Hint> pendingHorizontalStems;
  std::vector<Hint> pendingVerticalStems;
  ObjRef results = kNullObject;             // retained OidArray; belongs to the result's taker
  int32_t stemSnapCounts[2] = {0, 0};       // horizontal, vertical
  int32_t glyphNumber = 0;
  int32_t encodingId = 10;
  int32_t fontPosition = 0;
  int32_t fileKind = 0;
  bool mastersChoosable = true;
  ObjRef characters = kNullObject;
  ReceivedFontParts receivedFont;  // what the font's characters share, kept while it is read
  ObjRef slotEncoding = kNullObject;  // the font's encoding while it sits in its slot
  // The names of the font's encoding, read at the first SetEncoding and kept until the
  // encoding changes (a glyph named, a new font): a file's encoding entries arrive in a burst.
  ReceivedEncodingNames encodingNames;
  uint32_t dateHigh = 0;
  uint32_t dateLow = 0;
  int32_t announcedGlyphs = 0;
  int32_t progressStep = 1;
  ObjRef path = kNullObject;  // the CompPath receiving contours and components
  ObjRef characterPath = kNullObject;  // the outline of `character` itself, which takes its components
  // The font's characters given components so far: its re-encoding follows only their outlines.
  std::vector<ObjRef> composedCharacters;
  ObjRef pathList = kNullObject;
  ObjRef kerning = kNullObject;
  ObjRef verticalKerning = kNullObject;
  // The pairs received for `kerning` and `verticalKerning`, in arrival order (amount 0
  // included), put into their tables in one go when the font ends.
  std::vector<KerningEntry> pendingPairs;
  std::vector<KerningEntry> pendingVerticalPairs;
  double unitsPerEm = 125.0;  // the file's units per em (UserEm)
  // 125 × 65536 / unitsPerEm when that is a whole number, else 0: see Length of a whole length.
  int64_t wholeLengthScale = 65536;
  int32_t firstX = 0, firstY = 0, lastX = 0, lastY = 0;

  std::vector<std::string> axisNames;
  std::vector<double> axisLowest, axisHighest, axisCurrent;
  bool instanceChosen = false;
  std::vector<std::vector<bool>> selections;  // top is back()

  int32_t chooserCount = 0;
  std::vector<std::string> chooserNames;

  ZT2QLMTransferReaderThread* readerThread = nullptr;

  void SetUnitsPerEm(double em) {
    unitsPerEm = em;
    constexpr int64_t kScaled = 125 * 65536;
    const bool whole = em >= 1.0 && em <= double(kScaled) && em == std::floor(em);
    wholeLengthScale = whole && kScaled % static_cast<int64_t>(em) == 0 ? kScaled / static_cast<int64_t>(em) : 0;
  }

  // A length in file units as a 16.16 value of 125 units per em.
  Fixed Length(double v) const {
    double internal = v * 125.0 / unitsPerEm;
    if (internal > 32767.0) internal = 32767.0;
    if (internal < -32767.0) internal = -32767.0;
    return static_cast<Fixed>(RoundHalfAway(internal * 65536.0));
  }
  // The same for a whole length. With a whole scale k, v × 125 / unitsPerEm is v × k / 65536:
  // when |v × k| is below 2^53 that quotient is a double exactly, so the division, the limits
  // and the scaling by 65536 are exact and the rounding has nothing to do; beyond, it lies far
  // past the limits either way.
  Fixed Length(int32_t v) const {
    if (wholeLengthScale == 0) return Length(static_cast<double>(v));
    constexpr int64_t kLimit = int64_t{32767} * 65536;
    const int64_t scaled = int64_t{v} * wholeLengthScale;
    return static_cast<Fixed>(std::clamp(scaled, -kLimit, kLimit));
  }

  void CloseContour();
  void PutPendingStems();
  void PutPendingPairs();
  // Hands the pending pairs over when they are for the font's own tables, both still empty.
  bool TakePendingPairs(ObjRef font, ArrivedKerning* arrived);
  void ChooseFonts();
};

}  // namespace bridge
