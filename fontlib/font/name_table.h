// The library's table of glyph names and their Unicode values ("standard.nam"), and the
// naming rules that work without it (uniXXXX and uXXXX names).
//
// File: a first line beginning "%%ZENTRAK NAMETABLE", "%" comment lines, and lines
// "code name" with the code read as C's %i reads it (0x hexadecimal, leading 0 octal); a
// name beginning with "!" is an alternate name of its code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fontlib {

struct NAMEENTRY {
  std::string name;
  uint32_t code = 0;
  uint16_t flags = 0;  // bit 0: alternate name
};

// The Unicode value of a "uniXXXX" (exactly 7 characters) or "uXXXX".."uXXXXXXXX" name,
// else -1.
int32_t ParseUniName(const char* name);
// The name of a code without one in the table: "uniXXXX" (four upper-case hexadecimal
// digits) below 0x10000, else "u" and the code's digits without leading zeros.
std::string UniNameOf(uint32_t code);

// The entry numbers of the codes below 0x10000 (-1 for none), kept in blocks of 256 codes made
// when a code of the block is first entered: a table's names gather in a few dozen blocks, and
// a lookup reads two words.
class BMP_CODE_INDEX {
 public:
  BMP_CODE_INDEX() { blockStart_.fill(-1); }
  int32_t At(uint32_t code) const {
    const int32_t start = code < 0x10000 ? blockStart_[code >> 8] : -1;
    return start < 0 ? -1 : slots_[static_cast<size_t>(start) + (code & 0xFF)];
  }
  // Enters `e` for a code below 0x10000.
  void Set(uint32_t code, int32_t e);
  void Clear();

 private:
  std::array<int32_t, 256> blockStart_;  // where each block's slots start, -1 for none
  std::vector<int32_t> slots_;
};

class NAMETABLE {
 public:
  NAMETABLE();

  // 1 when the file had the right header (the table then holds its names), else 0 with an
  // empty table. Replaces the whole content.
  int Load(const std::string& path);
  int LoadFromMappingFolder(const char* fileName);
  // Writes the table to folder 1 under "mapping"; false when the file could not be written.
  bool Save(const char* fileName) const;

  int32_t FindByName(const char* name) const;
  // Appends every entry named `name` to out and returns how many: first the entry FindByName
  // answers, then the name's other entries outward from it by entry number (those before it,
  // nearest first, then those after it): a glyph of that name takes their codes in this
  // order. A name held once, as nearly every name is, takes one hashed look-up.
  int32_t AppendEntriesNamed(const char* name, std::vector<int32_t>* out) const;
  int32_t UnicodeOfName(const char* name) const;
  int32_t UnicodesOfName(const char* name, std::vector<int32_t>* out) const;
  // 0 for code 0xFFFF; else the name of the code (never an alternate), or uniXXXX / uX…X.
  int GetName(std::string* out, uint32_t code) const;
  int32_t FindHighCode(uint32_t code) const;
  // Registers a glyph name for a code: a name the table lacks becomes a new entry with this
  // code, a known one (the entry FindByName finds) takes the code. The code lookups follow:
  // a code without a name gets this one, and a code whose name moved away is named by another
  // main entry of that code, if any.
  void AddName(const char* name, uint32_t code);

  int32_t Count() const { return static_cast<int32_t>(entries.size()); }
  const NAMEENTRY& Entry(int32_t i) const { return entries[static_cast<size_t>(i)]; }

 private:
  void Clear();
  void Index();
  // Points the code lookup of `code` at entry `e` when the code has no entry yet.
  void IndexCode(uint32_t code, int32_t e);
  // The code lookup of `code` no longer points at entry `e`: the first other main entry of
  // that code in the table takes its place.
  void UnindexCode(uint32_t code, int32_t e);

  std::vector<NAMEENTRY> entries;
  BMP_CODE_INDEX unicodeIndex;
  std::vector<std::pair<int32_t, uint32_t>> highCodes;
  std::vector<int32_t> nameIndex;
  // Each name's entry as the binary search over nameIndex finds it, in an open-addressed
  // table of entry numbers (-1 for a free slot; a power of two in size, at most half full):
  // layout reading asks for a name per glyph reference, many thousands per font, and one
  // probe is mostly enough.
  std::vector<int32_t> nameSlots;
  size_t namesHeld = 0;
  // By entry: whether another entry holds the same name. Entries added later hold names of
  // their own.
  std::vector<bool> sharedName;
  // Grows the name slots (refilling them) to hold `names` names at most half full.
  void ReserveNameSlots(size_t names);
  // Enters entry e under its name, which the table does not hold yet.
  void PutNameSlot(int32_t e);
  int32_t SearchByName(const char* name) const;
};

// The four library folders searched for the library's text files, each empty or a folder
// path ending in "/".
void SetLibraryFolder(int32_t which, const std::string& folder);
const std::string& LibraryFolder(int32_t which);
// The first existing "folder/subfolder/file" over folders 1 to 4; false when none exists
// (out then holds the folder-4 candidate).
bool FindLibraryFile(std::string* out, const char* subfolder, const char* fileName);

// Library start and end: creates the name table (loading it from the path when one is
// given) and the library options; frees both.
void InitLibrary(const char* nameTablePath);
void ShutdownLibrary();
// The library name table, null outside InitLibrary .. ShutdownLibrary.
const NAMETABLE* LibraryNameTable();
// The same table for the one reader option that registers a font's glyph names in it.
NAMETABLE* LibraryNameTableForUpdate();

// The glyph name of a Unicode value: the library table's, else its uniXXXX / uXXXX name;
// empty for 0xFFFF.
std::string GlyphNameOfValue(uint32_t code);
// The glyph names of the 256 Windows 1252 codes by that rule (the names the Windows side
// metrics files number their glyphs by); empty where a code has no character.
std::array<std::string, 256> WindowsAnsiGlyphNames();

}  // namespace fontlib
