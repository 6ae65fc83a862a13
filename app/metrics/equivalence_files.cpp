/*
 * Turns rows of metric and kerning classes into file text and reads such text back into rows. Both
 * readers pass the bytes through `Tokenise`, whose callback advances a small state machine; a
 * `finish` step then checks the collected item before it reaches the rows. Metric offsets in units
 * mode are converted in both directions with the current em scale, so that scale must be set
 * before writing or reading. The file functions at the end only add whole-file input and output
 * around these conversions.
 */
#include "app/metrics/equivalence_files.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "bytes/safe_replace.h"
#include "bytes/text_conversion.h"
#include "bytes/utf.h"
#include "bytes/whole_file.h"
#include "postscript/ps_lexer.h"
#include "runtime/io/memory_streams.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/fixed.h"

namespace app::metrics {
namespace {

constexpr char kEnd = '\r';

// Unit offsets pass through 16.16 on both sides, as the document stores them.
double ShownToStored(double shown) { return FixedToDouble(InternalToFontUnits(DoubleToFixed(shown))); }
double StoredToShown(double stored) { return FixedToDouble(FontToInternalUnits(DoubleToFixed(stored))); }

void AppendFixed6(std::string& out, double value) {
  // The buffer is ample, because values that came through 16.16 have at most five digits before
  // the point: -32768.000000 takes 13 characters. 12.5 is written as 12.500000, with a point in
  // any locale.
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
  out.append(digits, result.ptr);
}

std::optional<int64_t> IntegerOf(std::string_view text) {
  // `std::from_chars` does not accept a leading plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole token must be a number in range: an empty text, "12x" and a value beyond 64 bits all
  // give no result.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> RealOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// A flags field that does not fit 32 bits can hold no valid flags: it reads as all bits.
int32_t FlagsOf(int64_t value) {
  // Values up to 4294967295 are accepted as unsigned and keep their bit pattern. The -1 given for
  // the rest has bits outside both flag masks, so the item is dropped when it is checked.
  return value < INT32_MIN || value > UINT32_MAX ? -1 : static_cast<int32_t>(static_cast<uint32_t>(value));
}

bool IsString(int16_t kind) { return kind == kTokenString || kind == kTokenString2; }

std::string AsUtf8(std::string text, std::optional<std::string> (*convert)(std::string_view)) {
  // Text that is already valid UTF-8 wins over the older encoding: the bytes C3 A9 stay one "é",
  // while a lone E9 is invalid and goes through the conversion.
  if (bytes::IsValidUtf8(text)) return text;
  std::optional<std::string> converted = convert(text);
  return converted ? std::move(*converted) : std::string();
}

// Runs `on_token(kind, text)` over every token of the bytes.
template <class OnToken>
void Tokenise(std::span<const std::uint8_t> bytes, OnToken& on_token) {
  std::shared_ptr<HeapStream> stream = HeapStream::Holding(bytes);
  PSLexer lexer;
  // The lexer takes a plain function and a context pointer, so the handler travels as the context.
  // The text is a view into the current token; handlers copy whatever they keep.
  lexer.InitStates(
      [](PSToken* token, void* context) {
        (*static_cast<OnToken*>(context))(token->kind,
                                          std::string_view(token->text, static_cast<size_t>(token->length)));
        return 0;
      },
      &on_token);
  lexer.Analyze(stream.get());
}

bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& out) {
  return bytes::ReadWholeFile(path, &out, kEquFileLimit);
}

}  // namespace

std::string EquFileString(std::string_view text) {
  std::string out = "(";
  for (char c : text) {
    // The text `a(b` becomes `(a\(b)`; without the backslash the inner parenthesis would be read
    // as the start of a nested one.
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  out += ')';
  return out;
}

std::string MetricEquFileText(std::span<const MetricEquRow> rows) {
  std::string out = "MetricEquData";
  out += kEnd;
  for (const MetricEquRow& row : rows) {
    // Offsets outside units mode are not scaled but still pass through 16.16, so both kinds are
    // written with the same precision. A percent row with offset 12.5 and flags 0x402 gives `(A)
    // 12.500000 1026 (B) NewEquItem`.
    const double offset = (row.flags & kMetEquUnits) ? ShownToStored(row.offset)
                                                     : FixedToDouble(DoubleToFixed(row.offset));
    out += EquFileString(row.base);
    out += ' ';
    AppendFixed6(out, offset);
    out += ' ' + std::to_string(static_cast<long>(row.flags)) + ' ';
    out += EquFileString(row.members);
    out += " NewEquItem";
    out += kEnd;
  }
  out += "MetricEquDataEnd";
  out += kEnd;
  out += kEnd;
  return out;
}

std::string KernEquFileText(std::span<const KernEquRow> rows) {
  std::string out;
  // Both sections list the same rows in the same order, because the reader joins the two sides by
  // position alone.
  for (int section = 1; section <= 2; ++section) {
    const std::string name = "KernEquData" + std::to_string(section);
    out += name;
    out += kEnd;
    for (const KernEquRow& row : rows) {
      const bool first = section == 1;
      // The two zeros fill the places that a metric item uses for base and offset; the reader
      // steps over them. A side with flag 0x200 and text AB becomes `0 0 512 (AB) NewEquItem`.
      out += "0 0 " + std::to_string(static_cast<long>(first ? row.first_flags : row.second_flags)) + ' ';
      out += EquFileString(first ? row.first : row.second);
      out += " NewEquItem";
      out += kEnd;
    }
    out += name + "End";
    out += kEnd;
    out += kEnd;
  }
  return out;
}

void ReadMetricEquText(std::span<const std::uint8_t> bytes, const GlyphCodeText& code_text,
                       std::vector<MetricEquRow>& rows) {
  // State 0 waits for the section name, 1 for an item or the section's end, 2 for the offset, 3
  // for the flags, 4 for the members and 5 for the closing name; 6 ignores the rest of the file. A
  // token that does not fit leaves the state as it is.
  int state = 0;
  MetricEquRow item;
  auto finish = [&] {
    // A text that cannot be converted to UTF-8 becomes empty, which drops the item.
    item.base = AsUtf8(std::move(item.base), &bytes::WindowsLatin1ToUtf8);
    item.members = AsUtf8(std::move(item.members), &bytes::WindowsLatin1ToUtf8);
    if (item.base.empty() || item.members.empty()) return;
    // One bit outside the mask drops the whole item: 0x402 passes, while 0x2402 with the working
    // mark does not.
    if (item.flags & ~kMetEquFileBits) return;
    // The conversion has to wait until here, because the offset precedes the flags in the file and
    // only they tell whether it is in units.
    if (item.flags & kMetEquUnits) item.offset = StoredToShown(item.offset);
    rows.push_back(std::move(item));
  };
  auto on_token = [&](int16_t kind, std::string_view text) {
    const bool is_name = kind == kTokenName;
    switch (state) {
      case 0:
        if (is_name && text == "MetricEquData") state = 1;
        break;
      case 1:
        if (IsString(kind)) {
          item = {};
          item.base = std::string(text);
          state = 2;
        } else if (kind == kTokenInteger) {
          item = {};
          // A code out of range leaves the base empty. The state still moves on, so the rest of
          // the item is consumed in step and the item is dropped only at its end.
          if (std::optional<int64_t> code = IntegerOf(text); code && *code >= INT32_MIN && *code <= INT32_MAX) {
            item.base = code_text ? code_text(static_cast<int32_t>(*code)) : std::string();
            // A base longer than 8 bytes is cleared as well, with the same effect.
            if (item.base.size() > 8) item.base.clear();
          }
          state = 2;
        } else if (is_name && text == "MetricEquDataEnd") {
          state = 6;
        }
        break;
      case 2:
        if (kind == kTokenReal || kind == kTokenInteger) {
          if (std::optional<double> value = RealOf(text)) {
            item.offset = *value;
            state = 3;
          }
        }
        break;
      case 3:
        if (kind == kTokenInteger) {
          if (std::optional<int64_t> value = IntegerOf(text)) {
            item.flags = FlagsOf(*value);
            state = 4;
          }
        }
        break;
      case 4:
        if (IsString(kind)) {
          item.members = std::string(text);
          state = 5;
        }
        break;
      case 5:
        if (is_name && text == "NewEquItem") {
          finish();
          state = 1;
        }
        break;
      default:
        break;
    }
  };
  Tokenise(bytes, on_token);
}

void ReadKernEquText(std::span<const std::uint8_t> bytes, std::vector<KernEquRow>& rows) {
  // State 0 waits for the first section, 2 for an item or the section's end, 3 for the second
  // number, 4 for the flags, 5 for the text and 6 for the closing name. State 1 lies between the
  // sections and 7 ends the reading. Both sections share states 2 to 6, and `first_section` tells
  // them apart.
  int state = 0;
  bool first_section = true;
  // Completion starts after the rows the caller already had, so those are never altered.
  size_t to_complete = rows.size();
  int32_t flags = 0;
  std::string text;
  auto valid = [](int32_t f, const std::string& t) { return !t.empty() && (f & ~kKernEquLinkAll) == 0; };
  auto finish = [&] {
    text = AsUtf8(std::move(text), &bytes::MacRomanToUtf8);
    if (first_section) {
      KernEquRow row;
      if (valid(flags, text)) {
        row.first_flags = flags;
        row.first = text;
      }
      rows.push_back(std::move(row));
      return;
    }
    // Items of the second section beyond the number of rows from the first have no partner and are
    // ignored.
    if (to_complete >= rows.size()) return;
    KernEquRow& row = rows[to_complete];
    if (!valid(row.first_flags, row.first) || !valid(flags, text)) {
      // The index stays where it is, because the next row slides into the gap. If the second of
      // rows A, B and C is erased, C moves to index 1 and the third item completes it.
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(to_complete));
      return;
    }
    row.second_flags = flags;
    row.second = text;
    ++to_complete;
  };
  auto on_token = [&](int16_t kind, std::string_view token) {
    const bool is_name = kind == kTokenName;
    switch (state) {
      case 0:
        if (is_name && token == "KernEquData1") state = 2;
        break;
      case 1:
        if (is_name && token == "KernEquData2") {
          first_section = false;
          state = 2;
        }
        break;
      case 2:
        // The first two fields are checked for their kind only; their values are not used.
        if (kind == kTokenInteger || IsString(kind)) {
          state = 3;
        } else if (is_name && first_section && token == "KernEquData1End") {
          state = 1;
        } else if (is_name && !first_section && token == "KernEquData2End") {
          state = 7;
        }
        break;
      case 3:
        if (kind == kTokenInteger || kind == kTokenReal) state = 4;
        break;
      case 4:
        if (kind == kTokenInteger) {
          if (std::optional<int64_t> value = IntegerOf(token)) {
            flags = FlagsOf(*value);
            state = 5;
          }
        }
        break;
      case 5:
        if (IsString(kind)) {
          text = std::string(token);
          state = 6;
        }
        break;
      case 6:
        if (is_name && token == "NewEquItem") {
          finish();
          state = 2;
        }
        break;
      default:
        break;
    }
  };
  Tokenise(bytes, on_token);
}

bool WriteEquFile(const std::string& path, std::string_view text, int* error) {
  return bytes::ReplaceFile(
      path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool ImportMetricEquFile(const std::string& path, const GlyphCodeText& code_text,
                         std::vector<MetricEquRow>& rows) {
  std::vector<std::uint8_t> data;
  if (!ReadBytes(path, data)) return false;
  // The rows are touched only after the whole file has been read, so a read failure leaves them as
  // they were.
  ReadMetricEquText(data, code_text, rows);
  return true;
}

bool ImportKernEquFile(const std::string& path, std::vector<KernEquRow>& rows) {
  std::vector<std::uint8_t> data;
  if (!ReadBytes(path, data)) return false;
  // Kerning items carry no offset, so unlike the metric import this does not depend on the em
  // scale.
  ReadKernEquText(data, rows);
  return true;
}

}  // namespace app::metrics
