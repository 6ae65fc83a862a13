// Files that are refused as they open: a damaged document frees every object it read before
// the damage, and a large file that is no font is refused from its first bytes.
#include "app/fontio/font_rw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "model/document/document_file.h"
#include "model/document/fonts.h"
#include "model/document/tag_values.h"
#include "runtime/core/failure.h"
#include "tests/app/fontio/fontio_fixture.h"

namespace fontio {
namespace {

class DamagedOpenTest : public testing::FontIOTest {
 protected:
  // A saved document whose font has glyphs with names, and its bytes.
  std::vector<uint8_t> SavedDocument() {
    const std::string path = scratch_.Path("Whole.qlm");
    const ObjRef saved = NewDocument();
    const ObjRef font = TagObject(saved, kTagFont);
    TagDictPutString(font, kTagFamilyName, 0, "Whole");
    for (int32_t code = 32; code < 48; ++code) FontGetChar(font, code, nullptr, true);
    QlmDocSave(saved, path);
    Release(saved);
    return quill::testing::ReadFileBytes(path);
  }
  // Opens the bytes as a document; answers whether it was refused, and checks that a refused
  // one left no object behind.
  bool RefusedLeavingNothing(const std::vector<uint8_t>& bytes, const std::string& what) {
    const std::string path = scratch_.Path("Damaged.qlm");
    quill::testing::WriteFileBytes(path, bytes);
    const size_t live = LiveHandleCount();
    ObjRef read = kNullObject;
    if (TryWithFrame([&] { read = QlmDocOpen(path); }, [](int16_t, int32_t) {})) {
      Release(read);
      return false;
    }
    EXPECT_EQ(LiveHandleCount(), live) << what;
    return true;
  }
};

TEST_F(DamagedOpenTest, RefusedDocumentFreesWhatItRead) {
  const auto whole = SavedDocument();
  ASSERT_GT(whole.size(), 200u);
  int refused = 0;
  for (size_t length = 8; length < whole.size(); length += whole.size() / 61) {
    refused += RefusedLeavingNothing({whole.begin(), whole.begin() + long(length)}, "cut at " + std::to_string(length));
  }
  EXPECT_GT(refused, 50);
  // Changed bytes make names no font had (glyph names among them) and counts that run out
  // part way through an object's elements.
  uint32_t seed = 7;
  refused = 0;
  for (int trial = 0; trial < 60; ++trial) {
    auto bytes = whole;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245 + 12345;
      bytes[8 + (seed >> 8) % (bytes.size() - 8)] = static_cast<uint8_t>(seed >> 3);
    }
    refused += RefusedLeavingNothing(bytes, "trial " + std::to_string(trial));
  }
  EXPECT_GT(refused, 10);
}

// The bytes this process has read from files so far.
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST_F(DamagedOpenTest, LargeFileThatIsNoFontIsRefusedFromItsFirstBytes) {
  // 200 MB that begin as text and hold no font; sparse, so that making it costs nothing.
  constexpr off_t kSize = off_t{200} << 20;
  for (const char* name : {"notes.bin", "notes.qlm"}) {
    const std::string path = scratch_.Path(name);
    quill::testing::WriteFileBytes(path, {'N', 'o', ' ', 'f', 'o', 'n', 't', '.', '\n'});
    ASSERT_EQ(truncate(path.c_str(), kSize), 0);
    const ObjRef fresh = NewDocument();
    const ObjRef file = File(path);
    const uint64_t before = BytesRead();
    const auto start = std::chrono::steady_clock::now();
    int16_t code = 1;
    TryWithFrame([&] { ReleaseOpened(FontOpen(fresh, file)); }, [&](int16_t raised, int32_t) { code = raised; });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(code, kErrUnknownFormat) << name;
    EXPECT_LT(BytesRead() - before, uint64_t{1} << 20) << name;
    EXPECT_LT(took, std::chrono::seconds(2)) << name;
    Release(fresh);
  }
}

}  // namespace
}  // namespace fontio
