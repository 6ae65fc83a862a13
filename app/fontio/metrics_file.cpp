/*
 * Turns a font's metrics into text lines and picks the reader for metrics coming in. Writing ends
 * each metric line with its keyword, after the values, and scales the numbers through one unit
 * scope that spans the whole function. Reading loads the file into memory and tries the formats in
 * a fixed order: a size field decides for PFM, then the remaining readers are tried in turn until
 * one accepts the data.
 */
#include "app/fontio/metrics_file.h"

#include <vector>

#include "app/fontio/afm_read.h"
#include "app/fontio/pfm_read.h"
#include "app/fontio/truetype_metrics_read.h"
#include "bytes/reader.h"
#include "bytes/whole_file.h"
#include "model/document/characters.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/mfile.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"

namespace fontio {
namespace {

constexpr size_t kSmallestMetricsFile = 21;

// A value stored in the font's units as the user's units (UserEm per em).
double UserUnits(Fixed value) { return FixedToDouble(FontToInternalUnits(value)); }

}  // namespace

// A digit falls in the printable range and comes out parenthesised, so character 53 gives "(5) "
// and cannot be taken for a character number; 65 gives "A " and 200 gives "200 ". The trailing
// space separates the token from what follows.
std::string MetricsCharToken(int32_t number) {
  const bool letter = (number >= 'A' && number <= 'Z') || (number >= 'a' && number <= 'z');
  if (letter) return std::string(1, static_cast<char>(number)) + " ";
  if (number == '(' || number == ')' || number == '\\') return std::string("(\\") + static_cast<char>(number) + ") ";
  if (number >= ' ' && number <= '~') return std::string("(") + static_cast<char>(number) + ") ";
  return std::to_string(number) + " ";
}

void WriteMetricsFile(ObjRef font, MStream& stream, uint32_t flags) {
  const Fixed userEm = TagReal(font, kTagUserEm);
  // UserUnits gets no font, so it relies on this scope for the scale; the scope has to stay alive
  // until the last value is written.
  EmUnitScope units(TagReal(font, kTagEm), userEm);
  StreamPrintf(stream, "QlmMetricsFile\r");
  StreamPrintf(stream, "%g emsquare\r", FixedToDouble(userEm));
  StreamPrintf(stream, "%g ascent\r", UserUnits(TagReal(font, kTagAscent)));
  StreamPrintf(stream, "%g descent\r", UserUnits(-TagReal(font, kTagDescent)));
  if (flags & kMetricsWidths) {
    StreamPrintf(stream, "\r%% Output character spacing\r");
    const ObjRef chars = TagObject(font, kTagChars);
    for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
      uint32_t number = 0, character = 0;
      DictElement(chars, i, &number, &character);
      if (character == 0 || !CharHasData(character, font)) continue;
      StreamPrintf(stream, "%s%g width\r", MetricsCharToken(static_cast<int32_t>(number)).c_str(),
                   UserUnits(TagReal(character, kTagWidth)));
    }
  }
  if (flags & kMetricsKerning) {
    StreamPrintf(stream, "\r%% Output kerning pairs\r");
    const ObjRef kerning = TagObject(font, kTagKernPairs);
    int16_t left = 0;
    uint16_t right = 0;
    for (bool more = kerning != kNullObject && GetFirstPair(kerning, &left, &right); more;
         more = GetNextPair(kerning, &left, &right)) {
      StreamPrintf(stream, "%s%s%g kern\r", MetricsCharToken(left).c_str(), MetricsCharToken(right).c_str(),
                   UserUnits(GetPair(kerning, left, right)));
    }
  }
}

bool ReadMetricsFile(ObjRef font, const std::string& path, uint32_t flags) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file)) {
    Failure(kErrFileNotFound, 0);
    return false;
  }
  // A tiny file is refused without raising a failure, and the test also guarantees that the six
  // bytes read next exist.
  if (file.size() < kSmallestMetricsFile) return false;
  bytes::Reader header(file);
  header.Skip(2);
  // A little-endian size at offset 2 settles the format: in a 700-byte file those bytes are BC 02
  // 00 00. The PFM reader's answer is then final, with no fallback.
  if (header.U32LE() == file.size()) return PFMRead(font, file, flags);
  HeapStream text;
  int32_t count = static_cast<int32_t>(file.size());
  text.Write(count, file.data());
  text.SetPosition(0);
  if (AFMRead(font, &text, flags)) return true;
  return TrueTypeMetricsRead(font, file, flags) != 0;
}

}  // namespace fontio
