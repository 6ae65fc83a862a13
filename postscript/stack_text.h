// A plain text of the operand stack, one element per line from the bottom up, in a form
// that names each element's kind (used by psrun and the tests that compare the
// interpreter's results with another interpreter's):
//   int:5  real:0.5  bool:true  str:104,105,  lit:name  name:add  op:add  mark  null
//   dict  [ ... ]  { ... }  other:ClassName
#pragma once

#include <string>

#include "runtime/core/object.h"

std::string CanonicalText(ObjRef obj);
std::string CanonicalStackText(ObjRef executive);
