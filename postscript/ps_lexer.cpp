// The lexer's state machine over its class and transition tables.
#include "postscript/ps_lexer.h"

#include <array>

#include "postscript/ps_errors.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/stream_objects.h"

namespace {

enum Action : uint8_t { kAppend, kHex, kNothing, kString };
enum Move : uint8_t { kRun, kDrop, kSingle };

struct StateInfo {
  int16_t kind;
  Action action;
};

constexpr std::array<StateInfo, 20> kStates = [] {
  std::array<StateInfo, 20> states{};
#define LEXER_STATE(state, kind, action) states[state] = {kind, action};
#define LEXER_ROW(state, cells)
#define LEXER_CLASS(cls, chars)
#include "postscript/lexer_tables.inc"
#undef LEXER_STATE
#undef LEXER_ROW
#undef LEXER_CLASS
  return states;
}();

struct Cell {
  uint8_t next = 0;
  Move move = kDrop;
  bool star = false;
};

// Parses one row text of the transition table: 20 cells "<next><a|s|t>[*]".
constexpr std::array<Cell, 21> ParseRow(const char* text) {
  std::array<Cell, 21> row{};
  int column = 1;
  for (const char* p = text; *p != '\0' && column <= 20;) {
    while (*p == ' ') ++p;
    int next = 0;
    while (*p >= '0' && *p <= '9') next = next * 10 + (*p++ - '0');
    Cell cell;
    cell.next = static_cast<uint8_t>(next);
    cell.move = *p == 'a' ? kRun : *p == 't' ? kSingle : kDrop;
    ++p;
    if (*p == '*') {
      cell.star = true;
      ++p;
    }
    row[column++] = cell;
  }
  return row;
}

constexpr std::array<std::array<Cell, 21>, 20> kTransitions = [] {
  std::array<std::array<Cell, 21>, 20> rows{};
#define LEXER_STATE(state, kind, action)
#define LEXER_ROW(state, cells) rows[state] = ParseRow(cells);
#define LEXER_CLASS(cls, chars)
#include "postscript/lexer_tables.inc"
#undef LEXER_STATE
#undef LEXER_ROW
#undef LEXER_CLASS
  return rows;
}();

constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (auto& c : classes) c = 8;
#define LEXER_STATE(state, kind, action)
#define LEXER_ROW(state, cells)
#define LEXER_CLASS(cls, chars) \
  for (const char* p = chars; *p != '\0'; ++p) classes[static_cast<uint8_t>(*p)] = cls;
#include "postscript/lexer_tables.inc"
#undef LEXER_STATE
#undef LEXER_ROW
#undef LEXER_CLASS
  return classes;
}();

constexpr int16_t kSingleKinds[21] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 12};

// States of the tables that the machine treats specially.
constexpr int16_t kHexState = 9;
constexpr int16_t kCommentState = 11;

bool IsOctal(int c) { return c >= '0' && c <= '7'; }

// The value of a hex digit character (callers pass only classes 1, 4 and 5).
int HexValue(int c) { return c <= '9' ? c - 48 : (c & 0x47) - 7 - 48; }

}  // namespace

PSLexer::PSLexer() : buffer_(size_t(kLexBufferSize) + 1, '\0') { InitStates(nullptr, nullptr); }

void PSLexer::InitStates(PsTokenHandler handler, void* context) {
  machine_ = {};
  length_ = 0;
  buffer_[0] = '\0';
  token_ = {};
  token_.text = buffer_.data();
  token_.handler = handler;
  token_.context = context;
  ready_ = true;
}

int PSLexer::NextByte() {
  if (stream_ != nullptr) {
    uint8_t byte = 0;
    int32_t count = 1;
    stream_->Read(count, &byte);
    return count == 1 ? byte : -1;
  }
  if (text_count_ <= 0) return -1;
  --text_count_;
  return *text_++;
}

void PSLexer::Append(int c) {
  // A token longer than the buffer is refused; keeping only its tail would hand over a
  // corrupted name or string. A comment carries no data: past the buffer it is skipped to
  // its line end, and its first bytes are handed over.
  if (length_ >= kLexBufferSize) {
    if (machine_.state == kCommentState) return;
    Failure(kPsErrSyntax, 0);
  }
  buffer_[size_t(length_++)] = static_cast<char>(c);
}

void PSLexer::HandOver(int16_t kind) {
  token_.kind = kind;
  token_.length = static_cast<int16_t>(std::min(length_, int32_t{INT16_MAX}));
  buffer_[size_t(length_)] = '\0';
  token_.text = buffer_.data();
  // The text is emptied before the handler runs its course, so a failure in the handler
  // leaves no stale token behind.
  const int32_t handed = length_;
  length_ = 0;
  if (token_.handler != nullptr) {
    PSToken copy = token_;
    copy.length = static_cast<int16_t>(std::min(handed, int32_t{INT16_MAX}));
    token_.handler(&copy, token_.context);
    token_.handler = copy.handler;
  }
  length_ = 0;
  buffer_[0] = '\0';
}

void PSLexer::HexAction(int c) {
  if (c == '<') {
    machine_.hex_count = 0;
    machine_.hex_odd = false;
    length_ = 0;
    return;
  }
  if (c == '>') {
    if (machine_.hex_odd) length_ = machine_.hex_count + 1;
    machine_.hex_count = 0;
    machine_.hex_odd = false;
    HandOver(kTokenString);
    return;
  }
  const uint8_t cls = kClasses[size_t(c)];
  if (cls != 1 && cls != 4 && cls != 5) {
    // Any other character abandons the string.
    machine_.state = 0;
    machine_.hex_count = 0;
    machine_.hex_odd = false;
    length_ = 0;
    HandOver(kTokenNothing);
    return;
  }
  if (machine_.hex_count >= kLexBufferSize) Failure(kPsErrSyntax, 0);
  const int value = HexValue(c);
  // While a hex string is read its text counts the byte being built, so an abandoned
  // string is still handed over (as kind 0).
  if (!machine_.hex_odd) {
    buffer_[size_t(machine_.hex_count)] = static_cast<char>(value * 16);
    machine_.hex_odd = true;
    length_ = machine_.hex_count + 1;
  } else {
    buffer_[size_t(machine_.hex_count)] =
        static_cast<char>(static_cast<uint8_t>(buffer_[size_t(machine_.hex_count)]) + value);
    ++machine_.hex_count;
    machine_.hex_odd = false;
    length_ = machine_.hex_count;
  }
}

// An escape after a backslash: up to three octal digits give a byte; any other character
// ends the escape (r and t give carriage return and tab, others stand for themselves) and
// the digits collected before it are dropped. `c` holds the byte to store (or -1 at the
// end of the input); `store` says whether one is to be stored.
void PSLexer::ReadEscape(int& c, bool& store) {
  int value = 0;
  for (int digits = 0;;) {
    c = NextByte();
    if (c < 0) {
      store = false;
      return;
    }
    if (IsOctal(c)) {
      value = value * 8 + (c - '0');
      if (++digits == 3) {
        c = value & 0xFF;
        store = true;
        return;
      }
      continue;
    }
    c = c == 'r' ? 13 : c == 't' ? 9 : c;
    store = true;
    return;
  }
}

void PSLexer::ReadString() {
  int nesting = 1;
  bool ended = false;
  for (;;) {
    int c = NextByte();
    if (c < 0) break;
    if (c == '\\') {
      bool store = false;
      ReadEscape(c, store);
      if (c < 0) break;
      if (store) Append(c);
      continue;
    }
    if (c == '(') ++nesting;
    if (c == ')' && --nesting == 0) {
      ended = true;
      break;
    }
    Append(c);
  }
  machine_.state = 0;
  // A stream that ends inside a string is a syntax error: the string has no end.
  if (!ended && stream_ != nullptr) Failure(kPsErrSyntax, 0);
  HandOver(kTokenString);
}

void PSLexer::Run() {
  for (;;) {
    const int c = NextByte();
    if (c < 0) break;
    const uint8_t cls = kClasses[size_t(c)];
    machine_.previous = machine_.state;
    const Cell cell = kTransitions[size_t(machine_.state)][cls];
    // A hex string ends only at '>': any other character that is neither a hex digit nor
    // white space is a syntax error. A second '<' right after the first is the dictionary
    // mark "<<", which this subset reads as nothing.
    if (machine_.state == kHexState && cell.next == 0 && !(c == '<' && length_ == 0)) {
      Failure(kPsErrSyntax, 0);
    }
    machine_.state = cell.next;
    if ((cell.next == 0 || cell.star) && length_ > 0) {
      HandOver(kStates[size_t(machine_.previous)].kind);
    }
    switch (cell.move) {
      case kDrop: break;
      case kSingle:
        Append(c);
        HandOver(kSingleKinds[cls]);
        break;
      case kRun:
        switch (kStates[cell.next].action) {
          case kAppend: Append(c); break;
          case kHex: HexAction(c); break;
          case kNothing: break;
          case kString: ReadString(); break;
        }
        break;
    }
  }
}

void PSLexer::Analyze(MStream* stream) {
  Machine saved = machine_;
  stream_ = stream;
  struct Restore {
    PSLexer& lexer;
    ~Restore() { lexer.stream_ = nullptr; }
  } restore{*this};
  WithCleanupOnFailure([&] { Run(); },
                       [&] {
                         machine_ = saved;
                         length_ = 0;
                       });
  // A stream that ends inside a hex string is a syntax error. A token still pending at
  // the end of a stream is handed over, so a file that ends without a blank keeps its last
  // token.
  if (stream != nullptr && machine_.state == kHexState) {
    machine_ = {};
    length_ = 0;
    Failure(kPsErrSyntax, 0);
  }
  if (stream != nullptr && length_ > 0) {
    const int16_t kind = kStates[size_t(machine_.state)].kind;
    machine_ = {};
    HandOver(kind);
  }
  if (stream != nullptr) machine_ = {};
}

int32_t PSLexer::Write(int32_t& count, const void* data) {
  text_ = static_cast<const uint8_t*>(data);
  text_count_ = std::max(count, 0);
  const int32_t total = text_count_;
  struct Clear {
    PSLexer& lexer;
    ~Clear() {
      lexer.text_ = nullptr;
      lexer.text_count_ = 0;
    }
  } clear{*this};
  Analyze(nullptr);
  count = total - text_count_;
  return count;
}

int PSLexer::FlushToEOL() {
  length_ = 0;
  int c = NextByte();
  while (c == ' ' || c == '\t') c = NextByte();
  while (c >= 0 && c != '\n' && c != '\r') {
    if (c == '\\') {
      bool store = false;
      ReadEscape(c, store);
      if (c < 0) break;
      if (store) Append(c);
    } else {
      Append(c);
    }
    c = NextByte();
  }
  buffer_[size_t(length_)] = '\0';
  token_.length = static_cast<int16_t>(length_);
  return c < 0 ? -1 : c;
}

namespace {

PSLexer& LexerOf(ObjRef obj) {
  auto* lexer = dynamic_cast<PSLexer*>(StreamOfObject(obj).get());
  if (lexer == nullptr) Failure(kErrNoMethod, 0);
  return *lexer;
}

}  // namespace

void InstallLexerMethods() {
  DefineMethod(kClassPSLex, kMsgNew, [](uint32_t cls, MessageArgs) -> intptr_t {
    return NewStreamObject(static_cast<ClassId>(cls), std::make_shared<PSLexer>());
  });
  DefineMethod(kClassPSLex, kMsgInitStates, [](uint32_t self, MessageArgs a) -> intptr_t {
    LexerOf(self).InitStates(reinterpret_cast<PsTokenHandler>(a.Ptr<void>(0)), a.Ptr<void>(1));
    return 0;
  });
  DefineMethod(kClassPSLex, kMsgAnalyze, [](uint32_t self, MessageArgs a) -> intptr_t {
    const ObjRef stream = a.Obj(0);
    if (stream == kNullObject) {
      LexerOf(self).Analyze(nullptr);
    } else {
      StreamRef source = AsStream(stream);
      LexerOf(self).Analyze(source.get());
    }
    return 0;
  });
  DefineMethod(kClassPSLex, kMsgFlushToEOL, [](uint32_t self, MessageArgs) -> intptr_t {
    return LexerOf(self).FlushToEOL();
  });
}
