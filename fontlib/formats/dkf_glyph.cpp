// Record 2001 (name, outline, metrics, hints, components, pairs, TrueType commands) and the
// companion records of a glyph. Every count read is bounded by the bytes left in the record:
// each item takes at least one byte, so a larger count cannot be real.
#include "fontlib/formats/dkf_glyph.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fontlib/formats/dkf_file.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/outline/byte_buffer.h"

namespace fontlib {

namespace {

enum : uint8_t {
  kCodeName = 1,
  kCodeMetrics = 2,
  kCodeHints = 3,
  kCodeComponents = 5,
  kCodePairs = 6,
  kCodeOutline = 8,
  kCodeCommands = 10,
  kCodeSecondPairs = 11,
  kCodeEnd = 15,
};

enum : int32_t {
  kTagLinks = 2008,
  kTagFlags = 2010,
  kTagMark = 2012,
  kTagNote = 2017,
  kTagBottoms = 2023,
  kTagValue = 2027,
  kTagSecondText = 2034,
  kTagSmallUnicodes = 1250,
  kTagLargeUnicodes = 1253,
};

// A count read from a coded block that cannot exceed the bytes left (each item >= 1 byte).
bool ReadCount(ByteBuffer& b, int32_t* n) {
  std::optional<int32_t> v = b.GetNumber();
  if (!v || *v < 0 || *v > b.Remaining()) return false;
  *n = *v;
  return true;
}

bool ReadNumber(ByteBuffer& b, int32_t* out) {
  std::optional<int32_t> v = b.GetNumber();
  if (!v) return false;
  *out = *v;
  return true;
}

int16_t Clamp16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

void PutDouble(ByteBuffer& b, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) b.PutByte(static_cast<uint8_t>(bits >> (8 * i)));
}

double GetDouble(ByteBuffer& b) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b.GetByte()) << (8 * i);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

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
  delete *values;
  *values = new KERNVALUES(masters, true);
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
    if (known) continue;
    partners->Append(&partner, 1);
    (*values)->Append(row, 1);
  }
  return true;
}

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

// Stems per direction a glyph may carry: the generators copy them into lists of this size.
constexpr int32_t kMostStems = 1000;

bool DecodeHints(ByteBuffer& b, int32_t masters, HINTS* hints) {
  for (HINTS_STEMS* list : {hints->horizontal, hints->vertical}) {
    int32_t n = 0;
    if (!ReadCount(b, &n) || n > kMostStems) return false;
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
    double sx = GetDouble(b), sy = GetDouble(b);
    if (b.IsOverrun()) return false;
    for (int32_t m = 0; m < 16; ++m) c.scales[m] = DPOINT(sx, sy);
    list->Append(&c, 1);
  }
  return true;
}

// The glyph of part 8's master count, keeping the name read before it.
GLYPH* WithOutline(std::unique_ptr<GLYPH> glyph, CONTOUR* outline) {
  auto replaced = std::make_unique<GLYPH>(outline->masters);
  replaced->SetName(glyph->name, 0);
  replaced->CONTOUR::Assign(outline);
  return replaced.release();
}

}  // namespace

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
  if (glyph.ttInstructions != nullptr && glyph.ttInstructionCount > 0) {
    b.PutByte(kCodeCommands);
    b.PutNumber(glyph.ttInstructionCount);
    b.PutBytes(glyph.ttInstructions, glyph.ttInstructionCount);
  }
  b.PutByte(kCodeEnd);
  return b.IsOverrun() ? 0 : 1;
}

GLYPH* DecodeDkfGlyphRecord(ByteBuffer& b) {
  uint8_t signature[4] = {};
  b.GetBytes(signature, 4);
  if (b.IsOverrun() || std::memcmp(signature, kDkfGlyphSignature, 4) != 0) return nullptr;
  auto glyph = std::make_unique<GLYPH>(1);
  while (!b.AtEnd()) {
    const uint8_t part = b.GetByte();
    const int32_t masters = glyph->masters;
    bool ok = true;
    switch (part) {
      case kCodeName: {
        char name[256];
        std::optional<int32_t> n = b.GetBlock(name, 255);
        ok = n.has_value();
        name[!n || *n < 0 ? 0 : *n < 255 ? *n : 255] = 0;
        if (ok) glyph->SetName(name, 0);
        break;
      }
      case kCodeOutline: {
        CONTOUR outline(CONTOUR::ShellTag{});
        ok = outline.ReadFrom(b) != 0;
        if (ok) glyph.reset(WithOutline(std::move(glyph), &outline));
        break;
      }
      case kCodeMetrics:
        for (int32_t m = 0; m < masters && ok; ++m) {
          int32_t a = 0, v = 0;
          ok = ReadNumber(b, &a) && ReadNumber(b, &v);
          glyph->advances[m] = SHORTPOINT(Clamp16(a), Clamp16(v));
        }
        break;
      case kCodeHints:
        if (glyph->hints == nullptr) glyph->hints = new HINTS(masters);
        ok = DecodeHints(b, masters, glyph->hints);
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
        if (!ReadNumber(b, &n) || n < 0) return glyph.release();
        if (n > b.Remaining()) return nullptr;
        glyph->ClearTrueTypeInstructions();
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

int DKF_WRITER::WriteGlyph(GLYPH* glyph) {
  buffer_.Rewind();
  if (!EncodeDkfGlyphRecord(*glyph, buffer_) || !WriteCoded(2001)) return 0;
  return WriteGlyphExtras(glyph);
}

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
  buffer_.Rewind();
  for (int32_t m = 0; m < masters; ++m) buffer_.PutNumber(glyph->bottoms[m]);
  if (!WriteCoded(kTagBottoms)) return 0;
  // Written for every glyph: a flag word of 0 left out would read back as the default.
  {
    uint8_t le[4] = {static_cast<uint8_t>(glyph->flags), static_cast<uint8_t>(glyph->flags >> 8),
                     static_cast<uint8_t>(glyph->flags >> 16), static_cast<uint8_t>(glyph->flags >> 24)};
    if (!WriteRecord(kTagFlags, le, 4)) return 0;
  }
  const uint8_t zero[4] = {};
  if (!WriteRecord(kTagValue, zero, 4)) return 0;
  bytes::Writer small, large;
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
  if (glyph->note != nullptr && !WriteText(kTagNote, glyph->note)) return 0;
  if (glyph->extraText != nullptr && !WriteText(kTagSecondText, glyph->extraText)) return 0;
  return 1;
}

bool IsDkfGlyphCompanion(int32_t tag) {
  switch (tag) {
    case kTagLinks:
    case kTagFlags:
    case kTagMark:
    case kTagNote:
    case kTagBottoms:
    case kTagValue:
    case kTagSecondText:
    case kTagSmallUnicodes:
    case kTagLargeUnicodes:
      return true;
    default:
      return false;
  }
}

int ReadDkfGlyphCompanion(DKF_READER& reader, GLYPH* glyph, int32_t tag, uint32_t length) {
  if (glyph == nullptr) return 0;
  if (tag == kTagNote || tag == kTagSecondText) {
    std::string text;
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
  auto rawU32 = [&b]() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.GetByte()) << (8 * i);
    return v;
  };
  switch (tag) {
    case kTagLinks: {
      if (glyph->hints == nullptr) glyph->hints = new HINTS(masters);
      for (HintLinks** slot : {&glyph->hints->horizontalLinks, &glyph->hints->verticalLinks}) {
        int32_t n = 0;
        if (!ReadCount(b, &n)) return 0;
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
      return length == 4 ? 1 : 0;
    case kTagMark:
      if (length != 2) return 0;
      glyph->label = static_cast<uint16_t>(b.GetByte() | (b.GetByte() << 8));
      return 1;
    case kTagSmallUnicodes:
      // Any number of values is read (a glyph keeps as many as its list holds).
      for (uint32_t i = 0; i + 2 <= length; i += 2) glyph->AddUnicode(b.GetByte() | (b.GetByte() << 8));
      return 1;
    case kTagLargeUnicodes:
      for (uint32_t i = 0; i + 4 <= length; i += 4) glyph->AddUnicode(rawU32());
      return 1;
    default:
      return 0;
  }
}

}  // namespace fontlib
