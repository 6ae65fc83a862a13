// Strings and arrays: storage objects (`PSString` bytes, `PSArray` object references) and
// the views onto them that stand on the operand stacks (`SharedString`, `SharedArray`,
// `XProc`). A view holds its storage, an offset and a count; several views may share one
// storage, and a change through one shows through all. Every element access through a
// view stays within the view's interval. `SparseDict` is a sparse array over code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"

// Largest string and array the interpreter makes (elements); larger requests raise 1000.
inline constexpr int32_t kPsMaxStringLength = 65535;
inline constexpr int32_t kPsMaxArrayLength = 65535;

// Storage.
ObjRef NewPSString(std::string_view bytes);
int32_t PSStrLength(ObjRef storage);
uint8_t PSStrGet(ObjRef storage, int32_t pos);
void PSStrPut(ObjRef storage, int32_t pos, uint8_t byte);
// Copies bytes to pos, growing the string when they reach past its end (positions up to
// 65535).
void PSStrPutInterval(ObjRef storage, std::string_view bytes, int32_t pos);
ObjRef NewPSArray(int32_t n);
// Stores `obj` into every empty element without counting it (permanent objects only).
void PSArrayFillEmpty(ObjRef array, ObjRef obj);

// Views.
ObjRef NewView(ClassId cls, ObjRef storage, int32_t offset, int32_t count);
// A string view on new storage holding the bytes.
ObjRef NewSharedString(std::string_view bytes);
// A string view on n spaces.
ObjRef NewSharedStringOfSpaces(int32_t n);
// An array view (class SharedArray or XProc) on n new empty elements.
ObjRef NewArrayView(ClassId cls, int32_t n);
ObjRef ViewStorage(ObjRef view);
int32_t ViewOffset(ObjRef view);
int32_t ViewCount(ObjRef view);
bool IsView(ObjRef obj);
bool IsStringView(ObjRef obj);
bool IsArrayView(ObjRef obj);
bool IsProc(ObjRef obj);
// The bytes a string view shows.
std::string_view StringViewBytes(ObjRef view);
// A new procedure holding the elements of an array view (its storage is new).
ObjRef ProcFromArray(ObjRef array);

// Element access on any container that answers the element messages (views, storage,
// sparse arrays): length, element i (not retained; a string gives the integer of its byte),
// store, interval and copy. Out-of-range positions raise 1000.
int32_t ContainerLength(ObjRef container);
ObjRef ContainerGet(ObjRef container, int32_t i);
void ContainerPut(ObjRef container, int32_t i, ObjRef value);
ObjRef ViewGetInterval(ObjRef view, int32_t index, int32_t n);
void ViewPutInterval(ObjRef view, int32_t index, ObjRef source);

// Reading helpers over anything answering PsOpLast and PsOpGet.
int32_t ArrayItemInteger(ObjRef array, int32_t index);
int32_t ArrayItemMReal(ObjRef array, int32_t index);
// The element's text (a literal gives its name); false when it has none.
bool ArrayItemText(ObjRef array, int32_t index, std::string& out);

void InstallViewMethods();
