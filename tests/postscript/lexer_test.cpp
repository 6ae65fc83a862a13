// The lexer's tokens, kinds and limits.
#include "postscript/ps_lexer.h"

#include <string>
#include <vector>

#include "postscript/ps_errors.h"
#include "postscript_fixture.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"

namespace {

struct Seen {
  int16_t kind;
  std::string text;
  bool operator==(const Seen&) const = default;
};

int Collect(PSToken* token, void* context) {
  static_cast<std::vector<Seen>*>(context)->push_back(
      {token->kind, std::string(token->text, size_t(token->length))});
  return 0;
}

std::vector<Seen> Tokens(std::string_view text) {
  HeapStream stream;
  int32_t n = static_cast<int32_t>(text.size());
  stream.Write(n, text.data());
  stream.SetPosition(0);
  std::vector<Seen> seen;
  PSLexer lexer;
  lexer.InitStates(Collect, &seen);
  lexer.Analyze(&stream);
  return seen;
}

std::string Describe(const std::vector<Seen>& tokens) {
  std::string out;
  for (const Seen& t : tokens) out += std::to_string(t.kind) + ":" + t.text + " ";
  return out;
}

TEST(Lexer, TokenKinds) {
  struct Case {
    const char* text;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {"12 34.5 /abc def %x\n", {{1, "12"}, {3, "34.5"}, {5, "abc"}, {4, "def"}, {6, "%x"}}},
      {"16#FF 36#Z ", {{2, "16#FF"}, {2, "36#Z"}}},
      {"1.5+3 ", {{3, "1.5+3"}}},
      {"- . ", {{1, "-"}, {3, "."}}},
      {"1E ", {{4, "1E"}}},
      {"(a(b)c)", {{7, "a(b)c"}}},
      {"(\\101)", {{7, "A"}}},
      {"(\\12x)", {{7, "x"}}},
      {"(a\\nb)", {{7, "anb"}}},
      {"(\\r\\t)", {{7, "\r\t"}}},
      {"<48 65 6C6C 6F>", {{7, "Hello"}}},
      {"<4>", {{7, "\x40"}}},
      {"a=b ", {{4, "a"}, {4, "b"}}},
      {"= ", {{13, "="}}},
      {"=== ", {{14, "=="}}},
      {"x>y ", {{4, "x"}, {4, "y"}}},
      {"[1 2] ", {{9, "["}, {1, "1"}, {1, "2"}, {10, "]"}}},
      {"{x} ", {{11, "{"}, {4, "x"}, {12, "}"}}},
      {"//name ", {{5, "/name"}}},
      {"a\x80"
       "b ",
       {{4, "a"}, {4, "b"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.text), c.expected) << c.text << " gave " << Describe(Tokens(c.text));
  }
}

TEST(Lexer, ATokenPendingAtTheEndOfAStreamIsHandedOver) {
  EXPECT_EQ(Tokens("1 add"), (std::vector<Seen>{{1, "1"}, {4, "add"}}));
  EXPECT_EQ(Tokens("1 %note"), (std::vector<Seen>{{1, "1"}, {6, "%note"}}));
}

// Strings without their end and hex strings holding other characters are syntax errors;
// the dictionary mark "<<" is not a hex string.
TEST(Lexer, UnfinishedAndMalformedStringsAreSyntaxErrors) {
  const char* const refused[] = {"(open", "1 (a(b)", "(a\\", "<4z>",   "<4G> 1",
                                 "<4<",   "<4a",     "<",    "x <48 6"};
  for (const char* text : refused) {
    int16_t code = 0;
    TryWithFrame([&] { Tokens(text); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, kPsErrSyntax) << text;
  }
  EXPECT_EQ(Tokens("<< /a 1 >> "), (std::vector<Seen>{{5, "a"}, {1, "1"}}));
  EXPECT_EQ(Tokens("<4 8\n6 9> "), (std::vector<Seen>{{7, "Hi"}}));
}

// A comment longer than the token buffer is skipped to its line end; what follows is read.
TEST(Lexer, LongCommentsAreSkipped) {
  const std::string body(3 * kLexBufferSize, 'c');
  const auto tokens = Tokens("%" + body + "\n1 2");
  ASSERT_EQ(tokens.size(), 3u) << Describe(tokens);
  EXPECT_EQ(tokens[0].kind, kTokenComment);
  EXPECT_EQ(tokens[0].text, "%" + body.substr(0, kLexBufferSize - 1));
  EXPECT_EQ(tokens[1], (Seen{1, "1"}));
  EXPECT_EQ(tokens[2], (Seen{1, "2"}));
}

TEST(Lexer, WrittenTextKeepsItsPendingTokenForTheNextWrite) {
  std::vector<Seen> seen;
  PSLexer lexer;
  lexer.InitStates(Collect, &seen);
  int32_t n = 4;
  lexer.Write(n, "ab c");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(seen, (std::vector<Seen>{{4, "ab"}}));
  n = 2;
  lexer.Write(n, "d\n");
  EXPECT_EQ(seen, (std::vector<Seen>{{4, "ab"}, {4, "cd"}}));
}

class LexerObjectTest : public PostScriptTest {};

TEST_F(LexerObjectTest, TheRuntimeClassTokenisesWrittenText) {
  OwnedRef lexer(Retain(static_cast<ObjRef>(SendToClass(kClassPSLex, kMsgNew))));
  std::vector<Seen> seen;
  Send(lexer, kMsgInitStates, reinterpret_cast<void*>(&Collect), &seen);
  int32_t n = 9;
  Send(lexer, kMsgMStreamWrite, &n, "/a 16#10\n");
  EXPECT_EQ(seen, (std::vector<Seen>{{5, "a"}, {2, "16#10"}}));
}

TEST(Lexer, TokensLongerThanTheBufferAreRefused) {
  const std::string name(9000, 'n');
  int16_t code = 0;
  std::vector<Seen> seen;
  TryWithFrame([&] { seen = Tokens(name + " x"); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kPsErrSyntax) << "a long name is not cut to its tail";
  code = 0;
  TryWithFrame([&] { Tokens("(" + name + ")"); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kPsErrSyntax);
  code = 0;
  TryWithFrame([&] { Tokens("<" + std::string(2 * 8193, 'A') + ">"); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kPsErrSyntax);
  EXPECT_EQ(Tokens(std::string(8192, 'm') + " ").at(0).text.size(), 8192u);
}

TEST(Lexer, FlushToEndOfLineCollectsTheRestOfTheLine) {
  HeapStream stream;
  const std::string text = "Comment   rest of (line)\\101\nnext";
  int32_t n = static_cast<int32_t>(text.size());
  stream.Write(n, text.data());
  stream.SetPosition(0);
  struct Context {
    PSLexer* lexer;
    std::string line;
    int end = 0;
  } context;
  PSLexer lexer;
  context.lexer = &lexer;
  lexer.InitStates(
      [](PSToken* token, void* c) -> int {
        auto* ctx = static_cast<Context*>(c);
        if (std::string_view(token->text) == "Comment") {
          ctx->end = ctx->lexer->FlushToEOL();
          ctx->line = std::string(ctx->lexer->TokenText());
        }
        return 0;
      },
      &context);
  lexer.Analyze(&stream);
  EXPECT_EQ(context.line, "rest of (line)A");
  EXPECT_EQ(context.end, '\n');
}

}  // namespace
