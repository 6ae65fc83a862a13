// An encoding: glyph names by code (0..255 and beyond when a file asks for it), with the
// Unicode value of each name. Placeholder names have the form "_%04i" of the code.
//
// Encoding file: a first line "%%ZENTRAK ENCODING: <number>; <name>", optional "%%KEYWORD:
// value" lines (GROUP, Macintosh Script, Windows Charset), "%" comments, then lines
// "name code" (the code may be left out: the next code then).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontlib/outline/item_array.h"

namespace fontlib {

constexpr int32_t kLargestEncodingCode = 65535;
constexpr int32_t kStandardEncodingNumber = 2;  // the built-in Adobe standard encoding

class ENCODING {
 public:
  ITEMARRAY<char*> names;       // owned copies; null: no glyph at that code
  ITEMARRAY<int32_t> unicodes;  // parallel to names; -1: no value

  ENCODING();
  ENCODING(const ENCODING&) = delete;
  ENCODING& operator=(const ENCODING&) = delete;
  ~ENCODING();

  // Frees all names: 256 null names and 256 unicodes of -1.
  void Reset();
  void FillPlaceholders();
  // The Unicode value of every name from the library name table (-1 without one).
  void UpdateUnicodes();
  int Assign(const ENCODING* source);
  // 1 when a well-formed file was read (names by code, placeholders elsewhere); 0 when the
  // file cannot be read (the encoding is then reset with placeholder names).
  int ReadFile(const std::string& path);
  int Save(const std::string& path, const char* encodingName, int32_t number) const;
  int HasName(const char* name) const;
  int Covers(const ITEMARRAY<char*>& list) const;

  int32_t Count() const { return names.count; }
  const char* NameAt(int32_t code) const { return code >= 0 && code < names.count ? names.data[code] : nullptr; }
  // Stores a copy of the name at the code, growing the encoding when needed.
  void SetName(int32_t code, const char* name);
};

// "_%04i" of the code.
std::string PlaceholderName(int32_t code);
// Whether a name is only "_" and digits (a placeholder).
bool IsPlaceholderName(const char* name);
int FindNameInList(const ITEMARRAY<char*>& list, const char* name, int32_t* position);
const char* NameAt(const ITEMARRAY<char*>& list, int32_t index);

// One known encoding file.
struct ENCODINGFILE {
  std::string name;   // at most 79 characters
  std::string group;  // at most 63 characters
  std::string path;
  int32_t number = 0;  // 0xFFFF: no number of its own

  int ReadHeader(const std::string& filePath);
};

int32_t HeaderPlatformIndex(const char* text);

// The library-wide list of known encoding files (filled only by the host).
class ENCODINGFILES {
 public:
  int Add(const std::string& path);
  int32_t Find(const ENCODINGFILE& entry, int32_t number) const;
  int32_t FindMatching(const ITEMARRAY<char*>& names) const;
  // The number of the first known encoding of at most 256 codes whose names equal the
  // encoding's on every code (no name, a placeholder and ".notdef" count alike): the built-in
  // standard encoding (2), then the numbered files in list order; -1 for none.
  int32_t RecogniseEncoding(const ENCODING& encoding) const;
  void Clear() { entries.clear(); }
  std::vector<ENCODINGFILE> entries;
};
ENCODINGFILES& LibraryEncodingFiles();

// Number 2 is the built-in Adobe standard encoding; other numbers are read from the list.
int LoadEncodingByNumber(const ENCODINGFILES& list, ENCODING* encoding, int32_t number, int reset);

}  // namespace fontlib
