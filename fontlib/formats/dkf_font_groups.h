// Readers of the font-level groups of DKF files (the writers are DKF_WRITER members).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fontlib {

class ByteBuffer;
class DKF_READER;
class FONT;
class GLYPH;
class TT_INFO;

struct DkfGroupReaders {
  static int ReadGroup(DKF_READER& r, int32_t endTag, const std::function<int(int32_t, uint32_t)>& handle);
  static int ReadFontInfo(DKF_READER& r, FONT* font);
  // Codes 256 and above go to extraNames at code - 256 when given (kind-5 files).
  static int ReadEncoding(DKF_READER& r, FONT* font, std::vector<std::string>* extraNames = nullptr);
  static int ReadMasters(DKF_READER& r, FONT* font);
  static int DecodeTrueTypeValues(ByteBuffer& b, TT_INFO* tt);
  static int DecodeStems(ByteBuffer& b, int32_t tag, FONT* font);
  static int DecodeZones(ByteBuffer& b, TT_INFO* tt);
  static int DecodeNameRecords(ByteBuffer& b, TT_INFO* tt);
  // The kerning-list group (after its opening record) into the font's glyphs.
  static int ReadKerningList(DKF_READER& r, FONT* font);
  // One old-style glyph group after its opening record; null when it is damaged.
  static GLYPH* ReadOldGlyph(DKF_READER& r);
  static void SplitLayoutText(const std::string& text, FONT* font);
};

}  // namespace fontlib
