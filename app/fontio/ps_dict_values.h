// Reading the values of an interpreter dictionary or array left by a font program: entries
// by key text, numbers, texts (a name by its text) and number lists. A value of the wrong
// kind reads as absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace fontio {

// The entry of `key` in an interpreter dictionary, or none (also when `dict` is none or not
// a dictionary). Not retained.
ObjRef PsDictGet(ObjRef dict, std::string_view key);
// Whether an interpreter object is a dictionary, an array (array view or procedure), a
// string view.
bool PsIsDict(ObjRef obj);
bool PsIsArray(ObjRef obj);
// A number's value (integers truncate toward zero); none for anything else or a value out
// of range.
std::optional<int32_t> PsInteger(ObjRef obj);
std::optional<Fixed> PsFixed(ObjRef obj);
std::optional<double> PsReal(ObjRef obj);
// The text of a name, a literal or a string; none for anything else.
std::optional<std::string> PsText(ObjRef obj);
// The name (interned, not retained) a literal or name stands for, or of a string's text.
ObjRef PsNameOf(ObjRef obj);
// The numbers of an array (16.16); elements that are not numbers are skipped.
std::vector<Fixed> PsFixedList(ObjRef array);
int32_t PsLength(ObjRef array);
ObjRef PsElement(ObjRef array, int32_t i);

}  // namespace fontio
