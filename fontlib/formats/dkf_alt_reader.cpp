// Kind-5 font files: the DKF record framing with their own header, glyph records and outline
// programs (5-byte entries that may call other stored programs). Glyph numbers (0 to 639)
// map to glyph indexes; program slots are 0 to 999; calls nest at most kMostCallDepth deep.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/dkf_coded.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/dkf_font_groups.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {

using namespace dkf;

namespace {

constexpr int32_t kGlyphNumbers = 640;
// A slot indexes AltState::programs directly, so both the record that stores a program and the
// entry that calls one check against this bound first.
constexpr int32_t kProgramSlots = 1000;
constexpr int32_t kMostCallDepth = 16;
// Glyph images larger than this many pixels a side are damaged.
constexpr int32_t kMostImageSide = 16384;

// The range test is written so that NaN fails it too and gives 0. Values inside lose their
// fraction toward zero, so -2.7 gives -2. Without the test the cast would be undefined for values
// an int32_t cannot hold.
int32_t TruncatedF32(float f) {
  if (!(f > -2147483648.0f && f < 2147483647.0f)) return 0;
  return static_cast<int32_t>(f);
}

// What the record readers gather for one font. Glyph numbers stay numbers here until ReadAltFont
// has read all records, because a component or a pair may name a glyph that comes later in the
// file.
struct AltState {
  // Sized in full from the start, so a slot that was never stored is an empty program: calling it
  // draws nothing and is no error.
  std::vector<std::vector<uint8_t>> programs = std::vector<std::vector<uint8_t>>(kProgramSlots);
  int32_t indexOfNumber[kGlyphNumbers];
  // Runs parallel to the font's glyph list, with -1 for a glyph that gave no number. ReadAltGlyph
  // must push here once for each glyph it appends, or the later lookups by index go out of step.
  std::vector<int32_t> numberOfGlyph;  // per glyph index
  // Each entry packs a stem: position in the low 16 bits, width in the high 16, both signed. Glyph
  // records refer to entries counted from 1.
  std::vector<uint32_t> hStemTable, vStemTable;
  std::vector<std::string> extraNames;
  // A kerning pair by glyph numbers, with the value already negated from the file's.
  struct Pair {
    int32_t a, b, value;
  };
  std::vector<Pair> pairs;
  AltState() {
    // -1 marks a number no glyph has taken; 0 would be taken for the first glyph.
    for (int32_t& i : indexOfNumber) i = -1;
  }
};

// Expands a program into the outline from the origin; false for an invalid program.
bool RunProgram(const AltState& state, const uint8_t* p, size_t n, SHORTPOINT origin, CONTOUR* outline,
                int32_t depth, SHORTPOINT* current) {
  // The outermost program runs at depth 0, so a program that calls itself ends here, and the
  // failure passes up through every caller.
  if (depth > kMostCallDepth) return false;
  SHORTPOINT cubic[3];
  int cubicAt = 0;
  // Entries are five bytes: x, y, then a flag byte. One to four bytes left at the end are ignored.
  for (size_t at = 0; at + 5 <= n; at += 5) {
    // Coordinates count from the program's origin, not from the previous point: with origin (100,
    // 50) an entry (20, -10) lands on (120, 40). The sum is cut back to 16 bits.
    const SHORTPOINT point(static_cast<int16_t>(I16At(p + at) + origin.x), static_cast<int16_t>(I16At(p + at + 2) + origin.y));
    const uint8_t flags = p[at + 4];
    if (flags >= 96) return false;
    // The high four bits choose the entry: 0 line, 1 move, 4 cubic point, 5 call. 2 and 3 reach
    // the default case and are refused, and 6 upward has been refused just above.
    const int kind = flags >> 4;
    const uint16_t mark = (flags & 0x0C) == 8 ? 0x3000 : (flags & 0x0C) == 4 ? 0x1000 : 0;
    // The three points of a cubic must follow each other directly; a line, move or call between
    // them makes the program invalid.
    if (cubicAt > 0 && kind != 4) return false;
    switch (kind) {
      case 0:
      case 1: {
        NODE* node = outline->AppendNodeSpace(static_cast<uint16_t>((kind == 1 ? kNodeMove : kNodeLine) | mark));
        if (node == nullptr) return false;
        node->SetPoint(outline->masters, point, 0, 0);
        *current = point;
        break;
      }
      case 4: {
        // The low two bits number the cubic's points 1, 2, 3, so flag bytes 0x41, 0x42, 0x43 form
        // one curve. The node is appended only at the third, and takes its mark bits from that
        // entry.
        if ((flags & 3) != cubicAt + 1) return false;
        cubic[cubicAt++] = point;
        if (cubicAt < 3) break;
        NODE* node = outline->AppendNodeSpace(static_cast<uint16_t>(kNodeCubic | mark));
        if (node == nullptr) return false;
        for (int k = 0; k < 3; ++k) node->SetPoint(outline->masters, cubic[k], 0, k);
        *current = cubic[2];
        cubicAt = 0;
        break;
      }
      case 5: {
        // In a call entry the x field holds the slot; the y field is not used.
        const int32_t slot = I16At(p + at);
        if (slot < 0 || slot >= kProgramSlots) return false;
        const std::vector<uint8_t>& called = state.programs[slot];
        // The called program's origin is the point reached so far, passed by value because the
        // callee moves *current as it draws. Afterwards the caller's own entries still count from
        // the caller's origin, while a further call starts where this one ended.
        if (!RunProgram(state, called.data(), called.size(), *current, outline, depth + 1, current)) return false;
        break;
      }
      default:
        return false;
    }
  }
  // A program that ends after one or two points of a cubic is invalid.
  return cubicAt == 0;
}

// The node holding point number k (1-based; one point per node, three per cubic node).
int32_t NodeOfPoint(const CONTOUR& outline, int32_t k) {
  // For a move, a cubic and a line the points are 1, 2 to 4, and 5, so k = 3 gives node 1. Any k
  // below 1 gives node 0.
  int32_t counted = 0;
  const NODE* node = outline.GetNode(0);
  for (int32_t i = 0; i < outline.nodeCount && node != nullptr; ++i) {
    counted += node->GetType() == kNodeCubic ? 3 : 1;
    if (counted >= k) return i;
    node = node->Next(outline.masters);
  }
  // A number past the last point gives the last node, and an empty outline gives 0, so a caller
  // cannot tell 0 there from a real node.
  return outline.nodeCount > 0 ? outline.nodeCount - 1 : 0;
}

}  // namespace

struct DkfAltReaders {
  static int ReadHintValues(DKF_READER& r, FONT* font);
  static int ReadPrograms(DKF_READER& r, AltState& state);
  static int ReadGlyphs(DKF_READER& r, FONT* font, AltState& state);
  static int ReadAltGlyph(DKF_READER& r, FONT* font, AltState& state);
  static int ReadStemTables(DKF_READER& r, AltState& state);
};

// The values go to the first master's record and their counts to the font's information. The
// record handler answers 1 for a record taken or passed over and 0 for one it refuses.
int DkfAltReaders::ReadHintValues(DKF_READER& r, FONT* font) {
  MASTER_INFO& master = font->masters.records[0];
  FONT_INFO& info = font->info;
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag < 1100 || tag > 1111) return r.Skip(length);
    if (!r.LoadCoded(length)) return 0;
    const uint8_t* p = r.buffer().Start();
    auto shorts = [&](int32_t* out, int32_t room, int32_t* count) {
      // Only whole entries that fit the array are taken: 7 bytes give 3 values, and 40 bytes for
      // an array of 14 give 14.
      const int32_t n = static_cast<int32_t>(length / 2) < room ? static_cast<int32_t>(length / 2) : room;
      for (int32_t i = 0; i < n; ++i) out[i] = I16At(p + 2 * i);
      *count = n;
      return 1;
    };
    auto floats = [&](int32_t* out, int32_t room, int32_t* count) {
      const int32_t n = static_cast<int32_t>(length / 4) < room ? static_cast<int32_t>(length / 4) : room;
      for (int32_t i = 0; i < n; ++i) out[i] = TruncatedF32(F32At(p + 4 * i));
      *count = n;
      return 1;
    };
    switch (tag) {
      case 1100: return shorts(master.blueValues, 14, &info.blueValuesCount);
      case 1101: return shorts(master.otherBlues, 10, &info.otherBluesCount);
      case 1102: return shorts(master.familyBlues, 14, &info.familyBluesCount);
      case 1103: return shorts(master.familyOtherBlues, 10, &info.familyOtherBluesCount);
      case 1104:
        if (length != 4) return 0;
        master.blueScale = F32At(p);
        return 1;
      // 1111 has its length checked like the other two, but its value is not stored.
      case 1105:
      case 1106:
      case 1111:
        if (length != 2) return 0;
        if (tag == 1105) master.blueShift = I16At(p);
        if (tag == 1106) master.blueFuzz = I16At(p);
        return 1;
      case 1107:
      case 1108:
        if (length != 4) return 0;
        (tag == 1107 ? master.stdHW : master.stdVW) = TruncatedF32(F32At(p));
        return 1;
      case 1109:
      case 1110: {
        const bool horizontal = tag == 1109;
        // The widths are stored first, then read back to build the TrueType stems below, so those
        // see the same clipped count and truncated values.
        floats(horizontal ? master.stemSnapH : master.stemSnapV, 12, horizontal ? &info.stemSnapHCount : &info.stemSnapVCount);
        ITEMARRAY<TT_STEM>& stems = horizontal ? font->ttInfo.hStems : font->ttInfo.vStems;
        const int32_t* widths = horizontal ? master.stemSnapH : master.stemSnapV;
        const int32_t n = horizontal ? info.stemSnapHCount : info.stemSnapVCount;
        for (int32_t i = 0; i < n; ++i) {
          TT_STEM stem;
          stem.Clear();
          // A stem already at this place keeps its name and other fields and only has its width
          // set. A new one, or one without a name, is named after its width, such as "Y: 80".
          if (i < stems.count) stem = stems.data[i];
          stem.SetWidth(static_cast<uint16_t>(widths[i]), info.unitsPerEm);
          if (stem.name[0] == 0) std::snprintf(stem.name, sizeof stem.name, horizontal ? "Y: %d" : "X: %d", widths[i]);
          if (i < stems.count) {
            stems.data[i] = stem;
          } else {
            stems.Append(&stem, 1);
          }
        }
        return 1;
      }
      default:
        return 0;
    }
  };
  return DkfGroupReaders::ReadGroup(r, 514, handle);
}

// Entries are appended, so a further record of the same tag extends its table and earlier indexes
// stay valid. Glyphs look entries up while they are read, so the tables must come before the
// glyphs that use them.
int DkfAltReaders::ReadStemTables(DKF_READER& r, AltState& state) {
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag != 1282 && tag != 1283) return r.Skip(length);
    if (!r.LoadCoded(length)) return 0;
    const uint8_t* p = r.buffer().Start();
    std::vector<uint32_t>& table = tag == 1282 ? state.hStemTable : state.vStemTable;
    for (uint32_t at = 0; at + 4 <= length; at += 4) {
      table.push_back(U32At(p + at));
    }
    return 1;
  };
  return DkfGroupReaders::ReadGroup(r, 516, handle);
}

// A 1300 record selects the slot and the 1201 after it fills that slot. The slot stays selected,
// so another 1201 without a new 1300 replaces the program. Programs must be stored before the
// glyphs that call them, since glyph outlines are expanded as they are read.
int DkfAltReaders::ReadPrograms(DKF_READER& r, AltState& state) {
  int32_t slot = -1;
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag != 1300 && tag != 1201) return r.Skip(length);
    if (!r.LoadCoded(length)) return 0;
    const uint8_t* p = r.buffer().Start();
    if (tag == 1300) {
      if (length != 2) return 0;
      slot = U16At(p);
      return slot < kProgramSlots ? 1 : 0;
    }
    // Program bytes before any 1300 have no slot to go to.
    if (slot < 0) return 0;
    state.programs[slot].assign(p, p + length);
    return 1;
  };
  return DkfGroupReaders::ReadGroup(r, 1306, handle);
}

// Builds one glyph from its records and appends it to the font only at the end; a failure on the
// way frees it through the unique_ptr. Table stems and hint steps are held back until the group is
// read, because they depend on records that may come in any order.
int DkfAltReaders::ReadAltGlyph(DKF_READER& r, FONT* font, AltState& state) {
  auto glyph = std::make_unique<GLYPH>(1);
  int32_t number = -1;
  int32_t offset1211 = 0, offset1212 = 0, offset1216 = 0;
  std::vector<HINTSTEP> program;
  std::vector<std::pair<int32_t, int32_t>> tableStems[2];
  auto appendStem = [&glyph](int32_t direction, int32_t position, int32_t width) {
    // The hint record is made at the first stem, so a glyph without stems or hint steps keeps a
    // null one.
    if (glyph->hints == nullptr) glyph->hints = new HINTS(1);
    STEM stem;
    stem.position = static_cast<int16_t>(position);
    stem.width = static_cast<int16_t>(width);
    glyph->hints->Stems(direction)->Append(&stem, 1);
  };
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag == 1232 || tag == 1250) {
      std::string text;
      if (!r.ReadString(&text, length)) return 0;
      if (tag == 1232) {
        glyph->SetName(text.empty() ? nullptr : text.c_str(), 0);
        return 1;
      }
      // Decimal numbers separated by line feeds, tabs, commas or spaces.
      size_t at = 0;
      // std::strchr also finds the terminating zero of its string, so zero bytes in the text count
      // as separators.
      while (at < text.size()) {
        while (at < text.size() && std::strchr("\n\r\t, ", text[at]) != nullptr) ++at;
        uint32_t value = 0;
        bool digits = false;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
          value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
          // Holding the value at the highest Unicode code point at each digit keeps a long run of
          // digits from overflowing: the next step reaches at most 11141119.
          if (value > 0x10FFFF) value = 0x10FFFF;
          digits = true;
        }
        if (digits) {
          glyph->AddUnicode(value);
        } else if (at < text.size()) {
          // A character that is neither digit nor separator is stepped over; without this the loop
          // would never move on.
          ++at;
        }
      }
      return 1;
    }
    if (!r.LoadCoded(length)) return 0;
    const uint8_t* p = r.buffer().Start();
    switch (tag) {
      case 1200:
        if (length < 2) return 0;
        number = U16At(p);
        return 1;
      case 1201:
      case 1202: {
        // The program draws into a contour of its own, so the glyph's outline or mask is replaced
        // only when the whole program was valid.
        CONTOUR outline(1);
        SHORTPOINT current;
        if (!RunProgram(state, p, length, SHORTPOINT(), &outline, 0, &current)) return 0;
        if (tag == 1201) {
          glyph->CONTOUR::Assign(&outline);
        } else {
          glyph->FreeMask();
          glyph->mask = new CONTOUR(1);
          glyph->mask->Assign(&outline);
          glyph->maskWeights.Edit().Init(1);
          glyph->maskOffsets[0] = glyph->advances[0];
        }
        return 1;
      }
      case 1205:
      case 1206:
        for (uint32_t at = 0; at + 4 <= length; at += 4) {
          appendStem(tag == 1205 ? kHorizontal : kVertical, I16At(p + at), I16At(p + at + 2));
        }
        return 1;
      case 1208:
      case 1209: {
        const std::vector<uint32_t>& table = tag == 1208 ? state.hStemTable : state.vStemTable;
        for (uint32_t at = 0; at + 2 <= length; at += 2) {
          const int32_t index = U16At(p + at);
          // Index 0 and indexes past the table refuse the glyph; the subtraction below relies on
          // this.
          if (index < 1 || static_cast<size_t>(index) > table.size()) return 0;
          const uint32_t entry = table[static_cast<size_t>(index) - 1];
          // An entry of 0x00320064 is position 100 and width 50. It is kept aside because the
          // offset of 1211 or 1212 may not have been read yet.
          tableStems[tag == 1208 ? 0 : 1].push_back({static_cast<int16_t>(entry & 0xFFFF), static_cast<int16_t>(entry >> 16)});
        }
        return 1;
      }
      case 1211:
      case 1212:
      case 1216:
      case 1217: {
        if (length < 2) return 0;
        const int32_t v = I16At(p);
        if (tag == 1211) offset1211 = v;
        if (tag == 1212) offset1212 = v;
        if (tag == 1216) offset1216 = v;
        // The advance adds the 1216 value read so far: 50 and then 500 give 550. A 1216 that comes
        // after 1217 does not change it.
        if (tag == 1217) glyph->advances[0].x = static_cast<int16_t>(v + offset1216);
        return 1;
      }
      case 1203:
      case 1204: {
        if (glyph->guides == nullptr) glyph->guides = new HINTS2(1);
        GUIDE_LIST* list = tag == 1203 ? glyph->guides->horizontal : glyph->guides->vertical;
        for (uint32_t at = 0; at + 2 <= length; at += 2) {
          GUIDE guide;
          guide.position = static_cast<int16_t>(U16At(p + at));
          list->Append(&guide, 1);
        }
        return 1;
      }
      case 1223: {
        if (length < 2) return 0;
        if (U16At(p) != 0) return 1;  // other image kinds are passed over
        // Sixteen bytes come before the pixels: kind, width, height, the four box coordinates and
        // two bytes that are not read.
        if (length < 16) return 0;
        const int32_t width = U16At(p + 2), height = U16At(p + 4);
        if (width > kMostImageSide || height > kMostImageSide) return 0;
        glyph->bitmapBox.min = SHORTPOINT(static_cast<int16_t>(I16At(p + 6)), static_cast<int16_t>(I16At(p + 8)));
        glyph->bitmapBox.max = SHORTPOINT(static_cast<int16_t>(I16At(p + 10)), static_cast<int16_t>(I16At(p + 12)));
        glyph->bitmap.Free();
        if (width > 0 && height > 0) {
          glyph->bitmap.Allocate(width, height);
          // The copy is held to the smaller of the bytes supplied and the bitmap's own size, so
          // neither buffer is overrun when the two disagree.
          const uint32_t n = std::min<uint32_t>(length - 16, static_cast<uint32_t>(glyph->bitmap.size));
          std::memcpy(glyph->bitmap.data, p + 16, n);
        }
        return 1;
      }
      case 1224:
        // Each component takes 26 bytes: scales as floats at 0 and 8, offsets as floats at 16 and
        // 20, the glyph number at 24. The scales go to all 16 masters, the offset only to the
        // first.
        for (uint32_t at = 0; at + 26 <= length; at += 26) {
          COMPONENT c;
          c.Init();
          c.glyph = U16At(p + at + 24);  // a glyph number until the font is complete
          for (int m = 0; m < 16; ++m) c.scales[m] = DPOINT(F32At(p + at), F32At(p + at + 8));
          c.offsets[0] = SHORTPOINT(static_cast<int16_t>(TruncatedF32(F32At(p + at + 16))),
                                    static_cast<int16_t>(TruncatedF32(F32At(p + at + 20))));
          if (glyph->components == nullptr) glyph->components = new GlyphComponents();
          glyph->components->Append(&c, 1);
        }
        return 1;
      case 1290:
        for (uint32_t at = 0; at + 4 <= length; at += 4) {
          const int32_t operation = U16At(p + at), value = I16At(p + at + 2);
          HINTSTEP step;
          // Steps of operation 0 hold a point number, turned into a node index once the outline is
          // known. The value -4096 and unknown operations add no step.
          if (operation == 0 && value != -4096) {
            step.Set(kStepGroup, value);
          } else if (operation == 0x1000 || operation == 0x1100) {
            // The file counts stems from 1, the step from 0.
            step.Set(operation == 0x1000 ? kStepHorizontal : kStepVertical, value - 1);
          } else {
            continue;
          }
          program.push_back(step);
        }
        return 1;
      default:
        return 1;
    }
  };
  if (!DkfGroupReaders::ReadGroup(r, 1231, handle)) return 0;
  // Horizontal table stems move by the 1212 value and vertical ones by the 1211 value: position
  // 100 with an offset of -20 becomes 80. They follow the stems of 1205 and 1206 in the lists,
  // which matters to hint steps that refer to stems by index.
  for (auto [position, width] : tableStems[0]) appendStem(kHorizontal, position + offset1212, width);
  for (auto [position, width] : tableStems[1]) appendStem(kVertical, position + offset1211, width);
  if (!program.empty()) {
    if (glyph->hints == nullptr) glyph->hints = new HINTS(1);
    for (HINTSTEP step : program) {
      // Negative group values are kept as they are; the others are point numbers and need the
      // finished outline.
      if (step.code == kStepGroup) step.value = step.value < 0 ? step.value : NodeOfPoint(*glyph, step.value);
      glyph->hints->program.Append(&step, 1);
    }
  }
  glyph->UpdateHintFlags();
  const int32_t index = font->GlyphCount();
  // This must come before the write to indexOfNumber, which has room for 0 to 639 only.
  if (number > 639) return r.Fail(1200);
  // When two glyphs give the same number, the later one is found by components and pairs.
  if (number >= 0) state.indexOfNumber[number] = index;
  state.numberOfGlyph.push_back(number);
  // From here the font's list holds the glyph, and the unique_ptr no longer frees it.
  GLYPH* added = glyph.release();
  font->glyphs->Append(&added, 1);
  return 1;
}

int DkfAltReaders::ReadGlyphs(DKF_READER& r, FONT* font, AltState& state) {
  auto handle = [&](int32_t tag, uint32_t length) -> int {
    if (tag != 1230) return r.Skip(length);
    return r.Skip(length) && ReadAltGlyph(r, font, state);
  };
  return DkfGroupReaders::ReadGroup(r, 515, handle);
}

// Works in two passes: the records are read up to tag 2 or 5, then names, components and kerning
// pairs are resolved against the complete glyph list. A failed record ends the read with the
// innermost failed tag if one was noted, otherwise with its own.
int DKF_READER::ReadAltFont(FONT* font) {
  if (font == nullptr || !CheckAltHeader()) return Fail(0);
  if (FindRecord(1) != 0) return Fail(1);
  if (FindRecord(4) != 0) return Fail(4);
  AltState state;
  for (;;) {
    int32_t tag = 0;
    uint32_t length = 0;
    if (!ReadRecordHeader(&tag, &length)) return Fail(failedTag_ != 0 ? failedTag_ : tag);
    if (tag == 2 || tag == 5) break;
    int ok = 1;
    switch (tag) {
      case 257:
        ok = Skip(length) && DkfGroupReaders::ReadFontInfo(*this, font);
        if (ok) std::swap(font->info.description, font->info.copyright);
        break;
      case 258: ok = Skip(length) && DkfAltReaders::ReadHintValues(*this, font); break;
      case 259: ok = Skip(length) && DkfAltReaders::ReadGlyphs(*this, font, state); break;
      case 260: ok = Skip(length) && DkfAltReaders::ReadStemTables(*this, state); break;
      case 261:
        // Programs lie two groups down: the 517 group holds 1305 records, and each of those opens
        // a group for ReadPrograms.
        ok = Skip(length) && DkfGroupReaders::ReadGroup(*this, 517, [&](int32_t t, uint32_t n) {
               return t == 1305 ? Skip(n) && DkfAltReaders::ReadPrograms(*this, state) : Skip(n);
             });
        break;
      case 262:
        ok = Skip(length) && DkfGroupReaders::ReadEncoding(*this, font, &state.extraNames);
        break;
      case 1400: {
        if (length != 6 || !LoadCoded(length)) return Fail(tag);
        const uint8_t* p = buffer_.Start();
        // The sign is turned here, so a stored 30 becomes a kerning value of -30.
        state.pairs.push_back({U16At(p), U16At(p + 2), -I16At(p + 4)});
        break;
      }
      default:
        ok = Skip(length);
    }
    if (!ok || !in_.ok()) return Fail(failedTag_ != 0 ? failedTag_ : tag);
  }

  ITEMARRAY<GLYPH*>& list = *font->glyphs;
  SetString(&font->info.sourcePath, path_.empty() ? nullptr : path_.c_str());
  MASTER_INFO& master = font->masters.records[0];
  font->ttInfo.unitsPerEm = font->info.unitsPerEm;
  font->ttInfo.typoAscender = master.ascender;
  font->ttInfo.typoDescender = master.descender;
  // The gap is 7.5 percent of the ascender to descender height, rounded up: 750 and -240 give 990,
  // then 74.25, then 75.
  font->ttInfo.typoLineGap = static_cast<int32_t>(std::ceil((master.ascender - master.descender) * 0.075));
  font->info.styleFlags = font->info.weightClass <= 500 ? 0x40 : 0x20;
  // Italic takes away 0x40 but leaves 0x20: weight 400 italic ends as 0x01, weight 700 italic as
  // 0x21.
  if (font->info.italicAngle != 0) font->info.styleFlags = static_cast<uint16_t>((font->info.styleFlags & ~0x40) | 0x01);
  // Component and pair numbers come straight from 16-bit fields, so the range is checked before
  // the array is read; -1 means no such glyph.
  auto indexOf = [&state](int32_t number) { return number >= 0 && number < kGlyphNumbers ? state.indexOfNumber[number] : -1; };
  for (int32_t i = 0; i < list.count; ++i) {
    GLYPH* glyph = list.data[i];
    const int32_t number = state.numberOfGlyph[i];
    if (font->encoding != nullptr && number >= 0) {
      // Numbers below 256 are named by the encoding, higher ones by the extra names, so 258 takes
      // the third of those. A name found here replaces the one from the glyph's own 1232 record.
      const char* name = number < 256 ? font->encoding->NameAt(number)
                         : static_cast<size_t>(number - 256) < state.extraNames.size() ? state.extraNames[number - 256].c_str()
                                                                                       : nullptr;
      if (name != nullptr && *name != 0) glyph->SetName(name, 0);
    }
    if (glyph->components == nullptr) continue;
    GlyphComponents& components = *glyph->components;
    // Runs from the last component down, so that removing one does not shift those still to be
    // visited. A component whose glyph number was never defined is dropped, and the rest of the
    // glyph is kept.
    for (int32_t k = components.count - 1; k >= 0; --k) {
      components.data[k].glyph = indexOf(components.data[k].glyph);
      if (components.data[k].glyph < 0) components.Remove(k, 1, false);
    }
  }
  for (const AltState::Pair& pair : state.pairs) {
    const int32_t a = indexOf(pair.a), b = indexOf(pair.b);
    // A pair naming an undefined glyph is passed over without failing the font.
    if (a < 0 || b < 0) continue;
    PAIR_REQUEST request;
    request.partner = b;
    request.value = pair.value;
    list.data[a]->SetKerningPair(request);
  }
  font->ttInfo.unitsPerEm = 1000;
  font->RebuildClassKeys();
  return in_.ok() ? 1 : Fail(2);
}

}  // namespace fontlib
