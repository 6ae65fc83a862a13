#include "generate/afm_write.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <utility>

#include "app/fontio/pfm_read.h"
#include "generate/generation_context.h"
#include "generate/output_files.h"
#include "generate/template_fields.h"
#include "model/document/characters.h"
#include "model/document/encodings.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"

namespace generate {
namespace {

constexpr int16_t kFontEncodingSlot = 1000;

// A metric in thousandths of an em, truncated toward zero.
long Thousandths(Fixed value) { return static_cast<long>(ScaleByEmFactor(value)); }

// A glyph name as the file may hold it, or empty.
std::string AfmGlyphName(ObjRef name) {
  return name != kNullObject ? NameCharacters(MStrView(name)) : std::string();
}

// Glyph names in the order of the kerning section: byte by byte with bytes read as signed
// characters (bytes from 128 up before all ASCII), a prefix before the longer name.
bool SignedBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<signed char>(x) < static_cast<signed char>(y); });
}
struct PairOrder {
  bool operator()(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) const {
    if (SignedBefore(a.first, b.first)) return true;
    if (SignedBefore(b.first, a.first)) return false;
    return SignedBefore(a.second, b.second);
  }
};

// The characters by output code: the code of each character number in the current encoding,
// the characters without one numbered on from the highest code (at least 255).
std::vector<std::pair<int32_t, uint32_t>> CharactersByCode(ObjRef chars) {
  int32_t highest = 0;
  const ObjRef recode = BuildRecodeDict(kFontEncodingSlot, GetDefaultEncodingSlot(), &highest);
  highest = std::max(highest, 255);
  std::vector<std::pair<int32_t, uint32_t>> order;
  std::map<uint32_t, bool> coded;
  for (int32_t i = 0; i < DictGetCount(recode); ++i) {
    uint32_t number = 0, code = 0;
    DictElement(recode, i, &number, &code);
    order.emplace_back(static_cast<int32_t>(code), number);
    coded[number] = true;
  }
  SendFree(recode);
  for (int32_t i = 0; chars != kNullObject && i < DictGetCount(chars); ++i) {
    uint32_t number = 0, character = 0;
    DictElement(chars, i, &number, &character);
    if (!coded.count(number)) order.emplace_back(++highest, number);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return order;
}

void WriteLines(MStream& stream, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) StreamPrintf(stream, "%s\r", line.c_str());
}

}  // namespace

std::vector<std::string> AfmCharMetricLines(ObjRef font) {
  std::vector<std::string> lines;
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  if (chars == kNullObject) return lines;
  for (const auto& [code, number] : CharactersByCode(chars)) {
    if (!Send(chars, kMsgLODictKnown, number)) continue;
    const auto character = static_cast<ObjRef>(Send(chars, kMsgLODictGet, number));
    if (character == kNullObject || !CharHasData(character, font)) continue;
    std::string name =
        AfmGlyphName(EncodingNameOfCode(kFontEncodingSlot, static_cast<int32_t>(number)));
    if (name.empty()) name = ".notdef";
    Rect box{};
    CharGetBBox(character, &box);
    box = BoxOrZero(box);
    char line[512];
    std::snprintf(line, sizeof line, "C %ld ; WX %ld ; N %s ; B %ld %ld %ld %ld ;", code > 255 ? -1L : static_cast<long>(code),
                  Thousandths(TagReal(character, kTagWidth)), name.c_str(), Thousandths(box.left),
                  Thousandths(std::min(box.top, box.bottom)), Thousandths(box.right),
                  Thousandths(std::max(box.top, box.bottom)));
    lines.emplace_back(line);
  }
  return lines;
}

std::vector<std::string> AfmKerningLines(ObjRef font) {
  std::vector<std::string> lines;
  const ObjRef kerning = TagObjectIfKnown(font, kTagKernPairs);
  if (kerning == kNullObject) return lines;
  const int16_t current = GetDefaultEncodingSlot();
  std::map<std::pair<std::string, std::string>, Fixed, PairOrder> pairs;
  int16_t left = 0;
  uint16_t right = 0;
  for (bool more = GetFirstPair(kerning, &left, &right); more; more = GetNextPair(kerning, &left, &right)) {
    const std::string first = AfmGlyphName(EncodingNameOfCode(current, left));
    const std::string second = AfmGlyphName(EncodingNameOfCode(current, right));
    if (first.empty() || second.empty()) continue;
    pairs[{first, second}] = GetPair(kerning, left, right);
  }
  for (const auto& [names, amount] : pairs) {
    lines.push_back("KPX " + names.first + " " + names.second + " " + std::to_string(Thousandths(amount)));
  }
  return lines;
}

void AFMStreamWriteMetrics(ObjRef font, MStream& stream) { WriteLines(stream, AfmCharMetricLines(font)); }
void AFMStreamWriteKerning(ObjRef font, MStream& stream) { WriteLines(stream, AfmKerningLines(font)); }

void AFMStreamWrite(ObjRef font, MStream& stream, uint32_t flags) {
  const std::vector<std::string> metrics = (flags & fontio::kMetricsWidths) ? AfmCharMetricLines(font) : std::vector<std::string>{};
  const std::vector<std::string> kerning = (flags & fontio::kMetricsKerning) ? AfmKerningLines(font) : std::vector<std::string>{};
  // The counts announce exactly the lines that follow them.
  GenerationContext& g = Generation();
  g.glyph_count = static_cast<int32_t>(metrics.size());
  g.kern_pair_count = static_cast<int32_t>(kerning.size());
  WriteFontTemplate(stream, font, "AFMHeader");
  WriteLines(stream, metrics);
  WriteFontTemplate(stream, font, "AFMTrailer1");
  WriteLines(stream, kerning);
  WriteFontTemplate(stream, font, "AFMTrailer2");
}

std::string AFMWrite(ObjRef font, const FileRef& file, uint32_t flags) {
  PreparePSGeneration(font, 1000, 0x10000);
  if (file != nullptr) SelectLineEndMode(kPlatformLineEnds);
  const std::string path = OutputFilePath(font, file, kAfmFileKind);
  HeapStream text;
  AFMStreamWrite(font, text, flags);
  const auto bytes = text.Bytes();
  ReplaceOutputFile(path, std::span(bytes.data(), bytes.size()));
  return path;
}

}  // namespace generate
