// The PostScript lexer: a table-driven state machine that splits text into tokens and hands
// each one at once to a token handler. It reads a whole stream (`Analyze`) or tokenises
// text written into it (`Write`, as into any stream).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/io/stream.h"

// Token kinds.
enum PsTokenKind : int16_t {
  kTokenNothing = 0,     // an abandoned hex string
  kTokenInteger = 1,
  kTokenRadix = 2,
  kTokenReal = 3,
  kTokenName = 4,        // executable name (also number-like texts that do not complete)
  kTokenLiteral = 5,
  kTokenComment = 6,
  kTokenString = 7,
  kTokenString2 = 8,
  kTokenOpenArray = 9,
  kTokenCloseArray = 10,
  kTokenOpenProc = 11,
  kTokenCloseProc = 12,
  kTokenEquals = 13,
  kTokenEqualsEquals = 14,
  kTokenResetProc = 15,  // not produced by the lexer; handlers use it to reset { } nesting
};

struct PSToken;
// Called once per token; the result is ignored by the lexer.
using PsTokenHandler = int (*)(PSToken* token, void* context);

// What a handler receives. The text is the lexer's buffer, zero-terminated; a handler may
// store another function in `handler` to receive the later tokens of the run.
struct PSToken {
  int16_t kind = 0;
  int16_t length = 0;
  const char* text = nullptr;
  PsTokenHandler handler = nullptr;
  void* context = nullptr;
};

// Text bytes a token may hold; a longer token is refused with failure 11200.
inline constexpr int32_t kLexBufferSize = 8192;

class PSLexer : public MStream {
 public:
  PSLexer();

  void InitStates(PsTokenHandler handler, void* context);
  // Runs the machine over the stream to its end (a token still pending there is handed
  // over), or over the written text when `stream` is null.
  void Analyze(MStream* stream);
  // Tokenises `count` bytes at once; `count` receives the bytes consumed.
  int32_t Write(int32_t& count, const void* data) override;
  // Collects the rest of the current line of the stream being analysed into the token
  // text (blanks before it skipped, string escapes applied) and answers the byte that ended
  // it: '\n', '\r', or -1 at the end of the input.
  int FlushToEOL();

  const PSToken& Token() const { return token_; }
  std::string_view TokenText() const { return {buffer_.data(), size_t(length_)}; }
  bool Ready() const { return ready_; }

 private:
  struct Machine {
    int16_t state = 0;
    int16_t previous = 0;
    int16_t hex_count = 0;
    bool hex_odd = false;
  };

  int NextByte();
  void Run();
  void Append(int c);
  void HandOver(int16_t kind);
  void HexAction(int c);
  void ReadString();
  void ReadEscape(int& c, bool& store);

  bool ready_ = false;
  Machine machine_;
  MStream* stream_ = nullptr;
  const uint8_t* text_ = nullptr;
  int32_t text_count_ = 0;
  int32_t length_ = 0;
  PSToken token_;
  std::string buffer_;
};

// Attaches the messages of the lexer's runtime class: New (a lexer object, a stream that
// tokenises what is written into it), InitStates (handler, context), Analyze (stream object
// or none) and FlushToEOL.
void InstallLexerMethods();
