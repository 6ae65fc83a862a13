// Canonical text of objects and of the operand stack.
#include "postscript/stack_text.h"

#include <cstdio>

#include "postscript/executive.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "postscript/xstack.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace {

// Writes one object, or a whole operand stack, as text that names each value's kind, so that
// results can be compared as strings. Append picks the form by testing the object's class in a
// fixed order and calls itself for the elements of arrays and procedures. CanonicalText starts it
// at depth 0, and CanonicalStackText adds a newline after each element.
constexpr int kMaxDepth = 16;

void Append(std::string& out, ObjRef obj, int depth) {
  if (obj == kNullObject || ClassOf(obj) == kClassObject) {
    out += "null";
  } else if (IsKindOf(obj, kClassXInteger)) {
    // Integers are tested ahead of IsNumber, so they never take the real form, whatever IsNumber
    // accepts.
    out += "int:" + std::to_string(XIntegerValue(obj));
  } else if (IsNumber(obj)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "real:%.9g", NumGetReal(obj));
    out += buffer;
  } else if (IsKindOf(obj, kClassXBoolean)) {
    out += XBooleanValue(obj) ? "bool:true" : "bool:false";
  } else if (IsStringView(obj)) {
    out += "str:";
    // Bytes are written as decimal numbers, so a newline inside a string cannot split the output
    // line. The unsigned type keeps bytes above 127 from turning negative.
    for (unsigned char c : StringViewBytes(obj)) out += std::to_string(c) + ",";
  } else if (IsKindOf(obj, kClassXLiteral)) {
    out += "lit:" + std::string(MStrView(XLiteralName(obj)));
  } else if (IsKindOf(obj, kClassMName)) {
    out += "name:" + std::string(MStrView(obj));
  } else if (IsKindOf(obj, kClassXPrim)) {
    out += "op:" + std::string(XPrimName(obj));
  } else if (IsKindOf(obj, kClassXMark)) {
    out += "mark";
  } else if (IsKindOf(obj, kClassOODict)) {
    out += "dict";
  } else if (IsArrayView(obj)) {
    const bool proc = IsProc(obj);
    out += proc ? "{" : "[";
    // An array at depth 16 prints its brackets without elements, which also ends the recursion for
    // an array that contains itself.
    for (int32_t i = 0; i < ViewCount(obj) && depth < kMaxDepth; ++i) {
      out += " ";
      Append(out, ContainerGet(obj, i), depth + 1);
    }
    out += proc ? " }" : " ]";
  } else {
    out += "other:" + std::string(ObjectClassName(obj));
  }
}

}  // namespace

std::string CanonicalText(ObjRef obj) {
  std::string out;
  Append(out, obj, 0);
  return out;
}

std::string CanonicalStackText(ObjRef executive) {
  const ObjRef operands = OperandStack(executive);
  std::string out;
  // XStackPeek counts from the top, so depth - 1 is the bottom element: a depth of 3 peeks 2, 1,
  // 0.
  for (int32_t i = XStackDepth(operands) - 1; i >= 0; --i) {
    out += CanonicalText(XStackPeek(operands, i));
    out += "\n";
  }
  return out;
}
