// Reading Adobe Font Metrics files and the program's own metrics file. The PostScript lexer
// cuts the text into tokens; a keyword state machine takes the AFM items, and a small stack
// interpreter takes over when the file turns out to be the program's own ("QlmMetricsFile").
#include "app/fontio/afm_read.h"

#include <array>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "app/fontio/pfm_read.h"
#include "bytes/reader.h"
#include "model/document/encodings.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "postscript/ps_lexer.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"

namespace fontio {
namespace {

constexpr int16_t kFontEncodingSlot = 1000;
constexpr Fixed kNotGiven = -kFixedOne;
constexpr int16_t kErrAscentOutOfRange = 13010;
constexpr int16_t kErrBadRadix = 11201;

// Keyword states.
enum State : int {
  kNone = 0,
  kStartKernPairs = 1,  // also 2 and 3, the numbered forms
  kKP = 4,
  kKPH = 5,
  kKPX = 6,
  kEndKernPairs = 7,
  kStartCharMetrics = 8,
  kC = 9,
  kSkipOne = 10,  // CH, W0X, W1X
  kWX = 11,
  kSkipTwo = 14,  // W, W0, W1, VV, L
  kN = 18,
  kB = 19,
  kEndCharMetrics = 21,
  kAscender = 22,
  kDescender = 23,
  kOtherLine = 24,
};

struct Keyword {
  std::string_view word;
  State state;
};
constexpr Keyword kKernKeywords[] = {{"KP", kKP}, {"KPX", kKPX}, {"KPH", kKPH}, {"EndKernPairs", kEndKernPairs}};
constexpr Keyword kKernStarts[] = {
    {"StartKernPairs", kStartKernPairs}, {"StartKernPairs0", kStartKernPairs}, {"StartKernPairs1", kStartKernPairs}};
constexpr Keyword kCharKeywords[] = {
    {"C", kC},         {"WX", kWX},       {"N", kN},         {"B", kB},          {"CH", kSkipOne},
    {"W0X", kSkipOne}, {"W1X", kSkipOne}, {"W", kSkipTwo},   {"W0", kSkipTwo},   {"W1", kSkipTwo},
    {"VV", kSkipTwo},  {"L", kSkipTwo},   {"EndCharMetrics", kEndCharMetrics}};
// Words that never start a line to skip.
constexpr std::string_view kStructureWords[] = {"QlmMetricsFile", "StartFontMetrics", "EndCharMetrics", "StartKernData",
                                                "EndKernPairs",   "EndKernData",      "EndFontMetrics"};

State Find(std::span<const Keyword> table, std::string_view word) {
  for (const Keyword& k : table)
    if (k.word == word) return k.state;
  return kNone;
}

class MetricsReader {
 public:
  MetricsReader(ObjRef font, uint32_t flags) : font_(font), flags_(flags) {
    scale_ = FixedToDouble(TagReal(font, kTagEm)) / 1000.0;
    maxChars_ = TagLong(font, kTagMaxChars);
    kerning_ = TagObject(font, kTagKernPairs);
  }

  void Read(MStream& stream) {
    lexer_.InitStates(&MetricsReader::OnToken, this);
    lexer_.Analyze(&stream);
  }
  bool Recognised() const { return recognised_; }
  Fixed Ascent() const { return ascent_; }
  Fixed Descent() const { return descent_; }

 private:
  static int OnToken(PSToken* token, void* context) {
    auto* self = static_cast<MetricsReader*>(context);
    const std::string_view text(token->text, static_cast<size_t>(token->length));
    if (self->ownFile_) {
      self->OwnFileToken(token->kind, text);
    } else {
      self->AfmToken(token->kind, text);
    }
    return 0;
  }

  bool Wants(uint32_t flag) const { return (flags_ & flag) != 0; }
  // Values beyond the 16.16 range are clamped, as every length of a font is.
  Fixed Scaled(double value) const {
    const double scaled = value * scale_;
    if (!(scaled > -32767.0)) return DoubleToFixed(-32767.0);
    return DoubleToFixed(scaled < 32767.0 ? scaled : 32767.0);
  }
  // A character code from a number of the file; -1 (no character) for one that is none.
  static int32_t CodeOfValue(double value) {
    return value >= -1.0 && value < 65536.0 ? static_cast<int32_t>(value) : -1;
  }

  // The code of a glyph name in the font's encoding, or -1. The name is interned only for
  // the look-up: a name nobody else holds leaves the name pool again at once.
  static int32_t CodeOfName(std::string_view name) {
    const ObjRef atom = MakeName(name);
    const int32_t code = EncodingCodeOfName(atom, kFontEncodingSlot);
    Release(atom);
    return code;
  }

  void StorePair(int32_t left, int32_t right, Fixed amount) {
    if (left < 0 || right < 0 || kerning_ == kNullObject) return;
    PutPair(kerning_, static_cast<int16_t>(left), static_cast<int16_t>(right), amount);
    ++pairs_;
  }

  void SetWidth(int32_t code, Fixed width) {
    if (code == -1 || code >= maxChars_) return;
    if (const ObjRef character = FontGetChar(font_, code, nullptr, true)) PutReal(character, kTagWidth, 0, width);
  }

  void ApplyCharacter() {
    if (hasName_) code_ = CodeOfName(name_);
    if (hasWidth_) SetWidth(code_, Scaled(width_));
    hasName_ = hasWidth_ = pending_ = false;
    name_.clear();
  }

  void End() {
    state_ = kNone;
    count_ = 0;
  }

  // ---- AFM

  void AfmToken(int16_t kind, std::string_view text) {
    const bool number = kind == kTokenInteger || kind == kTokenReal;
    if (!number && kind != kTokenName) return;
    // A state waiting for its values takes the token first, so that a glyph named like a
    // keyword ("C", "N", "B") stays a glyph name.
    if (state_ != kNone) {
      ++count_;
      return Act(number, text);
    }
    if (number) return;
    if (text == "QlmMetricsFile") {
      recognised_ = true;
      ownFile_ = true;
      return;
    }
    if (text == "StartFontMetrics") {
      recognised_ = true;
      return;
    }
    State next = kNone;
    if (Wants(kMetricsKerning)) next = inKernPairs_ ? Find(kKernKeywords, text) : Find(kKernStarts, text);
    if (next == kNone && Wants(kMetricsWidths))
      next = inCharMetrics_ ? Find(kCharKeywords, text) : (text == "StartCharMetrics" ? kStartCharMetrics : kNone);
    if (next == kNone && text == "Ascender") next = kAscender;
    if (next == kNone && text == "Descender") next = kDescender;
    if (next == kNone && !inCharMetrics_ && !inKernPairs_) {
      bool structure = false;
      for (std::string_view word : kStructureWords) structure |= word == text;
      if (!structure) next = kOtherLine;
    }
    if (next == kNone) return;
    state_ = next;
    count_ = 0;
    Act(false, text);
  }

  void Act(bool number, std::string_view text) {
    const double value = number ? std::strtod(std::string(text).c_str(), nullptr) : 0;
    switch (state_) {
      case kStartKernPairs:
        if (count_ == 0) {
          inKernPairs_ = recognised_ = true;
        } else {
          End();
        }
        break;
      case kKP:
      case kKPX:
        if (count_ == 1) left_ = CodeOfName(text);
        if (count_ == 2) right_ = CodeOfName(text);
        if (count_ == 3) {
          amount_ = value;
          if (state_ == kKPX) {
            StorePair(left_, right_, Scaled(amount_));
            End();
          }
        } else if (count_ == 4) {
          StorePair(left_, right_, Scaled(amount_));
          End();
        }
        break;
      case kKPH:
        if (count_ == 1) End();
        break;
      case kEndKernPairs:
        inKernPairs_ = false;
        End();
        break;
      case kStartCharMetrics:
        if (count_ == 0) {
          inCharMetrics_ = recognised_ = true;
        } else {
          End();
        }
        break;
      case kC:
        if (count_ == 1) {
          if (pending_) ApplyCharacter();
          code_ = CodeOfValue(value);
          pending_ = true;
          End();
        }
        break;
      case kSkipOne:
        if (count_ == 1) End();
        break;
      case kWX:
        if (count_ == 1) {
          width_ = value;
          hasWidth_ = true;
          End();
        }
        break;
      case kSkipTwo:
        if (count_ == 2) End();
        break;
      case kN:
        if (count_ == 1) {
          name_ = text;
          hasName_ = true;
          End();
        }
        break;
      case kB:
        if (count_ == 3) End();
        break;
      case kEndCharMetrics:
        if (pending_ && hasWidth_) ApplyCharacter();
        inCharMetrics_ = false;
        End();
        break;
      case kAscender:
      case kDescender:
        if (count_ == 1) {
          (state_ == kAscender ? ascent_ : descent_) = Scaled(value);
          End();
        }
        break;
      case kOtherLine:
        lexer_.FlushToEOL();
        End();
        break;
      default:
        End();
        break;
    }
  }

  // ---- The program's own metrics file

  void Push(double value) {
    window_[0] = window_[1];
    window_[1] = window_[2];
    window_[2] = window_[3];
    window_[3] = value;
  }
  // The code of a text: its byte, or for a longer text its last byte above the one before.
  static double CodeOfText(std::string_view text) {
    if (text.empty()) return 0;
    const auto last = static_cast<uint8_t>(text.back());
    if (text.size() == 1) return last;
    // The last two bytes as a little-endian pair: the last one is the high byte.
    bytes::Reader pair(reinterpret_cast<const uint8_t*>(text.data() + text.size() - 2), 2);
    return pair.U16LE();
  }
  static double RadixValue(std::string_view text) {
    const size_t sign = text.find('#');
    const std::string base(text.substr(0, sign));
    const int radix = std::atoi(base.c_str());
    if (sign == std::string_view::npos || radix < 2 || radix > 36) Failure(kErrBadRadix, 0);
    const std::string digits(text.substr(sign + 1));
    char* end = nullptr;
    const double value = static_cast<double>(std::strtoul(digits.c_str(), &end, radix));
    if (digits.empty() || end == nullptr || *end != '\0') Failure(kErrBadRadix, 0);
    return value;
  }

  void OwnFileToken(int16_t kind, std::string_view text) {
    const double a = window_[1], b = window_[2], c = window_[3];
    switch (kind) {
      case kTokenInteger:
      case kTokenReal:
        return Push(std::strtod(std::string(text).c_str(), nullptr));
      case kTokenRadix:
        return Push(RadixValue(text));
      case kTokenString:
      case kTokenString2:
        if (!text.empty()) Push(CodeOfText(text));
        return;
      case kTokenName:
        break;
      default:
        return;
    }
    if (text == "width") {
      if (Wants(kMetricsWidths)) SetWidth(CodeOfValue(b), Scaled(c));
      return;
    }
    if (text == "kern") {
      if (Wants(kMetricsKerning)) StorePair(CodeOfValue(a), CodeOfValue(b), Scaled(c));
      return;
    }
    if (text == "akern") {
      if (Wants(kMetricsKerning)) StorePair(CodeOfValue(b), CodeOfValue(c), kFixedOne);
      return;
    }
    if (text == "emsquare") {
      if (c > 0) scale_ = FixedToDouble(TagReal(font_, kTagEm)) / c;
      return;
    }
    if (text == "ascent") ascent_ = Scaled(c);
    if (text == "descent") descent_ = Scaled(c);
    Push(CodeOfText(text));
  }

  ObjRef font_;
  uint32_t flags_;
  double scale_ = 0.125;
  int32_t maxChars_ = 0;
  ObjRef kerning_ = kNullObject;
  PSLexer lexer_;
  bool ownFile_ = false;
  bool recognised_ = false;
  bool inCharMetrics_ = false;
  bool inKernPairs_ = false;
  State state_ = kNone;
  int32_t count_ = 0;
  int32_t code_ = -1;
  std::string name_;
  double width_ = 0;
  bool pending_ = false, hasName_ = false, hasWidth_ = false;
  int32_t left_ = -1, right_ = -1;
  double amount_ = 0;
  Fixed ascent_ = kNotGiven;
  Fixed descent_ = kNotGiven;
  std::array<double, 4> window_{};
  int32_t pairs_ = 0;
};

// The font's ascent and descent, taken only when they make sense together.
bool SetAscentDescent(ObjRef font, Fixed ascent, Fixed descent) {
  const double a = FixedToDouble(ascent), d = FixedToDouble(descent);
  if (!(a + d > 12.5 && a + d < 1000 && a < 1000 && d < 1000 && a >= 0)) return false;
  PutReal(font, kTagAscent, 0, ascent);
  PutReal(font, kTagDescent, 0, descent);
  return true;
}

}  // namespace

bool AFMRead(ObjRef font, MStream* stream, uint32_t flags) {
  if (font == kNullObject || stream == nullptr) return false;
  EncodingSlotScope encoding(TagObject(font, kTagEncoding), kFontEncodingSlot);
  MetricsReader reader(font, flags);
  bool recognised = false;
  TryWithFrame(
      [&] {
        reader.Read(*stream);
        recognised = reader.Recognised();
      },
      [&](int16_t code, int32_t extra) {
        // The user's Cancel ends the import; anything else only means "not read".
        if (code == kErrNone && extra == kExtraCancel) Failure(code, extra);
      });
  if (!recognised) return false;
  if (flags & kMetricsAscentDescent) {
    const bool given = reader.Ascent() != kNotGiven && reader.Descent() != kNotGiven;
    const bool taken = given && SetAscentDescent(font, reader.Ascent(), -reader.Descent());
    if (!taken && !(flags & (kMetricsWidths | kMetricsKerning))) Failure(kErrAscentOutOfRange, 0);
  }
  return true;
}

}  // namespace fontio
