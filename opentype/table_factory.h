// The tables of the one font being read or written, keyed by tag and kept in ascending
// order of the tag as an unsigned number (upper-case tags first), and the few questions
// that one table asks about another. One font at a time: the factory is process-wide and
// is destroyed, with its tables, by the font object that used it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "opentype/font_table.h"

namespace otf {

class TableFactory {
 public:
  // The factory, made on first use.
  static TableFactory& Instance();
  // Destroys the factory and its tables; the next Instance starts empty.
  static void Destroy();

  // The table for the tag: the one held, else a new raw table when `raw`, else a new table
  // of the tag's class; null (and nothing stored) for a tag without a class.
  FontTable* CreateTable(std::uint32_t tag, bool raw);
  // The table held for the tag; without one, a new one when `create`, else null.
  FontTable* GetTable(std::uint32_t tag, bool create);
  template <class T>
  T* Get(std::uint32_t tag) {
    return dynamic_cast<T*>(GetTable(tag, false));
  }
  void SortedTags(std::vector<std::uint32_t>& tags) const;
  // Takes the table out of the factory; the caller owns it.
  std::unique_ptr<FontTable> RemoveTable(std::uint32_t tag);

 private:
  TableFactory() = default;
  std::map<std::uint32_t, std::unique_ptr<FontTable>> tables_;
};

// A new table of the class registered for the tag, or null.
std::unique_ptr<FontTable> MakeRegisteredTable(std::uint32_t tag);

class FontInfo {
 public:
  static FontInfo& Instance();
  // The tables a font must have, in the order they are read ('maxp' and 'hhea' before
  // 'hmtx', which needs them).
  const std::uint32_t* RequiredTags(std::uint32_t* count) const;
  const std::uint32_t* OptionalTags(std::uint32_t* count) const;
  std::uint16_t GetNumGlyphs() const;
  std::uint16_t GetNumberOfHMetrics() const;
  std::uint16_t GetAdvanceWidth(std::uint16_t glyph) const;
  std::int16_t GetLeftSideBearing(std::uint16_t glyph) const;
};

}  // namespace otf
