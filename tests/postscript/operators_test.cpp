// The core operators, run as PostScript text through a fresh executive.
#include <string>

#include "postscript/ps_errors.h"
#include "postscript_fixture.h"

namespace {

class OperatorsTest : public PostScriptTest {};

struct Case {
  const char* text;
  const char* stack;
};

void ExpectStacks(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const RunResult r = PostScriptTest::Run(c.text);
    EXPECT_EQ(r.stack, c.stack) << c.text;
    EXPECT_EQ(r.failure, 0) << c.text;
  }
}

TEST_F(OperatorsTest, StackAndMarks) {
  ExpectStacks({
      {"1 2 3 3 1 roll", "int:3 int:1 int:2"},
      {"1 2 3 3 -1 roll", "int:2 int:3 int:1"},
      {"1 2 3 3 4 roll", "int:3 int:1 int:2"},
      {"1 2 3 3 -2000000000 roll", "int:3 int:1 int:2"},
      {"1 2 3 2 copy", "int:1 int:2 int:3 int:2 int:3"},
      {"1 2 0 copy", "int:1 int:2"},
      {"1 2 3 2 index", "int:1 int:2 int:3 int:1"},
      {"1 2 exch dup", "int:2 int:1 int:1"},
      {"mark 1 2 counttomark", "mark int:1 int:2 int:2"},
      {"0 mark 1 2 cleartomark", "int:0"},
      {"1 2 3 count", "int:1 int:2 int:3 int:3"},
      {"[ 1 2 ] length", "int:2"},
      {"null null eq null null ne", "bool:false bool:true"},
      {"2 array dup 0 get exch 1 get eq", "bool:true"},
  });
}

TEST_F(OperatorsTest, Arithmetic) {
  ExpectStacks({
      {"7 2 idiv -7 2 idiv -7 2 mod 7 -2 mod", "int:3 int:-3 int:-1 int:1"},
      {"2147483647 1 add", "int:-2147483648"},
      {"1 2 div 4 2 div", "real:0.5 real:2"},
      {"2.0 2.5", "int:2 real:2.5"},
      {"-2.5 round -2.7 truncate 3 neg -3 abs", "real:-2 real:-2 int:-3 int:3"},
      {"8 2 bitshift 8 -1 bitshift -1 -28 bitshift 1 31 bitshift 1 32 bitshift",
       "int:32 int:4 int:15 int:-2147483648 int:0"},
      {"5 3 and 5 3 or 5 3 xor 5 not true not", "int:1 int:7 int:6 int:-6 bool:false"},
      {"1 2 lt 2 2 le 3.5 3 gt (abc) (abd) lt", "bool:true bool:true bool:true bool:true"},
      {"16#7FFFFFFF 16#FFFFFFFF 2#101 8#17", "int:2147483647 int:-1 int:5 int:15"},
  });
  const RunResult sine = Run("30 sin");
  EXPECT_EQ(sine.stack.rfind("real:0.5000001", 0), 0u) << sine.stack << ": factor 0.0174533";
  EXPECT_NEAR(std::stod(Run("-1 0 atan").stack.substr(5)), 270.0, 1e-4);
  EXPECT_EQ(Run("1 1 atan").stack.rfind("real:45", 0), 0u);
}

TEST_F(OperatorsTest, IntegerDivisionRefusesWhatHasNoResult) {
  for (const char* text : {"1 0 idiv", "1 0 mod", "-2147483648 -1 idiv", "-2147483648 -1 mod"}) {
    const RunResult r = Run(std::string("9 ") + text + " 8");
    EXPECT_EQ(r.stack, "int:8") << text << ": the failure is absorbed, the stack cleared";
  }
}

TEST_F(OperatorsTest, StringsAndArrays) {
  ExpectStacks({
      {"(abc) 1 get", "int:98"},
      {"(abcdef) dup 2 3 getinterval 0 88 put", "str:97,98,88,100,101,102,"},
      {"3 string", "str:32,32,32,"},
      {"(abc) (xy) 1 exch putinterval", ""},
      {"(abcd) dup 1 (xy) putinterval", "str:97,120,121,100,"},
      {"[1 2 3] 1 2 getinterval", "[ int:2 int:3 ]"},
      {"1 2 3 3 array astore", "[ int:1 int:2 int:3 ]"},
      {"(ab) (xyz) copy", "str:97,98,122,"},
      {"[1 2] [7 8 9] copy", "[ int:1 int:2 int:9 ]"},
      {"2 array", "[ null null ]"},
      {"/abc length (hello) length", "int:3 int:5"},
      {"123 10 string cvs", "str:49,50,51,"},
      {"matrix", "[ int:1 int:0 int:0 int:1 int:0 int:0 ]"},
      {"StandardEncoding 65 get StandardEncoding 0 get", "lit:A lit:.notdef"},
      {"{ 1 } cvx /a cvx [1 2] cvx", "name:a { int:1 int:2 }"},
      {"1 type (a) type integertype arraytype", "int:148 int:58 int:148 int:59"},
  });
}

TEST_F(OperatorsTest, Dictionaries) {
  ExpectStacks({
      {"/x 5 def x", "int:5"},
      {"/d 10 dict def d /k 3 put d /k get d length", "int:3 int:1"},
      {"/d 1 dict def d begin /y 7 def end d /y known d /z known", "bool:true bool:false"},
      {"/q 1 def /q where exch pop /nope where", "bool:true bool:false"},
      {"/v 1 def /v 2 store v", "int:2"},
      {"/p 9 def /p load", "int:9"},
      {"countdictstack 1 dict begin countdictstack", "int:2 int:3"},
      {"save /x 1 def restore /x where", "bool:false"},
      {"save", "int:42"},
      {"save restore restore restore /y 3 def y", "int:3"},
      {"5 maxlength 1 internaldict systemdict eq", "int:4096 bool:true"},
      {"/F findfont /Encoding get length", "int:256"},
      {"/F 3 dict definefont pop FontDirectory /My_Font_Name get /F findfont length", "lit:F int:0"},
      {"/d 1 dict def d /a 1 put d /b 2 put 0 d { exch pop add } forall", "int:3"},
  });
}

TEST_F(OperatorsTest, Control) {
  ExpectStacks({
      {"{ 1 2 add } exec", "int:3"},
      {"{ 1 2 add }", "{ int:1 int:2 name:add }"},
      {"{ [ 1 ] }", "{ name:[ int:1 name:] }"},
      {"true { 1 } if false { 2 } if", "int:1"},
      {"false { 1 } { 2 } ifelse", "int:2"},
      {"0 3 { 1 add } repeat", "int:3"},
      {"1 1 3 { } for", "int:1 int:2 int:3"},
      {"3 -1 1 { } for", "int:3 int:2 int:1"},
      {"0 0.5 1 { } for", "real:0 real:0.5 real:1"},
      {"2147483646 1 2147483647 { } for", "int:2147483646 int:2147483647"},
      {"0 [1 2 3] { add } forall", "int:6"},
      {"(ab) { } forall", "int:97 int:98"},
      {"0 { 1 add dup 5 eq { stop } if } loop", ""},
      {"{ 0 { 1 add dup 5 eq { stop } if } loop } stopped", "int:5 bool:true"},
      {"{ 1 } stopped", "int:1 bool:false"},
      {"/f { 2 mul } bind def 3 f /f load 1 get", "int:6 op:mul"},
  });
}

}  // namespace
