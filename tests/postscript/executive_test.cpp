// Runs, the token handler's failure rules, limits and the restricted operator set.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "postscript/executive_state.h"
#include "postscript/ps_errors.h"
#include "postscript/xstack.h"
#include "runtime/io/progress_service.h"
#include "postscript_fixture.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace {

class ExecutiveTest : public PostScriptTest {
 protected:
  void TearDown() override {
    SetPostScriptDataFolder({});
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // A private data folder holding the given files.
  std::filesystem::path DataFolder(std::initializer_list<std::pair<const char*, const char*>> files) {
    char pattern[] = "/tmp/psdataXXXXXX";
    folder_ = mkdtemp(pattern);
    for (const auto& [name, text] : files) std::ofstream(folder_ / name) << text;
    SetPostScriptDataFolder(folder_);
    return folder_;
  }

  std::filesystem::path folder_;
};

TEST_F(ExecutiveTest, FailuresOfATokenClearTheStackAndTheRunGoesOn) {
  EXPECT_EQ(Run("1 2 undefinedname 3").stack, "int:3");
  const RunResult lone = Run("1 2 } 3");
  EXPECT_EQ(lone.failure, kPsErrNoMark) << "a lone } ends the run";
  EXPECT_EQ(lone.stack, "");
  EXPECT_EQ(Run("1 ] 2").failure, kPsErrNoMark);
  EXPECT_EQ(Run("37#1").failure, kPsErrType) << "a bad radix ends the run";
}

// A text that ends inside a procedure, a string or a hex string, or whose hex string holds
// another character, ends its run with a syntax error whatever the error budget.
TEST_F(ExecutiveTest, UnfinishedTextIsASyntaxError) {
  const char* const refused[] = {"{ 1 2", "1 { 2 { 3 } ", "1 (abc", "<4z> 7", "<4a", "7 <"};
  for (const char* text : refused) {
    EXPECT_EQ(Run(text).failure, kPsErrSyntax) << text;
    EXPECT_EQ(Run(text, false, 200000, 5).failure, kPsErrSyntax) << text;
  }
  EXPECT_EQ(Run("{ 1 2 } (a) <61> 7").stack, "{ int:1 int:2 } str:97, str:97, int:7");
}

TEST_F(ExecutiveTest, StackCapacities) {
  std::string pushes;
  for (int i = 0; i < 501; ++i) pushes += "1 ";
  EXPECT_EQ(Run(pushes + "count").stack, "int:0") << "the 501st push fails, the stack clears";
  std::string begins;
  for (int i = 0; i < 19; ++i) begins += "1 dict begin ";
  EXPECT_EQ(Run(begins + "countdictstack").stack, "int:20");
  const RunResult ends = Run("end 5");
  EXPECT_EQ(ends.stack, "int:5") << "end with only the base dictionaries raises 1008, absorbed";
}

TEST_F(ExecutiveTest, ErrorBudgetAbsorbsOneFewerThanItsSizeInEveryRun) {
  std::string failures;
  for (int i = 0; i < 99; ++i) failures += "x ";
  EXPECT_EQ(Run(failures + "7", false, 200000, 100).stack, "int:7");
  EXPECT_EQ(Run(failures + "x 7", false, 200000, 100).failure, kPsErrUndefined);
  // The budget is counted afresh for each run of the same executive.
  OwnedRef executive(Retain(NewExecutive(kClassXecutive, false)));
  SetErrorBudget(executive, 3);
  for (int run = 0; run < 3; ++run) {
    EXPECT_EQ(FailureOf([&] { XRunText(executive, "x x 1"); }), 0) << "run " << run;
  }
  EXPECT_EQ(FailureOf([&] { XRunText(executive, "x x x 1"); }), kPsErrUndefined);
}

TEST_F(ExecutiveTest, HostileInputsEndWithinTheBudget) {
  struct Case {
    const char* text;
    int16_t failure;
    int32_t extra;
    const char* stack;
  };
  const Case cases[] = {
      {"{} loop", kPsErrStackFull, kPsExtraBudgetSpent, ""},
      {"1 0 2 { pop } for", kPsErrStackFull, kPsExtraBudgetSpent, ""},
      {"2147483647 { } repeat 1", kPsErrStackFull, kPsExtraBudgetSpent, ""},
      {"/a { a } def a 7", 0, 0, "int:7"},
      {"/a { 1 a } def a 7", 0, 0, "int:7"},
      {"1000000000 string 7", 0, 0, "int:7"},
      {"1000000000 array 7", 0, 0, "int:7"},
      {"-1 string 7", 0, 0, "int:7"},
      {"(x) (r) file 7", 0, 0, "int:7"},
      {"(/etc/passwd) run 7", 0, 0, "int:7"},
      {"(out) (w) file 7", 0, 0, "int:7"},
      {"(hi) print (hi) = 1 pstack 7", 0, 0, "int:7"},
      {"1 2 3 3 2000000000 roll", 0, 0, "int:2 int:3 int:1"},
      // Keys of several kinds in one dictionary stay found (a number, names, a string).
      {"/d 10 dict def 0 1 40 { d exch dup put } for d /a 1 put d (s) 2 put d true 3 put "
       "d /a get d (s) get d true get d 17 get", 0, 0, "int:1 int:2 int:3 int:17"},
      {"/i 0 def { /i i 1 add def i 65535 string def } loop", kErrNotEnoughMemory, 0, ""},
      {"{ 65535 array } loop", kErrNotEnoughMemory, 0, ""},
      // A procedure holding itself: bind ends, then the cycle is broken again.
      {"{ 1 } dup dup 0 exch put bind 0 0 put 7", 0, 0, "int:7"},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.text, false, 100000);
    EXPECT_EQ(r.failure, c.failure) << c.text;
    EXPECT_EQ(r.extra, c.extra) << c.text;
    EXPECT_EQ(r.stack, c.stack) << c.text;
  }
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += "{ ";
  deep += "1 ";
  for (int i = 0; i < 400; ++i) deep += "} exec ";
  EXPECT_EQ(Run(deep + " 7").stack, "int:7") << "nesting beyond the depth limit is refused";
}

// Operators that copy, visit or make many elements are charged by the elements: each
// program below does a few hundred operations but millions of elements of work, and the
// run ends when that work spends the budget. The same programs on small containers run.
TEST_F(ExecutiveTest, BulkWorkIsChargedByElements) {
  struct Case {
    const char* text;
    int16_t failure;
  };
  constexpr int16_t kSpent = kPsErrStackFull;
  const Case cases[] = {
      {"/a 65535 array def 1 1 100 { pop a 0 a putinterval } for 7", kSpent},
      {"/a 65535 array def 1 1 100 { pop a a copy pop } for 7", kSpent},
      {"/a 65535 array def 1 1 100 { pop a 0 65535 getinterval pop } for 7", kSpent},
      {"/s 65535 string def 1 1 1000 { pop s 0 s putinterval } for 7", kSpent},
      {"/s 65535 string def 1 1 1000 { pop s s copy pop } for 7", kSpent},
      {"/a 65535 array def 1 1 100 { pop a cvx pop } for 7", kSpent},
      {"/d 1 dict def 0 1 2999 { d exch dup put } for "
       "1 1 100 { pop { d { stop } forall } stopped pop } for 7",
       kSpent},
      {"/a 100 array def 1 1 100 { pop a 0 a putinterval a a copy pop } for 7", 0},
      {"/s 6000 string def 1 1 100 { pop s 0 s putinterval s s copy pop } for 7", 0},
      {"/d 1 dict def 0 1 99 { d exch dup put } for 1 1 100 { pop d { pop pop } forall } for 7", 0},
      // A request out of range is a range error (absorbed), not work charged.
      {"/a 10 array def a 0 2147483647 getinterval 7", 0},
      {"/a 10 array def /b 65535 array def a 0 b putinterval b a copy 7", 0},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.text, false, 200000);
    EXPECT_EQ(r.failure, c.failure) << c.text;
    if (c.failure == kSpent) EXPECT_EQ(r.extra, kPsExtraBudgetSpent) << c.text;
    if (c.failure == 0) EXPECT_EQ(r.stack, "int:7") << c.text;
  }
}

// The memory budget holds what a run keeps, not what it ever made: temporaries that are
// dropped make room again (the fixture gives each run 4 MiB).
TEST_F(ExecutiveTest, MemoryBudgetCountsWhatIsLive) {
  struct Case {
    const char* text;
    int16_t failure;
  };
  const Case cases[] = {
      {"1 1 200 { pop 65535 string pop } for 7", 0},
      {"1 1 200 { pop 20000 array pop } for 7", 0},
      {"/d 1 dict def 1 1 200 { d exch 65535 string put } for 7", kErrNotEnoughMemory},
      {"[ 1 1 200 { pop 20000 array } for ] 7", kErrNotEnoughMemory},
  };
  for (const Case& c : cases) {
    const RunResult r = Run(c.text, false, 1'000'000);
    EXPECT_EQ(r.failure, c.failure) << c.text;
    if (c.failure == 0) EXPECT_EQ(r.stack, "int:7") << c.text;
  }
}

// A progress window whose Cancel was pressed.
class CancelledProgress : public ProgressService {
 public:
  void SetMax(int, int32_t, bool) override {}
  void SetValue(int, int32_t) override {}
  void Advance(int, int32_t) override { Failure(kErrNone, kExtraCancel); }
};

TEST_F(ExecutiveTest, TheUsersCancelEndsAnEndlessRun) {
  CancelledProgress cancelled;
  ProgressService* previous = SetProgressService(&cancelled);
  const RunResult r = Run("{} loop", false, 1'000'000'000);
  SetProgressService(previous);
  EXPECT_EQ(r.failure, kErrNone);
  EXPECT_EQ(r.extra, kExtraCancel) << "Cancel passes the token handler";
}

TEST_F(ExecutiveTest, TheDepthLimitStopsRecursionBeforeTheStackDoes) {
  OwnedRef executive(Retain(NewExecutive(kClassXecutive, false)));
  int16_t code = 0;
  int32_t extra = 0;
  TryWithFrame([&] { XRunText(executive, "/a { a } def { a } stopped"); },
               [&](int16_t c, int32_t e) {
                 code = c;
                 extra = e;
               });
  EXPECT_EQ(code, 0) << "absorbed by the token handler";
  EXPECT_EQ(StateOf(executive).exec_depth, 0) << "the depth is unwound";
  SetErrorBudget(executive, 1);
  TryWithFrame([&] { XRunText(executive, "/a { a } def a"); },
               [&](int16_t c, int32_t e) {
                 code = c;
                 extra = e;
               });
  EXPECT_EQ(code, kPsErrStackFull);
  EXPECT_EQ(extra, kPsExtraDepthLimit);
}

TEST_F(ExecutiveTest, RestrictedExecutivesHaveNoFileRunOrConsoleOperators) {
  OwnedRef restricted(Retain(NewExecutive(kClassXecutive, false)));
  OwnedRef trusted(Retain(NewExecutive(kClassXecutive, true)));
  for (const char* name : {"file", "run", "writestring", "start", "=", "==", "print", "pstack",
                           "prompt", "quit"}) {
    const ObjRef key = FindMName(kClassMName, name);
    EXPECT_EQ(Send(SystemDict(restricted), kMsgMDictKnown, key), 0) << name;
    EXPECT_NE(Send(SystemDict(trusted), kMsgMDictKnown, key), 0) << name;
  }
  // Even a primitive smuggled in refuses to run in a restricted executive.
  const ObjRef file = static_cast<ObjRef>(
      Send(SystemDict(trusted), kMsgMDictGet, FindMName(kClassMName, "file")));
  XPushString(restricted, "x");
  XPushString(restricted, "r");
  EXPECT_EQ(FailureOf([&] { XExecObject(restricted, file, false); }), kPsErrUndefined);
}

TEST_F(ExecutiveTest, TrustedFilesComeOnlyFromTheDataFolderAndOnlyForReading) {
  const RunResult no_folder = Run("(start) (r) file 7", true);
  EXPECT_EQ(no_folder.stack, "int:7") << "without a data folder nothing is opened";
  DataFolder({{"lib.ps", "/fromlib 42 def"}, {"start", "/started 1 def"}});
  EXPECT_EQ(Run("(lib.ps) run fromlib", true).stack, "int:42");
  EXPECT_EQ(Run("(lib.ps) (r) file type", true).stack, "int:159");
  EXPECT_EQ(Run("(lib.ps) (w) file 7", true).stack, "int:7") << "no write modes";
  EXPECT_EQ(Run("(../lib.ps) run 7", true).stack, "int:7");
  EXPECT_EQ(Run("(/etc/passwd) (r) file 7", true).stack, "int:7");
  EXPECT_EQ(Run("/started where { pop 1 } { 0 } ifelse", true).stack, "int:1")
      << "a trusted executive runs the data folder's start file";
  EXPECT_EQ(Run("/started where { pop 1 } { 0 } ifelse", false).stack, "int:0")
      << "an executive reading outside input never does";
}

TEST_F(ExecutiveTest, StartFileInTheWorkingFolderIsNeverRun) {
  char pattern[] = "/tmp/pscwdXXXXXX";
  const std::filesystem::path cwd = mkdtemp(pattern);
  std::ofstream(cwd / "start") << "/planted 1 def";
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(cwd);
  const std::string stack = Run("/planted where { pop 1 } { 0 } ifelse", true).stack;
  std::filesystem::current_path(before);
  std::filesystem::remove_all(cwd);
  EXPECT_EQ(stack, "int:0");
}

TEST_F(ExecutiveTest, NestedRunsKeepTheirOwnDepths) {
  DataFolder({{"inner.ps", "save /inner 1 def"}});
  // The outer save stays open after the inner run: its defs are still dropped.
  EXPECT_EQ(Run("save pop (inner.ps) run pop /outer 1 def /outer where", true).stack,
            "bool:false");
  EXPECT_EQ(Run("(inner.ps) run pop /after 2 def after", true).stack, "int:2");
}

TEST_F(ExecutiveTest, CurrentFileReadStringAndCloseFile) {
  // readstring reads the bytes right after the blank that ended its name.
  EXPECT_EQ(Run("currentfile 3 string readstring xyz 1").stack,
            "str:120,121,122, bool:true int:1");
  EXPECT_EQ(Run("currentfile 10 string readstring ab").stack, "str:97,98, bool:false");
}

}  // namespace
