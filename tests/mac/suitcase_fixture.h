// Mac suitcases made at test time: a MacBinary file of type 'FFIL' whose resource fork holds
// the families the caller builds, written through the suitcase's own resource operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bytes/writer.h"
#include "mac/fond.h"
#include "mac/mac_file.h"
#include "mac/win_suitcase.h"

namespace mac::testing {

// Writes the suitcase file: `fill` builds families over the writer suitcase and writes them to
// the file reference it is given; resources can also be added to the fork directly.
inline void WriteSuitcaseFile(const std::string& path,
                              const std::function<void(CWinSuitcase&, std::int32_t, CResourceFork&)>& fill) {
  CMacFile file;
  file.Create(path, FourCC("DMOV"), FourCC("FFIL"));
  file.SetName("Suitcase");
  auto* fork = static_cast<CResourceFork*>(file.NewResourceFork(false));
  {
    // Families are written from an empty source file: members the fork already holds stay
    // there (loading them from the fork being written would hand their bytes over).
    CResourceFork source;
    CWinSuitcase writer;
    const std::int32_t handle = writer.AddFork(fork);
    writer.SetFile(writer.AddFork(&source));
    writer.SetActiveFork(handle);
    fill(writer, handle, *fork);
  }
  ASSERT_TRUE(file.Close());
}

// A 12-pixel strike of the single glyph 'A' (3 pixels wide, 3 rows: ascent 2, descent 1) and
// the missing glyph.
inline std::vector<std::uint8_t> StrikeOfA() {
  bytes::Writer w;
  const std::vector<std::uint16_t> rows = {0b1010000000000000, 0b0101100000000000, 0b1110000000000000};
  const std::vector<std::uint16_t> locations = {0, 3, 5};
  const std::vector<std::uint16_t> offsetWidths = {0x0105, 0x0002, 0xFFFF};
  const std::size_t owtAt = 26 + 2 * rows.size() + 2 * locations.size();
  w.I16(0), w.I16('A'), w.I16('A'), w.I16(6), w.I16(-1), w.I16(-1);
  w.I16(6), w.I16(3), w.U16(std::uint16_t(owtAt / 2 - 8)), w.I16(2), w.I16(1), w.I16(0);
  w.I16(1);
  for (std::uint16_t row : rows) w.U16(row);
  for (std::uint16_t l : locations) w.U16(l);
  for (std::uint16_t o : offsetWidths) w.U16(o);
  return w.Take();
}

}  // namespace mac::testing
