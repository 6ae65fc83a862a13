#include "ui/framework/services/format_wide.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bytes/utf.h"

namespace ui::framework {
namespace {

enum class Length { None, Char, Short, Long, LongLong, Size, LongDouble, Wide };

struct Conversion {
  std::string flags;
  int width = -1;      // none
  int precision = -1;  // none
  Length length = Length::None;
};

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }

// A run of digits at `i` (advanced past it), held at `limit`; -1 when there is none.
int ReadCount(const char16_t* format, std::size_t& i, int limit) {
  if (format[i] < u'0' || format[i] > u'9') return -1;
  long long value = 0;
  while (format[i] >= u'0' && format[i] <= u'9') {
    value = std::min<long long>(value * 10 + (format[i] - u'0'), limit);
    ++i;
  }
  return static_cast<int>(value);
}

Length ReadLength(const char16_t* format, std::size_t& i) {
  switch (format[i]) {
    case u'h':
      ++i;
      if (format[i] != u'h') return Length::Short;
      ++i;
      return Length::Char;
    case u'l':
      ++i;
      if (format[i] != u'l') return Length::Long;
      ++i;
      return Length::LongLong;
    case u'I':
      if (format[i + 1] != u'6' || format[i + 2] != u'4') return Length::None;
      i += 3;
      return Length::LongLong;
    case u'z': ++i; return Length::Size;
    case u'L': ++i; return Length::LongDouble;
    case u'w': ++i; return Length::Wide;
    default: return Length::None;
  }
}

// The narrow printf conversion with its flags, width and precision, then `tail`.
std::string NarrowConversion(const Conversion& s, const char* tail) {
  std::string text = "%" + s.flags;
  if (s.width >= 0) text += std::to_string(s.width);
  if (s.precision >= 0) text += "." + std::to_string(s.precision);
  return text + tail;
}

template <typename T>
std::string Print(const std::string& conversion, T value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  std::snprintf(text.data(), text.size() + 1, conversion.c_str(), value);
#pragma GCC diagnostic pop
  return text;
}

void AppendAscii(std::u16string& out, const std::string& text) {
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
}

// A text within the precision, padded to the width with spaces (on the right with '-').
void AppendPadded(std::u16string& out, std::u16string_view text, const Conversion& s) {
  if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision)) text = text.substr(0, s.precision);
  const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
  const std::size_t pad = width > text.size() ? width - text.size() : 0;
  const bool left = s.flags.find('-') != std::string::npos;
  if (!left) out.append(pad, u' ');
  out.append(text);
  if (left) out.append(pad, u' ');
}

std::u16string WideText(const char16_t* text) { return text != nullptr ? std::u16string(text) : u"(null)"; }
std::u16string NarrowText(const char* text) { return bytes::Utf8ToUtf16(text != nullptr ? text : "(null)"); }

}  // namespace

int FormatWideN(char16_t* buffer, std::size_t size, const char16_t* format, ...) {
  if (buffer == nullptr || size == 0) return -1;
  // Nothing beyond the buffer is kept, so widths and precisions larger than it change nothing
  // but the work: they are held at its size.
  const int limit = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
  std::u16string out;
  va_list args;
  va_start(args, format);
  std::size_t i = 0;
  while (format != nullptr && format[i] != 0 && out.size() < size) {
    if (format[i] != u'%') {
      out.push_back(format[i++]);
      continue;
    }
    const std::size_t start = i++;
    Conversion s;
    while (IsFlag(format[i])) s.flags.push_back(static_cast<char>(format[i++]));
    if (format[i] == u'*') {
      ++i;
      const int width = va_arg(args, int);
      if (width < 0) s.flags.push_back('-');
      s.width = width == INT_MIN ? limit : std::min(width < 0 ? -width : width, limit);
    } else {
      s.width = ReadCount(format, i, limit);
    }
    if (format[i] == u'.') {
      ++i;
      if (format[i] == u'*') {
        ++i;
        const int precision = va_arg(args, int);
        s.precision = precision < 0 ? -1 : std::min(precision, limit);
      } else {
        s.precision = std::max(ReadCount(format, i, limit), 0);
      }
    }
    s.length = ReadLength(format, i);
    const char16_t conversion = format[i];
    if (conversion == 0) {
      out.append(format + start, i - start);
      break;
    }
    ++i;
    switch (conversion) {
      case u'%': out.push_back(u'%'); break;
      case u'd':
      case u'i': {
        long long value = 0;
        switch (s.length) {
          case Length::Char: value = static_cast<signed char>(va_arg(args, int)); break;
          case Length::Short: value = static_cast<short>(va_arg(args, int)); break;
          case Length::Long: value = va_arg(args, long); break;
          case Length::LongLong: value = va_arg(args, long long); break;
          case Length::Size: value = va_arg(args, std::ptrdiff_t); break;
          default: value = va_arg(args, int); break;
        }
        AppendAscii(out, Print(NarrowConversion(s, "lld"), value));
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        unsigned long long value = 0;
        switch (s.length) {
          case Length::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          case Length::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Length::Long: value = va_arg(args, unsigned long); break;
          case Length::LongLong: value = va_arg(args, unsigned long long); break;
          case Length::Size: value = va_arg(args, std::size_t); break;
          default: value = va_arg(args, unsigned); break;
        }
        const char tail[] = {'l', 'l', static_cast<char>(conversion), 0};
        AppendAscii(out, Print(NarrowConversion(s, tail), value));
        break;
      }
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A': {
        if (s.length == Length::LongDouble) {
          const char tail[] = {'L', static_cast<char>(conversion), 0};
          AppendAscii(out, Print(NarrowConversion(s, tail), va_arg(args, long double)));
        } else {
          const char tail[] = {static_cast<char>(conversion), 0};
          AppendAscii(out, Print(NarrowConversion(s, tail), va_arg(args, double)));
        }
        break;
      }
      case u'p': AppendAscii(out, Print(NarrowConversion(s, "p"), va_arg(args, void*))); break;
      case u's':
      case u'S': {
        const bool wide = conversion == u's' ? s.length != Length::Short
                                             : s.length == Length::Long || s.length == Length::Wide;
        if (wide) AppendPadded(out, WideText(va_arg(args, const char16_t*)), s);
        else AppendPadded(out, NarrowText(va_arg(args, const char*)), s);
        break;
      }
      case u'c':
      case u'C': {
        const bool wide = conversion == u'c' ? s.length != Length::Short
                                             : s.length == Length::Long || s.length == Length::Wide;
        const int value = va_arg(args, int);
        const char16_t unit = wide ? static_cast<char16_t>(value) : static_cast<char16_t>(value & 0xFF);
        s.precision = -1;
        AppendPadded(out, std::u16string_view(&unit, 1), s);
        break;
      }
      default:
        // %n and anything unknown stand as they are; no argument is taken.
        out.append(format + start, i - start);
        break;
    }
  }
  va_end(args);
  if (out.size() < size) {
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = 0;
    return static_cast<int>(out.size());
  }
  // Cut to fit without leaving the first half of a surrogate pair at the end.
  std::size_t kept = size - 1;
  if (kept > 0 && out[kept - 1] >= 0xD800 && out[kept - 1] <= 0xDBFF) --kept;
  std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kept), buffer);
  buffer[kept] = 0;
  return -1;
}

}  // namespace ui::framework
