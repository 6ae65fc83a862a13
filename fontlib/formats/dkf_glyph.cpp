// Record 2001 (name, outline, metrics, hints, components, pairs, TrueType commands) and the
// companion records of a glyph. Every count read is bounded by the bytes left in the record:
// each item takes at least one byte, so a larger count cannot be real.
#include "fontlib/formats/dkf_glyph.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fontlib/formats/dkf_coded.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/dkf_glyph_anchors.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/glyph/packed_image.h"
#include "fontlib/glyph/tt_glyph_record.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

using namespace dkf;

namespace {

// One-byte codes that open the parts of record 2001. A code added here needs a case in
// DecodeDkfGlyphRecord as well, because its default branch takes an unlisted code for the end of
// the record.
enum : uint8_t {
  kCodeName = 1,
  kCodeMetrics = 2,
  kCodeHints = 3,
  kCodeGuides = 4,
  kCodeComponents = 5,
  kCodePairs = 6,
  kCodeOutline = 8,
  kCodeTrueType = 9,
  kCodeCommands = 10,
  kCodeSecondPairs = 11,
  kCodeEnd = 15,
};

// Tags of the records that follow record 2001. Each one appears in three places that must agree:
// WriteGlyphExtras, IsDkfGlyphCompanion and ReadDkfGlyphCompanion.
enum : int32_t {
  kTagImage = 2007,
  kTagLinks = 2008,
  kTagMask = 2009,
  kTagMaskMetrics = 2011,
  kTagBitmaps = 2013,
  kTagExtraData = 2015,
  kTagGlyphTriples = 2019,
  kTagMaskMetricsMore = 2028,
  kTagGuideNames = 2031,
  kTagFlags = 2010,
  kTagMark = 2012,
  kTagNote = 2017,
  kTagBottoms = 2023,
  kTagValue = 2027,
  kTagSecondText = 2034,
  kTagSmallUnicodes = 1250,
  kTagLargeUnicodes = 1253,
  kTagAnchors = 2018,
  kTagAnchorAttributes = 2020,
  kTagAnchorPositions = 2029,
};

// Stems and guides per direction a glyph may carry: the generators copy stems into lists of
// this size.
constexpr int32_t kMostStems = 1000;



// The bit pattern is stored low byte first whatever the byte order of the machine. For example
// 1.0, which is 0x3FF0000000000000, becomes six zero bytes, then F0 and 3F.
void PutDouble(ByteBuffer& b, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) b.PutByte(static_cast<uint8_t>(bits >> (8 * i)));
}

// Running out of bytes is not reported here, so the caller has to test IsOverrun before it uses
// the result.
double GetDouble(ByteBuffer& b) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b.GetByte()) << (8 * i);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Values lie row by row, one row per partner and one column per master: with two masters the row
// of partner 3 starts at index 6. Without values, zeros are written, because the decoder expects a
// full row after each partner.
void EncodePairs(const ITEMARRAY<int32_t>& partners, const KERNVALUES* values, int32_t masters, ByteBuffer& b) {
  b.PutNumber(partners.count);
  for (int32_t i = 0; i < partners.count; ++i) {
    b.PutNumber(partners.data[i]);
    for (int32_t m = 0; m < masters; ++m) {
      b.PutNumber(values != nullptr ? values->data[static_cast<size_t>(i) * masters + m] : 0);
    }
  }
}

// A pair list: a partner named twice keeps its first values.
bool DecodePairs(ByteBuffer& b, int32_t masters, ITEMARRAY<int32_t>* partners, KERNVALUES** values) {
  int32_t n = 0;
  if (!ReadCount(b, &n)) return false;
  partners->Clear();
  // The old values go together with the old partners, and the new list is made for the row width
  // of this glyph.
  delete *values;
  *values = new KERNVALUES(masters, true);
  // One row across the masters. Sixteen is the upper limit for the master count in this and the
  // other decoders that build a row.
  int16_t row[16];
  for (int32_t i = 0; i < n; ++i) {
    int32_t partner = 0;
    if (!ReadNumber(b, &partner)) return false;
    for (int32_t m = 0; m < masters; ++m) {
      int32_t v = 0;
      if (!ReadNumber(b, &v)) return false;
      row[m] = Clamp16(v);
    }
    bool known = false;
    for (int32_t k = 0; k < partners->count && !known; ++k) known = partners->data[k] == partner;
    // The whole row has been read by now, so skipping a repeated partner leaves the buffer at the
    // next pair. Partner and row are otherwise appended together, which keeps index i meaning the
    // same pair in both lists.
    if (known) continue;
    partners->Append(&partner, 1);
    (*values)->Append(row, 1);
  }
  return true;
}

// Horizontal stems come first, then vertical ones, then the program. The master count is not
// stored, so the decoder must be given the same number or it would split the rows wrongly.
void EncodeHints(const HINTS& hints, int32_t masters, ByteBuffer& b) {
  for (const HINTS_STEMS* list : {hints.horizontal, hints.vertical}) {
    b.PutNumber(list->count);
    for (int32_t i = 0; i < list->count; ++i) {
      const STEM* stems = list->Get(i);
      for (int32_t m = 0; m < masters; ++m) {
        b.PutNumber(stems[m].position);
        b.PutNumber(stems[m].width);
      }
    }
  }
  b.PutNumber(hints.program.count);
  for (int32_t i = 0; i < hints.program.count; ++i) {
    b.PutByte(static_cast<uint8_t>(hints.program.data[i].code));
    b.PutNumber(hints.program.data[i].value);
  }
}

// Replaces both stem lists and the program. A failure can leave them partly filled, which is
// acceptable because DecodeDkfGlyphRecord then discards the whole glyph.
bool DecodeHints(ByteBuffer& b, int32_t masters, HINTS* hints) {
  for (HINTS_STEMS* list : {hints->horizontal, hints->vertical}) {
    int32_t n = 0;
    if (!ReadCount(b, &n) || n > kMostStems) return false;
    // The list takes on the row width of the glyph before any row is appended to it.
    list->Reset(masters);
    STEM row[16];
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t m = 0; m < masters; ++m) {
        int32_t position = 0, width = 0;
        if (!ReadNumber(b, &position) || !ReadNumber(b, &width)) return false;
        row[m].position = Clamp16(position);
        row[m].width = Clamp16(width);
      }
      list->Append(row, 1);
    }
  }
  int32_t r = 0;
  if (!ReadCount(b, &r)) return false;
  hints->program.Clear();
  for (int32_t i = 0; i < r; ++i) {
    HINTSTEP step;
    const auto code = static_cast<int16_t>(b.GetByte());
    int32_t value = 0;
    if (!ReadNumber(b, &value)) return false;
    step.Set(code, value);
    hints->program.Append(&step, 1);
  }
  return true;
}

void EncodeComponents(const GlyphComponents& list, int32_t masters, ByteBuffer& b) {
  b.PutNumber(list.count);
  for (int32_t i = 0; i < list.count; ++i) {
    const COMPONENT& c = list.data[i];
    b.PutNumber(c.glyph);
    for (int32_t m = 0; m < masters; ++m) {
      b.PutNumber(c.offsets[m].x);
      b.PutNumber(c.offsets[m].y);
    }
    // Offsets are stored for each master, but the scale only once, taken from the first master.
    // DecodeComponents copies it to all sixteen entries.
    PutDouble(b, c.scales[0].x);
    PutDouble(b, c.scales[0].y);
  }
}

bool DecodeComponents(ByteBuffer& b, int32_t masters, GlyphComponents* list) {
  int32_t n = 0;
  if (!ReadCount(b, &n)) return false;
  list->Clear();
  for (int32_t i = 0; i < n; ++i) {
    COMPONENT c;
    c.Init();
    if (!ReadNumber(b, &c.glyph)) return false;
    for (int32_t m = 0; m < masters; ++m) {
      int32_t x = 0, y = 0;
      if (!ReadNumber(b, &x) || !ReadNumber(b, &y)) return false;
      c.offsets[m] = SHORTPOINT(Clamp16(x), Clamp16(y));
    }
    // The two declarations are evaluated left to right, so x is read before y, as it was written.
    // GetDouble cannot fail by itself, hence the overrun test before the component is used.
    double sx = GetDouble(b), sy = GetDouble(b);
    if (b.IsOverrun()) return false;
    for (int32_t m = 0; m < 16; ++m) c.scales[m] = DPOINT(sx, sy);
    list->Append(&c, 1);
  }
  return true;
}


// ---- packed images, guides, TrueType data ----

// The image as four numbers of its placement, then width, height, the packed length and the
// packed bytes; with `inverted` the bits are stored inverted (the image is left unchanged).
void EncodeImage(IMAGE& image, bool inverted, ByteBuffer& b) {
  // Flipping twice restores each byte, for example 0x0F to 0xF0 and back. The second call must
  // stay directly after the packing, or the glyph would keep a negative of its image.
  auto invert = [&image] {
    for (int32_t i = 0; i < image.size && image.data != nullptr; ++i) image.data[i] = static_cast<uint8_t>(~image.data[i]);
  };
  if (inverted) invert();
  PACKEDIMAGE packed(image);
  if (inverted) invert();
  // The placement numbers are not written here: the caller puts them in front, four for the glyph
  // image and five for a strike.
  b.PutNumber(image.width);
  b.PutNumber(image.height);
  b.PutNumber(packed.length);
  if (packed.length > 0) b.PutBytes(packed.data, packed.length);
}

// Packed images larger than this many pixels a side are damaged.
constexpr int32_t kMostImageSide = 16384;

// The counterpart of EncodeImage. The length is bounded by the bytes left, and the sides are
// checked before anything is allocated from them. The old image is freed only once the packed
// bytes have been read in full, so damaged input leaves it as it was.
bool DecodeImage(ByteBuffer& b, bool inverted, IMAGE* image) {
  int32_t width = 0, height = 0, length = 0;
  if (!ReadNumber(b, &width) || !ReadNumber(b, &height) || !ReadCount(b, &length)) return false;
  if (width < 0 || height < 0 || width > kMostImageSide || height > kMostImageSide) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  b.GetBytes(bytes.data(), length);
  if (b.IsOverrun()) return false;
  image->Free();
  // An empty image is valid and leaves the target freed. Its packed bytes, if any, have already
  // been consumed, so a strike that follows is still read from the right place.
  if (width == 0 || height == 0) return true;
  PACKEDIMAGE packed;
  // The packed bytes live in the local vector, so unpacking has to finish before this function
  // returns.
  packed.Attach(width, height, bytes.data(), length);
  packed.Unpack(image);
  if (inverted) {
    for (int32_t i = 0; i < image->size && image->data != nullptr; ++i) image->data[i] = static_cast<uint8_t>(~image->data[i]);
  }
  return true;
}

}  // namespace

void EncodeDkfGuides(const HINTS2& guides, ByteBuffer& b) {
  for (const GUIDE_LIST* list : {guides.horizontal, guides.vertical}) {
    const int32_t n = list != nullptr ? list->count : 0;
    b.PutNumber(n);
    // The entries lie flat, guide by guide with the masters inside: three guides with two masters
    // give six pairs of numbers. The count written before them is that of guides, not of entries.
    for (int32_t k = 0; k < n * guides.masters; ++k) {
      b.PutNumber(list->data[k].position);
      b.PutNumber(list->data[k].slope);
    }
  }
}

// Names are tied to guides by position, so they are dropped before the guides are replaced, and
// they come back later from record 2031. Both lists must exist here, although the encoder also
// accepts a null one. The master count is taken from the guides object and not from the buffer.
int DecodeDkfGuides(ByteBuffer& b, HINTS2* guides) {
  guides->FreeNames();
  for (GUIDE_LIST* list : {guides->horizontal, guides->vertical}) {
    int32_t n = 0;
    if (!ReadCount(b, &n) || n > kMostStems) return 0;
    list->Clear();
    GUIDE row[16];
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t m = 0; m < guides->masters; ++m) {
        int32_t position = 0, slope = 0;
        if (!ReadNumber(b, &position) || !ReadNumber(b, &slope)) return 0;
        row[m].position = Clamp16(position);
        row[m].slope = Clamp16(slope);
      }
      list->Append(row, 1);
    }
  }
  return 1;
}

// Each named guide is stored as its position counted from 1, its index number and its name, and a
// 0 closes the list. If only the first and third guides have names, the positions written are 1, 3
// and 0. Counting from 1 is what keeps the first guide apart from the closing 0.
void EncodeDkfGuideNames(const HINTS2& guides, ByteBuffer& b) {
  for (const GuideNames* names : {&guides.horizontalNames, &guides.verticalNames}) {
    for (int32_t i = 0; i < names->count; ++i) {
      const GUIDE_NAME* name = names->data[i];
      if (name == nullptr || name->name[0] == 0) continue;
      b.PutNumber(i + 1);
      b.PutNumber(name->index);
      b.PutString(name->name);
    }
    b.PutNumber(0);
  }
}

// Needs the guides themselves to be in place, since positions are checked against their counts.
// Each entry is read completely before that check, so one that is skipped does not disturb the
// next.
int DecodeDkfGuideNames(ByteBuffer& b, HINTS2* guides) {
  GuideNames* lists[2] = {&guides->horizontalNames, &guides->verticalNames};
  const GUIDE_LIST* entries[2] = {guides->horizontal, guides->vertical};
  for (int list = 0; list < 2; ++list) {
    for (;;) {
      int32_t i = 0, value = 0;
      if (!ReadNumber(b, &i)) return 0;
      if (i == 0) break;
      GUIDE_NAME read;
      if (!ReadNumber(b, &value) || !b.GetBlock(read.name, 31)) return 0;
      read.name[31] = 0;
      read.index = value;
      // Only entries the list has are named.
      if (i < 1 || entries[list] == nullptr || i > entries[list]->count) continue;
      GuideNames& names = *lists[list];
      // The list is padded with nulls up to the position wanted. A first entry at position 3
      // appends three nulls and then fills slot 2. The encoder passes over the slots that stay
      // null.
      while (names.count < i) {
        GUIDE_NAME* none = nullptr;
        names.Append(&none, 1);
      }
      // If a position occurs twice, the later name replaces the earlier one. Deleting a null slot
      // has no effect.
      delete names.data[i - 1];
      names.data[i - 1] = new GUIDE_NAME(read);
    }
  }
  return 1;
}

namespace {

// The data is split into sections, each opened by a marker byte: 41 for metrics and box, 42 for
// contours and points, 43 for instructions, 44 for the extra bytes. Marker 40 closes the part.
void EncodeTrueType(const TT_GLYPH_RECORD& tt, ByteBuffer& b) {
  b.PutByte(41);
  for (int32_t v : {int32_t{tt.advanceWidth}, int32_t{tt.leftSideBearing}, int32_t{tt.advanceHeight},
                    int32_t{tt.topSideBearing}, int32_t{tt.setting}, int32_t{tt.box.min.x}, int32_t{tt.box.min.y},
                    int32_t{tt.box.max.x}, int32_t{tt.box.max.y}}) {
    b.PutNumber(v);
  }
  b.PutByte(42);
  b.PutNumber(tt.endPointCount);
  for (int32_t i = 0; i < tt.endPointCount; ++i) b.PutNumber(tt.endPoints[i]);
  b.PutNumber(tt.pointCount);
  SHORTPOINT previous;
  for (int32_t i = 0; i < tt.pointCount; ++i) {
    // Points are stored as steps from the point before, so a move from (100, 50) to (120, 40) is
    // written as 20 and -10.
    b.PutNumber(tt.points[i].x - previous.x);
    b.PutNumber(tt.points[i].y - previous.y);
    b.PutByte(tt.points[i].flags);
    previous = SHORTPOINT(tt.points[i].x, tt.points[i].y);
  }
  b.PutByte(43);
  b.PutNumber(tt.instructionCount);
  if (tt.instructionCount > 0) b.PutBytes(tt.instructions, tt.instructionCount);
  b.PutByte(44);
  b.PutNumber(tt.extraCount);
  if (tt.extraCount > 0) b.PutBytes(tt.extraBytes, tt.extraCount);
  b.PutByte(40);
}

// Instruction bytes of one glyph: fewer than this many.
constexpr int32_t kMostInstructions = 30000;

// Reads sections until a marker outside 41 to 44 turns up. The sections may come in any order, and
// a repeated one replaces the arrays of the earlier one. On failure the record can be half filled,
// and the caller drops the glyph that owns it.
bool DecodeTrueType(ByteBuffer& b, TT_GLYPH_RECORD* tt) {
  for (;;) {
    const uint8_t marker = b.GetByte();
    if (b.IsOverrun()) return false;
    switch (marker) {
      case 41: {
        int32_t v[9];
        for (int32_t& x : v) {
          if (!ReadNumber(b, &x)) return false;
        }
        // Advances are unsigned, so they are cast and not clamped to the signed range: 40000 stays
        // 40000. Bearings and box corners are signed and are clamped.
        tt->advanceWidth = static_cast<uint16_t>(v[0]);
        tt->leftSideBearing = Clamp16(v[1]);
        tt->advanceHeight = static_cast<uint16_t>(v[2]);
        tt->topSideBearing = Clamp16(v[3]);
        tt->setting = static_cast<uint8_t>(v[4]);
        tt->box.min = SHORTPOINT(Clamp16(v[5]), Clamp16(v[6]));
        tt->box.max = SHORTPOINT(Clamp16(v[7]), Clamp16(v[8]));
        break;
      }
      case 42: {
        int32_t contours = 0, points = 0;
        // The count is kept in a signed 16-bit field, so 32767 is the most it can hold. The same
        // limit applies to the points below.
        if (!ReadCount(b, &contours) || contours > 32767) return false;
        delete[] tt->endPoints;
        tt->endPoints = new uint16_t[static_cast<size_t>(contours) + 1];
        tt->endPointCount = static_cast<int16_t>(contours);
        for (int32_t i = 0; i < contours; ++i) {
          int32_t v = 0;
          if (!ReadNumber(b, &v)) return false;
          tt->endPoints[i] = static_cast<uint16_t>(v);
        }
        // A point takes at least three bytes, two numbers and a flag byte. With 30 bytes left, a
        // count above 10 is therefore refused before the array is allocated.
        if (!ReadCount(b, &points, 3) || points > 32767) return false;
        delete[] tt->points;
        tt->points = new TT_POINT[static_cast<size_t>(points) + 1];
        tt->pointCount = static_cast<int16_t>(points);
        SHORTPOINT previous;
        for (int32_t i = 0; i < points; ++i) {
          int32_t dx = 0, dy = 0;
          if (!ReadNumber(b, &dx) || !ReadNumber(b, &dy)) return false;
          // A step can be wider than 16 bits, so it is added as an int and the sum is narrowed
          // afterwards: from 30000 a step of -60000 gives -30000.
          previous = SHORTPOINT(static_cast<int16_t>(previous.x + dx), static_cast<int16_t>(previous.y + dy));
          tt->points[i].x = previous.x;
          tt->points[i].y = previous.y;
          tt->points[i].flags = b.GetByte();
        }
        break;
      }
      case 43:
      case 44: {
        int32_t n = 0;
        // Both limits follow the fields that receive the count: 29999 fits a signed 16-bit number,
        // and 255 is the most an 8-bit one can hold.
        if (!ReadCount(b, &n) || n >= (marker == 43 ? kMostInstructions : 256)) return false;
        auto* bytes = new uint8_t[static_cast<size_t>(n) + 1];
        b.GetBytes(bytes, n);
        // The glyph record takes ownership of the new array in either branch. A short read is not
        // tested here but by the overrun check after the next marker.
        if (marker == 43) {
          delete[] tt->instructions;
          tt->instructions = bytes;
          tt->instructionCount = static_cast<int16_t>(n);
        } else {
          delete[] tt->extraBytes;
          tt->extraBytes = bytes;
          tt->extraCount = static_cast<uint8_t>(n);
        }
        break;
      }
      default:
        return !b.IsOverrun();
    }
  }
}

// The glyph rebuilt at its outline part's master count, keeping the name read before it.
GLYPH* WithOutline(std::unique_ptr<GLYPH> glyph, CONTOUR* outline) {
  // The master count is fixed when a glyph is constructed, so a new one is needed. Apart from the
  // name, whatever was read before the outline is lost with the old glyph, which is destroyed on
  // return. The caller owns the result.
  auto replaced = std::make_unique<GLYPH>(outline->masters);
  replaced->SetName(glyph->name, 0);
  replaced->CONTOUR::Assign(outline);
  return replaced.release();
}

}  // namespace

// The order of the parts matters. The decoder starts with a glyph of one master and learns the
// real count from the outline, so the outline has to come before the metrics, hints and other
// parts with a value per master. Optional parts are left out when the glyph has nothing for them.
int EncodeDkfGlyphRecord(const GLYPH& glyph, ByteBuffer& b) {
  const int32_t masters = glyph.masters;
  b.PutBytes(kDkfGlyphSignature, 4);
  b.PutByte(kCodeName);
  b.PutString(glyph.name != nullptr ? glyph.name : "");
  b.PutByte(kCodeOutline);
  glyph.WriteTo(b);
  b.PutByte(kCodeMetrics);
  for (int32_t m = 0; m < masters; ++m) {
    b.PutNumber(glyph.advances[m].x);
    b.PutNumber(glyph.advances[m].y);
  }
  if (glyph.hints != nullptr) {
    b.PutByte(kCodeHints);
    EncodeHints(*glyph.hints, masters, b);
  }
  if (glyph.guides != nullptr) {
    b.PutByte(kCodeGuides);
    EncodeDkfGuides(*glyph.guides, b);
  }
  if (glyph.components != nullptr && glyph.components->count > 0) {
    b.PutByte(kCodeComponents);
    EncodeComponents(*glyph.components, masters, b);
  }
  if (glyph.firstPairs.count > 0) {
    b.PutByte(kCodePairs);
    EncodePairs(glyph.firstPairs, glyph.firstValues, masters, b);
  }
  if (glyph.secondPairs.count > 0) {
    b.PutByte(kCodeSecondPairs);
    EncodePairs(glyph.secondPairs, glyph.secondValues, masters, b);
  }
  if (glyph.ttGlyph != nullptr) {
    b.PutByte(kCodeTrueType);
    EncodeTrueType(*glyph.ttGlyph, b);
  }
  if (glyph.ttInstructions != nullptr && glyph.ttInstructionCount > 0) {
    b.PutByte(kCodeCommands);
    b.PutNumber(glyph.ttInstructionCount);
    b.PutBytes(glyph.ttInstructions, glyph.ttInstructionCount);
  }
  b.PutByte(kCodeEnd);
  // None of the writes above is checked by itself; the overrun state is tested once for all of
  // them.
  return b.IsOverrun() ? 0 : 1;
}

// Returns a new glyph owned by the caller, or null for a wrong signature or a damaged part. A
// buffer that ends cleanly between two parts is accepted even without the end code.
GLYPH* DecodeDkfGlyphRecord(ByteBuffer& b) {
  uint8_t signature[4] = {};
  b.GetBytes(signature, 4);
  if (b.IsOverrun() || std::memcmp(signature, kDkfGlyphSignature, 4) != 0) return nullptr;
  auto glyph = std::make_unique<GLYPH>(1);
  while (!b.AtEnd()) {
    const uint8_t part = b.GetByte();
    // Taken afresh for each part, because the outline part replaces the glyph and may change its
    // master count.
    const int32_t masters = glyph->masters;
    bool ok = true;
    switch (part) {
      case kCodeName: {
        char name[256];
        std::optional<int32_t> n = b.GetBlock(name, 255);
        ok = n.has_value();
        // Puts the terminator at the length read, held between 0 and 255, so it always falls
        // inside the array. A missing length puts it at the start.
        name[!n || *n < 0 ? 0 : *n < 255 ? *n : 255] = 0;
        if (ok) glyph->SetName(name, 0);
        break;
      }
      case kCodeOutline: {
        CONTOUR outline(CONTOUR::ShellTag{});
        ok = outline.ReadFrom(b) != 0;
        // The old glyph is moved into the call and destroyed there, and the pointer then takes
        // over the rebuilt one.
        if (ok) glyph.reset(WithOutline(std::move(glyph), &outline));
        break;
      }
      case kCodeMetrics:
        for (int32_t m = 0; m < masters && ok; ++m) {
          int32_t a = 0, v = 0;
          ok = ReadNumber(b, &a) && ReadNumber(b, &v);
          // On a failed read this stores whatever was obtained, which does no harm because the
          // glyph is discarded below.
          glyph->advances[m] = SHORTPOINT(Clamp16(a), Clamp16(v));
        }
        break;
      case kCodeHints:
        if (glyph->hints == nullptr) glyph->hints = new HINTS(masters);
        ok = DecodeHints(b, masters, glyph->hints);
        break;
      case kCodeGuides:
        if (glyph->guides == nullptr) glyph->guides = new HINTS2(masters);
        ok = DecodeDkfGuides(b, glyph->guides) != 0;
        break;
      case kCodeTrueType:
        if (glyph->ttGlyph == nullptr) glyph->ttGlyph = new TT_GLYPH_RECORD();
        ok = DecodeTrueType(b, glyph->ttGlyph);
        break;
      case kCodeComponents:
        if (glyph->components == nullptr) glyph->components = new GlyphComponents();
        ok = DecodeComponents(b, masters, glyph->components);
        break;
      case kCodePairs:
        ok = DecodePairs(b, masters, &glyph->firstPairs, &glyph->firstValues);
        break;
      case kCodeSecondPairs:
        ok = DecodePairs(b, masters, &glyph->secondPairs, &glyph->secondValues);
        break;
      case kCodeCommands: {
        int32_t n = 0;
        // A count that is unreadable or negative ends the record and keeps the parts read so far,
        // whereas one larger than the bytes left rejects the whole glyph.
        if (!ReadNumber(b, &n) || n < 0) return glyph.release();
        if (n > b.Remaining()) return nullptr;
        glyph->ClearTrueTypeInstructions();
        // At least one byte is requested, since malloc may return null for size 0 and that would
        // look like a lack of memory.
        glyph->ttInstructions = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
        if (glyph->ttInstructions == nullptr) return nullptr;
        glyph->ttInstructionCount = n;
        b.GetBytes(glyph->ttInstructions, n);
        break;
      }
      default:
        // Code 15 ends the record; any other code ends it too, keeping what was read.
        return b.IsOverrun() ? nullptr : glyph.release();
    }
    if (!ok || b.IsOverrun()) return nullptr;
  }
  return glyph.release();
}

// Writes record 2001 and then its companions, which are skipped if the main record fails. The
// result is 1 only if all of them were written.
int DKF_WRITER::WriteGlyph(GLYPH* glyph) {
  // A glyph whose mask is applied is written with its own outline in place (and its mask as
  // the mask), then left as it was.
  const bool masked = glyph->maskFlag != 0;
  if (masked) glyph->ApplyMask(0);
  buffer_.Rewind();
  const int written = EncodeDkfGlyphRecord(*glyph, buffer_) && WriteCoded(2001) ? WriteGlyphExtras(glyph) : 0;
  // This call undoes the one above, on failure too. An early return added between the two would
  // leave the caller's glyph in its swapped state.
  if (masked) glyph->ApplyMask(0);
  return written;
}

// Writes the companion records in a fixed order and stops at the first failure; records already
// written stay in the output. The shared buffer has to be empty before each one is encoded.
int DKF_WRITER::WriteGlyphExtras(GLYPH* glyph) {
  const int32_t masters = glyph->masters;
  const HINTS* hints = glyph->hints;
  if (hints != nullptr) {
    buffer_.Rewind();
    for (const HintLinks* links : {hints->horizontalLinks, hints->verticalLinks}) {
      buffer_.PutNumber(links != nullptr ? links->count : 0);
      for (int32_t i = 0; links != nullptr && i < links->count; ++i) {
        buffer_.PutNumber(links->data[i].first);
        buffer_.PutNumber(links->data[i].second);
      }
    }
    if (!WriteCoded(kTagLinks)) return 0;
  }
  if (!glyph->bitmap.IsEmpty()) {
    buffer_.Rewind();
    // The corners of the box come first, as the reader takes four numbers before it decodes the
    // image.
    for (int16_t v : {glyph->bitmapBox.min.x, glyph->bitmapBox.min.y, glyph->bitmapBox.max.x, glyph->bitmapBox.max.y}) {
      buffer_.PutNumber(v);
    }
    // The glyph image is stored inverted, unlike the strikes below. The reader flips it back only
    // if its creatorKey(0) is not zero.
    EncodeImage(glyph->bitmap, true, buffer_);
    if (!WriteCoded(kTagImage)) return 0;
  }
  if (glyph->strikes.count > 0) {
    buffer_.Rewind();
    buffer_.PutNumber(glyph->strikes.count);
    for (int32_t i = 0; i < glyph->strikes.count; ++i) {
      BITMAP_STRIKE& strike = glyph->strikes.data[i];
      for (int32_t v : {int32_t{strike.size}, int32_t{strike.offset.x}, int32_t{strike.offset.y}, int32_t{strike.advance.x},
                        int32_t{strike.advance.y}}) {
        buffer_.PutNumber(v);
      }
      // A strike without an image gets an empty one in its place, so that the next strike starts
      // where the reader expects it.
      IMAGE none;
      EncodeImage(strike.image != nullptr ? *strike.image : none, false, buffer_);
    }
    if (!WriteCoded(kTagBitmaps)) return 0;
  }
  buffer_.Rewind();
  for (int32_t m = 0; m < masters; ++m) buffer_.PutNumber(glyph->bottoms[m]);
  if (!WriteCoded(kTagBottoms)) return 0;
  if (glyph->blockB != nullptr && glyph->blockBSize > 0 &&
      !WriteRecord(kTagGlyphTriples, glyph->blockB, static_cast<uint32_t>(glyph->blockBSize))) {
    return 0;
  }
  // Written for every glyph: a flag word of 0 left out would read back as the default.
  if (!WriteLong(kTagFlags, glyph->flags)) return 0;
  if (glyph->mask != nullptr) {
    buffer_.Rewind();
    const MM_WEIGHTS& weights = glyph->maskWeights.Get();
    buffer_.PutNumber(weights.masters);
    // Weights are stored as whole numbers in units of one hundred-millionth: 0.5 is written as
    // 50000000. Only x is stored, and the reader sets both x and y from it.
    for (int32_t m = 0; m < weights.masters && m < 16; ++m) buffer_.PutNumber(static_cast<int32_t>(weights.x[m] * 100000000.0));
    glyph->mask->WriteTo(buffer_);
    if (!WriteCoded(kTagMask)) return 0;
    // Two signed 16-bit numbers, low byte first: x = 300, which is 0x012C, gives 2C and 01. This
    // record must follow the mask record, because reading a mask resets all its offsets.
    uint8_t first[4] = {static_cast<uint8_t>(glyph->maskOffsets[0].x), static_cast<uint8_t>(glyph->maskOffsets[0].x >> 8),
                        static_cast<uint8_t>(glyph->maskOffsets[0].y), static_cast<uint8_t>(glyph->maskOffsets[0].y >> 8)};
    if (!WriteRecord(kTagMaskMetrics, first, 4)) return 0;
    if (masters > 1) {
      buffer_.Rewind();
      // Starts at 1, as the offset of the first master is already in the record before.
      for (int32_t m = 1; m < masters; ++m) {
        buffer_.PutNumber(glyph->maskOffsets[m].x);
        buffer_.PutNumber(glyph->maskOffsets[m].y);
      }
      if (!WriteCoded(kTagMaskMetricsMore)) return 0;
    }
  }
  if (!WriteLong(kTagValue, glyph->userValue)) return 0;
  bytes::Writer small, large;
  // Values up to 0xFFFF go to a record with two bytes each, larger ones to a record with four. The
  // order within each group is kept, but not between them: 0x1F600 followed by 0x41 is read back
  // in file order as 0x41, then 0x1F600.
  for (int32_t i = 0; i < glyph->GetUnicodeCount(); ++i) {
    uint32_t value = glyph->GetUnicode(i);
    if (value <= 0xFFFF) {
      small.U16LE(value);
    } else {
      large.U32LE(value);
    }
  }
  if (small.size() > 0 && !WriteRecord(kTagSmallUnicodes, small.bytes().data(), small.size())) return 0;
  if (large.size() > 0 && !WriteRecord(kTagLargeUnicodes, large.bytes().data(), large.size())) return 0;
  if (glyph->label != 0 && !WriteShort(kTagMark, glyph->label)) return 0;
  if (glyph->blockA != nullptr && glyph->blockASize > 0 &&
      !WriteRecord(kTagExtraData, glyph->blockA, static_cast<uint32_t>(glyph->blockASize))) {
    return 0;
  }
  if (glyph->note != nullptr && !WriteText(kTagNote, glyph->note)) return 0;
  if (glyph->extraText != nullptr && !WriteText(kTagSecondText, glyph->extraText)) return 0;
  if (HasDkfAnchorSet(*glyph)) {
    buffer_.Rewind();
    EncodeDkfAnchors(*glyph, buffer_);
    if (!WriteCoded(kTagAnchors)) return 0;
    // No rewind is needed here or before the positions, since WriteCoded leaves the buffer rewound
    // after each record it writes.
    EncodeDkfAnchorAttributes(*glyph, buffer_);
    if (!WriteCoded(kTagAnchorAttributes)) return 0;
    if (masters > 1) {
      EncodeDkfAnchorPositions(*glyph, buffer_);
      if (!WriteCoded(kTagAnchorPositions)) return 0;
    }
  }
  // Names are written only along with guides, because the reader refuses a name record for a glyph
  // that has none.
  if (glyph->guides != nullptr) {
    buffer_.Rewind();
    EncodeDkfGuideNames(*glyph->guides, buffer_);
    if (!WriteCoded(kTagGuideNames)) return 0;
  }
  return 1;
}

// Has to list the same tags as the switch in ReadDkfGlyphCompanion, which returns 0 for a tag it
// does not know.
bool IsDkfGlyphCompanion(int32_t tag) {
  switch (tag) {
    case kTagImage:
    case kTagMask:
    case kTagMaskMetrics:
    case kTagBitmaps:
    case kTagExtraData:
    case kTagGlyphTriples:
    case kTagMaskMetricsMore:
    case kTagGuideNames:
    case kTagLinks:
    case kTagFlags:
    case kTagMark:
    case kTagNote:
    case kTagBottoms:
    case kTagValue:
    case kTagSecondText:
    case kTagSmallUnicodes:
    case kTagLargeUnicodes:
    case kTagAnchors:
    case kTagAnchorAttributes:
    case kTagAnchorPositions:
      return true;
    default:
      return false;
  }
}

// Applies one companion record to a glyph already decoded from record 2001, whose master count,
// node count and guides are used here. The reader must stand at the payload, just after the record
// header. A result of 0 can leave the glyph partly changed.
int ReadDkfGlyphCompanion(DKF_READER& reader, GLYPH* glyph, int32_t tag, uint32_t length) {
  if (glyph == nullptr) return 0;
  if (tag == kTagNote || tag == kTagSecondText) {
    std::string text;
    // Texts are read directly from the file and not through the coded buffer. An empty text clears
    // the field instead of storing an empty string.
    if (!reader.ReadString(&text, length)) return 0;
    if (tag == kTagNote) {
      glyph->SetNote(text.empty() ? nullptr : text.c_str());
    } else {
      std::free(glyph->extraText);
      glyph->extraText = text.empty() ? nullptr : strdup(text.c_str());
    }
    return 1;
  }
  if (!reader.LoadCoded(length)) return 0;
  ByteBuffer& b = reader.buffer();
  const int32_t masters = glyph->masters;
  auto rawU16 = [&b]() {
    const uint32_t low = b.GetByte();
    return static_cast<uint16_t>(low | (static_cast<uint32_t>(b.GetByte()) << 8));
  };
  auto rawU32 = [&b]() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.GetByte()) << (8 * i);
    return v;
  };
  switch (tag) {
    case kTagLinks: {
      // Links belong to the hints, so a glyph without hints gets an empty set to hold them.
      if (glyph->hints == nullptr) glyph->hints = new HINTS(masters);
      for (HintLinks** slot : {&glyph->hints->horizontalLinks, &glyph->hints->verticalLinks}) {
        int32_t n = 0;
        if (!ReadCount(b, &n)) return 0;
        // A count of 0 leaves the slot null, which the writer in turn stores as 0.
        delete *slot;
        *slot = nullptr;
        if (n == 0) continue;
        *slot = new HintLinks();
        for (int32_t i = 0; i < n; ++i) {
          HINT_LINK link;
          if (!ReadNumber(b, &link.first) || !ReadNumber(b, &link.second)) return 0;
          // A link to a node the outline does not have is dropped; negative means none.
          if (link.first >= glyph->nodeCount || link.second >= glyph->nodeCount) continue;
          (*slot)->Append(&link, 1);
        }
      }
      return 1;
    }
    case kTagImage: {
      int32_t box[4] = {};
      for (int32_t& v : box) {
        if (!ReadNumber(b, &v)) return 0;
      }
      glyph->bitmapBox.min = SHORTPOINT(Clamp16(box[0]), Clamp16(box[1]));
      glyph->bitmapBox.max = SHORTPOINT(Clamp16(box[2]), Clamp16(box[3]));
      return DecodeImage(b, reader.creatorKey(0) != 0, &glyph->bitmap) ? 1 : 0;
    }
    case kTagBitmaps: {
      int32_t n = 0;
      // A strike takes at least eight bytes: five numbers here, then width, height and packed
      // length. With 40 bytes left, at most five strikes are accepted.
      if (!ReadCount(b, &n, 8)) return 0;
      glyph->FreeStrikes();
      for (int32_t i = 0; i < n; ++i) {
        int32_t v[5] = {};
        for (int32_t& x : v) {
          if (!ReadNumber(b, &x)) return 0;
        }
        BITMAP_STRIKE strike;
        strike.Init();
        strike.size = Clamp16(v[0]);
        strike.offset = SHORTPOINT(Clamp16(v[1]), Clamp16(v[2]));
        strike.advance = SHORTPOINT(Clamp16(v[3]), Clamp16(v[4]));
        strike.image = new IMAGE();
        // Appended before the image is decoded, so the glyph already holds the new image if
        // decoding fails.
        glyph->strikes.Append(&strike, 1);
        if (!DecodeImage(b, false, strike.image)) return 0;
      }
      return 1;
    }
    case kTagMask: {
      int32_t k = 0;
      // At most 16 weights are accepted. A count of 0 is taken as one master and leaves the
      // weights unchanged.
      if (!ReadCount(b, &k) || k > 16) return 0;
      MM_WEIGHTS& weights = glyph->maskWeights.Edit();
      weights.masters = k > 0 ? k : 1;
      for (int32_t m = 0; m < k; ++m) {
        int32_t v = 0;
        if (!ReadNumber(b, &v)) return 0;
        weights.x[m] = weights.y[m] = v / 100000000.0;
      }
      glyph->FreeMask();
      glyph->mask = new CONTOUR(1);
      if (!glyph->mask->ReadFrom(b)) return 0;
      // Until the offset records arrive, the mask takes the advances of the glyph as its offsets.
      for (int32_t m = 0; m < masters; ++m) glyph->maskOffsets[m] = glyph->advances[m];
      return 1;
    }
    case kTagMaskMetrics:
      if (length != 4) return 0;
      {
        // x is read in a statement of its own, because the order in which the arguments of one
        // call are evaluated is not fixed and the two could be swapped.
        const auto x = static_cast<int16_t>(rawU16());
        const SHORTPOINT first(x, static_cast<int16_t>(rawU16()));
        // The first offset serves for all masters at first; record 2028 then replaces those from
        // the second master on.
        for (int32_t m = 0; m < masters; ++m) glyph->maskOffsets[m] = first;
      }
      return 1;
    case kTagMaskMetricsMore:
      for (int32_t m = 1; m < masters; ++m) {
        int32_t x = 0, y = 0;
        if (!ReadNumber(b, &x) || !ReadNumber(b, &y)) return 0;
        glyph->maskOffsets[m] = SHORTPOINT(Clamp16(x), Clamp16(y));
      }
      return 1;
    case kTagExtraData:
    case kTagGlyphTriples: {
      uint8_t** block = tag == kTagExtraData ? &glyph->blockA : &glyph->blockB;
      int32_t* size = tag == kTagExtraData ? &glyph->blockASize : &glyph->blockBSize;
      // The old block is freed and its size cleared first, and the size is set again only if the
      // copy succeeded, so pointer and size agree.
      FreeBlock(block);
      *size = 0;
      if (length == 0) return 1;
      *block = DupBlock(b.Start(), static_cast<int32_t>(length));
      *size = *block != nullptr ? static_cast<int32_t>(length) : 0;
      return 1;
    }
    case kTagAnchors:
      return DecodeDkfAnchors(b, glyph);
    case kTagAnchorAttributes:
      return DecodeDkfAnchorAttributes(b, glyph);
    case kTagAnchorPositions:
      return DecodeDkfAnchorPositions(b, glyph);
    case kTagGuideNames:
      if (glyph->guides == nullptr) return 0;
      return DecodeDkfGuideNames(b, glyph->guides);
    case kTagBottoms:
      for (int32_t m = 0; m < masters; ++m) {
        int32_t v = 0;
        if (!ReadNumber(b, &v)) return 0;
        glyph->bottoms[m] = Clamp16(v);
      }
      return 1;
    case kTagFlags:
      if (length != 4) return 0;
      glyph->flags = rawU32();
      return 1;
    case kTagValue:
      if (length != 4) return 0;
      glyph->userValue = rawU32();
      return 1;
    case kTagMark:
      if (length != 2) return 0;
      glyph->label = rawU16();
      return 1;
    // Bytes left over after the last whole value are ignored: a length of 5 gives two values.
    // LoadCoded has already refused lengths above INT32_MAX, so the index sum in these loops
    // cannot wrap.
    case kTagSmallUnicodes:
      // Any number of values is read (a glyph keeps as many as its list holds).
      for (uint32_t i = 0; i + 2 <= length; i += 2) glyph->AddUnicode(rawU16());
      return 1;
    case kTagLargeUnicodes:
      for (uint32_t i = 0; i + 4 <= length; i += 4) glyph->AddUnicode(rawU32());
      return 1;
    default:
      return 0;
  }
}

}  // namespace fontlib
