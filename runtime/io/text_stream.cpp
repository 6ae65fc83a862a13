// Text on byte streams.
#include "runtime/io/text_stream.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "runtime/core/failure.h"
#include "runtime/io/io_context.h"

namespace {

// Formatted texts are held in buffers that grow in steps of this size.
constexpr size_t kPrintfStep = 260;
constexpr int32_t kCopyPiece = 260;

}  // namespace

int LineEndModeForKind(int kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
  }
}

void SelectLineEndMode(int kind) { Io().line_end_mode = LineEndModeForKind(kind); }
void SetLineEndMode(int mode) { Io().line_end_mode = mode; }
int GetLineEndMode() { return Io().line_end_mode; }

std::string TranslateLineEnds(std::string_view format) {
  std::string out;
  out.reserve(format.size() + 8);
  for (char c : format) {
    if (c != '\r' || Io().line_end_mode == 0) {
      out += c;
    } else if (Io().line_end_mode == 1) {
      out += "\r\n";
    } else {
      out += '\n';
    }
  }
  return out;
}

int32_t StreamPrintf(MStream& s, const char* format, ...) {
  try {
    std::string translated;
    if (Io().line_end_mode != 0) {
      translated = TranslateLineEnds(format);
      format = translated.c_str();
    }
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (needed < 0) {
      va_end(again);
      return 0;
    }
    // The smallest buffer of the 260-byte ladder that holds the text.
    size_t size = ((size_t(needed) + kPrintfStep - 1) / kPrintfStep) * kPrintfStep;
    std::string text(std::max(size, kPrintfStep) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    int32_t count = needed;
    if (count > 0) s.Write(count, text.data());
    return count;
  } catch (const std::bad_alloc&) {
    return 0;  // a text that cannot be held is dropped
  }
}

void StreamWriteNewline(MStream& s) {
  switch (Io().line_end_mode) {
    case 1: StreamWriteCString(s, "\r\n"); break;
    case 2: StreamPutByte(s, '\n'); break;
    default: StreamPutByte(s, '\r'); break;
  }
}

bool StreamPutByte(MStream& s, uint8_t byte) {
  int32_t count = 1;
  s.Write(count, &byte);
  return count == 1;
}

void StreamPutByteChecked(MStream& s, uint8_t byte) {
  if (!StreamPutByte(s, byte)) Failure(kErrShortWrite, 0);
}

int32_t StreamGetByte(MStream& s) {
  uint8_t byte = 0;
  int32_t count = 1;
  bool failed = s.Read(count, &byte);
  if (failed || count != 1) return -1;
  return byte;
}

uint8_t StreamGetByteChecked(MStream& s) {
  int32_t b = StreamGetByte(s);
  if (b < 0) {
    Failure(kErrNothingToRead, 0);
    return 0;
  }
  return static_cast<uint8_t>(b);
}

void StreamWriteCString(MStream& s, std::string_view text) {
  int32_t count = static_cast<int32_t>(text.size());
  if (count == 0) return;
  s.Write(count, text.data());
  if (count < static_cast<int32_t>(text.size())) Failure(kErrShortWrite, 0);
}

void StreamWriteCStringZ(MStream& s, std::string_view text) {
  StreamWriteCString(s, text);
  StreamPutByteChecked(s, 0);
}

void StreamWritePString(MStream& s, std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);  // the length must fit its byte
  StreamPutByteChecked(s, static_cast<uint8_t>(text.size()));
  StreamWriteCString(s, text);
}

void StreamWritePSString(MStream& s, std::string_view text, bool parenthesised) {
  std::string body;
  body.reserve(text.size() * 4);
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (c < 32 || c > 128) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      body += octal;
    } else {
      if (c == '(' || c == ')' || c == '\\') body += '\\';
      body += ch;
    }
  }
  // The whole body, however long: a text is never cut.
  if (parenthesised) StreamPutByteChecked(s, '(');
  StreamWriteCString(s, body);
  if (parenthesised) StreamPutByteChecked(s, ')');
}

int16_t StreamReadLine(MStream& s, std::string& line) {
  line.clear();
  for (;;) {
    uint8_t c = 0;
    int32_t count = 1;
    bool failed = s.Read(count, &c);
    if (failed || count != 1) return 1;
    if (c == '\r' || c == '\n') return 0;
    line += static_cast<char>(c);
  }
}

bool StreamCopyBytes(MStream& s, MStream* t, int32_t n) {
  static char copy_buffer[kCopyPiece];
  while (n > 0) {
    int32_t piece = std::min(n, kCopyPiece);
    int32_t count = piece;
    s.Read(count, copy_buffer);
    if (t != nullptr) {
      if (count < piece) return false;
      count = piece;
      t->Write(count, copy_buffer);
    }
    if (count < piece) return false;
    n -= piece;
  }
  return true;
}

bool StreamCopyRest(MStream& s, MStream* t) {
  return StreamCopyBytes(s, t, MStreamGetEnd(s) - MStreamGetPosition(s));
}
