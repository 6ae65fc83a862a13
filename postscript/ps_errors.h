// Failure codes of the interpreter. Operators raise them with extra 0 (the operation
// budget and the depth limit add an extra that says which limit was met).
#pragma once

#include <cstdint>

inline constexpr int16_t kPsErrRange = 1000;          // count or index out of range
inline constexpr int16_t kPsErrStackFull = 1001;      // operand, dictionary or execution stack full
inline constexpr int16_t kPsErrStackUnderflow = 1002; // too few operands
inline constexpr int16_t kPsErrType = 1003;           // operand of the wrong class
inline constexpr int16_t kPsErrUndefined = 1004;      // name or key not defined
inline constexpr int16_t kPsErrUnknownOperator = 1005;
inline constexpr int16_t kPsErrFile = 1006;           // file cannot be opened or is refused
inline constexpr int16_t kPsErrNoMark = 1007;         // no mark, or } without {
inline constexpr int16_t kPsErrDictStack = 1008;      // end with only the two base dictionaries
inline constexpr int16_t kPsErrStop = 1009;           // stop
inline constexpr int16_t kPsErrPassOn = 1011;         // always passed on by the token handler

// Extras of kPsErrStackFull that tell which limit was met.
inline constexpr int32_t kPsExtraDepthLimit = 1;      // executions nested too deeply
inline constexpr int32_t kPsExtraBudgetSpent = 2;     // the run's operation budget is spent

// Hex strings longer than the token buffer ("there was a syntax error in the file").
inline constexpr int16_t kPsErrSyntax = 11200;
