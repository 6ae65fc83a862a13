// The executive: the interpreter of a PostScript subset. It owns an operand stack and a
// dictionary stack, looks names up, executes objects, and runs a stream of PostScript text
// through the lexer token by token. Built-in operators are primitives registered in one
// operator dictionary; running one sends its message with its code to the executive.
//
// Executives that read outside input (fonts, EPS, clipboard data) are restricted: their
// system dictionary has no file, run, writestring, start or console operators, and no
// executive writes files. Every run has an operation budget (which also lets the user's
// Cancel through) and a limit on nested execution.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "postscript/ps_lexer.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Capacities.
inline constexpr int32_t kOperandStackCapacity = 500;
inline constexpr int32_t kDictStackCapacity = 20;
// Nested executions (procedures, names, control operators) allowed before 1001.
inline constexpr int32_t kMaxExecutionDepth = 250;
// Operations a run may perform unless the executive is given another budget.
inline constexpr int64_t kDefaultOperationBudget = 10'000'000;
// Bytes of strings, arrays and dictionaries one run may make.
inline constexpr int64_t kRunMemoryBudget = 64 << 20;

// What a token handler receives as its context.
struct XecutiveParams {
  ObjRef executive = kNullObject;
  ObjRef stream = kNullObject;
  PsTokenHandler handler = nullptr;
};

// Makes an executive of `cls` (Xecutive or a descendant). A trusted executive also gets the
// file, run, start and console operators and runs the "start" file of the program's data
// folder when there is one.
ObjRef NewExecutive(ClassId cls, bool trusted);
bool ExecutiveIsTrusted(ObjRef executive);

// Runs a whole stream (a stream object) through the lexer; each token goes to `handler`.
void XBatch(ObjRef executive, ObjRef stream, PsTokenHandler handler);
// Runs a text (through an in-memory stream).
void XRunText(ObjRef executive, std::string_view text);
void XExecObject(ObjRef executive, ObjRef obj, bool flag);
// The definition of a key through the dictionary stack (1004 when none); not retained.
ObjRef XGetDefinition(ObjRef executive, ObjRef key);
// The core token handler.
int XecutiveHandleToken(PSToken* token, void* params);
// Turns the elements above the topmost mark into one array of `cls`.
void XecutiveBuildArray(ObjRef executive, ClassId cls);

// Empties every dictionary and array the executive reaches (its stacks, system and user
// dictionaries), so that objects a program made to hold themselves are freed with it. Call
// it when nothing the program made is needed any more, just before releasing the executive.
void XecutiveTearDown(ObjRef executive);

// Failures the token handler may absorb in one run before it passes one on (0: no limit);
// counted afresh at the start of every run.
void SetErrorBudget(ObjRef executive, int32_t budget);
void SetOperationBudget(ObjRef executive, int64_t budget);
// Bytes of strings, arrays and dictionaries each run may make (kRunMemoryBudget unless set).
void SetMemoryBudget(ObjRef executive, int64_t bytes);

// Operand stack.
ObjRef OperandStack(ObjRef executive);
ObjRef DictStack(ObjRef executive);
ObjRef SystemDict(ObjRef executive);
ObjRef UserDict(ObjRef executive);
ObjRef CurrentFile(ObjRef executive);
// Pops: the caller owns one reference to the result.
ObjRef XPopAny(ObjRef executive);
ObjRef XPopObject(ObjRef executive, ClassId cls);
bool XPopBoolean(ObjRef executive);
int32_t XPopInteger(ObjRef executive);
double XPopReal(ObjRef executive);
Fixed XPopMReal(ObjRef executive);
std::string XPopString(ObjRef executive);
void XPushObject(ObjRef executive, ObjRef obj);
void XPushBoolean(ObjRef executive, bool value);
void XPushInteger(ObjRef executive, int32_t value);
void XPushReal(ObjRef executive, double value);
void XPushMReal(ObjRef executive, Fixed value);
void XPushString(ObjRef executive, std::string_view text);
ObjRef XecutivePeek(ObjRef executive, int32_t i);
void XecutivePushPeek(ObjRef executive, int32_t i);
void XecutivePopN(ObjRef executive, int32_t n);
void XecutiveRoll(ObjRef executive, int32_t j, int32_t n);

// Registers an operator under a name in the operator dictionary (a later registration
// under the same name replaces the earlier one). Subclasses register theirs with their
// own message.
void XDefinePrim(ClassId cls, const char* name, MessageId message, uint16_t code);

// The folder whose "start" file trusted executives run; empty (the default) runs none.
void SetPostScriptDataFolder(const std::filesystem::path& folder);

// Attaches the methods of every interpreter class and installs their initialisers.
// Start-up calls it before InitClasses; safe to call more than once.
void RegisterPostScriptClasses();
// Makes the shared interpreter state now when the class initialisers have not run.
void InitPostScript();
// Frees the process-wide interpreter state (end of the program, tests).
void ShutdownPostScript();

// An owned reference released at the end of its scope (also when a failure passes).
class OwnedRef {
 public:
  explicit OwnedRef(ObjRef obj = kNullObject) : obj_(obj) {}
  ~OwnedRef() { Release(obj_); }
  OwnedRef(const OwnedRef&) = delete;
  OwnedRef& operator=(const OwnedRef&) = delete;
  ObjRef get() const { return obj_; }
  operator ObjRef() const { return obj_; }

 private:
  ObjRef obj_;
};
