// Xecutive: creation, runs, execution, the token handler, pops and pushes, registration.
#include "postscript/executive.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <string>

#include "postscript/eexec_filter.h"
#include "postscript/graphics_operators.h"
#include "postscript/executive_state.h"
#include "postscript/method_rows.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "postscript/xstack.h"
#include "runtime/collections/collections.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/progress_service.h"
#include "runtime/io/stream_objects.h"
#include "runtime/numeric/value_objects.h"

namespace {

// Instance fields after the class word.
constexpr int32_t kOperandStackOffset = 2;
constexpr int32_t kDictStackOffset = 6;
constexpr int32_t kSystemDictOffset = 10;
constexpr int32_t kUserDictOffset = 14;
constexpr int32_t kCurrentFileOffset = 18;
constexpr int32_t kRunningOffset = 22;

// Codes the shell always passes on, whatever the token handler's budget.
constexpr int16_t kErrPassOnTest = -1100;

struct OperatorRow {
  uint16_t code;
  const char* name;
  bool trusted_only;
};
constexpr OperatorRow kCoreOperators[] = {
#define PS_OPERATOR(code, name, trusted) {code, name, trusted},
#include "postscript/core_operators.def"
#undef PS_OPERATOR
};

ObjRef Field(ObjRef executive, int32_t offset) {
  return static_cast<ObjRef>(LoadInstanceI32(executive, offset));
}
void SetField(ObjRef executive, int32_t offset, ObjRef obj) {
  StoreInstanceI32(executive, offset, static_cast<int32_t>(obj));
}

ObjRef Name(std::string_view text) { return FindMName(kClassMName, text); }

void DictPut(ObjRef dict, ObjRef key, ObjRef value) { Send(dict, kMsgMDictPut, key, value); }

ObjRef PermanentLiteral(std::string_view text) {
  const ObjRef literal = NewXLiteralText(text);
  SetCountWord(literal, kPermanentCount);
  return literal;
}

// Counts one operation of the run; raises when the budget is spent and lets the progress
// window see the user's Cancel now and then.
void CountOperation(ExecState& state) {
  if (state.exhausted || --state.operations_left < 0) {
    state.exhausted = true;
    Failure(kPsErrStackFull, kPsExtraBudgetSpent);
  }
  if ((state.operations_left & 0xFFF) == 0) ProgressAdvance(0, 0);
}

// ---- Messages

intptr_t ExecNewMethod(uint32_t cls, MessageArgs) {
  return NewExecutive(static_cast<ClassId>(cls), false);
}
intptr_t ExecFreeMethod(uint32_t self, MessageArgs) {
  for (int32_t offset : {kOperandStackOffset, kDictStackOffset, kSystemDictOffset,
                         kUserDictOffset, kCurrentFileOffset}) {
    const ObjRef obj = Field(self, offset);
    SetField(self, offset, kNullObject);
    Release(obj);
  }
  auto it = Interpreter().states.find(self);
  if (it != Interpreter().states.end()) {
    const ObjRef font = it->second.default_font;
    Interpreter().states.erase(it);
    Release(font);
  }
  ObjectFree(self);
  return 0;
}
intptr_t DefinePrimMethod(uint32_t, MessageArgs a) {
  XDefinePrim(static_cast<ClassId>(a.Int(0)), a.Ptr<const char>(1),
              static_cast<MessageId>(a.Int(2)), static_cast<uint16_t>(a.Int(3)));
  return 0;
}
intptr_t BatchMethod(uint32_t self, MessageArgs a) {
  XBatch(self, a.Obj(0), reinterpret_cast<PsTokenHandler>(a.Ptr<void>(1)));
  return 0;
}
intptr_t ExecObjectMethod(uint32_t self, MessageArgs a) {
  XExecObject(self, a.Obj(0), a.Bool(1));
  return 0;
}
intptr_t GetDefinitionMethod(uint32_t self, MessageArgs a) { return XGetDefinition(self, a.Obj(0)); }
intptr_t ExecPrimMethod(uint32_t self, MessageArgs a) {
  const auto code = static_cast<uint16_t>(a.Int(0));
  if (!ExecutiveIsTrusted(self) && IsTrustedOnlyOperator(code)) Failure(kPsErrUndefined, 0);
  if (code == 97) return 0;
  if (RunStackOperator(self, code) || RunDictOperator(self, code) ||
      RunControlOperator(self, code) || RunMathOperator(self, code) ||
      RunStringOperator(self, code) || RunFileOperator(self, code)) {
    return 1;
  }
  Failure(kPsErrUnknownOperator, 0);
  return 0;
}
intptr_t PopAnyMethod(uint32_t self, MessageArgs) { return XPopAny(self); }
intptr_t PopObjectMethod(uint32_t self, MessageArgs a) {
  return XPopObject(self, static_cast<ClassId>(a.Int(0)));
}
intptr_t PopBooleanMethod(uint32_t self, MessageArgs) { return XPopBoolean(self) ? 1 : 0; }
intptr_t PopIntegerMethod(uint32_t self, MessageArgs) { return XPopInteger(self); }
intptr_t PopRealMethod(uint32_t self, MessageArgs a) {
  const double x = XPopReal(self);
  if (auto* out = a.Ptr<double>(0)) *out = x;
  return 0;
}
intptr_t PopMRealMethod(uint32_t self, MessageArgs) { return XPopMReal(self); }
intptr_t PopStringMethod(uint32_t self, MessageArgs a) {
  const std::string text = XPopString(self);
  char* out = a.Ptr<char>(0);
  const int32_t size = a.Int(1);
  if (out != nullptr && size > 0) {
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  return 0;
}
intptr_t PushObjectMethod(uint32_t self, MessageArgs a) {
  XPushObject(self, a.Obj(0));
  return 0;
}
intptr_t PushBooleanMethod(uint32_t self, MessageArgs a) {
  XPushBoolean(self, a.Bool(0));
  return 0;
}
intptr_t PushIntegerMethod(uint32_t self, MessageArgs a) {
  XPushInteger(self, a.Int(0));
  return 0;
}
intptr_t PushRealMethod(uint32_t self, MessageArgs a) {
  XPushReal(self, a.Real(0));
  return 0;
}
intptr_t PushMRealMethod(uint32_t self, MessageArgs a) {
  XPushMReal(self, a.Int(0));
  return 0;
}
intptr_t PushStringMethod(uint32_t self, MessageArgs a) {
  const char* text = a.Ptr<const char>(0);
  XPushString(self, text == nullptr ? "" : text);
  return 0;
}

// A procedure run with the flag set executes its elements; met as data it is pushed.
intptr_t ProcExecMethod(uint32_t self, MessageArgs a) {
  const ObjRef executive = a.Obj(0);
  if (!a.Bool(1)) {
    XPushObject(executive, self);
    return 0;
  }
  OwnedRef hold(Retain(self));
  for (int32_t i = 0; i < ViewCount(self); ++i) {
    OwnedRef element(Retain(ContainerGet(self, i)));
    XExecObject(executive, element, false);
  }
  return 0;
}

constexpr MethodRow kMethods[] = {
    {kClassXecutive, kMsgNew, ExecNewMethod},
    {kClassXecutive, kMsgFree, ExecFreeMethod},
    {kClassXecutive, kMsgXDefinePrim, DefinePrimMethod},
    {kClassXecutive, kMsgXBatch, BatchMethod},
    {kClassXecutive, kMsgXExecObject, ExecObjectMethod},
    {kClassXecutive, kMsgXGetDefinition, GetDefinitionMethod},
    {kClassXecutive, kMsgXExecPrim, ExecPrimMethod},
    {kClassXecutive, kMsgXPopAny, PopAnyMethod},
    {kClassXecutive, kMsgXPopObject, PopObjectMethod},
    {kClassXecutive, kMsgXPopBoolean, PopBooleanMethod},
    {kClassXecutive, kMsgXPopInteger, PopIntegerMethod},
    {kClassXecutive, kMsgXPopReal, PopRealMethod},
    {kClassXecutive, kMsgXPopMReal, PopMRealMethod},
    {kClassXecutive, kMsgXPopString, PopStringMethod},
    {kClassXecutive, kMsgXPushObject, PushObjectMethod},
    {kClassXecutive, kMsgXPushBoolean, PushBooleanMethod},
    {kClassXecutive, kMsgXPushInteger, PushIntegerMethod},
    {kClassXecutive, kMsgXPushReal, PushRealMethod},
    {kClassXecutive, kMsgXPushMReal, PushMRealMethod},
    {kClassXecutive, kMsgXPushString, PushStringMethod},
    {kClassXProc, kMsgXObjExec, ProcExecMethod},
};

void XecutiveInitClass(ClassId) { InitPostScript(); }

// The number of a number token: an integer when the value is a whole number within 32 bits
// (so 2.0 gives the integer 2), else a real. The text is read as the C run time reads it,
// whatever the user's locale: a value beyond the double range is infinite, one below it zero.
ObjRef NumberToken(std::string_view text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string digits(text);
  const double value = strtod_l(digits.c_str(), nullptr, c_locale);
  if (value >= -2147483648.0 && value <= 2147483647.0 && value == std::trunc(value)) {
    return NewXInteger(static_cast<int32_t>(value));
  }
  return NewXReal(value);
}

// base#digits with a base of 2 to 36; a bad base or digit raises 1003. The value is taken
// as 32 bits (16#FFFFFFFF is -1).
ObjRef RadixToken(std::string_view text) {
  const size_t hash = text.find('#');
  int base = 0;
  for (size_t i = 0; i < hash; ++i) {
    if (text[i] < '0' || text[i] > '9' || base > 36) Failure(kPsErrType, 0);
    base = base * 10 + (text[i] - '0');
  }
  if (hash == std::string_view::npos || base < 2 || base > 36 || hash + 1 >= text.size()) {
    Failure(kPsErrType, 0);
  }
  uint64_t value = 0;
  for (size_t i = hash + 1; i < text.size(); ++i) {
    const char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                : c >= 'a' && c <= 'z' ? c - 'a' + 10
                                       : 99;
    if (digit >= base) Failure(kPsErrType, 0);
    value = value * uint64_t(base) + uint64_t(digit);
    if (value > 0xFFFFFFFFull) Failure(kPsErrType, 0);
  }
  return NewXInteger(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

bool PassesOn(int16_t code, int32_t extra, const ExecState& state) {
  return code == kErrNotEnoughMemory || code == kErrPassOnTest || code == kPsErrPassOn ||
         (code == kErrNone && extra == kExtraCancel) || state.exhausted;
}

}  // namespace

// ---- Process-wide state

InterpreterContext& Interpreter() {
  static InterpreterContext context;
  return context;
}

ExecState& StateOf(ObjRef executive) { return Interpreter().states[executive]; }

bool IsTrustedOnlyOperator(uint16_t code) {
  for (const OperatorRow& row : kCoreOperators) {
    if (row.code == code) return row.trusted_only;
  }
  return false;
}

void XDefinePrim(ClassId cls, const char* name, MessageId message, uint16_t code) {
  InterpreterContext& context = Interpreter();
  if (context.operator_dict == kNullObject) Failure(kErrNone, 0);
  const ObjRef prim = NewXPrim(message, code, name);
  WithCleanupOnFailure([&] { DictPut(context.operator_dict, Name(name), prim); },
                       [&] { SendFree(prim); });
}

void InitPostScript() {
  InterpreterContext& context = Interpreter();
  if (context.operator_dict != kNullObject) return;
  InitSharedObjects();
  context.operator_dict = NewDict(kClassOODict, 0);
  SetCountWord(context.operator_dict, kPermanentCount);
  for (const OperatorRow& row : kCoreOperators) {
    XDefinePrim(kClassXecutive, row.name, kMsgXExecPrim, row.code);
  }
  RegisterGraphicsOperators();
  context.font_directory_literal = PermanentLiteral("FontDirectory");
  context.my_font_name_literal = PermanentLiteral("My_Font_Name");
  context.courier_literal = PermanentLiteral("Courier");
  context.product_literal = PermanentLiteral("product");
  context.statusdict_literal = PermanentLiteral("statusdict");
}

void ShutdownPostScript() {
  InterpreterContext& context = Interpreter();
  if (context.operator_dict != kNullObject) {
    const ObjRef dict = context.operator_dict;
    context.operator_dict = kNullObject;
    SetCountWord(dict, 1);
    Release(dict);
  }
  for (ObjRef* literal : {&context.font_directory_literal, &context.my_font_name_literal,
                          &context.courier_literal, &context.product_literal,
                          &context.statusdict_literal}) {
    if (*literal != kNullObject) {
      SetCountWord(*literal, 1);
      Release(*literal);
    }
    *literal = kNullObject;
  }
  context.states.clear();
  DisposeSharedObjects();
}

void SetPostScriptDataFolder(const std::filesystem::path& folder) {
  Interpreter().data_folder = folder;
}

void RegisterPostScriptClasses() {
  static const bool registered = [] {
    RegisterCollectionClasses();
    InstallObjectMethods();
    InstallViewMethods();
    InstallXStackMethods();
    InstallEexecMethods();
    InstallGraphicsOperatorMethods();
    DefineMethods(kMethods);
    InstallLexerMethods();
    SetClassInitializer(kClassXecutive, XecutiveInitClass);
    return true;
  }();
  (void)registered;
}

// ---- Creation

ObjRef NewExecutive(ClassId cls, bool trusted) {
  InitPostScript();
  InterpreterContext& context = Interpreter();
  OwnedRef operands(Retain(NewXStack(kOperandStackCapacity)));
  OwnedRef dicts(Retain(NewXStack(kDictStackCapacity)));
  OwnedRef userdict(Retain(NewDict(kClassOODict, 0)));
  OwnedRef systemdict(Retain(static_cast<ObjRef>(Send(context.operator_dict, kMsgClone))));
  if (!trusted) {
    for (const OperatorRow& row : kCoreOperators) {
      if (row.trusted_only) Send(systemdict, kMsgMDictRemove, Name(row.name));
    }
  }

  const ObjRef statusdict = NewDict(kClassOODict, 0);
  DictPut(systemdict, Name("statusdict"), statusdict);
  DictPut(statusdict, Name("product"), NewSharedString("LW"));

  const ObjRef font = NewDict(kClassOODict, 0);
  const ObjRef font_directory = NewDict(kClassOODict, 0);
  DictPut(systemdict, Name("FontDirectory"), font_directory);
  DictPut(font_directory, Name("Courier"), font);
  DictPut(font, Name("Encoding"), StandardEncodingArray());
  DictPut(font, Name("Courier"), context.courier_literal);

  const ObjRef executive = Instantiate(cls, 0);
  SetField(executive, kOperandStackOffset, Retain(operands));
  SetField(executive, kDictStackOffset, Retain(dicts));
  SetField(executive, kSystemDictOffset, Retain(systemdict));
  SetField(executive, kUserDictOffset, Retain(userdict));
  ExecState& state = StateOf(executive);
  state = ExecState{};
  state.trusted = trusted;
  state.default_font = Retain(font);
  state.operation_budget = kDefaultOperationBudget;
  state.operations_left = state.operation_budget;
  state.memory_budget = kRunMemoryBudget;
  state.memory_base = static_cast<int64_t>(LiveBlockBytes());
  WithCleanupOnFailure(
      [&] {
        XStackPush(dicts, systemdict);
        XStackPush(dicts, userdict);
        if (trusted) {
          XExecObject(executive, Name("start"), false);
        }
      },
      [&] { SendFree(executive); });
  return executive;
}

void SetMemoryBudget(ObjRef executive, int64_t bytes) {
  ExecState& state = StateOf(executive);
  state.memory_budget = std::max<int64_t>(bytes, 0);
  state.memory_base = static_cast<int64_t>(LiveBlockBytes());
}

void ChargeMemory(ObjRef executive, int64_t bytes) {
  const ExecState& state = StateOf(executive);
  const int64_t held = static_cast<int64_t>(LiveBlockBytes()) - state.memory_base;
  if (held + std::max<int64_t>(bytes, 0) > state.memory_budget) Failure(kErrNotEnoughMemory, 0);
}

void ChargeOperations(ObjRef executive, int64_t operations) {
  if (operations <= 0) return;
  ExecState& state = StateOf(executive);
  const int64_t before = state.operations_left;
  state.operations_left -= operations - 1;
  // Bulk work passes the progress window's turns as single operations would.
  if (!state.exhausted && (before >> 12) != (state.operations_left >> 12)) ProgressAdvance(0, 0);
  CountOperation(state);
}

int64_t ElementWork(ObjRef container, int64_t n) {
  if (n <= 0) return 0;
  if (IsStringView(container) ||
      (container != kNullObject && IsKindOf(container, kClassPSString))) {
    return (n + kBytesPerOperation - 1) / kBytesPerOperation;
  }
  return n;
}

void SetRunning(ObjRef executive, bool running) {
  HandleData(executive)[kRunningOffset] = running ? 1 : 0;
}

bool ExecutiveIsTrusted(ObjRef executive) { return StateOf(executive).trusted; }

void SetErrorBudget(ObjRef executive, int32_t budget) {
  StateOf(executive).error_budget = std::max(budget, 0);
}

void SetOperationBudget(ObjRef executive, int64_t budget) {
  ExecState& state = StateOf(executive);
  state.operation_budget = std::max<int64_t>(budget, 0);
  state.operations_left = state.operation_budget;
  state.exhausted = false;
}

ObjRef OperandStack(ObjRef executive) { return Field(executive, kOperandStackOffset); }
ObjRef DictStack(ObjRef executive) { return Field(executive, kDictStackOffset); }
ObjRef SystemDict(ObjRef executive) { return Field(executive, kSystemDictOffset); }
ObjRef UserDict(ObjRef executive) { return Field(executive, kUserDictOffset); }
ObjRef CurrentFile(ObjRef executive) { return Field(executive, kCurrentFileOffset); }

void SetCurrentFile(ObjRef executive, ObjRef stream) {
  const ObjRef old = CurrentFile(executive);
  SetField(executive, kCurrentFileOffset, Retain(stream));
  Release(old);
}

// ---- Runs

void XBatch(ObjRef executive, ObjRef stream, PsTokenHandler handler) {
  ExecState& state = StateOf(executive);
  // A nested run (the run operator) keeps the outer run's depths and file for afterwards.
  const int16_t outer_proc_depth = state.proc_depth;
  const int16_t outer_save_depth = state.save_depth;
  const int32_t outer_errors_left = state.errors_left;
  const ObjRef outer_file = Retain(CurrentFile(executive));
  const bool outermost = state.batch_nesting == 0;
  state.proc_depth = 0;
  state.save_depth = 0;
  state.errors_left = state.error_budget;
  if (outermost) {
    state.operations_left = state.operation_budget;
    state.memory_base = static_cast<int64_t>(LiveBlockBytes());
    state.exhausted = false;
  }
  XStackClear(OperandStack(executive));

  XecutiveParams params{executive, stream, handler};
  PSLexer lexer;
  lexer.InitStates(handler, &params);
  SetCurrentFile(executive, stream);
  StreamRef source = AsStream(stream);
  ++state.batch_nesting;
  auto restore = [&] {
    --state.batch_nesting;
    state.proc_depth = outer_proc_depth;
    state.save_depth = outer_save_depth;
    state.errors_left = outer_errors_left;
    if (!outermost) SetCurrentFile(executive, outer_file);
    Release(outer_file);
  };
  WithCleanupOnFailure(
      [&] {
        lexer.Analyze(source.get());
        // A procedure still open at the end of the text never closes: a syntax error.
        if (state.proc_depth > 0) Failure(kPsErrSyntax, 0);
      },
      [&] {
        XStackClear(OperandStack(executive));
        restore();
      });
  restore();
}

void XRunText(ObjRef executive, std::string_view text) {
  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(text.size());
  memory->Write(n, text.data());
  memory->SetPosition(0);
  // The text is read through a filter, so that eexec can insert its filter under it.
  auto chain = std::make_shared<Filter>(memory);
  OwnedRef stream(Retain(NewStreamObject(kClassFilter, chain)));
  XBatch(executive, stream, XecutiveHandleToken);
}

void XExecObject(ObjRef executive, ObjRef obj, bool flag) {
  ExecState& state = StateOf(executive);
  CountOperation(state);
  if (state.exec_depth >= kMaxExecutionDepth) Failure(kPsErrStackFull, kPsExtraDepthLimit);
  ++state.exec_depth;
  struct Leave {
    ExecState& state;
    ~Leave() { --state.exec_depth; }
  } leave{state};
  if (obj != kNullObject && RespondsTo(obj, kMsgXObjExec)) {
    Send(obj, kMsgXObjExec, executive, flag ? 1 : 0);
    return;
  }
  if (obj != kNullObject && IsKindOf(obj, kClassMName)) {
    OwnedRef definition(Retain(XGetDefinition(executive, obj)));
    XExecObject(executive, definition, true);
    return;
  }
  XPushObject(executive, obj);
}

ObjRef XGetDefinition(ObjRef executive, ObjRef key) {
  const ObjRef k = DictKeyOf(key);
  const ObjRef dicts = DictStack(executive);
  for (int32_t i = 0; i < XStackDepth(dicts); ++i) {
    const ObjRef dict = XStackPeek(dicts, i);
    if (Send(dict, kMsgMDictKnown, k) != 0) return static_cast<ObjRef>(Send(dict, kMsgMDictGet, k));
  }
  Failure(kPsErrUndefined, 0);
  return kNullObject;
}

void XecutiveBuildArray(ObjRef executive, ClassId cls) {
  const ObjRef operands = OperandStack(executive);
  int32_t n = 0;
  while (n < XStackDepth(operands) && !IsKindOf(XStackPeek(operands, n), kClassXMark)) ++n;
  if (n >= XStackDepth(operands)) Failure(kPsErrNoMark, 0);
  OwnedRef array(Retain(NewArrayView(cls, n)));
  for (int32_t i = n - 1; i >= 0; --i) {
    ContainerPut(array, i, XStackPeek(operands, 0));
    XStackPop(operands);
  }
  XStackPop(operands);
  XStackPush(operands, array);
}

int XecutiveHandleToken(PSToken* token, void* context) {
  const auto* params = static_cast<XecutiveParams*>(context);
  const ObjRef executive = params->executive;
  ExecState& state = StateOf(executive);
  const std::string_view text(token->text, size_t(std::max<int16_t>(token->length, 0)));
  ObjRef made = kNullObject;
  switch (token->kind) {
    case kTokenNothing:
    case kTokenComment: return 0;
    case kTokenInteger:
    case kTokenReal: made = NumberToken(text); break;
    case kTokenRadix: made = RadixToken(text); break;
    case kTokenLiteral: made = NewXLiteralText(text); break;
    case kTokenString:
    case kTokenString2: made = NewSharedString(text); break;
    case kTokenOpenArray:
      if (state.proc_depth == 0) {
        XStackPush(OperandStack(executive), GetXMark());
        return 0;
      }
      made = Name("[");
      break;
    case kTokenCloseArray:
      if (state.proc_depth == 0) {
        XecutiveBuildArray(executive, kClassSharedArray);
        return 0;
      }
      made = Name("]");
      break;
    case kTokenOpenProc:
      XStackPush(OperandStack(executive), GetXMark());
      ++state.proc_depth;
      return 0;
    case kTokenCloseProc:
      if (state.proc_depth <= 0) Failure(kPsErrNoMark, 0);
      --state.proc_depth;
      XecutiveBuildArray(executive, kClassXProc);
      if (state.proc_depth > 0) return 0;
      // A procedure completed at the outermost level is met as data: it stays pushed.
      CountOperation(state);
      return 0;
    case kTokenResetProc: state.proc_depth = 0; return 0;
    case kTokenName:
    case kTokenEquals:
    case kTokenEqualsEquals: made = Name(text); break;
    default: Failure(kPsErrUndefined, 0);
  }
  OwnedRef object(Retain(made));
  int16_t result = 0;
  TryWithFrame(
      [&] {
        if (state.proc_depth > 0) {
          XPushObject(executive, object);
        } else {
          XExecObject(executive, object, false);
        }
      },
      [&](int16_t code, int32_t extra) {
        if (PassesOn(code, extra, state)) Failure(code, extra);
        XStackClear(OperandStack(executive));
        if (state.errors_left != 0 && --state.errors_left == 0) Failure(code, extra);
        SetLastFailure(0, 0);
        result = code;
      });
  return result;
}

// ---- Pops and pushes

ObjRef XPopAny(ObjRef executive) {
  const ObjRef operands = OperandStack(executive);
  const ObjRef top = Retain(XStackPeek(operands, 0));
  XStackPop(operands);
  return top;
}

ObjRef XPopObject(ObjRef executive, ClassId cls) {
  const ObjRef top = XStackPeek(OperandStack(executive), 0);
  if (top == kNullObject || !IsKindOf(top, cls)) Failure(kPsErrType, 0);
  return XPopAny(executive);
}

bool XPopBoolean(ObjRef executive) {
  OwnedRef b(XPopObject(executive, kClassXBoolean));
  return XBooleanValue(b);
}

int32_t XPopInteger(ObjRef executive) {
  OwnedRef i(XPopObject(executive, kClassXInteger));
  return XIntegerValue(i);
}

double XPopReal(ObjRef executive) {
  OwnedRef x(XPopObject(executive, kClassXNumber));
  return NumGetReal(x);
}

Fixed XPopMReal(ObjRef executive) {
  OwnedRef x(XPopObject(executive, kClassXNumber));
  return NumGetMReal(x);
}

std::string XPopString(ObjRef executive) {
  OwnedRef s(XPopObject(executive, kClassSharedString));
  return std::string(StringViewBytes(s));
}

void XPushObject(ObjRef executive, ObjRef obj) { XStackPush(OperandStack(executive), obj); }
void XPushNew(ObjRef executive, ObjRef made) {
  OwnedRef hold(Retain(made));
  XPushObject(executive, hold);
}
void XPushBoolean(ObjRef executive, bool value) { XPushObject(executive, GetXBoolean(value)); }
void XPushInteger(ObjRef executive, int32_t value) { XPushNew(executive, NewXInteger(value)); }
void XPushReal(ObjRef executive, double value) { XPushNew(executive, NewXReal(value)); }
void XPushMReal(ObjRef executive, Fixed value) { XPushNew(executive, NewMReal(value)); }
void XPushString(ObjRef executive, std::string_view text) {
  XPushNew(executive, NewSharedString(text));
}

ObjRef XecutivePeek(ObjRef executive, int32_t i) { return XStackPeek(OperandStack(executive), i); }
void XecutivePushPeek(ObjRef executive, int32_t i) {
  XPushObject(executive, XecutivePeek(executive, i));
}
void XecutivePopN(ObjRef executive, int32_t n) {
  for (int32_t k = 0; k < n; ++k) XStackPop(OperandStack(executive));
}
void XecutiveRoll(ObjRef executive, int32_t j, int32_t n) {
  XStackRoll(OperandStack(executive), j, n);
}
