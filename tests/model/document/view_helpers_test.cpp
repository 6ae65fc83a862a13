// Layers, LIST templates written with field expansion, and the queries over open documents.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/document/layers.h"
#include "model/document/list_templates.h"
#include "model/document/list_text.h"
#include "model/document/open_documents.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"

namespace {

TEST(LayerTest, FlagsAndInfo) {
  const ObjRef name = Retain(NewMString(kClassMString, "Outline"));
  const ObjRef content = Retain(NewMString(kClassMString, "content"));
  const ObjRef layer = Retain(NewLayer(kClassLayer, name, content, kLayerShown | kLayerActive));
  struct Case {
    int32_t bits;
    int16_t operation;
    int32_t flags;
  };
  // The steps build on each other, starting from 3. Operation 2 toggles (3 to 2, then back to 3),
  // 1 sets (3 with 8 gives 11), 3 clears (11 without 3 gives 8), and 0 replaces (8 becomes 5). An
  // unknown operation such as 4 leaves the flags alone.
  const Case cases[] = {{1, 2, 2}, {1, 2, 3}, {8, 1, 11}, {3, 3, 8}, {5, 0, 5}, {7, 4, 5}};
  for (const Case& c : cases) {
    SetLayerFlags(layer, c.bits, c.operation);
    int32_t flags = -1;
    // The last argument chooses the direction: true reads from the layer, false writes to it. Null
    // pointers skip their part.
    GetSetLayerInfo(layer, nullptr, nullptr, &flags, true);
    EXPECT_EQ(flags, c.flags) << c.bits << " op " << c.operation;
  }
  int32_t flags = 0;
  GetSetLayerInfo(layer, nullptr, nullptr, &flags, false);  // only the flags change
  ObjRef got_name = kNullObject, got_content = kNullObject;
  GetSetLayerInfo(layer, &got_name, &got_content, nullptr, true);
  EXPECT_EQ(got_name, name);
  EXPECT_EQ(got_content, content);
  // Storing the content it already holds keeps it alive.
  Release(content);
  // The test has given up its own reference, so the layer's is the last one. A setter that
  // released the old content before retaining the new would destroy it here.
  GetSetLayerInfo(layer, nullptr, &got_content, nullptr, false);
  EXPECT_TRUE(IsLiveHandle(content));
  EXPECT_EQ(MStrView(content), "content");
  Release(layer);
  // Back to the test's own reference, so the layer gave up its share when it was destroyed.
  EXPECT_EQ(ObjectRefCount(name), 1);
  Release(name);
}

// Lists served to the template engine.
std::map<std::string, std::vector<std::string>> g_lists;

// The count function answers -1 for an unknown list, which keeps it apart from a known list with
// no items.
const ListTextSource kSource{
    [](std::string_view name) -> int32_t {
      const auto it = g_lists.find(std::string(name));
      return it == g_lists.end() ? -1 : static_cast<int32_t>(it->second.size());
    },
    [](std::string_view name, int32_t item) -> std::string {
      const auto it = g_lists.find(std::string(name));
      // Items are counted from 1, so item 1 is element 0; anything out of range gives an empty
      // text.
      if (it == g_lists.end() || item < 1 || item > static_cast<int32_t>(it->second.size())) return "";
      return it->second[item - 1];
    }};

std::string Text(const std::shared_ptr<HeapStream>& s) {
  const auto bytes = s->Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// Asks the stream code for its line end, so the expected texts hold whichever bytes it writes.
std::string Newline() {
  auto s = std::make_shared<HeapStream>();
  StreamWriteNewline(*s);
  return Text(s);
}

// "^1" writes the font name, "^2" the size; "^9" joins the next line; the text after a
// code up to ";" is a parameter the field consumes.
size_t Expand(MStream& stream, void*, int32_t code, std::string_view rest, void*) {
  // Stands in for a caller's field writer. The returned number tells the template engine how many
  // characters after the code were consumed and must not be written as text.
  std::string out;
  size_t used = 0;
  if (code == 1) out = "Sans";
  if (code == 2) out = "12";
  if (code == 3) {
    // For "^3abc;y" the rest is "abc;y": the semicolon is at 3, so 4 characters are used, "[abc]"
    // is written and "y" stays for the engine.
    used = rest.find(';') == std::string_view::npos ? rest.size() : rest.find(';') + 1;
    out = "[" + std::string(rest.substr(0, used ? used - 1 : 0)) + "]";
  }
  if (code == 9) SetListTemplateSeparator(true);
  auto n = static_cast<int32_t>(out.size());
  // The length is passed by address, so it needs a variable of its own; a field without text
  // writes nothing.
  if (n > 0) MStreamWrite(stream, &n, out.data());
  return used;
}

class ListTemplateTest : public ::testing::Test {
 protected:
  // The source is a global pointer, so TearDown clears it along with the lists to keep tests
  // independent.
  void SetUp() override { SetListTextSource(&kSource); }
  void TearDown() override {
    SetListTextSource(nullptr);
    g_lists.clear();
  }
};

TEST_F(ListTemplateTest, ItemsExpandFieldsAndEndLines) {
  const std::string nl = Newline();
  struct Case {
    const char* name;
    std::vector<std::string> items;
    std::string expected;
  };
  // The separator set by "^9" lasts for one line end only: "a^9", "b", "c" gives "ab" on one line
  // and "c" on the next. A caret with no code after it is written as it is.
  const std::vector<Case> cases = {
      {"empty first item", {}, ""},
      {"literal lines", {"%!PS", "end"}, "%!PS" + nl + "end" + nl},
      {"fields only", {"^1^2"}, "Sans12" + nl},
      {"field with parameter", {"/FontName /^1 def", "x^3abc;y"}, "/FontName /Sans def" + nl + "x[abc]y" + nl},
      {"joined lines", {"a^9", "b", "c"}, "ab" + nl + "c" + nl},
      {"caret at the end", {"cost 5^"}, "cost 5^" + nl},
  };
  for (const Case& c : cases) {
    g_lists["T"] = c.items;
    auto s = std::make_shared<HeapStream>();
    EXPECT_EQ(StreamWriteListTemplate(*s, nullptr, "T", Expand, nullptr), 0);
    EXPECT_EQ(Text(s), c.expected) << c.name;
  }
}

TEST_F(ListTemplateTest, ListsOfTemplatesAndPlainLines) {
  const std::string nl = Newline();
  g_lists["Header"] = {"%%Title: ^1"};
  g_lists["Body"] = {"size ^2"};
  // The first item is handed back through the pointer and not written; the others are names of
  // templates to expand in order.
  g_lists["All"] = {"first", "Header", "Body"};
  auto s = std::make_shared<HeapStream>();
  std::string first;
  StreamWriteListOfTemplates(*s, nullptr, "All", Expand, &first, nullptr);
  EXPECT_EQ(first, "first");
  EXPECT_EQ(Text(s), "%%Title: Sans" + nl + "size 12" + nl);

  auto lines = std::make_shared<HeapStream>();
  // Plain lines are not expanded, so "^1" stays in the output.
  StreamWriteListLines(*lines, "Header");
  auto expected = std::make_shared<HeapStream>();
  // The expectation goes through the stream's own printf, so both sides treat the line end alike.
  StreamPrintf(*expected, "%s\r", "%%Title: ^1");
  EXPECT_EQ(Text(lines), Text(expected));
}

// Holds bare handles for the walker; the references belong to the test's docs vector.
std::vector<ObjRef> g_open;

TEST(OpenDocumentsTest, FilesAndFamilies) {
  int16_t code = 0;
  // Without a walker the query raises a failure instead of answering that the family is closed.
  TryWithFrame([&] { IsFontFamilyOpen("Sans"); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);  // no font windows yet

  SetOpenDocumentWalker([](OpenDocumentRoutine routine, void* data) {
    for (ObjRef d : g_open) routine(d, data);
  });
  const ObjRef file = Retain(NewMString(kClassMString, "/fonts/a.qlm"));
  const ObjRef other = Retain(NewMString(kClassMString, "/fonts/b.qlm"));
  std::vector<ObjRef> docs;
  for (int i = 0; i < 3; ++i) {
    const ObjRef d = Retain(ObjectNew(kClassTagDict));
    const ObjRef font = ObjectNew(kClassTagDict);
    PutObject(font, kTagFamilyName, 0, NewMString(kClassMString, i == 2 ? "Serif" : "Sans"));
    // The font is handed over to its document, so the test never releases it; the file names are
    // stored without that flag and are released at the end.
    PutObject(d, kTagFont, kTagHandOver, font);
    docs.push_back(d);
  }
  PutObject(docs[0], 21, 0, file);   // opened from the file
  PutObject(docs[1], 116, 0, file);  // imported from it
  PutObject(docs[2], 21, 0, other);
  g_open = docs;
  // Both docs[0] and docs[1] match, one under each tag, and the later one wins. The second
  // argument names a document to leave out, so the next call falls back to docs[0].
  EXPECT_EQ(FindOpenDocumentForFile(file, kNullObject), docs[1]);  // the last match visited
  EXPECT_EQ(FindOpenDocumentForFile(file, docs[1]), docs[0]);
  EXPECT_EQ(FindOpenDocumentForFile(other, docs[2]), kNullObject);
  EXPECT_TRUE(IsFontFamilyOpen("Serif"));
  EXPECT_FALSE(IsFontFamilyOpen("serif"));
  EXPECT_FALSE(IsFontFamilyOpen("Mono"));
  // The list and the walker go before the documents are released, so no query can reach a dead
  // handle.
  g_open.clear();
  SetOpenDocumentWalker(nullptr);
  for (ObjRef d : docs) Release(d);
  Release(file);
  Release(other);
}

}  // namespace

#include "model/document/pascal_strings.h"

namespace {

TEST(PascalStringTest, ConversionsAndComparison) {
  // One length byte can count to 255 at most, so 300 characters are cut to 255 and fill p exactly:
  // one length byte and 255 characters, with no terminator.
  const std::string long_text(300, 'q');
  uint8_t p[256] = {};
  EXPECT_EQ(CToPString(long_text.c_str(), p, 255), 255);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[255], 'q');
  EXPECT_EQ(CToPString("abc", p, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), 2), "ab");

  uint8_t empty[4] = {0, 'x', 'y', 'z'};
  // The text moves down over the length byte, and the freed last byte takes the terminator, so the
  // conversion needs no extra room.
  PStrToCStrInPlace(empty);
  EXPECT_STREQ(reinterpret_cast<char*>(empty), "");
  uint8_t word[8] = {4, 'f', 'o', 'n', 't'};
  PStrToCStrInPlace(word);
  EXPECT_STREQ(reinterpret_cast<char*>(word), "font");
  PStrToCStrInPlace(nullptr);

  const uint8_t sans[] = {4, 'S', 'a', 'n', 's'};
  char c[8];
  // The limit counts characters without the terminator: 2 writes three bytes.
  PStrToCStr(sans, c, 2);
  EXPECT_STREQ(c, "Sa");
  uint8_t copy[8];
  PStrCopy(copy, sans);
  struct Case {
    std::vector<uint8_t> a, b;
    int32_t result;
  };
  // The result is the difference of the first unequal bytes, not just a sign, and characters count
  // as signed: 0xC8 is -56, so against 'a' (97) it gives -153.
  const Case cases[] = {
      {{4, 'S', 'a', 'n', 's'}, {4, 'S', 'a', 'n', 's'}, 0},
      {{3, 'S', 'a', 'n'}, {4, 'S', 'a', 'n', 's'}, -1},  // the length byte first
      {{1, 'b'}, {1, 'a'}, 1},
      {{1, 0xC8}, {1, 'a'}, static_cast<int8_t>(0xC8) - 'a'},
  };
  for (const Case& k : cases) EXPECT_EQ(PStrCompare(k.a.data(), k.b.data()), k.result);
  EXPECT_EQ(PStrCompare(copy, sans), 0);
}

}  // namespace

#include "model/document/path_helpers.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"

namespace {

ObjRef Polygon(int corners) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, 0, 0);
  // The corners zigzag between two heights, so neighbouring points never coincide. The start point
  // counts as a corner, so the loop adds one line fewer than corners.
  for (int i = 1; i < corners; ++i) PathLineto(p, i * 0x10000, (i % 2) * 0x50000);
  PathClose(p);
  return p;
}

TEST(PathHelpersTest, TripleOwnersAcrossMembers) {
  const ObjRef composite = Retain(NewCompPath());
  const ObjRef four = Polygon(4), six = Polygon(6);
  MListInsLast(CompPathList(composite), four);
  MListInsLast(CompPathList(composite), six);
  // The index checks below rest on these counts, so a wrong polygon stops the test here.
  ASSERT_EQ(PathCountTriples(four), 4);
  ASSERT_EQ(PathCountTriples(six), 6);
  EXPECT_EQ(PathFindTripleOwner(composite, 0), four);
  EXPECT_EQ(PathFindTripleOwner(composite, 3), four);
  // Triples are numbered on through the members: 0 to 3 lie in the first polygon, 4 to 9 in the
  // second. Index 5 is therefore the second triple of six, and 10 is past the end.
  EXPECT_EQ(PathFindTripleOwner(composite, 5), six);
  EXPECT_EQ(PathFindTripleOwner(composite, 10), kNullObject);
  EXPECT_EQ(PathFindTripleOwner(four, 4), kNullObject);
  Release(composite);
}

}  // namespace
