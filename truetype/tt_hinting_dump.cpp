// The interpreter's working state as text: unhinted points, zones and stems in font units
// and the program, one item per line (CR LF), each section headed by its entry count and
// its word. Reading takes whitespace-separated words and ignores the line structure.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/reader.h"
#include "bytes/safe_replace.h"
#include "bytes/whole_file.h"
#include "truetype/tt_interpreter.h"

namespace fontlib {

namespace {

constexpr int32_t kReadMalformed = -4;
// Font-unit coordinates are read as 26.6 values, so they must stay within 2^25.
constexpr int64_t kMostCoordinate = (int64_t{1} << 25) - 1;

class WordReader {
 public:
  WordReader(const char* text, size_t length) : p_(text), end_(text + length) {}

  bool Word(std::string* out) {
    while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    if (p_ == end_) return false;
    const char* start = p_;
    while (p_ < end_ && !std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    out->assign(start, p_);
    return true;
  }

  // A decimal integer within [lo, hi].
  bool Integer(int64_t lo, int64_t hi, int64_t* out) {
    std::string word;
    if (!Word(&word) || word.size() > 20) return false;
    size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    int64_t value = 0;
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return false;
      value = value * 10 + (word[i] - '0');
      if (value > (int64_t{1} << 40)) return false;
    }
    if (word[0] == '-') value = -value;
    if (value < lo || value > hi) return false;
    *out = value;
    return true;
  }

  // A section header: the entry count and the section word (not checked).
  bool Header(int64_t* count) {
    std::string word;
    return Integer(0, INT32_MAX, count) && Word(&word);
  }

 private:
  const char* p_;
  const char* end_;
};

bool ReadZones(WordReader& in, ITEMARRAY<TTH_ZONE>* fontUnits, ITEMARRAY<TTH_ZONE>* scaled) {
  int64_t count;
  if (!in.Header(&count)) return false;
  ITEMARRAY<TTH_ZONE> read;
  for (int64_t i = 0; i < count; ++i) {
    int64_t position, width;
    if (!in.Integer(INT16_MIN, INT16_MAX, &position) || !in.Integer(INT16_MIN, INT16_MAX, &width)) return false;
    TTH_ZONE zone{static_cast<int32_t>(position), static_cast<int32_t>(width)};
    AppendAmortised(&read, zone);
  }
  fontUnits->CopyFrom(&read);
  scaled->CopyFrom(&read);
  return true;
}

bool ReadStems(WordReader& in, ITEMARRAY<int32_t>* fontUnits, ITEMARRAY<int32_t>* pixels) {
  int64_t count;
  if (!in.Header(&count)) return false;
  ITEMARRAY<int32_t> read;
  for (int64_t i = 0; i < count; ++i) {
    int64_t width;
    if (!in.Integer(INT32_MIN, INT32_MAX, &width)) return false;
    AppendAmortised(&read, static_cast<int32_t>(width));
  }
  fontUnits->CopyFrom(&read);
  pixels->CopyFrom(&read);
  return true;
}

}  // namespace

bool TTH_INTERPRETER::DumpText(const char* fileName) const {
  if (fileName == nullptr || ppem <= 0) return false;
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\r\n"; };
  auto header = [&line](int32_t count, const char* word) { line(std::to_string(count) + " " + word); };
  header(unhintedPoints.count, "POINTS");
  const double toFontUnits = static_cast<double>(unitsPerEm) / ppem;
  for (int32_t i = 0; i < unhintedPoints.count; ++i) {
    const TTH_POINT& p = unhintedPoints.data[i];
    const int32_t x = RoundHalfDown(RoundHalfDown(p.x / 64.0) * toFontUnits);
    const int32_t y = RoundHalfDown(RoundHalfDown(p.y / 64.0) * toFontUnits);
    line(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(p.kind));
  }
  line("");
  for (const bool bottom : {true, false}) {
    const ITEMARRAY<TTH_ZONE>& zones = bottom ? bottomZonesFU : topZonesFU;
    header(zones.count, bottom ? "BOTTOMZONES" : "TOPZONES");
    for (int32_t i = 0; i < zones.count; ++i) {
      line(std::to_string(static_cast<int16_t>(zones.data[i].position)) + " " +
           std::to_string(static_cast<int16_t>(zones.data[i].width)));
    }
    line("");
  }
  for (const bool horizontal : {true, false}) {
    const ITEMARRAY<int32_t>& stems = horizontal ? hStemsFU : vStemsFU;
    header(stems.count, horizontal ? "HSTEMS" : "VSTEMS");
    for (int32_t i = 0; i < stems.count; ++i) line(std::to_string(stems.data[i]));
    line("");
  }
  header(commands.count, "PROGRAM");
  for (int32_t i = 0; i < commands.count; ++i) {
    const TTH_COMMAND* c = commands.data[i];
    std::string entry = c->code < kTthMnemonicCount ? TTH_COMMAND_MNEMONICS[c->code] : "null";
    for (char& ch : entry) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (int32_t j = 0; j < c->parameterCount && j < kTthMaxParameters; ++j) entry += " " + std::to_string(c->parameters[j]);
    line(entry);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return bytes::ReplaceFile(fileName, std::span<const uint8_t>(bytes, text.size()));
}

int32_t TTH_INTERPRETER::ReadText(const char* fileName) {
  if (fileName == nullptr) return -1;
  std::vector<uint8_t> text;
  if (!bytes::ReadWholeFile(fileName, &text)) return -1;
  const std::string_view chars = bytes::AsText(text);
  return ReadTextFrom(chars.data(), chars.size());
}

int32_t TTH_INTERPRETER::ReadTextFrom(const char* text, size_t length) {
  WordReader in(text, length);
  int64_t count;
  if (!in.Header(&count)) return kReadMalformed;
  ITEMARRAY<TTH_POINT> read;
  for (int64_t i = 0; i < count; ++i) {
    int64_t x, y, kind;
    if (!in.Integer(-kMostCoordinate, kMostCoordinate, &x) || !in.Integer(-kMostCoordinate, kMostCoordinate, &y) ||
        !in.Integer(0, UINT16_MAX, &kind)) {
      return kReadMalformed;
    }
    TTH_POINT p;
    p.SetFontUnits(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint16_t>(kind));
    AppendAmortised(&read, p);
  }
  loadedPoints.CopyFrom(&read);
  unhintedPoints.CopyFrom(&read);
  points.CopyFrom(&read);
  if (!ReadZones(in, &bottomZonesFU, &bottomZones) || !ReadZones(in, &topZonesFU, &topZones)) return kReadMalformed;
  if (!ReadStems(in, &hStemsFU, &hStemsPx) || !ReadStems(in, &vStemsFU, &vStemsPx)) return kReadMalformed;

  ClearProgram();
  if (!in.Header(&count)) return kReadMalformed;
  for (int64_t i = 0; i < count; ++i) {
    std::string word;
    if (!in.Word(&word)) return kReadMalformed;
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const int32_t code = FindTthMnemonic(word.c_str());
    if (code < 0) return -2;
    TTH_COMMAND* command = CreateCommand(code);
    if (command == nullptr) return -3;
    for (int32_t j = 0; j < command->parameterCount; ++j) {
      int64_t value;
      if (!in.Integer(INT32_MIN, INT32_MAX, &value)) {
        delete command;
        return kReadMalformed;
      }
      command->parameters[j] = static_cast<int32_t>(value);
    }
    AppendCommand(command);
  }
  return 0;
}

}  // namespace fontlib
