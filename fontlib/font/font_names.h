// Weight and width words and classes, Windows character sets, and the shortening of names
// to the fixed lengths of the Windows side files.
#pragma once

#include <cstdint>

namespace fontlib {

// -1 for null or no word; 0 for a text starting with "all" or "any" as a whole word (see
// the .cpp); else the class of the first weight word equal to the text, ignoring case.
int32_t WeightClassFromName(const char* text);
int32_t WeightClassOfIndex(int32_t index);
int32_t WeightIndexFromClass(int32_t weightClass);
const char* WeightWordOfClass(int32_t weightClass);
// The weight class a design coordinate of a weight axis stands for: 100 below 150, 200
// below 250, ... 800 below 850, 900 from 850.
int32_t WeightClassOfCoordinate(double coordinate);
// The width word of a design coordinate of a width axis: "Condensed" below 500,
// "Expanded" above 700, else "Normal".
const char* WidthWordOfCoordinate(double coordinate);
const char* WidthWord(int32_t widthClass);
int32_t WidthClassFromName(const char* text);
inline int32_t WidthClassOfOS2(int32_t value) { return value; }
int32_t WindowsCharSetCount();
int32_t WindowsCharSetValue(int32_t row);
const char* WindowsCharSetText(int32_t row);

// destination holds n + 1 bytes.
void ShortenName(char* destination, const char* text, int32_t n);
void TruncateAtWord(char* destination, const char* text, int32_t n);
int32_t AbbreviateName(char* destination, const char* text, int32_t n, int pad, int squeeze);
int CompareByLength(const char* a, const char* b);
void WidenText(char16_t* destination, const char* source, int32_t n);
void NarrowText(char* destination, const char16_t* source, int32_t n);

}  // namespace fontlib
