// Three small text files of relations between glyph names, each read from the "data"
// folder of the library folders: groups (names that belong together), neighbours (the
// glyphs shown left and right of a glyph) and aliases (a glyph to use when a named one is
// missing). Lines end in CR LF or LF; line 1 is the header, "%" lines are comments, a line
// longer than 2046 characters ends the reading. The writers end lines with CR LF.
#pragma once

#include <cstdint>
#include <string_view>

#include "fontlib/outline/item_array.h"

namespace fontlib {

// Owned copies of names (null entries allowed).
class NAMELIST : public ITEMARRAY<char*> {
 public:
  NAMELIST() = default;
  NAMELIST(const NAMELIST&) = delete;
  NAMELIST& operator=(const NAMELIST&) = delete;
  ~NAMELIST() { FreeNames(); }

  // Every entry must be a name.
  int32_t IndexOf(const char* name) const;
  // Null entries are passed over; -1 for a null name.
  int32_t IndexOfName(const char* name) const;
  void AppendCopy(std::string_view name);
  // Appends a null entry.
  void AppendNone();
  void FreeNames();
};

class GROUPS {
 public:
  GROUPS() = default;
  GROUPS(const GROUPS&) = delete;
  GROUPS& operator=(const GROUPS&) = delete;
  ~GROUPS() { Clear(); }

  int Load(const char* fileName);
  int Save(const char* fileName) const;
  // The groups of a file's text; 0 (and the list emptied) for a wrong header.
  int Read(std::string_view text);
  std::string Text() const;
  int32_t Find(const char* name, int32_t* position) const;
  void Clear();

  ITEMARRAY<NAMELIST*> groups;
};

class NEIGHBORS {
 public:
  NEIGHBORS() = default;
  NEIGHBORS(const NEIGHBORS&) = delete;
  NEIGHBORS& operator=(const NEIGHBORS&) = delete;
  ~NEIGHBORS() { Clear(); }

  int Load(const char* fileName);
  int Save(const char* fileName) const;
  int Read(std::string_view text);
  std::string Text() const;
  void Clear();

  NAMELIST glyphs;
  NAMELIST lefts;   // null: no left neighbour
  NAMELIST rights;  // null: no right neighbour
};

struct ALIAS_PAIR {
  char* name;
  char* alias;
};

class ALIASES {
 public:
  ALIASES() = default;
  ALIASES(const ALIASES&) = delete;
  ALIASES& operator=(const ALIASES&) = delete;
  ~ALIASES() { Clear(); }

  int Load(const char* fileName);
  int Read(std::string_view text);
  // The first pair at or after `start` for the name; -1 when none or for a null name.
  int32_t Find(const char* name, int32_t start) const;
  void Clear();

  ITEMARRAY<ALIAS_PAIR> pairs;
};

// The library-wide aliases list the recipe builder consults (null unless the host sets
// one; the host keeps it alive while it is set).
void SetLibraryAliases(const ALIASES* aliases);
const ALIASES* LibraryAliases();

}  // namespace fontlib
