#include "fontlib/font/tt_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>

#include "fontlib/glyph/library_options.h"

namespace fontlib {

namespace {

const uint8_t kDefaultHdmxSizes[] = {9,  10, 11, 12, 13, 15, 16, 17, 19, 21, 24, 27,
                                     29, 32, 33, 37, 42, 46, 50, 54, 58, 67, 75};

// Headed flags: 0x10000 read from TrueType, 0x20000 always set at reset, 0x40000 from the
// library options, 0x100000 the source had vertical metrics.
constexpr uint32_t kHeadFlagsReset = 0x20000;
constexpr uint32_t kHeadFlagsFromOptions = 0x40000;

int32_t Scaled(int32_t value, double f) { return static_cast<int32_t>(std::ceil(f * value)); }

template <typename T>
void DeleteRecords(ITEMARRAY<T*>* list) {
  for (int32_t i = 0; i < list->count; ++i) list->DeleteEntry(i);
  list->Clear();
}

template <typename T>
void CopyRecords(ITEMARRAY<T*>* to, const ITEMARRAY<T*>& from) {
  DeleteRecords(to);
  for (int32_t i = 0; i < from.count; ++i) {
    T* copy = new T(*from.data[i]);
    to->Append(&copy, 1);
  }
}

template <typename T, typename Same>
bool SameRecords(const ITEMARRAY<T*>& a, const ITEMARRAY<T*>& b, Same same) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i) {
    if (!same(*a.data[i], *b.data[i])) return false;
  }
  return true;
}

template <typename T>
bool SameItems(const ITEMARRAY<T>& a, const ITEMARRAY<T>& b) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i) {
    if (!a.data[i].Equals(b.data[i])) return false;
  }
  return true;
}

int HexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the fixed-length escapes of a name record's text.
template <typename Unit>
std::u16string ParseEscapes(const Unit* text, int32_t digits) {
  std::u16string out;
  if (text == nullptr) return out;
  for (size_t i = 0; text[i] != 0;) {
    uint32_t c = static_cast<uint32_t>(text[i]);
    if (c == '\\' && text[i + 1] == '\\') {
      out += u'\\';
      i += 2;
      continue;
    }
    if (c != '\\') {
      out += static_cast<char16_t>(sizeof(Unit) == 1 ? (c & 0xFF) : c);
      ++i;
      continue;
    }
    uint32_t value = 0;
    int32_t k = 0;
    for (; k < digits && text[i + 1 + k] != 0; ++k) {
      int h = HexValue(static_cast<int>(text[i + 1 + k]));
      value = value * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
    }
    if (k < digits) break;  // cut short by the end of the text
    out += static_cast<char16_t>(value);
    i += 1 + static_cast<size_t>(digits);
  }
  return out;
}

bool EndsFreeEscape(uint32_t c) { return c == 0 || c == '\\' || c == ' ' || c == '/'; }

template <typename Unit>
int32_t Unescape(const Unit* source, char16_t* destination, int32_t n, bool blankConsumed) {
  int32_t written = 0;
  if (source == nullptr || destination == nullptr) return 0;
  size_t i = 0;
  while (source[i] != 0 && written < n) {
    uint32_t c = static_cast<uint32_t>(source[i]);
    if (sizeof(Unit) == 1) c &= 0xFF;
    if (c != '\\') {
      destination[written++] = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    if (source[i + 1] == '\\') {
      destination[written++] = u'\\';
      i += 2;
      continue;
    }
    ++i;
    size_t start = i;
    while (!EndsFreeEscape(static_cast<uint32_t>(source[i]))) ++i;
    uint32_t value = 0;
    bool number = i > start;
    for (size_t k = start; k < i && k < start + 63; ++k) {
      int h = HexValue(static_cast<int>(source[k]));
      if (h < 0) {
        number = false;
        break;
      }
      value = value * 16 + static_cast<uint32_t>(h);
    }
    if (number) destination[written++] = static_cast<char16_t>(value & 0xFFFF);
    if (blankConsumed && source[i] == ' ') ++i;
  }
  destination[written] = 0;
  return written;
}

}  // namespace

uint32_t MacTimeOffset() { return kMacEpochOffset; }

void SetMacTime(uint32_t* high, uint32_t* low, int64_t unixTime) {
  *high = 0;
  *low = static_cast<uint32_t>(unixTime + kMacEpochOffset);
}

int64_t MacTimeToTime(uint32_t low) { return low == 0 ? 0 : static_cast<int64_t>(low) - kMacEpochOffset; }

// ---- stems and zones ----

void TT_STEM::Clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void TT_STEM::SetWidth(uint16_t w, int32_t unitsPerEm) {
  width = w;
  for (int k = 0; k < 5; ++k) {
    if (ppm[k] != 0) continue;
    ppm[k] = w == 0 ? 0 : static_cast<int16_t>(((2 * k + 3) * static_cast<int64_t>(unitsPerEm) + 2 * w - 1) / (2 * w));
  }
}

void TT_STEM::Init(uint16_t w, int32_t unitsPerEm) {
  Clear();
  SetWidth(w, unitsPerEm);
}

int TT_STEM::Equals(const TT_STEM& o) const {
  return width == o.width && kept == o.kept && std::memcmp(ppm, o.ppm, sizeof ppm) == 0 &&
         std::strncmp(name, o.name, sizeof name) == 0;
}

void TT_ZONE::Clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

int TT_ZONE::Equals(const TT_ZONE& o) const {
  return position == o.position && width == o.width && std::strncmp(name, o.name, sizeof name) == 0;
}

// ---- name and cmap records ----

int NAME_RECORD::Matches(int32_t platform, int32_t encoding, int32_t language, int32_t id) const {
  if (nameID != id) return 0;
  if (platform >= 0 && platformID != platform) return 0;
  if (encoding >= 0 && encodingID != encoding) return 0;
  return language < 0 || languageID == language;
}

int NAME_RECORD::Equals(const NAME_RECORD& o) const {
  return Matches(o.platformID, o.encodingID, o.languageID, o.nameID) && text == o.text;
}

void NAME_RECORD::SetEscapedText(const char* t) { text = ParseEscapes(t, platformID == 1 ? 2 : 4); }

void NAME_RECORD::SetEscapedText16(const char16_t* t) { text = ParseEscapes(t, platformID == 1 ? 2 : 4); }

int32_t NAME_RECORD::EscapeChar(char* buffer, char16_t c, int append) const {
  char piece[8];
  if (c < 128 && c != u'\\') {
    piece[0] = static_cast<char>(c);
    piece[1] = 0;
  } else if (platformID == 1) {
    std::snprintf(piece, sizeof piece, "\\%.2X", static_cast<unsigned>(c & 0xFF));
  } else {
    std::snprintf(piece, sizeof piece, "\\%.4X", static_cast<unsigned>(c));
  }
  if (append) {
    std::strcat(buffer, piece);
  } else {
    std::strcpy(buffer, piece);
  }
  return static_cast<int32_t>(std::strlen(piece));
}

void NAME_RECORD::GetEscapedText(char* buffer, int32_t length) const {
  if (length <= 0) return;
  buffer[0] = 0;
  int32_t used = 0;
  for (char16_t c : text) {
    if (used >= length - 5) break;
    used += EscapeChar(buffer + used, c, 0);
  }
}

void NAME_RECORD::GetText(char16_t* buffer, int32_t n) const {
  if (n <= 0) return;
  int32_t i = 0;
  for (; i < n - 1 && i < static_cast<int32_t>(text.size()); ++i) buffer[i] = text[static_cast<size_t>(i)];
  buffer[i] = 0;
}

int CMAP_RECORD::Matches(int32_t platform, int32_t encoding, int32_t language, int32_t src) const {
  if (source != src) return 0;
  if (platform >= 0 && platformID != platform) return 0;
  if (encoding >= 0 && encodingID != encoding) return 0;
  return language < 0 || languageID == language;
}

int CMAP_RECORD::Equals(const CMAP_RECORD& o) const {
  return Matches(o.platformID, o.encodingID, o.languageID, o.source) &&
         std::strncmp(text, o.text, sizeof text) == 0;
}

void CMAP_RECORD::GetSourceText(char* buffer, int32_t n) const {
  const char* shown = source == 0 ? "[Unicode]" : source == 1 ? text : source == 2 ? "[Font window]" : nullptr;
  if (shown == nullptr || n <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(n), "%.*s", static_cast<int>(sizeof text), shown);
}

int32_t UnescapeText16(const char16_t* source, char16_t* destination, int32_t n) {
  return Unescape(source, destination, n, true);
}

int32_t UnescapeText8(const char* source, char16_t* destination, int32_t n) {
  return Unescape(source, destination, n, false);
}

// ---- the block ----

TT_INFO::TT_INFO() {
  triples.defaultItem = TT_TRIPLE();
  zoneTriples.defaultItem = TT_TRIPLE();
  Reset(2048);
}

void TT_INFO::Reset(int32_t u) {
  hStems.count = vStems.count = topZones.count = bottomZones.count = triples.count = zoneTriples.count = 0;
  FreeRecords();
  prep.clear();
  fpgm.clear();
  cvt.clear();
  std::memset(maxpLimits, 0, sizeof maxpLimits);
  programLimit7 = 0;
  byteString1.clear();
  byteString2.clear();
  const LIBRARY_OPTIONS* options = LibraryOptions();
  headFlags = kHeadFlagsReset | (options != nullptr && options->option27 ? kHeadFlagsFromOptions : 0);
  unitsPerEm = static_cast<uint16_t>(u);
  macStyle = 0;
  builderSetting1 = 68;
  builderSetting2 = 48;
  builderSetting3 = 0;
  builderSetting4 = 255;
  lineGap = static_cast<int16_t>(u * 0.009);
  typoAscender = static_cast<int32_t>(u * 0.75);
  typoDescender = static_cast<int32_t>(u * -0.25);
  typoLineGap = 0;
  ascender = static_cast<int16_t>(typoAscender);
  descender = static_cast<int16_t>(typoDescender);
  lowestRecPPEM = 9;
  fontDirectionHint = 2;
  SetMacTime(&createdHigh, &created, static_cast<int64_t>(std::time(nullptr)));
  modified = 0;
  weightClass = 400;
  widthClass = 5;
  fsType = options != nullptr ? options->ttInfoSetting : 4;
  subscriptXSize = static_cast<int32_t>(u * 0.7);
  subscriptYSize = static_cast<int32_t>(u * 0.65);
  subscriptXOffset = 0;
  subscriptYOffset = static_cast<int32_t>(u * 0.14);
  superscriptXSize = static_cast<int32_t>(u * 0.7);
  superscriptYSize = static_cast<int32_t>(u * 0.65);
  superscriptXOffset = 0;
  superscriptYOffset = static_cast<int32_t>(u * 0.477);
  strikeoutSize = static_cast<int32_t>(u * 0.05);
  strikeoutPosition = static_cast<int32_t>(u * 0.25);
  familyClass = 0;
  std::memset(codePageRange, 0, sizeof codePageRange);
  std::memset(unicodeRange, 0, sizeof unicodeRange);
  std::memset(reserved10, 0, sizeof reserved10);
  avgCharWidth = 0;
  fsSelection = 0;
  winAscent = winDescent = 0;
  gasp.clear();
  hdmxSizes.assign(std::begin(kDefaultHdmxSizes), std::end(kDefaultHdmxSizes));
  hdmxSizesCopy = hdmxSizes;
  vdmx.clear();
}

void TT_INFO::FreeRecords() {
  DeleteRecords(&nameRecords);
  DeleteRecords(&cmapRecords);
}

void TT_INFO::Clear() {
  FreeRecords();
  prep.clear();
  fpgm.clear();
  cvt.clear();
  hdmxSizes.clear();
  hdmxSizesCopy.clear();
  gasp.clear();
  vdmx.clear();
}

void TT_INFO::AssignParts(const TT_INFO& s, uint32_t parts) {
  if (&s == this) return;
  if (parts & kTtPartStemsZones) {
    hStems.CopyFrom(&s.hStems);
    vStems.CopyFrom(&s.vStems);
    topZones.CopyFrom(&s.topZones);
    bottomZones.CopyFrom(&s.bottomZones);
    triples.CopyFrom(&s.triples);
    zoneTriples.CopyFrom(&s.zoneTriples);
  }
  if (parts & kTtPartPrograms) {
    prep = s.prep;
    fpgm = s.fpgm;
    cvt = s.cvt;
    std::memcpy(maxpLimits, s.maxpLimits, sizeof maxpLimits);
  }
  if (parts & kTtPartNames) CopyRecords(&nameRecords, s.nameRecords);
  if (parts & kTtPartCmaps) CopyRecords(&cmapRecords, s.cmapRecords);
  if (parts & kTtPartHdmx) {
    hdmxSizes = s.hdmxSizes;
    hdmxSizesCopy = s.hdmxSizesCopy;
  }
  if (parts & kTtPartVdmx) vdmx = s.vdmx;
  if (parts & kTtPartGasp) gasp = s.gasp;
#define TT_VALUE(type, member, part) \
  if (parts & (part)) member = s.member;
#include "fontlib/font/tt_info_values.def"
#undef TT_VALUE
  if (parts & kTtPartHead) {
    std::memcpy(codePageRange, s.codePageRange, sizeof codePageRange);
    std::memcpy(unicodeRange, s.unicodeRange, sizeof unicodeRange);
    std::memcpy(reserved10, s.reserved10, sizeof reserved10);
    byteString1 = s.byteString1;
    byteString2 = s.byteString2;
  }
}

int TT_INFO::Equals(const TT_INFO& o) const {
  if (!SameItems(hStems, o.hStems) || !SameItems(vStems, o.vStems)) return 0;
  if (!SameItems(topZones, o.topZones) || !SameItems(bottomZones, o.bottomZones)) return 0;
  auto sameName = [](const NAME_RECORD& a, const NAME_RECORD& b) { return a.Equals(b) != 0; };
  auto sameCmap = [](const CMAP_RECORD& a, const CMAP_RECORD& b) { return a.Equals(b) != 0; };
  if (!SameRecords(nameRecords, o.nameRecords, sameName)) return 0;
  if (!SameRecords(cmapRecords, o.cmapRecords, sameCmap)) return 0;
  for (auto [mine, theirs] : {std::pair{&triples, &o.triples}, std::pair{&zoneTriples, &o.zoneTriples}}) {
    if (mine->count != theirs->count) return 0;
    for (int32_t i = 0; i < mine->count; ++i) {
      const TT_TRIPLE &a = mine->data[i], &b = theirs->data[i];
      if (a.a != b.a || a.b != b.b || a.value != b.value) return 0;
    }
  }
  if (byteString1 != o.byteString1 || byteString2 != o.byteString2) return 0;
  if (prep != o.prep || fpgm != o.fpgm || cvt != o.cvt) return 0;
  if (std::memcmp(maxpLimits, o.maxpLimits, sizeof maxpLimits) != 0) return 0;
#define TT_VALUE(type, member, part) \
  if (member != o.member) return 0;
#include "fontlib/font/tt_info_values.def"
#undef TT_VALUE
  if (std::memcmp(codePageRange, o.codePageRange, sizeof codePageRange) != 0) return 0;
  if (std::memcmp(unicodeRange, o.unicodeRange, sizeof unicodeRange) != 0) return 0;
  if (std::memcmp(reserved10, o.reserved10, sizeof reserved10) != 0) return 0;
  if (gasp.size() != o.gasp.size() || vdmx.size() != o.vdmx.size()) return 0;
  for (size_t i = 0; i < gasp.size(); ++i) {
    if (gasp[i].rangeMaxPPEM != o.gasp[i].rangeMaxPPEM || gasp[i].behaviour != o.gasp[i].behaviour) return 0;
  }
  for (size_t i = 0; i < vdmx.size(); ++i) {
    const VdmxRecord &a = vdmx[i], &b = o.vdmx[i];
    if (a.yPelHeight != b.yPelHeight || a.yMax != b.yMax || a.yMin != b.yMin) return 0;
  }
  return hdmxSizes == o.hdmxSizes && hdmxSizesCopy == o.hdmxSizesCopy;
}

void TT_INFO::ScaleValues(double f, bool withHhea) {
  int32_t* scaled[] = {&subscriptXSize,    &subscriptYSize,    &subscriptXOffset,   &subscriptYOffset,
                       &superscriptXSize,  &superscriptYSize,  &superscriptXOffset, &superscriptYOffset,
                       &strikeoutSize,     &strikeoutPosition, &typoAscender,       &typoDescender,
                       &typoLineGap,       &avgCharWidth};
  for (int32_t* v : scaled) *v = Scaled(*v, f);
  winAscent = static_cast<uint16_t>(Scaled(winAscent, f));
  winDescent = static_cast<uint16_t>(Scaled(winDescent, f));
  if (withHhea) {
    ascender = static_cast<int16_t>(Scaled(ascender, f));
    descender = static_cast<int16_t>(Scaled(descender, f));
  }
}

void TT_INFO::ChangeUnitsPerEm(int32_t u) {
  prep.clear();
  fpgm.clear();
  cvt.clear();
  std::memset(maxpLimits, 0, sizeof maxpLimits);
  double f = unitsPerEm == 0 ? 1.0 : static_cast<double>(u) / unitsPerEm;
  ScaleValues(f, true);
  unitsPerEm = static_cast<uint16_t>(u);
  macStyle = 0;
  lowestRecPPEM = 9;
  fontDirectionHint = 2;
}

void TT_INFO::RescaleForUnitsPerEm(int32_t u) {
  if (u == unitsPerEm) return;
  double f = unitsPerEm == 0 ? 1.0 : static_cast<double>(u) / unitsPerEm;
  unitsPerEm = static_cast<uint16_t>(u);
  ScaleValues(f, false);
  prep.clear();
  fpgm.clear();
  cvt.clear();
  vdmx.clear();
}

int TT_INFO::HasHintingData() const {
  if (!prep.empty() || !fpgm.empty() || !cvt.empty()) return 1;
  const int limits[] = {0, 1, 3, 4, 5};  // maxStorage does not count
  for (int i : limits) {
    if (maxpLimits[i] != 0) return 1;
  }
  return vdmx.empty() ? 0 : 1;
}

int TT_INFO::MergePrograms(const TT_INFO& o) {
  if (unitsPerEm != o.unitsPerEm) return 0;
  if (prep.empty() && fpgm.empty() && cvt.empty() && maxpLimits[3] == 0 && maxpLimits[4] == 0) {
    prep = o.prep;
    fpgm = o.fpgm;
    cvt = o.cvt;
    hdmxSizes.clear();
    std::memcpy(maxpLimits, o.maxpLimits, sizeof maxpLimits);
    builderSetting1 = o.builderSetting1;
    builderSetting2 = o.builderSetting2;
    builderSetting3 = o.builderSetting3;
    builderSetting4 = o.builderSetting4;
    return 1;
  }
  return prep == o.prep && fpgm == o.fpgm && cvt == o.cvt &&
         std::memcmp(maxpLimits, o.maxpLimits, sizeof maxpLimits) == 0;
}

int32_t TT_INFO::FindHStem(int32_t width) const {
  for (int32_t i = 0; i < hStems.count; ++i) {
    if (hStems.data[i].width == width) return i;
  }
  return -1;
}

int32_t TT_INFO::FindVStem(int32_t width) const {
  for (int32_t i = 0; i < vStems.count; ++i) {
    if (vStems.data[i].width == width) return i;
  }
  return -1;
}

void TT_INFO::HarmonizeStemPpms() {
  for (int k = 0; k < 4; ++k) {
    std::vector<int16_t*> sizes;
    for (ITEMARRAY<TT_STEM>* list : {&hStems, &vStems}) {
      for (int32_t i = 0; i < list->count; ++i) sizes.push_back(&list->data[i].ppm[k]);
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](const int16_t* a, const int16_t* b) { return *a < *b; });
    size_t start = 0;
    while (start < sizes.size()) {
      int32_t c = *sizes[start];
      int64_t sum = static_cast<int64_t>(c) * c;
      size_t end = start + 1;
      while (end < sizes.size() && *sizes[end] - c <= c / (k + 2)) {
        sum += static_cast<int64_t>(*sizes[end]) * *sizes[end];
        ++end;
      }
      size_t count = end - start;
      if (count >= 2) {
        auto joined = static_cast<int16_t>(std::ceil(std::sqrt(static_cast<double>(sum / static_cast<int64_t>(count)))));
        for (size_t i = start; i < end; ++i) *sizes[i] = joined;
      }
      start = end;
    }
  }
}

int32_t TT_INFO::FindTriple(int32_t a, int32_t b) const {
  for (int32_t i = 0; i < triples.count; ++i) {
    if (triples.data[i].a == a && triples.data[i].b == b) return i;
  }
  return -1;
}

void TT_INFO::SetTriple(int32_t a, int32_t b, int32_t value) {
  int32_t i = FindTriple(a, b);
  if (i >= 0) {
    if (value == 0) {
      triples.Remove(i, 1, true);
    } else {
      triples.data[i].value = static_cast<int16_t>(value);
    }
    return;
  }
  if (value == 0) return;
  TT_TRIPLE t{static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(value)};
  triples.Append(&t, 1);
}

void TT_INFO::SortTriples() {
  std::stable_sort(triples.data, triples.data + triples.count, [](const TT_TRIPLE& x, const TT_TRIPLE& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  });
}

int32_t TT_INFO::FindNameRecord(int32_t platform, int32_t encoding, int32_t language, int32_t nameID) const {
  for (int32_t i = 0; i < nameRecords.count; ++i) {
    if (nameRecords.data[i]->Matches(platform, encoding, language, nameID)) return i;
  }
  return -1;
}

int32_t TT_INFO::AddNameRecord(int32_t platform, int32_t encoding, int32_t language, int32_t nameID,
                               const char* escapedText) {
  auto* record = new NAME_RECORD();
  record->platformID = static_cast<uint16_t>(platform);
  record->encodingID = static_cast<uint16_t>(encoding);
  record->languageID = static_cast<uint16_t>(language);
  record->nameID = static_cast<uint16_t>(nameID);
  record->SetEscapedText(escapedText);
  if (record->text.empty()) {
    delete record;
    return nameRecords.count - 1;
  }
  int32_t at = FindNameRecord(platform, encoding, language, nameID);
  if (at >= 0) {
    delete nameRecords.data[at];
    nameRecords.data[at] = record;
    return at;
  }
  nameRecords.Append(&record, 1);
  return nameRecords.count - 1;
}

}  // namespace fontlib
