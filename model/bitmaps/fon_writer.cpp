#include "model/bitmaps/fon_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "bytes/safe_replace.h"
#include "bytes/writer.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_progress.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/fixed.h"
#include "bytes/raster_font_layout.h"

namespace bitmaps {
namespace {

namespace fon = bytes::fon;

constexpr int16_t kScratchSlot = 1000;
constexpr int kFirstCode = 32, kLastCode = 255, kSentinelSlot = 256;
constexpr int kEmptySlotWidth = 8;
constexpr uint32_t kNoticeBytes = 60;
constexpr uint32_t kDirectoryHeaderBytes = 113;  // the part of a FONT header its directory entry copies
constexpr uint64_t kLargestResourceStart = 0xFFFFF;
constexpr uint32_t kNeHeader = 0x80, kResourceTable = 0xC0;
constexpr int kAlignShift = 4;
constexpr int32_t kStepsPerStrike = 276;

constexpr std::array<uint8_t, 14> kStubCode{0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                            0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
constexpr std::array<uint8_t, 16> kVersionResource{0x01, 0x00, 0x07, 0x00, 0x01, 0x80, 0x00, 0x46,
                                                   0x4F, 0x4E, 0x54, 0x44, 0x49, 0x52, 0x00, 0x00};

std::string TextTag(ObjRef dict, uint16_t tag) {
  const ObjRef text = TagObjectIfKnown(dict, tag);
  return text != kNullObject ? std::string(MStrView(text)) : std::string();
}

// What every strike of the file shares.
struct FileFacts {
  ObjRef document = kNullObject, font = kNullObject;
  std::string face, notice;
  uint8_t pitch_and_family = 0;
  bool ansi = false;
  int16_t recode = -1;  // the Windows encoding's slot when the font is in a Latin encoding
  uint16_t weight = 0;
  bool italic = false;
};

// One glyph slot: its width and the pixels it takes from its character's bitmap.
struct Slot {
  int32_t width = kEmptySlotWidth;
  ObjRef bits = kNullObject;
  GlyphRect box = kEmptyBounds;
};

// A strike scanned: its slots from `first` to the sentinel, its byte columns and extents.
struct ScannedStrike {
  ObjRef strike = kNullObject;
  int size = 0, first = kFirstCode, ascent = 0, descent = 0;
  int byte_columns = 1;
  std::array<Slot, kSentinelSlot + 1> slots{};
};

int32_t RecodedSlot(const FileFacts& f, int code) {
  return f.recode >= 0 ? RecodeCharByName(f.recode, kScratchSlot, code) : code;
}

ScannedStrike Scan(const FileFacts& f, int size) {
  ScannedStrike s;
  s.size = size;
  s.strike = QlmDocGetBMFont(f.document, kTagBitmapFonts, size, false, kBMFontExact);
  if (s.strike == kNullObject) Failure(kErrNoBitmapFonts, 0);
  s.ascent = TagLong(s.strike, kTagMaxAscent);
  s.descent = TagLong(s.strike, kTagMaxDescent);
  int first = -1;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const int32_t number = RecodedSlot(f, code);
    if (number < 0 || number > kSentinelSlot) continue;
    const ObjRef ch = FontGetChar(s.strike, number, nullptr, false);
    if (ch == kNullObject) continue;
    if (first < 0) first = code;
    Slot& slot = s.slots[code];
    slot.width = FixedRound(TagReal(ch, kTagWidth));
    slot.box = CharInkBox(ch, false);
    slot.bits = slot.box.IsEmpty() ? kNullObject : TagObject(ch, kTagBits);
    if (slot.box.left > 0) slot.box.left = 0;  // written from the origin's column
    if (!slot.box.IsEmpty()) {
      // Columns counted from the first written one, so that no inked column is lost.
      const int32_t w = FixedRound(slot.box.right - slot.box.left) + 1;
      s.byte_columns = std::max(s.byte_columns, (w + 7) / 8);
    }
  }
  s.first = first < kFirstCode ? kFirstCode : first;
  return s;
}

// The image of a slot, column-major: each byte column top row first.
void WriteImage(bytes::Writer& w, const ScannedStrike& s, const Slot& slot, int columns) {
  for (int j = 0; j < columns; ++j) {
    for (int y = s.ascent - 1; y >= -s.descent; --y) {
      uint8_t byte = 0;
      if (slot.bits != kNullObject && FixedRound(slot.box.bottom) <= y && y <= FixedRound(slot.box.top)) {
        for (int k = 0; k < 8; ++k) {
          const Fixed x = slot.box.left + (8 * j + k) * kWhole;
          if (BitmapTestPixel(slot.bits, FixedPoint{x, y * kWhole}, true, true)) byte |= uint8_t(0x80 >> k);
        }
      }
      w.U8(byte);
    }
  }
}

// The FONT resource of a scanned strike; its size less the face name's final zero goes in the
// resource table.
std::vector<uint8_t> FontResource(const FileFacts& f, const ScannedStrike& s) {
  const int first = s.first, last = kLastCode;
  const int height = s.ascent + s.descent;
  const uint32_t bits_offset = 126 + 4 * (last - first);
  const uint32_t image_bytes = ((last - first + 1) * s.byte_columns + 1) * uint32_t(std::max(height, 0));
  const uint32_t size = bits_offset + image_bytes + uint32_t(f.face.size()) + 1;
  int32_t widest = 0;
  for (int c = first; c <= kSentinelSlot; ++c) widest = std::max(widest, s.slots[c].width);
  bytes::Writer w;
  w.U16LE(fon::kVersion2);
  w.U32LE(size);
  std::string notice = f.notice.substr(0, kNoticeBytes);
  notice.resize(kNoticeBytes, '\0');
  w.Text(notice);
  w.U16LE(0);  // raster
  w.U16LE(s.size);
  w.U16LE(96), w.U16LE(96);
  w.U16LE(s.ascent);
  w.U16LE(TagLong(s.strike, kTagLeading));
  w.U16LE(0);
  w.U8(f.italic ? 1 : 0), w.U8(0), w.U8(0);
  w.U16LE(f.weight);
  w.U8(f.ansi ? 0 : 2);
  w.U16LE(0);  // variable width
  w.U16LE(height);
  w.U8(f.pitch_and_family);
  w.U16LE(first <= 88 ? s.slots[88].width : 0);
  w.U16LE(widest);
  // The default and break characters relative to the first; a break character below the first
  // wraps as the byte it is.
  w.U8(first), w.U8(last), w.U8(128 - first), w.U8(uint8_t(32 - first));
  w.U16LE((last - first + 1) * s.byte_columns + 1);
  w.U32LE(0);
  w.U32LE(size - f.face.size() - 1);
  w.U32LE(0);
  w.U32LE(bits_offset);
  w.U8(0);
  uint32_t offset = bits_offset;
  for (int c = first; c <= kSentinelSlot; ++c) {
    w.U16LE(s.slots[c].width);
    w.U16LE(offset);  // refused (and the font too big) past 16 bits
    offset += (c == kSentinelSlot ? 1 : s.byte_columns) * height;
  }
  for (int c = first; c <= kSentinelSlot; ++c) {
    WriteImage(w, s, s.slots[c], c == kSentinelSlot ? 1 : s.byte_columns);
    StrikeProgressStep();
  }
  for (int c = kFirstCode; c < first; ++c) StrikeProgressStep();
  w.Text(f.face);
  w.U8(0);
  if (!w.ok()) Failure(kErrFontTooBig, 0);
  return w.Take();
}

FileFacts FactsOf(ObjRef document) {
  FileFacts f;
  f.document = document;
  f.font = TagObject(document, kTagFont);
  f.face = TextTag(f.font, kTagFamilyName);
  f.notice = TextTag(f.font, kTagNotice);
  CharsShareTagValue(f.font);
  const int family = std::clamp(TagLong(f.font, kTagPCFamily), 0, 5);
  f.pitch_and_family = uint8_t(family << 4 | (FontIsFixedPitch() ? 0 : 1));
  const ObjRef encoding = TagObjectIfKnown(f.font, kTagEncoding);
  const EncodingRoles& roles = Encodings().roles;
  f.ansi = encoding != kNullObject &&
           ((roles.standard >= 0 && EncodingMatches(encoding, roles.standard)) ||
            (roles.windows >= 0 && EncodingMatches(encoding, roles.windows)));
  f.recode = f.ansi ? roles.windows : int16_t(-1);
  f.weight = uint16_t(TagLong(f.font, kTagWeight));
  f.italic = TagReal(f.font, kTagItalicAngle) != 0;
  return f;
}

void PutCounted(bytes::Writer& w, const std::string& text) {
  w.U8(text.size());
  w.Text(text);
}

}  // namespace

std::string FonDescription(const std::string& face, const std::vector<int16_t>& sizes) {
  std::string text = "FONTRES 100,96,96 : " + face;
  for (int16_t s : sizes) {
    char points[32];
    std::snprintf(points, sizeof points, "%3.0f,", s * 0.75);
    text += points;
  }
  if (!sizes.empty()) text.pop_back();
  return text + " (96 dpi)";
}

std::vector<uint8_t> FonFileBytes(ObjRef document, const std::vector<int16_t>& sizes, const std::string& module) {
  const FileFacts f = FactsOf(document);
  const EncodingSlotScope scratch(TagObjectIfKnown(f.font, kTagEncoding), kScratchSlot);
  const uint32_t n = uint32_t(sizes.size());
  const std::string description = FonDescription(f.face, sizes);
  std::vector<std::vector<uint8_t>> fonts;
  for (int16_t size : sizes) fonts.push_back(FontResource(f, Scan(f, size)));

  bytes::Writer w;
  // DOS header and stub.
  w.Text("MZ");
  w.U16LE(module.size() + description.size() + 202);
  w.U16LE(1), w.U16LE(0), w.U16LE(4), w.U16LE(0), w.U16LE(0xFFFF), w.U16LE(0), w.U16LE(0x00B8);
  w.U16LE(0), w.U16LE(0), w.U16LE(0), w.U16LE(0x0040), w.U16LE(0);
  w.Zeros(fon::kNewHeaderPointer - w.size());
  w.U32LE(kNeHeader);
  w.Bytes(kStubCode.data(), kStubCode.size());
  w.Text("This program cannot be run in DOS mode.\r\n$");
  w.Zeros(kNeHeader - w.size());
  // NE header; the tables' offsets are relative to it.
  const uint32_t resident = n * 12 + 124;
  const uint32_t entry = resident + uint32_t(module.size()) + 4;
  const uint32_t non_resident = n * 12 + uint32_t(module.size()) + 258;
  w.Text("NE");
  w.U8(5), w.U8(1);
  w.U16LE(entry), w.U16LE(2);
  w.U32LE(0x2C17D3F9);
  w.U16LE(0x8300);
  w.Zeros(14);
  w.U16LE(0), w.U16LE(0);
  w.U16LE(description.size() + 4);
  w.U16LE(0x40), w.U16LE(0x40);  // no segments; the resource table right after this header
  w.U16LE(resident), w.U16LE(entry), w.U16LE(entry);
  w.U32LE(non_resident);
  w.U16LE(0), w.U16LE(kAlignShift), w.U16LE(0);
  w.U8(2), w.U8(0);
  w.Zeros(6);
  w.U16LE(0x030A);
  // Resource table: FONTDIR, the FONTs, the version resource, then the name "FONTDIR".
  w.U16LE(kAlignShift);
  w.U16LE(fon::kFontDirType), w.U16LE(1), w.U32LE(0);
  const size_t dir_entry = w.size();
  w.U16LE(0), w.U16LE(((f.face.size() + 117) * n + 17) / 16), w.U16LE(0x0C50), w.U16LE(n * 12 + 52);
  w.U32LE(0);
  w.U16LE(fon::kFontType), w.U16LE(n), w.U32LE(0);
  const size_t font_entries = w.size();
  for (uint32_t i = 1; i <= n; ++i) w.U16LE(0), w.U16LE(0), w.U16LE(0x1C30), w.U16LE(0x8000 | i), w.U32LE(0);
  w.U16LE(fon::kVersionType), w.U16LE(1), w.U32LE(0);
  const size_t version_entry = w.size();
  w.U16LE(0), w.U16LE(1), w.U16LE(0x0C30), w.U16LE(0x8001), w.U32LE(0);
  w.U16LE(0);
  PutCounted(w, "FONTDIR");
  // Name tables.
  PutCounted(w, module);
  w.U16LE(0), w.U8(0);
  w.U16LE(0);  // the entry table
  PutCounted(w, description);
  w.U16LE(0), w.U8(0), w.U8(0);
  w.PadTo(16);
  StrikeProgressStep();
  // FONTDIR.
  w.SetU16LEAt(dir_entry, w.size() >> kAlignShift);
  w.U16LE(n);
  for (uint32_t i = 0; i < n; ++i) {
    w.U16LE(i + 1);
    w.Bytes(fonts[i].data(), kDirectoryHeaderBytes);
    w.U8(0);
    w.Text(f.face), w.U8(0);
  }
  w.PadTo(16);
  // The FONT resources.
  for (uint32_t i = 0; i < n; ++i) {
    if (w.size() > kLargestResourceStart) Failure(kErrFontTooBig, 0);
    w.SetU16LEAt(font_entries + 12 * i, w.size() >> kAlignShift);
    w.SetU16LEAt(font_entries + 12 * i + 2, (fonts[i].size() - 1 + 15) >> kAlignShift);
    w.Bytes(fonts[i]);
    w.PadTo(16);
  }
  w.SetU16LEAt(version_entry, w.size() >> kAlignShift);
  w.Bytes(kVersionResource.data(), kVersionResource.size());
  StrikeProgressStep();
  if (!w.ok()) Failure(kErrFontTooBig, 0);
  return w.Take();
}

void WriteFonFile(ObjRef document, const std::vector<int16_t>& sizes, const std::string& path) {
  const std::string module = std::filesystem::path(path).filename().string();
  StrikeProgress progress(int32_t(sizes.size()) * kStepsPerStrike + 8, "Generating FON file...");
  const std::vector<uint8_t> file = FonFileBytes(document, sizes, module.substr(0, module.find('.')));
  int error = 0;
  if (!bytes::ReplaceFile(path, file, &error)) Failure(kErrShortWrite, error);
}

}  // namespace bitmaps
