// What the executive keeps per executive and per process, shared by its operator files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <unordered_map>

#include "runtime/core/object.h"

struct ExecState {
  bool trusted = false;
  int16_t proc_depth = 0;   // nesting of { } while tokens are read
  int16_t save_depth = 0;   // open saves; def does nothing while above 0
  int32_t error_budget = 0; // failures absorbed per run before one passes (0: no limit)
  int32_t errors_left = 0;
  int64_t operation_budget = 0;
  int64_t operations_left = 0;
  int64_t memory_budget = 0;  // bytes the objects made by a run may hold at once
  int64_t memory_base = 0;    // bytes the live objects held when the run began
  int32_t exec_depth = 0;
  int32_t batch_nesting = 0;
  bool exhausted = false;   // the run's budget is spent: every failure passes on
  ObjRef default_font = kNullObject;  // retained: the font findfont falls back to
};

struct InterpreterContext {
  ObjRef operator_dict = kNullObject;  // permanent: name -> XPrim
  ObjRef font_directory_literal = kNullObject;
  ObjRef my_font_name_literal = kNullObject;
  ObjRef courier_literal = kNullObject;
  ObjRef product_literal = kNullObject;
  ObjRef statusdict_literal = kNullObject;
  std::filesystem::path data_folder;
  std::unordered_map<ObjRef, ExecState> states;
};

InterpreterContext& Interpreter();
ExecState& StateOf(ObjRef executive);

// The operator groups, each a switch over its codes; false when the code is not theirs.
bool RunStackOperator(ObjRef executive, uint16_t code);
bool RunDictOperator(ObjRef executive, uint16_t code);
bool RunControlOperator(ObjRef executive, uint16_t code);
bool RunMathOperator(ObjRef executive, uint16_t code);
bool RunStringOperator(ObjRef executive, uint16_t code);
bool RunFileOperator(ObjRef executive, uint16_t code);
// Whether a code is left out of restricted executives.
bool IsTrustedOnlyOperator(uint16_t code);
// A new array view over copies of the 256 standard-encoding glyph-name literals.
ObjRef StandardEncodingArray();
// Checks a run before it makes `bytes` of storage: when the objects live now, less those
// live when the run began, and the new bytes exceed the run's memory budget it raises "not
// enough memory" (-108), which ends the run. Storage freed during the run is room again.
void ChargeMemory(ObjRef executive, int64_t bytes);
// Charges a run's operation budget for work beyond one operation: `operations` more, as
// CountOperation would one by one (raises when the budget is spent).
void ChargeOperations(ObjRef executive, int64_t operations);
// The operations that copying, visiting or making `n` elements of `container` costs: one
// per array or dictionary element, one per kBytesPerOperation string bytes.
int64_t ElementWork(ObjRef container, int64_t n);
inline constexpr int64_t kBytesPerOperation = 64;
// Pushes a new object (count 0); it is freed when the push fails.
void XPushNew(ObjRef executive, ObjRef made);
// Replaces the executive's current file (retained).
void SetCurrentFile(ObjRef executive, ObjRef stream);
// The executive's running flag (the console loop); quit clears it.
void SetRunning(ObjRef executive, bool running);
// Prints an object as = (flag clear) or == (flag set) do.
void PrintObject(ObjRef obj, bool flag);
