// Every installed CFF-flavoured OpenType font reads into exactly the glyphs recorded here: a
// digest per font over each glyph's name, advances, outline block (node bytes, node count, used
// and allocated sizes), stems of both directions, hint replacement program and accent
// components. It pins the charstring interpreter bit for bit; a change meant to alter what the
// reader builds records new digests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "tests/support/fnv_checksum.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

class Digest {
 public:
  void Bytes(const void* data, size_t size) { sum_.AddBytes(data, size); }
  void Int(int64_t v) { sum_.Add(v); }
  void Text(const char* s) {
    if (s == nullptr) return Int(-1);
    Bytes(s, std::strlen(s) + 1);
  }
  void Stems(const HINTS_STEMS& stems) {
    Int(stems.count);
    Int(stems.itemsPerEntry);
    for (int32_t i = 0; i < stems.count; ++i) {
      const STEM* entry = stems.Get(i);
      for (int32_t m = 0; m < stems.itemsPerEntry; ++m) Int(entry[m].position), Int(entry[m].width);
    }
  }
  void Glyph(const GLYPH& g) {
    Text(g.GetName());
    for (int32_t m = 0; m < g.masters; ++m) Int(g.advances[m].x), Int(g.advances[m].y);
    Int(g.status);
    Int(g.flags);
    Int(g.nodeCount);
    Int(g.usedBytes);
    Int(g.allocatedBytes);
    if (g.nodes != nullptr) Bytes(g.nodes, g.usedBytes);
    Int(g.hints != nullptr);
    if (g.hints != nullptr) {
      Stems(*g.hints->horizontal);
      Stems(*g.hints->vertical);
      const HintProgram& program = g.hints->program;
      Int(program.count);
      for (int32_t i = 0; i < program.count; ++i) Int(program.data[i].code), Int(program.data[i].value);
    }
    Int(g.components != nullptr ? g.components->count : -1);
    if (g.components != nullptr) {
      for (int32_t i = 0; i < g.components->count; ++i) {
        const COMPONENT& c = g.components->data[i];
        Int(c.glyph);
        for (int32_t m = 0; m < g.masters; ++m) Int(c.offsets[m].x), Int(c.offsets[m].y);
      }
    }
  }
  uint64_t value() const { return sum_.value(); }

 private:
  quill::testing::FnvChecksum sum_;
};

// Each glyph's digest, null glyphs included.
std::vector<uint64_t> GlyphDigests(const FONT& font) {
  std::vector<uint64_t> digests;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    Digest digest;
    digest.Int(g != nullptr);
    if (g != nullptr) digest.Glyph(*g);
    digests.push_back(digest.value());
  }
  return digests;
}

TEST(CffFonts, EveryInstalledFontReadsToItsRecordedGlyphs) {
  struct LibraryScope {
    LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
    ~LibraryScope() { ShutdownLibrary(); }
  } library_scope;
  struct Case {
    const char* path;
    int32_t glyphs;
    uint64_t digest;
  };
  const Case cases[] = {
#include "tests/fontlib/formats/cff_fonts_digests.inc"
  };
  ASSERT_EQ(std::size(cases), 68u);
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(c.path);
    ASSERT_FALSE(bytes.empty()) << c.path;
    FONT font(1);
    OTF_READER reader;
    ASSERT_EQ(reader.ReadFont(bytes, &font, nullptr, 0), 0) << c.path;
    Digest digest;
    for (int32_t i = 0; i < font.glyphs->count; ++i) {
      const GLYPH* g = font.glyphs->data[i];
      digest.Int(g != nullptr);
      if (g != nullptr) digest.Glyph(*g);
    }
    EXPECT_EQ(font.glyphs->count, c.glyphs) << c.path;
    EXPECT_EQ(digest.value(), c.digest) << "{\"" << c.path << "\", " << font.glyphs->count << ", 0x" << std::hex
                                        << std::uppercase << digest.value() << "ull},";
  }
}

// The glyphs decoded on worker threads are the serial read's, glyph for glyph, with the same
// font-wide flex flag, for every installed CFF font.
TEST(CffFonts, WorkerThreadsReadTheSerialReadsGlyphs) {
  struct LibraryScope {
    LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
    ~LibraryScope() { ShutdownLibrary(); }
  } library_scope;
  struct Case {
    const char* path;
    int32_t glyphs;
    uint64_t digest;
  };
  const Case cases[] = {
#include "tests/fontlib/formats/cff_fonts_digests.inc"
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(c.path);
    ASSERT_FALSE(bytes.empty()) << c.path;
    FONT serial(1), threaded(1);
    OTF_READER serialReader, threadedReader;
    serialReader.decodeWorkers = 0;
    threadedReader.decodeWorkers = 3;
    ASSERT_EQ(serialReader.ReadFont(bytes, &serial, nullptr, 0), 0) << c.path;
    ASSERT_EQ(threadedReader.ReadFont(bytes, &threaded, nullptr, 0), 0) << c.path;
    const std::vector<uint64_t> expected = GlyphDigests(serial);
    const std::vector<uint64_t> got = GlyphDigests(threaded);
    ASSERT_EQ(got.size(), expected.size()) << c.path;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << c.path << " glyph " << i;
    EXPECT_EQ(threaded.info.flex, serial.info.flex) << c.path;
  }
}

}  // namespace
}  // namespace fontlib::test
