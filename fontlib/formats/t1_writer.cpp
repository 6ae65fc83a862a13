/*
 * Builds a Type 1 font program in memory in three stretches: clear text, the encrypted part, and a
 * clear trailer. The clear dictionary and the Private dictionary are first gathered as plain
 * strings; StartEexec then sends the first out as it is and the second through the cipher, after
 * which Subrs and CharStrings are encrypted as they are written. Nearly all output passes through
 * WriteRaw, which chooses the destination from target_ and eexecOn_. The sorted, thinned and
 * blended hint values must be prepared before either dictionary is written, and the written glyph
 * names before the encoding. Once an error is set, writing stops, and Close then refuses to
 * replace the file.
 */
#include "fontlib/formats/t1_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>
#include <utility>

#include "bytes/decimal_text.h"
#include "bytes/hex_text.h"
#include "bytes/safe_replace.h"
#include "fontlib/font/font.h"
#include "fontlib/font/glyph_name_slots.h"
#include "fontlib/font/tt_info.h"
#include "fontlib/formats/t1_keywords.h"
#include "fontlib/glyph/glyph.h"
#include "sfnt/type1_cipher.h"

namespace fontlib {
namespace {

constexpr char kLineEnd = '\r';
// The longest run that WriteString lets through; longer text is cut without a report.
// WritePSString sends its escaped text through WriteRaw instead, so this limit does not touch it.
constexpr size_t kMostStringBytes = 65534;
// Counted in encrypted bytes, not characters: 36 bytes make lines of 72 hexadecimal digits.
constexpr int kHexBytesPerLine = 36;

// A number as printf's "%.<precision>g" (or "%.<precision>f" when fixed) would give it in
// the C locale, whatever the process locale is.
std::string FormatDouble(double x, int precision, bool fixed) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, x, fixed ? std::chars_format::fixed : std::chars_format::general,
                               precision);
  return std::string(text, r.ptr);
}

// Bytes below 32 and above 128 as a backslash and three octal digits; parentheses and the
// backslash with a backslash before them. The result grows with the text.
std::string EscapePSString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 32 || c > 128) {
      // Three octal digits are written even for small values, so that a digit following in the
      // text cannot be read as part of the escape. Byte 233 gives 3, 5 and 1, thus \351; byte 9
      // gives \011.
      const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7))};
      out.append(digits, 4);
    } else {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += ch;
    }
  }
  return out;
}

bool EqualsNoCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  // The loop ends as soon as either text ends, so this holds only when both ended together: "all"
  // against "ALL" is true, "all" against "allo" is false.
  return *a == *b;
}

bool HasText(const char* s) { return s != nullptr; }

// A list sorted ascending in every master, each over the font's count.
void SortList(int32_t* values, int32_t count) {
  if (count > 0) std::sort(values, values + count);
}

// Thins a stem-snap list alike in every master: a position goes when in any master its value
// is 0 or equals the value before it (as it was before thinning). Answers the new count.
int32_t ThinStemSnaps(MASTER_INFO* records, int32_t masters, int32_t MASTER_INFO::*unused, int32_t count,
                      int32_t* (*list)(MASTER_INFO&)) {
  (void)unused;
  // One mark per position, shared by all masters, because position i must go on meaning the same
  // stem in each of them. With 20 20 30 in one master and 18 22 30 in another, position 1 is
  // dropped from both, leaving 20 30 and 18 30 and a count of 2.
  std::vector<bool> drop(count, false);
  for (int32_t m = 0; m < masters; ++m) {
    const int32_t* v = list(records[m]);
    for (int32_t i = 0; i < count; ++i) {
      if (v[i] == 0 || (i > 0 && v[i] == v[i - 1])) drop[i] = true;
    }
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (drop[i]) continue;
    // Moving values down in place works because kept never exceeds i, so a value is read before
    // its place is overwritten. Entries from the returned count onward keep stale values and must
    // not be read.
    for (int32_t m = 0; m < masters; ++m) list(records[m])[kept] = list(records[m])[i];
    ++kept;
  }
  return kept;
}

int32_t* SnapH(MASTER_INFO& r) { return r.stemSnapH; }
int32_t* SnapV(MASTER_INFO& r) { return r.stemSnapV; }

// The standard encoding is built in (no file gives it), so its names are the same for every
// writer: they are laid out once instead of once per font written.
const ENCODING& StandardEncodingNames() {
  // Initialised once even when several threads arrive together, and never deleted, so the
  // reference each writer holds stays valid until the process ends.
  static const ENCODING* const names = [] {
    auto* encoding = new ENCODING;
    LoadEncodingByNumber(LibraryEncodingFiles(), encoding, kStandardEncodingNumber, 1);
    return encoding;
  }();
  return *names;
}

// The room of the last program written on this thread: the next writer builds its program in
// it, instead of growing a buffer of its own (and having its pages handed to it anew) for
// every font.
std::vector<uint8_t>& SpareProgramRoom() {
  thread_local std::vector<uint8_t> room;
  return room;
}

}  // namespace

// Takes the thread's spare buffer and leaves an empty one behind, so two writers alive on one
// thread never share storage. Only the binary form opens a segment here; the hexadecimal form has
// no segment headers at all.
T1ESTREAM::T1ESTREAM(std::string path, int asciiHex)
    : path_(std::move(path)),
      out_(std::exchange(SpareProgramRoom(), {})),
      asciiHex_(asciiHex != 0),
      standardEncoding_(StandardEncodingNames()) {
  if (!asciiHex_) BeginSegment(1);
}

// A prepared glyph is owned by the writer only when it is a copy; the others belong to the font
// and must not be deleted. The program's buffer goes back to the spare of the thread that destroys
// the writer, and only when it is larger than the one already there.
T1ESTREAM::~T1ESTREAM() {
  for (PreparedGlyph& p : prepared_) {
    if (p.isCopy) delete p.glyph;
  }
  std::vector<uint8_t> room = out_.Take();
  if (room.capacity() > SpareProgramRoom().capacity()) SpareProgramRoom() = std::move(room);
}

bool T1ESTREAM::Close() {
  // generated_ is set only at the very end of FinishProgram, so a writer that was never run, or
  // that stopped part way, leaves an existing file untouched.
  if (!generated_ || error != 0 || !out_.ok()) return false;
  return bytes::ReplaceFile(path_, out_.view());
}

// ---- output primitives ----

void T1ESTREAM::WriteRaw(const void* bytes, size_t n) {
  // After a failure every further call does nothing, which lets callers write long sequences
  // without checking each step. Text for target 1 or 2 is only collected, in plain form, until
  // StartEexec sends it out.
  if (!out_.ok() || error != 0) return;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (target_ == 1) {
    headerText_.append(reinterpret_cast<const char*>(p), n);
    return;
  }
  if (target_ == 2) {
    privateText_.append(reinterpret_cast<const char*>(p), n);
    return;
  }
  if (!eexecOn_) {
    out_.Bytes(p, n);
    return;
  }
  WriteEexec(p, n, [](uint8_t b) { return b; });
}

void T1ESTREAM::WriteCharString(const uint8_t* plain, size_t n) {
  if (!out_.ok() || error != 0) return;
  // Outside the direct encrypted path the charstring is encrypted in a copy, since the caller's
  // bytes are const, and WriteRaw then adds whatever the current destination needs.
  if (target_ != 0 || !eexecOn_) {
    std::vector<uint8_t> encrypted(plain, plain + n);
    EncryptCharString(encrypted.data(), encrypted.size());
    WriteRaw(encrypted.data(), encrypted.size());
    return;
  }
  // Both ciphers in one pass: each byte takes the charstring key, then the eexec key.
  uint16_t key = sfnt::kCharstringKey;
  // The charstring key starts afresh for each charstring, as an interpreter decrypts each on its
  // own, while the eexec key carries on from the bytes before.
  WriteEexec(plain, n, [&key](uint8_t b) { return sfnt::EncryptType1Byte(b, key); });
}

template <typename Plain>
void T1ESTREAM::WriteEexec(const uint8_t* p, size_t n, Plain plain) {
  out_.Bytes(scratch_.data(), EncryptAfter(0, p, n, plain));
}

template <typename Plain>
size_t T1ESTREAM::EncryptAfter(size_t used, const uint8_t* p, size_t n, Plain plain) {
  // Encrypted a run at a time into a scratch buffer, then appended in one go. The buffer only
  // grows: runs of a few bytes and whole charstrings take turns, and it is not cleared for each.
  const size_t room = used + (asciiHex_ ? 2 * n + n / kHexBytesPerLine + 1 : n);
  // In hexadecimal form the room is two digits per byte plus line ends. The extra 1 covers a line
  // already begun: a single byte arriving at column 35 completes the line and needs a break,
  // although 1 / 36 is 0. Growing keeps the first `used` bytes, which hold earlier pieces of the
  // same run.
  if (scratch_.size() < room) scratch_.resize(room);
  // Taken only after the resize, which may move the buffer.
  uint8_t* to = scratch_.data() + used;
  uint16_t key = eexecKey_;
  if (!asciiHex_) {
    for (size_t i = 0; i < n; ++i) *to++ = sfnt::EncryptType1Byte(plain(p[i]), key);
  } else {
    for (size_t i = 0; i < n; ++i) {
      const uint8_t c = sfnt::EncryptType1Byte(plain(p[i]), key);
      *to++ = static_cast<uint8_t>(bytes::HexDigit(c >> 4, bytes::HexCase::kLower));
      *to++ = static_cast<uint8_t>(bytes::HexDigit(c, bytes::HexCase::kLower));
      // The column lives in the writer and not in this call, so lines keep their length across
      // entries however the output is divided into calls.
      if (++hexColumn_ == kHexBytesPerLine) {
        *to++ = static_cast<uint8_t>(kLineEnd);
        hexColumn_ = 0;
      }
    }
  }
  // The eexec cipher is one continuous stream: the key for the next byte depends on the encrypted
  // bytes before it. The advanced key must be stored, and pieces must be encrypted in exactly the
  // order they appear in the file.
  eexecKey_ = key;
  return static_cast<size_t>(to - scratch_.data());
}

void T1ESTREAM::WriteEntry(std::string_view lead, std::string_view key, int64_t number, const uint8_t* bytes, size_t n,
                           bool plainCharString, std::string_view close) {
  // The text around the bytes is put together first and written in one run each side.
  std::string& text = entryText_;
  text.assign(lead);
  text.append(key.substr(0, kMostStringBytes));
  // A negative number means the entry has none, as with a glyph, which is found by name. Lead "/",
  // key "A", number -1 and 20 bytes give "/A 20 RD "; key "dup" with number 5 and an empty lead
  // gives "dup 5 20 RD ".
  for (const int64_t value : {number, static_cast<int64_t>(n)}) {
    if (value < 0) continue;
    text += ' ';
    bytes::AppendDecimal(text, value);
  }
  text += " RD ";
  const auto* lineEnd = reinterpret_cast<const uint8_t*>(&kLineEnd);
  if (target_ == 0 && eexecOn_) {
    // In the encrypted part the text, the bytes and the closing word go out as one run.
    if (!out_.ok() || error != 0) return;
    const auto same = [](uint8_t b) { return b; };
    // Each call returns the total now in the scratch buffer, which the next one takes as its
    // starting offset, so text, bytes, closing word and line end follow one another without gaps.
    size_t used = EncryptAfter(0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), same);
    if (plainCharString) {
      // Only the charstring's own bytes take this second key; the text before and after them is
      // encrypted once, by eexec. Bytes given as already encrypted, such as stored Subrs, go
      // through unchanged here.
      uint16_t charstringKey = sfnt::kCharstringKey;
      used = EncryptAfter(used, bytes, n, [&charstringKey](uint8_t b) {
        return sfnt::EncryptType1Byte(b, charstringKey);
      });
    } else {
      used = EncryptAfter(used, bytes, n, same);
    }
    used = EncryptAfter(used, reinterpret_cast<const uint8_t*>(close.data()), close.size(), same);
    out_.Bytes(scratch_.data(), EncryptAfter(used, lineEnd, 1, same));
    return;
  }
  WriteRaw(text.data(), text.size());
  if (plainCharString) {
    WriteCharString(bytes, n);
  } else {
    WriteRaw(bytes, n);
  }
  WriteRaw(close.data(), close.size());
  WriteRaw(lineEnd, 1);
}

void T1ESTREAM::WriteString(std::string_view s) { WriteRaw(s.data(), std::min(s.size(), kMostStringBytes)); }

void T1ESTREAM::WriteToken(std::string_view s, bool lineEnd) {
  WriteString(s);
  const char end = lineEnd ? kLineEnd : ' ';
  WriteRaw(&end, 1);
}

void T1ESTREAM::WriteInt(int64_t v, bool lineEnd) { WriteToken(std::to_string(v), lineEnd); }

void T1ESTREAM::WriteBool(bool b, bool lineEnd) { WriteToken(b ? "true" : "false", lineEnd); }

void T1ESTREAM::WriteKey(int32_t k, bool lineEnd) { WriteToken(T1KeywordName(k), lineEnd); }

void T1ESTREAM::WriteNumber(double x, int precision, bool lineEnd) {
  // Whole values are written without a decimal point or exponent, and the bound on the magnitude
  // comes before the cast to an integer. Other values get `precision` significant digits: 1/2048
  // becomes 0.0004882812 with 7 and 0.00048828125 with 10.
  if (x == std::floor(x) && std::fabs(x) < 2147483647.0) return WriteInt(static_cast<int64_t>(x), lineEnd);
  WriteToken(FormatDouble(x, precision, false), lineEnd);
}

void T1ESTREAM::WriteClamped(int64_t v, int64_t low, int64_t high, bool lineEnd) {
  WriteInt(std::min(std::max(v, low), high), lineEnd);
}

void T1ESTREAM::WriteIntArray(const int32_t* values, int32_t count, int32_t low, int32_t high) {
  WriteString("[ ");
  // A count of zero or less writes just "[ ]", which is how a font without zones gets its empty
  // BlueValues.
  for (int32_t i = 0; i < count; ++i) WriteClamped(values[i], low, high, false);
  WriteString("]");
}

void T1ESTREAM::WritePSString(std::string_view text) {
  WriteString("(");
  // The escaped text whole, however long it grows: a string cut short would end the
  // dictionary's text in the middle of an escape.
  const std::string escaped = EscapePSString(text);
  WriteRaw(escaped.data(), escaped.size());
  WriteToken(") readonly def", true);
}

void T1ESTREAM::WriteShortLE(uint16_t v) {
  // Goes straight to the output, past target_ and the cipher, unlike the other primitives.
  out_.U16LE(v);
}

void T1ESTREAM::WriteLines(Type1Text section, size_t first, size_t last) {
  const auto lines = Type1TextLines(section);
  // The range includes `last`, and the second test stops at the section's end. WriteSection relies
  // on that for an empty section, where its size() - 1 wraps round to a huge value.
  for (size_t i = first; i <= last && i < lines.size(); ++i) WriteToken(lines[i], true);
}

void T1ESTREAM::WriteSection(Type1Text section) { WriteLines(section, 0, Type1TextLines(section).size() - 1); }

// ---- framing ----

void T1ESTREAM::BeginSegment(uint8_t type) {
  // A PFB segment starts with the byte 0x80, its type (1 for text, 2 for binary) and a four-byte
  // little-endian length. The length is not known yet, so a zero holds its place until EndSegment.
  out_.U8(0x80);
  out_.U8(type);
  segmentLengthPos_ = out_.size();
  out_.U32LE(0);
  segmentOpen_ = true;
}

void T1ESTREAM::EndSegment() {
  if (!segmentOpen_) return;
  // The length counts the data only, so the four bytes of the length field are taken off: a field
  // at position 2 with output now 106 bytes long gives 100.
  out_.SetU32LEAt(segmentLengthPos_, out_.size() - segmentLengthPos_ - 4);
  segmentOpen_ = false;
}

void T1ESTREAM::StartEexec() {
  // From here on writing reaches the file. The clear text must go out while eexecOn_ is still
  // false, and before the first segment is closed, or it would be encrypted or counted in the
  // wrong segment.
  target_ = 0;
  WriteRaw(headerText_.data(), headerText_.size());
  if (!asciiHex_) {
    EndSegment();
    BeginSegment(2);
  }
  eexecOn_ = true;
  eexecKey_ = sfnt::kEexecKey;
  hexColumn_ = 0;
  // Four lead bytes that an interpreter throws away after decrypting them. They must be the first
  // through the fresh key, so that the Private text begins right after them.
  WriteRaw("1234", 4);
  WriteRaw(privateText_.data(), privateText_.size());
}

void T1ESTREAM::WriteTrailer() {
  // The first six trailer lines still belong to the encrypted part; encryption may be switched off
  // only after them.
  WriteLines(Type1Text::Trailer, 0, 5);
  eexecOn_ = false;
  if (asciiHex_) {
    // Ends a partly filled line of digits so that the clear text starts on a line of its own. At
    // column 0 the break was already written with the last full line.
    if (hexColumn_ > 0) out_.U8(static_cast<uint8_t>(kLineEnd));
  } else {
    EndSegment();
    BeginSegment(1);
  }
  for (int i = 0; i < 8; ++i) WriteLines(Type1Text::Trailer, 6, 6);
  WriteLines(Type1Text::Trailer, 7, 7);
  if (!asciiHex_) {
    EndSegment();
    // The end-of-file mark of a PFB: the byte 0x80 with type 3, and no length after it.
    out_.U8(0x80);
    out_.U8(0x03);
  }
}

void T1ESTREAM::Poll(const T1Progress& progress) {
  if (progress) progress(kT1ProgressPoll, 0);
}

// ---- the font ----

namespace {

// Overshoot suppression covers a zone only while BlueScale times its height stays below 1.
// A BlueScale too large for the master's tallest zone is replaced by the reciprocal of that
// height plus one unit, or of 22 units per 1000 of the em when that is more: the floor the
// document model's BlueScale keeps.
void FitBlueScale(MASTER_INFO& r, const FONT_INFO& info) {
  struct List {
    const int32_t* values;
    int32_t count;
  };
  const List lists[] = {{r.blueValues, std::min(info.blueValuesCount, 14)},
                        {r.otherBlues, std::min(info.otherBluesCount, 10)},
                        {r.familyBlues, std::min(info.familyBluesCount, 14)},
                        {r.familyOtherBlues, std::min(info.familyOtherBluesCount, 10)}};
  int32_t tallest = 0;
  for (const List& l : lists) {
    // Zones are pairs of bottom and top edges, which holds only once the lists are sorted. An odd
    // value left at the end has no partner and is ignored.
    for (int32_t i = 0; i + 1 < l.count; i += 2) tallest = std::max(tallest, l.values[i + 1] - l.values[i]);
  }
  if (tallest <= 0 || r.blueScale * tallest < 1.0) return;
  // With 1000 units per em, a tallest zone of 30 and a BlueScale of 0.039625, the product is about
  // 1.19, so the scale becomes 1/31, about 0.0323, and the product drops to about 0.97. For a
  // tallest zone of 10 the 22 units win and the scale is 1/22.
  r.blueScale = 1.0 / std::max(tallest + 1.0, 22.0 * info.unitsPerEm / 1000.0);
}

}  // namespace

void T1ESTREAM::PrepareHintValues(FONT* font) {
  const FONT_INFO& info = font->info;
  MASTER_INFO records[16];
  // Works on copies, so sorting, thinning and the new boxes never reach the font itself.
  for (int32_t m = 0; m < 16; ++m) records[m] = font->masters.records[m];
  // The box of every master from its glyphs (components drawn in).
  GLYPH_LIST list{font->glyphs->data, font->glyphs->count};
  sourceBounds_.assign(font->glyphs->count, BOX());
  // Master 0: plain glyphs first; a composite of unscaled parts then takes their boxes moved
  // by its offsets, without drawing its parts again.
  std::vector<bool> measured(font->glyphs->count, false);
  auto plain = [](const GLYPH* g) { return g->components == nullptr || g->components->count == 0; };
  const bool known = measuredBoxes.size() == static_cast<size_t>(font->glyphs->count);
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    const GLYPH* g = font->glyphs->data[i];
    if (g == nullptr || !plain(g)) continue;
    // Boxes measured by the caller are used only when there is exactly one per glyph; any other
    // count makes the writer measure for itself.
    if (known) {
      sourceBounds_[i] = measuredBoxes[static_cast<size_t>(i)];
    } else {
      g->GetBounds(0, &sourceBounds_[i], &list, 0.0, 0);
    }
    measured[i] = true;
  }
  for (int32_t i = 0; i < font->glyphs->count; ++i) {
    const GLYPH* g = font->glyphs->data[i];
    if (g == nullptr || measured[i]) continue;
    BOX b;
    // Starts from the glyph's own contours, since a glyph with components may have an outline too.
    g->CONTOUR::GetBounds(&b, 0);
    bool moved = true;
    for (int32_t k = 0; k < g->components->count && moved; ++k) {
      const COMPONENT& c = g->components->data[k];
      const bool known = c.glyph >= 0 && c.glyph < font->glyphs->count && measured[c.glyph];
      // Only plain glyphs are marked as measured, so a composite whose part is itself a composite,
      // is scaled or has an index out of range falls back to the full measurement below. Otherwise
      // a part spanning 50 to 450 with an offset of 100 adds 150 to 550.
      moved = known && c.scales[0].x == 1.0 && c.scales[0].y == 1.0;
      if (!moved || sourceBounds_[c.glyph].IsEmpty()) continue;
      const BOX& part = sourceBounds_[c.glyph];
      const BOX placed(part.min.x + c.offsets[0].x, part.min.y + c.offsets[0].y, part.max.x + c.offsets[0].x,
                       part.max.y + c.offsets[0].y);
      if (b.IsEmpty()) {
        b = placed;
      } else {
        b.Union(placed);
      }
    }
    if (!moved) g->GetBounds(0, &b, &list, 0.0, 0);
    sourceBounds_[i] = b;
  }
  for (int32_t m = 0; m < masters_ && m < 16; ++m) {
    BOX box;
    for (int32_t i = 0; i < font->glyphs->count; ++i) {
      const GLYPH* g = font->glyphs->data[i];
      if (g == nullptr) continue;
      BOX b = sourceBounds_[i];
      // The quick boxes hold for master 0 alone; every other master is measured by drawing the
      // glyph.
      if (m > 0) g->GetBounds(m, &b, &list, 0.0, 0);
      if (!b.IsEmpty()) box.Union(b);
    }
    records[m].fontBBox = box.IsEmpty() ? BOX(0, 0, 0, 0) : box;
  }
  for (int32_t m = 0; m < masters_ && m < 16; ++m) {
    MASTER_INFO& r = records[m];
    // Sorting has to come first: FitBlueScale reads neighbouring values as zone edges, and
    // ThinStemSnaps finds duplicates only when they stand side by side.
    SortList(r.stemSnapH, std::min(info.stemSnapHCount, 12));
    SortList(r.stemSnapV, std::min(info.stemSnapVCount, 12));
    SortList(r.blueValues, std::min(info.blueValuesCount, 14));
    SortList(r.otherBlues, std::min(info.otherBluesCount, 10));
    SortList(r.familyBlues, std::min(info.familyBluesCount, 14));
    SortList(r.familyOtherBlues, std::min(info.familyOtherBluesCount, 10));
    FitBlueScale(r, info);
  }
  stemSnapHCount_ = ThinStemSnaps(records, masters_, nullptr, std::clamp(info.stemSnapHCount, 0, 12), SnapH);
  stemSnapVCount_ = ThinStemSnaps(records, masters_, nullptr, std::clamp(info.stemSnapVCount, 0, 12), SnapV);
  for (int32_t m = 0; m < 16; ++m) masterRecords_[m] = records[m];
  if (masters_ <= 1) {
    hintRecord_ = records[0];
    // Keeps the font's own order, because the first stem there is the standard width. For snaps 90
    // 40 120 StdHW is 90, while the sorted record would give 40.
    ownRecord_ = font->masters.records[0];
  } else {
    MASTER_SET sorted;
    sorted.forceBoldThreshold = font->masters.forceBoldThreshold;
    for (int32_t m = 0; m < 16; ++m) sorted.records[m] = records[m];
    // Masters are blended after sorting and thinning, so each position blends values of the same
    // rank from every master.
    sorted.Blend(&hintRecord_, weights_);
    font->masters.Blend(&ownRecord_, weights_);
  }
  flexThreshold_ = hintRecord_.blueShift;
}

void T1ESTREAM::WriteTopDict(FONT* font) {
  WriteHeaderAndFontInfo(font, "11 dict begin");
  WriteWeightWord(font);
  WriteToken("end readonly def", true);
  WriteNameAndType(font);
  WriteMatrixAndBox(font);
  WriteToken("currentdict end", true);
  WriteToken("currentfile eexec", true);
}

void T1ESTREAM::WriteHeaderAndFontInfo(FONT* font, std::string_view dictLine) {
  const FONT_INFO& info = font->info;
  // Stays in force until WritePrivate switches to the Private text, so all pieces of the top
  // dictionary collect in headerText_ without setting it again.
  target_ = 1;
  const char* fontName = HasText(info.fontName) && info.fontName[0] != 0 ? info.fontName : "Untitled";
  const std::string version = (options & kT1ConversionFont) ? "001.000" : (info.version != nullptr ? info.version : "");
  WriteToken("%!PS-AdobeFont-1.0:", false);
  WriteToken(fontName, false);
  WriteToken(version, true);
  {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[64];
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &utc);
    WriteToken("%%CreationDate:", false);
    WriteToken(date, true);
  }
  WriteToken("%%VMusage: 120000 150000", true);
  WriteToken(dictLine, true);
  WriteToken("/FontInfo 15 dict dup begin", true);
  WriteToken("/version", false);
  WritePSString((options & kT1ConversionFont) || info.version == nullptr ? "001.001" : info.version);
  if (info.copyright != nullptr) {
    WriteToken("/Copyright", false);
    WritePSString((options & kT1TrademarkAsCopyright) && info.trademark != nullptr ? info.trademark : info.copyright);
  }
  if (info.notice != nullptr) {
    WriteToken("/Notice", false);
    WritePSString(info.notice);
  }
  const char* preferred = info.typographicFamily;
  std::string family;
  // The option puts the typographic family first; without it that name is only a fallback for a
  // missing family name. The result also stands in for a missing full name below.
  if ((options & kT1PreferredFamily) && preferred != nullptr) {
    family = preferred;
  } else if (info.familyName != nullptr) {
    family = info.familyName;
  } else if (preferred != nullptr) {
    family = preferred;
  } else {
    family = "Untitled";
  }
  WriteToken("/FullName", false);
  WritePSString(info.fullName != nullptr ? std::string(info.fullName) : family + " ");
  WriteToken("/FamilyName", false);
  WritePSString(family);
  WriteToken("/ItalicAngle", false);
  if (info.italicAngle == std::floor(info.italicAngle)) {
    WriteInt(static_cast<int64_t>(info.italicAngle), false);
  } else {
    // Two fixed decimals, so -12.5 is written as -12.50; whole angles take the integer branch.
    WriteToken(FormatDouble(info.italicAngle, 2, true), false);
  }
  WriteToken("def", true);
  WriteToken("/isFixedPitch", false);
  WriteBool(info.isFixedPitch != 0, false);
  WriteToken("def", true);
  WriteToken("/UnderlinePosition", false);
  WriteClamped(info.underlinePosition, -2000, 2000, false);
  WriteToken("def", true);
  WriteToken("/UnderlineThickness", false);
  WriteClamped(info.underlineThickness, -2000, 2000, false);
  WriteToken("def", true);
  if (options & kT1WriteFSType) {
    WriteToken("/FSType", false);
    WriteClamped(font->ttInfo.fsType, 0, 64, false);
    WriteToken("def", true);
  }
}

void T1ESTREAM::WriteWeightWord(FONT* font) {
  WriteToken("/Weight", false);
  const char* weight = font->info.weightWord;
  // An empty weight or the word "all" in any case says nothing about this instance, so the word is
  // chosen from ForceBold at the weights being written.
  if (weight == nullptr || weight[0] == 0 || EqualsNoCase(weight, "all")) {
    weight = font->masters.ForceBoldOfBlend(weights_) ? "Bold" : "Roman";
  }
  WritePSString(weight);
}

void T1ESTREAM::WriteNameAndType(FONT* font) {
  const FONT_INFO& info = font->info;
  const char* fontName = HasText(info.fontName) && info.fontName[0] != 0 ? info.fontName : "Untitled";
  WriteToken("/FontName", false);
  WriteToken(std::string("/") + fontName, false);
  WriteToken("def", true);
  WriteEncoding(font);
  WriteToken("/PaintType 0 def", true);
  WriteToken("/FontType 1 def", true);
}

void T1ESTREAM::WriteMatrixAndBox(FONT* font) {
  const FONT_INFO& info = font->info;
  const int precision = (options & kT1PreciseMatrix) ? 10 : 7;
  const double upm = info.unitsPerEm > 0 ? info.unitsPerEm : 1000;
  WriteToken("/FontMatrix", false);
  WriteToken("[", false);
  WriteNumber(1.0 / upm, precision, false);
  WriteToken("0", false);
  if (info.slantAngle == 0.0) {
    WriteToken("0", false);
  } else {
    // The slant enters the matrix as the tangent of the angle, scaled to the em: 12 degrees at
    // 1000 units gives about 0.0002125566.
    WriteNumber(std::tan(info.slantAngle * M_PI / 180.0) / upm, precision, false);
  }
  WriteNumber(1.0 / upm, precision, false);
  WriteToken("0 0 ] readonly def", true);
  if (info.uniqueID > 0) {
    WriteToken("/UniqueID", false);
    WriteInt(info.uniqueID, false);
    WriteToken("def", true);
  }
  if (info.xuidCount > 0) {
    WriteToken("/XUID", false);
    WriteToken("[", false);
    for (int32_t i = 0; i < info.xuidCount && i < 20; ++i) WriteInt(info.xuid[i], false);
    WriteToken("] def", true);
  }
  // The blended box worked out by PrepareHintValues, not a box stored in the font.
  const BOX& box = hintRecord_.fontBBox;
  WriteToken("/FontBBox", false);
  WriteString("{");
  WriteInt(box.min.x, false);
  WriteInt(box.min.y, false);
  WriteInt(box.max.x, false);
  WriteInt(box.max.y, false);
  WriteToken("} readonly def", true);
}

void T1ESTREAM::WriteEncoding(FONT* font) {
  const uint32_t choice = options & kT1EncodingChoice;
  // Choice 3, or font type 2 or 3, takes each code's glyph from the font; choice 1 forces the
  // standard encoding and choice 0 the font's own. Choice 2 leaves it to encodingKind, where 1 and
  // 2 mean standard. The conversion option overrides them all.
  const bool byGlyph = choice == 3 || font->type == 2 || font->type == 3;
  bool standard = font->encodingKind == 1 || font->encodingKind == 2;
  if (byGlyph) {
    standard = false;
  } else if (choice == 1) {
    standard = true;
  } else if (choice == 0) {
    standard = false;
  }
  if (options & kT1ConversionFont) standard = true;
  WriteToken("/Encoding", false);
  if (standard) {
    WriteToken("StandardEncoding def", true);
    return;
  }
  WriteToken("256 array", true);
  // Fills all 256 codes with .notdef first, so any code skipped in the loop below is still
  // defined.
  WriteToken("0 1 255 {1 index exch /.notdef put } for", true);
  // The encoding's names are looked up in a table of the glyphs' names when no two glyphs
  // share a name (then the one glyph of a name is what any look-up finds); with a name
  // shared, through the font's own sorted index, which picks among them as it always has.
  std::optional<GlyphNameSlots> named;
  if (!byGlyph) {
    named.emplace(*font);
    for (int32_t g = 0; g < font->glyphs->count; ++g) {
      if (named->Enter(g) < 0) continue;
      named.reset();
      break;
    }
  }
  for (int32_t code = 0; code < 256; ++code) {
    int32_t index = -1;
    if (byGlyph) {
      index = font->GlyphForCode(code);
      if (index < 0 || index == 0xFFFF) continue;
      const GLYPH* g = font->GetGlyph(index);
      if (g == nullptr || g->GetName() == nullptr || std::string_view(g->GetName()) == ".notdef") continue;
    } else {
      const char* name = font->encoding != nullptr ? font->encoding->NameAt(code) : nullptr;
      const std::string looked = name != nullptr ? std::string(name) : PlaceholderName(code);
      if (named) {
        index = named->Find(looked.c_str());
      } else if (!font->FindGlyph(looked.c_str(), &index, 1)) {
        continue;
      }
      if (index < 0) continue;
    }
    // The encoding must use the names under which glyphs stand in CharStrings, which can differ
    // from the name looked up; a code naming anything else would find no glyph.
    const std::string& written = WrittenName(index);
    if (written.empty()) continue;
    if (byGlyph) encodingNames[code] = written;
    // "dup <code> /<name> put", the name cut as WriteString cuts a token, in one run.
    std::string& line = entryText_;
    line.assign("dup ");
    bytes::AppendDecimal(line, code);
    line += " /";
    // One byte less than the usual limit, because the slash before the name counts toward it.
    line.append(written, 0, kMostStringBytes - 1);
    line += " put";
    line += kLineEnd;
    WriteRaw(line.data(), line.size());
  }
  WriteToken("readonly def", true);
}

void T1ESTREAM::WritePrivate(FONT* font) {
  const FONT_INFO& info = font->info;
  const MASTER_INFO& r = hintRecord_;
  // Collected in plain form; StartEexec later encrypts it right after the four lead bytes.
  target_ = 2;
  WriteToken(mmForm_ ? "dup /Private 22 dict dup begin" : "dup /Private 18 dict dup begin", true);
  WriteToken("/RD { string currentfile exch readstring pop } executeonly def", true);
  WriteToken("/ND { noaccess def } executeonly def", true);
  WriteToken("/NP { noaccess put } executeonly def", true);
  struct ZoneList {
    const char* key;
    const int32_t* values;
    int32_t count;
  };
  const ZoneList zones[] = {
      {"/BlueValues", r.blueValues, std::min(info.blueValuesCount, 14)},
      {"/OtherBlues", r.otherBlues, std::min(info.otherBluesCount, 10)},
      {"/FamilyBlues", r.familyBlues, std::min(info.familyBluesCount, 14)},
      {"/FamilyOtherBlues", r.familyOtherBlues, std::min(info.familyOtherBluesCount, 10)},
  };
  for (const ZoneList& z : zones) {
    // The Type 1 format requires BlueValues in every Private dictionary: a font without
    // zones gets an empty array, the other zone arrays are left out.
    if (z.count <= 0 && z.values != r.blueValues) continue;
    WriteToken(z.key, false);
    WriteIntArray(z.values, z.count, -4000, 4000);
    WriteToken(" ND", true);
  }
  WriteToken("/BlueScale", false);
  WriteToken(FormatDouble(r.blueScale, 15, false), false);
  WriteToken("def", true);
  WriteToken("/BlueShift", false);
  WriteClamped(r.blueShift, 0, 100, false);
  WriteToken("def", true);
  WriteToken("/BlueFuzz", false);
  WriteClamped(r.blueFuzz, 0, 100, false);
  WriteToken("def", true);
  WriteToken("/MinFeature { 16 16 } ND", true);
  if (info.stemSnapHCount > 0) {
    WriteToken("/StdHW", false);
    WriteString("[ ");
    WriteClamped(ownRecord_.stemSnapH[0], 0, 1000, false);
    WriteToken("] ND", true);
  }
  if (info.stemSnapVCount > 0) {
    WriteToken("/StdVW", false);
    WriteString("[ ");
    WriteClamped(ownRecord_.stemSnapV[0], 0, 1000, false);
    WriteToken("] ND", true);
  }
  WriteToken("/ForceBold", false);
  WriteBool(r.forceBold != 0, false);
  WriteToken("def", true);
  WriteToken("/password 5839 def", true);
  if (info.uniqueID > 0) {
    WriteToken("/UniqueID", false);
    WriteInt(info.uniqueID, false);
    WriteToken("def", true);
  }
  // A single remaining width adds nothing to StdHW and is left out. Sorted snaps 0 80 80 thin to
  // one value, so no StemSnapH is written.
  if (stemSnapHCount_ > 1) {
    WriteToken("/StemSnapH", false);
    WriteIntArray(r.stemSnapH, stemSnapHCount_, -4000, 4000);
    WriteToken(" ND", true);
  }
  if (stemSnapVCount_ > 1) {
    WriteToken("/StemSnapV", false);
    WriteIntArray(r.stemSnapV, stemSnapVCount_, -4000, 4000);
    WriteToken(" ND", true);
  }
  if (mmForm_) return;  // the Blend's Private values and the blending OtherSubrs follow
  WriteSection(Type1Text::OtherSubrsComment);
  WriteSection((options & kT1Flex) ? Type1Text::FlexOtherSubrs : Type1Text::HintReplacementOtherSubrs);
}

int T1ESTREAM::Generate(FONT* font, uint32_t opts, const MM_WEIGHTS* weights, const void* instanceInfo,
                        const T1Progress& progress) {
  (void)instanceInfo;
  if (font == nullptr || font->glyphs == nullptr) return 0;
  options = opts;
  const int32_t total = hasGlyphOrder ? static_cast<int32_t>(glyphOrder.size()) : font->glyphs->count;
  // Passed weights choose the instance, but the number of masters always comes from the font.
  weights_ = weights != nullptr ? *weights : font->info.weights;
  masters_ = std::clamp(font->info.weights.masters, 1, 16);
  PrepareHintValues(font);
  if (progress) {
    static const char16_t kText[] = u"Generating PostScript font...";
    progress(kT1ProgressText, reinterpret_cast<intptr_t>(kText));
    // A tenth more steps are announced with the precise matrix option: 250 glyphs give a range up
    // to 275. The array is local, so the receiver must read it during the call.
    int32_t range[2] = {0, total + ((options & kT1PreciseMatrix) ? total / 10 : 0)};
    progress(kT1ProgressRange, reinterpret_cast<intptr_t>(range));
  }
  // Has to precede WriteTopDict, whose encoding refers to the written names.
  AssignWrittenNames(font);
  Poll(progress);
  WriteTopDict(font);
  WritePrivate(font);
  Poll(progress);
  StartEexec();
  // The standard Subrs are made first so that they take the lowest numbers; hint Subrs are
  // numbered after them. Hint Subrs in turn need the prepared glyphs.
  BuildStandardSubrs();
  Poll(progress);
  PrepareGlyphs(font, progress);
  if (error != 0) return 0;
  Poll(progress);
  BuildHintSubrs(font);
  return FinishProgram(font, progress);
}

int T1ESTREAM::FinishProgram(FONT* font, const T1Progress& progress) {
  Poll(progress);
  // Subrs come before CharStrings in the file, so every Subr a glyph calls must already have been
  // made by now.
  WriteSubrs();
  Poll(progress);
  WriteCharStrings(font, progress);
  Poll(progress);
  WriteTrailer();
  // The single point that declares the program whole; errors raised while writing the charstrings
  // are caught here as well.
  generated_ = error == 0 && out_.ok();
  return generated_ ? 1 : 0;
}

}  // namespace fontlib
