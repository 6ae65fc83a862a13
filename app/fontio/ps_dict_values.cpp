#include "app/fontio/ps_dict_values.h"

#include <cmath>

#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/message_numbers.h"

namespace fontio {

bool PsIsDict(ObjRef obj) { return obj != kNullObject && IsKindOf(obj, kClassOODict); }
bool PsIsArray(ObjRef obj) { return obj != kNullObject && IsArrayView(obj); }

ObjRef PsDictGet(ObjRef dict, std::string_view key) {
  if (!PsIsDict(dict)) return kNullObject;
  // A name no dictionary holds is made for the look-up and goes with it.
  const ObjRef name = MakeName(key);
  const ObjRef value =
      Send(dict, kMsgMDictKnown, name) != 0 ? static_cast<ObjRef>(Send(dict, kMsgMDictGet, name)) : kNullObject;
  Release(name);
  return value;
}

std::optional<double> PsReal(ObjRef obj) {
  if (!IsNumber(obj)) return std::nullopt;
  const double v = NumGetReal(obj);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> PsInteger(ObjRef obj) {
  const auto v = PsReal(obj);
  if (!v || !(*v > -2147483649.0 && *v < 2147483648.0)) return std::nullopt;
  return static_cast<int32_t>(std::trunc(*v));
}

std::optional<Fixed> PsFixed(ObjRef obj) {
  const auto v = PsReal(obj);
  if (!v || !(*v > -32768.0 && *v < 32768.0)) return std::nullopt;
  return DoubleToFixed(*v);
}

std::optional<std::string> PsText(ObjRef obj) {
  if (obj == kNullObject) return std::nullopt;
  if (IsKindOf(obj, kClassXLiteral)) obj = XLiteralName(obj);
  if (obj != kNullObject && IsKindOf(obj, kClassMName)) return std::string(MStrView(obj));
  if (obj != kNullObject && IsStringView(obj)) return std::string(StringViewBytes(obj));
  return std::nullopt;
}

ObjRef PsNameOf(ObjRef obj) {
  if (obj == kNullObject) return kNullObject;
  if (IsKindOf(obj, kClassXLiteral)) return XLiteralName(obj);
  if (IsKindOf(obj, kClassMName)) return obj;
  if (IsStringView(obj)) return FindMName(kClassMName, StringViewBytes(obj));
  return kNullObject;
}

int32_t PsLength(ObjRef array) { return PsIsArray(array) ? ContainerLength(array) : 0; }

ObjRef PsElement(ObjRef array, int32_t i) {
  return PsIsArray(array) && i >= 0 && i < ContainerLength(array) ? ContainerGet(array, i) : kNullObject;
}

std::vector<Fixed> PsFixedList(ObjRef array) {
  std::vector<Fixed> values;
  const int32_t n = PsLength(array);
  for (int32_t i = 0; i < n; ++i)
    if (const auto v = PsFixed(PsElement(array, i))) values.push_back(*v);
  return values;
}

}  // namespace fontio
