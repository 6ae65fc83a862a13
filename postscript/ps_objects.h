// The interpreter's scalar objects: numbers, booleans, the mark, literal names, built-in
// operators (primitives), files, transforms and stored-class references, and the text form
// of any object used by the printing operators.
//
// Every value is a counted object of a runtime class. Integers are interned (one live
// object per value, found through a non-counting table); there is one shared real zero,
// two booleans and one mark. Constructors hand out objects without an extra reference:
// a caller that keeps one retains it.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

ObjRef NewXInteger(int32_t value);
ObjRef NewXReal(double value);
ObjRef GetXBoolean(bool value);
ObjRef GetXMark();
// A literal standing for a name (retained by the literal).
ObjRef NewXLiteral(ObjRef name);
// A literal for the interned name of a text.
ObjRef NewXLiteralText(std::string_view text);
// A primitive: the message it sends to the executive with its code; `name` is static text.
ObjRef NewXPrim(MessageId message, uint16_t code, const char* name);
ObjRef NewStoredClass(uint16_t cls);
// A transform object holding `t` (identity when null) and its inverse.
ObjRef NewXform(const XformRecord* t);
// The null value: a fresh instance of the root class.
ObjRef NewPsNull();

int32_t XIntegerValue(ObjRef integer);
double XRealValue(ObjRef real);
bool XBooleanValue(ObjRef boolean);
ObjRef XLiteralName(ObjRef literal);
MessageId XPrimMessage(ObjRef prim);
uint16_t XPrimCode(ObjRef prim);
const char* XPrimName(ObjRef prim);
uint16_t StoredClassNumber(ObjRef stored);

// The number protocol on any number object (XInteger, XReal, ZoviReal).
bool IsNumber(ObjRef obj);
// Truncates toward zero; a value outside 32 bits (or not a number) raises 1000.
int32_t NumGetInteger(ObjRef number);
double NumGetReal(ObjRef number);
// 16.16; a value outside the 16.16 range raises 1000.
Fixed NumGetMReal(ObjRef number);
ObjRef NumAdd(ObjRef a, ObjRef b);
ObjRef NumSub(ObjRef a, ObjRef b);
ObjRef NumMul(ObjRef a, ObjRef b);
ObjRef NumDiv(ObjRef a, ObjRef b);

// The key under which an object is stored in a dictionary: a literal's name, else the
// object itself. `XObjKeyOf` passes an empty reference through.
ObjRef DictKeyOf(ObjRef obj);
inline ObjRef XObjKeyOf(ObjRef obj) { return obj == kNullObject ? obj : DictKeyOf(obj); }

// The text form of an object (at most 259 characters); `flag` asks for the marked form
// ("/name", "--add--", "-????-").
std::string ObjectText(ObjRef obj, bool flag);

// Files of the file operator.
void XFileOpen(ObjRef file, const char* name, const char* access);
void XFileWrite(ObjRef file, const void* data, size_t n);
void XFileClose(ObjRef file);
ObjRef NewXFile();

// Xform.
void XformGetMatrix(ObjRef xform, XformRecord& out);
void XformGetInverseMatrix(ObjRef xform, XformRecord& out);
void XformSetMatrix(ObjRef xform, const XformRecord* t);

void InstallObjectMethods();
// Makes the shared objects (integer table, real zero, booleans, mark) when missing.
void InitSharedObjects();
// Frees the shared objects (end of the program, tests).
void DisposeSharedObjects();
