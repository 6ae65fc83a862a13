// Texts (`MString`) and name atoms (`NamePool`, `MName`): one object per distinct text,
// shared by every holder and compared by identity.
//
// MString layout: class word, AtomFlags, length (i32, characters without the terminator);
// the characters and a zero byte fill (n + 5) / 4 32-bit element units.
//
// The name pool is one process-wide LODict from bucket numbers 0..70 (the byte sum of the
// text, bytes signed, modulo 71) to ULArray buckets of unretained atoms ordered by text.
// An atom leaves the pool when its last holder releases it. Interning and freeing hash the
// whole text, so every atom is found again by the text it was made from.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/object.h"

inline constexpr int32_t kNameBufferSize = 260;
inline constexpr int32_t kNamePoolBuckets = 71;

ObjRef NewMString(ClassId cls, std::string_view text);
void MStrSet(ObjRef string, std::string_view text);
// Copies at most size - 1 characters and a zero.
void MStrGet(ObjRef string, char* buffer, int32_t size);
const char* MStrGetPtr(ObjRef string);
int32_t MStrLength(ObjRef string);
std::string_view MStrView(ObjRef string);
int32_t MStringCompare(ObjRef a, ObjRef b);
// Whether `object` is a name atom that compares with other objects by handle number, as atoms
// do outside the name pool's own text comparisons.
bool ComparesByHandle(ObjRef object);

int32_t NameBucketOf(std::string_view text);
// The atom of a text, not retained.
ObjRef FindMName(ClassId cls, std::string_view text);
// The atom of a text, retained for the caller.
ObjRef MakeName(std::string_view text, ClassId cls = kClassMName);
// The name's text into a buffer of kNameBufferSize bytes; empty for null.
void GetNameString(ObjRef name, char* buffer);

ObjRef GetNamePool();
ObjRef NewNamePool();
void SetNamePool(ObjRef pool);
// Makes the process-wide pool (the name pool's class initialiser).
void NamePoolInitClass(ClassId cls);

void InstallStringMethods();
