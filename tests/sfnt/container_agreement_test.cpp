// The three libraries that open sfnt files read one directory the same way: a tag listed
// twice keeps its first entry, and tables sharing bytes are reported. The two that model
// the fixed-layout tables read and write them alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bytes/tag.h"
#include "epar/font.h"
#include "epar/io_stream.h"
#include "opentype/open_type_font.h"
#include "opentype/table_factory.h"
#include "runtime/io/memory_streams.h"
#include "sfnt/table_directory.h"
#include "tests/sfnt/sfnt_fixtures.h"
#include "truetype/sfnt_file.h"
#include "truetype/ttf_file.h"

namespace sfnt {
namespace {

using testing::BuildFont;
using testing::HeadBytes;
using testing::MaxpBytes;
using testing::TextBytes;
using Bytes = std::vector<std::uint8_t>;

// What one library made of a font: the directory damage it reports and the font it writes
// back (empty when it refuses to write).
struct Outcome {
  bool overlapReported = false;
  Bytes written;
};

Outcome ThroughTrueType(const Bytes& font) {
  truetype::TTF_FILE_RAM in(font.data(), static_cast<int32_t>(font.size()));
  truetype::TTF ttf;
  Outcome o;
  if (!ttf.LoadFrom(&in)) return o;
  o.overlapReported = (ttf.GetDamage() & truetype::kTTDamageTableOverlap) != 0;
  ttf.AcceptRepairs();
  truetype::TTF_FILE_RAM out(4096);
  if (ttf.SaveTo(&out)) o.written.assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
  return o;
}

Outcome ThroughOpenType(const Bytes& font) {
  HeapStream inHeap, outHeap;
  otf::IOMStream in(inHeap), out(outHeap);
  in.Write(font.data(), font.size());
  in.Seek(0);
  otf::OpenTypeFont otf;
  Outcome o;
  if (!otf.ReadRaw(in)) return o;
  o.overlapReported = (otf.GetDirectoryDamage() & kDirectoryOverlap) != 0;
  if (otf.Write(out)) {
    const auto view = outHeap.Bytes();
    o.written.assign(view.begin(), view.end());
  }
  return o;
}

Outcome ThroughEpar(const Bytes& font) {
  auto in = epar::IOMStream::newMemoryStream(font.data(), static_cast<std::uint32_t>(font.size()), true);
  auto out = epar::IOMStream::newMemoryStream();
  epar::TableFactory::GetEparTableFactory()->enableTable(epar::kHeadTag);  // head is typed
  auto eparFont = epar::Font::newFont();
  Outcome o;
  if (!eparFont->read(*in)) return o;
  o.overlapReported = (eparFont->directoryDamage() & kDirectoryOverlap) != 0;
  if (eparFont->write(*out)) o.written.assign(out->buffer(), out->buffer() + out->contentSize());
  return o;
}

const struct {
  const char* name;
  std::function<Outcome(const Bytes&)> run;
} kLibraries[] = {
    {"truetype", ThroughTrueType},
    {"opentype", ThroughOpenType},
    {"epar", ThroughEpar},
};

std::string TableText(const Bytes& font, const char* tag) {
  const TableDirectory dir = ReadTableDirectory(font);
  const DirectoryEntry* e = dir.Find(bytes::Tag(tag));
  if (!e || !e->inBounds) return "(none)";
  return std::string(font.begin() + e->offset, font.begin() + e->offset + e->length);
}

TEST(ContainerAgreement, ATagListedTwiceKeepsItsFirstEntryEverywhere) {
  const Bytes font = BuildFont({{"head", HeadBytes()},
                                {"maxp", MaxpBytes()},
                                {"wxyz", TextBytes("one!")},
                                {"abcd", TextBytes("abcd")},
                                {"wxyz", TextBytes("two!")}});
  for (const auto& library : kLibraries) {
    SCOPED_TRACE(library.name);
    const Outcome o = library.run(font);
    ASSERT_FALSE(o.written.empty());
    const TableDirectory dir = ReadTableDirectory(o.written);
    EXPECT_EQ(dir.damage & kDirectoryDuplicateTag, 0u);
    EXPECT_EQ(TableText(o.written, "wxyz"), "one!");
    EXPECT_FALSE(o.overlapReported);
  }
}

TEST(ContainerAgreement, OverlappingTablesAreReportedEverywhere) {
  // "bbbb" starts inside "aaaa": each library reads what the directory says and reports it.
  const Bytes font = BuildFont({{"head", HeadBytes()},
                                {"maxp", MaxpBytes()},
                                {"aaaa", TextBytes("12345678")},
                                {"bbbb", {}, 56 + 8 + 4, 4}});
  for (const auto& library : kLibraries) {
    SCOPED_TRACE(library.name);
    const Outcome o = library.run(font);
    EXPECT_TRUE(o.overlapReported);
    ASSERT_FALSE(o.written.empty());
    EXPECT_EQ(TableText(o.written, "aaaa"), "12345678");
    EXPECT_EQ(TableText(o.written, "bbbb"), "5678");
  }
}

// A table of `size` bytes that starts with `head` and goes on with the byte values 1, 2, 3 …
Bytes Patterned(Bytes head, std::size_t size) {
  for (std::uint8_t v = 1; head.size() < size; ++v) head.push_back(v);
  return head;
}

TEST(ContainerAgreement, FixedLayoutTablesKeepEveryFieldInBothModels) {
  // maxp 1.0 (TrueType limits), OS/2 version 4, post 3.0 with its memory fields set.
  const Bytes maxp = Patterned({0, 1, 0, 0, 0, 0}, 32);
  const Bytes os2 = Patterned({0, 4}, 96);
  const Bytes post = Patterned({0, 3, 0, 0}, 32);
  const Bytes font = BuildFont({{"head", HeadBytes()}, {"maxp", maxp}, {"OS/2", os2}, {"post", post}});
  for (const auto& library : kLibraries) {
    if (std::string(library.name) == "epar") continue;  // keeps these tables as bytes
    SCOPED_TRACE(library.name);
    const Outcome o = library.run(font);
    ASSERT_FALSE(o.written.empty());
    EXPECT_EQ(TableText(o.written, "maxp"), std::string(maxp.begin(), maxp.end()));
    EXPECT_EQ(TableText(o.written, "OS/2"), std::string(os2.begin(), os2.end()));
    EXPECT_EQ(TableText(o.written, "post"), std::string(post.begin(), post.end()));
  }
}

}  // namespace
}  // namespace sfnt
