// Real fonts opened into documents give the same document every time: the saved document's
// bytes and every character's entries (transient ones included: the change count, the
// flags, the Unicode index) are pinned by checksums taken from a known-good open, so a faster
// way of building characters cannot change what an open produces.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/library_open.h"
#include "bridge/open_host.h"
#include "bridge/received_fonts.h"
#include "fontlib/formats/font_walk.h"
#include "model/document/document_file.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/core/failure.h"
#include "tests/bridge/bridge_fixture.h"
#include "tests/bridge/open_one_font.h"
#include "tests/support/fnv_checksum.h"
#include "tests/support/test_files.h"

namespace bridge {
namespace received_document {
namespace {

constexpr uint16_t kTagDocumentBitmapID = 6;

using quill::testing::FnvChecksum;

// Every entry of a tag dictionary: tag, stored flags, and the value for numbers (each as four
// bytes); for objects their class, and the entries of a tag dictionary below (a character's
// drawing style), except back-references, which lead back up.
void AddEntries(FnvChecksum& sum, ObjRef dict, int depth) {
  const int32_t n = ArrayGetCount(dict);
  sum.Add(static_cast<uint32_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    const TagEntry e = TagDictEntryAt(dict, i);
    sum.Add(uint32_t{e.tag});
    sum.Add(uint32_t{e.flags});
    if ((e.flags & kTagTypeMask) != kTagObject) {
      sum.Add(e.value);
      continue;
    }
    const ObjRef object = e.value;
    sum.Add(object == kNullObject ? std::string_view("none") : std::string_view(ObjectClassName(object)));
    if (object != kNullObject && !(e.flags & kTagBackReference) && depth < 2 && IsKindOf(object, kClassTagDict))
      AddEntries(sum, object, depth + 1);
  }
}

uint64_t CharactersChecksum(ObjRef font) {
  FnvChecksum sum;
  const ObjRef chars = TagObject(font, kTagChars);
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    sum.Add(key);
    if (value != 0) AddEntries(sum, value, 0);
  }
  // The font's Unicode index, as the characters' Unicode puts left it.
  if (TagKnown(font, kTagUnicodeToCharNumDict)) {
    const ObjRef index = TagObject(font, kTagUnicodeToCharNumDict);
    for (int32_t i = 0; i < DictGetCount(index); ++i) {
      uint32_t key = 0, value = 0;
      DictElement(index, i, &key, &value);
      sum.Add(key);
      sum.Add(value);
    }
  }
  return sum.value();
}

uint64_t BytesChecksum(const std::vector<uint8_t>& bytes) {
  FnvChecksum sum;
  sum.AddBytes(bytes.data(), bytes.size());
  return sum.value();
}

class MappingHost : public ThreadOpenFontHost {
 public:
  std::string GlyphNameMappingPath() override { return QUILL_STANDARD_NAM; }
};

class ReceivedDocument : public testing::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    fontlib::ShutdownLibrary();
    SetOpenFontHost(&host_);
  }
  void TearDown() override {
    SetOpenFontHost(nullptr);
    fontlib::ShutdownLibrary();
    BridgeTest::TearDown();
  }
  MappingHost host_;
  quill::testing::ScratchDir scratch_;
};

TEST_F(ReceivedDocument, RealFontsOpenToTheSameDocument) {
  struct Case {
    std::string path;
    uint64_t characters;  // every character's entries
    uint64_t saved;       // the saved document's bytes, the glyphs' stem widths in the font's clusters
  };
  const Case cases[] = {
      {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf", 0x1e5bfdc797523c64ull, 0x92b6709812926efeull},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0x9916e6e3363f2971ull, 0xe6e1eb78a08cb20full},
      {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", 0x8db2042ff23ced1bull, 0x1ae9003ec770d5c9ull},
  };
  // Saving names every tag by its interned name; a test before may have let them go.
  InternTagNames();
  const size_t liveBefore = LiveHandleCount();
  for (const Case& c : cases) {
    const testing::OneFont opened = testing::OpenOneFont(c.path);
    ASSERT_NE(opened.font, kNullObject) << c.path;
    const ObjRef font = opened.font;
    const uint64_t characters = CharactersChecksum(font);
    // The numbers a new font and document draw from the clock are the one part that changes.
    const ObjRef document = TagObject(font, kTagDocument);
    PutLong(font, kTagUniqueID, 0, 4000000);
    PutLong(font, kTagUniqueTTID, 0, 1024);
    PutLong(document, kTagDocumentBitmapID, 0, 1024);
    // The font is dated the day it is opened; the day the checksums were recorded stands in
    // (2026-12-15 in seconds from 1904, as the two halves the tag holds).
    TagDictPutPoint(font, kTagCreationDate, 0, FixedPoint{0, static_cast<Fixed>(0xE7463380u)});
    const std::string saved = scratch_.Path("saved.qlm");
    bool ok = TryWithFrame([&] { QlmDocSave(document, saved); }, [](int16_t, int32_t) {});
    ASSERT_TRUE(ok) << c.path;
    const uint64_t bytes = BytesChecksum(quill::testing::ReadFileBytes(saved));
    EXPECT_EQ(characters, c.characters) << c.path << std::hex << " characters 0x" << characters;
    EXPECT_EQ(bytes, c.saved) << c.path << std::hex << " saved 0x" << bytes;
    FreeReceivedFonts(opened.fonts);
  }
  EXPECT_EQ(LiveHandleCount(), liveBefore);
}

}  // namespace
}  // namespace received_document
}  // namespace bridge
