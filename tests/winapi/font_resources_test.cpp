// Private raster fonts: a ".fon" file is taken only when every FONT resource it lists lies
// inside it with a whole header; a damaged file, or one that is not there, adds nothing.
#include "winapi/font_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, std::uint16_t(v));
  Put16(b, at + 2, std::uint16_t(v >> 16));
}

// "MZ" with the new header at 0x40, "NE" whose resource table (at 0x80, alignment 16 bytes)
// lists one icon group and `fonts` FONT resources of 256 bytes each from 0x100.
constexpr std::size_t kTable = 0x80, kFirstFont = 0x100, kFontBytes = 0x100;
std::vector<std::uint8_t> RasterFontFile(int fonts) {
  std::vector<std::uint8_t> b(kFirstFont + fonts * kFontBytes, 0);
  b[0] = 'M', b[1] = 'Z';
  Put32(b, 0x3C, 0x40);
  b[0x40] = 'N', b[0x41] = 'E';
  Put16(b, 0x40 + 0x24, kTable - 0x40);
  std::size_t at = kTable;
  Put16(b, at, 4);  // offsets and lengths in units of 16 bytes
  at += 2;
  Put16(b, at, 0x800E), Put16(b, at + 2, 0);  // a type without resources
  at += 8;
  Put16(b, at, 0x8008), Put16(b, at + 2, std::uint16_t(fonts));
  at += 8;
  for (int i = 0; i < fonts; ++i, at += 12) {
    const std::size_t font = kFirstFont + i * kFontBytes;
    Put16(b, at, std::uint16_t(font >> 4));
    Put16(b, at + 2, std::uint16_t(kFontBytes >> 4));
    Put16(b, font, 0x300);
    Put32(b, font + 2, 200);                 // the font's size
    Put32(b, font + 105, 150);               // its face name
    // The face name may fill the rest of the resource after the header.
    std::snprintf(reinterpret_cast<char*>(&b[font + 150]), kFontBytes - 150, "Face %d", i);
  }
  Put16(b, at, 0);  // the end of the types
  return b;
}

TEST(RasterFontFiles, WholeFilesAreCountedAndDamagedOnesGiveNone) {
  EXPECT_EQ(winapi::CountRasterFonts(RasterFontFile(1)), 1);
  EXPECT_EQ(winapi::CountRasterFonts(RasterFontFile(3)), 3);
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
  };
  const Damage damages[] = {
      {"not an executable", [](auto& b) { b[0] = 'Z'; }},
      {"new header beyond the end", [](auto& b) { Put32(b, 0x3C, 0xFFFFFF); }},
      {"not a 16-bit executable", [](auto& b) { b[0x41] = 'X'; }},
      {"alignment too large", [](auto& b) { Put16(b, kTable, 40); }},
      {"more resources claimed than bytes", [](auto& b) { Put16(b, kTable + 12, 0xFFFF); }},
      {"a font beyond the end", [](auto& b) { Put16(b, kTable + 18, 0xFFF0); }},
      {"a font longer than the file", [](auto& b) { Put16(b, kTable + 20, 0x100); }},
      {"an unknown font version", [](auto& b) { Put16(b, kFirstFont + kFontBytes, 0x100); }},
      {"a font header larger than its resource", [](auto& b) { Put32(b, kFirstFont + 2, 0x101); }},
      {"a face name outside the font", [](auto& b) { Put32(b, kFirstFont + 105, 200); }},
      {"no end of the types", [](auto& b) { b.resize(kTable + 18 + 2 * 12); }},
  };
  for (const Damage& d : damages) {
    std::vector<std::uint8_t> file = RasterFontFile(2);
    d.apply(file);
    EXPECT_EQ(winapi::CountRasterFonts(file), 0) << d.what;
  }
  EXPECT_EQ(winapi::CountRasterFonts({}), 0);
}

TEST(RasterFontFiles, OnlyPrivateAddsOfWholeFilesAreTaken) {
  const std::string damaged = ::testing::TempDir() + "damaged.fon";
  std::vector<std::uint8_t> bytes = RasterFontFile(1);
  bytes.resize(kFirstFont + 8);
  std::FILE* f = std::fopen(damaged.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_EQ(AddFontResourceExA(damaged.c_str(), FR_PRIVATE, nullptr), 0);
  EXPECT_EQ(AddFontResourceExA((damaged + ".missing").c_str(), FR_PRIVATE, nullptr), 0);
  EXPECT_FALSE(RemoveFontResourceExA(damaged.c_str(), FR_PRIVATE, nullptr)) << "never added";
  std::remove(damaged.c_str());
}

}  // namespace
