// The four naming tables of style words (weight, width, slope, optical size), read from their
// LIST resources on first use and kept until released; their lookups by number and by word;
// and the popup texts that list their words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kRowDefault = 1;
inline constexpr uint32_t kRowPreferred = 2;
inline constexpr uint32_t kRowNeutral = 4;
inline constexpr uint32_t kRowNeutralFallback = 8;  // neutral, and the word of an all-empty name
inline constexpr uint32_t kRowSeparator = 16;

struct StyleNameRow {
  uint32_t flags = 0;
  std::string name, short_name, abbreviation;  // each at most 63 characters
  int32_t first = 0, second = 0;
  uint32_t monospaced = 0;
};

struct NamingTable {
  std::vector<StyleNameRow> rows;
  int32_t default_row = -1;  // the last row with flag 1
};

enum class NamingTableKind { kWeight, kWidth, kSlope, kOptical };

// The LIST resource a table is read from.
const char* NamingTableList(NamingTableKind kind);
// The table, loading it first; null when it cannot be loaded.
const NamingTable* NamingTableOf(NamingTableKind kind);
// The row, or null for an index out of range or a table that cannot be loaded.
const StyleNameRow* NamingRow(NamingTableKind kind, int32_t row);

bool LoadWeightTable();
bool LoadWidthTable();
bool LoadSlopeTable();
bool LoadOpticalTable();
// Frees the rows of all four tables; the next use loads them again.
void ReleaseNamingTables();

// Row indexes, or -1 (also for a negative number, a missing text or a table that cannot load).
int32_t WeightRowOfClass(int32_t value);
int32_t WeightRowOfSecond(int32_t value);
int32_t WidthRowOfClass(int32_t value, uint32_t monospaced);
int32_t WidthRowOfSecond(int32_t value, uint32_t monospaced);
int32_t SlopeRowOfKind(int32_t value);
int32_t SlopeRowOfSecond(int32_t value);
int32_t OpticalRowOfSize(int32_t size);
// The row whose name, short name or abbreviation is exactly the text (case matters).
int32_t WeightRowOfName(const char* text);
int32_t WidthRowOfName(const char* text);
int32_t SlopeRowOfName(const char* text);
// As the name lookups; a text in parentheses is also tried without them.
int32_t OpticalRowOfName(const char* text);
int32_t WidthClassOfName(const char* text);

// One line per row ("(" name ")" for neutral rows, "%-%" for separators) and a closing line
// end; false when the table cannot be loaded.
bool WeightPopupText(std::string* out);
bool WidthPopupText(std::string* out);
bool SlopePopupText(std::string* out);
bool OpticalPopupText(std::string* out);
