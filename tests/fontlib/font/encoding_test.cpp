/*
 * Tests the reading, saving and looking up of encodings, which give glyph names to character
 * codes, in a text format that starts with a "%%ZENTRAK ENCODING: number; name" line. ENCODING
 * reads the names of one file, ENCODINGFILE its header, and ENCODINGFILES keeps a list from which
 * LoadEncodingByNumber fills an ENCODING. EncodingCatalog parses the same format separately, from
 * text or by scanning folders, and sorts the encodings into groups. Most input is written to a
 * TempFolder by the test that needs it. The last test also needs the library's name table, loaded
 * before the encoding.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/encoding_catalog.h"
#include "fontlib/font/name_table.h"
#include "tests/fontlib/font/temp_folder.h"

namespace fontlib {
namespace {

// Ends in CR LF while many bodies put after it use a bare LF, so the reader has to cope with both
// in one file.
constexpr char kHeader[] = "%%ZENTRAK ENCODING: 1000; Test\r\n";

// A std::string must not be built from a null pointer, so a missing name is turned into visible
// text.
std::string At(const ENCODING& e, int32_t code) {
  const char* name = e.NameAt(code);
  return name ? name : "(null)";
}

TEST(EncodingFile, BodyReaderPlacesNamesInRisingOrder) {
  TempFolder folder;
  ENCODING e;
  // The comment line takes no code and the blanks before D are dropped, so D follows C at 68.
  // Codes without a name read back as an underscore and the code in four decimal digits.
  ASSERT_EQ(e.ReadFile(folder.Write("a.enc", std::string(kHeader) + "A 65\nB 66\nC 10\n% note\n  D\n")), 1);
  EXPECT_EQ(At(e, 65), "A");
  EXPECT_EQ(At(e, 66), "B");
  EXPECT_EQ(At(e, 67), "C");  // a smaller code does not move the counter back
  EXPECT_EQ(At(e, 68), "D");
  EXPECT_EQ(At(e, 64), "_0064");
  EXPECT_EQ(At(e, 0), "_0000");

  // Reading into the same object drops the names of the file before: 66 was B and becomes a
  // placeholder again. A comma or semicolon may also part name and code, and 0x41 is taken as
  // hexadecimal, 65.
  ASSERT_EQ(e.ReadFile(folder.Write("b.enc", std::string(kHeader) + "_0070 3\nX,0x41\nY;70000\nZ -5\n")), 1);
  EXPECT_EQ(At(e, 3), "_0003");  // the placeholder _0070 already exists: skipped
  EXPECT_EQ(At(e, 65), "X");
  EXPECT_EQ(At(e, 66), "_0066");  // codes beyond 65535 and negative ones store nothing
  EXPECT_EQ(e.Count(), 256);

  ASSERT_EQ(e.ReadFile(folder.Write("c.enc", std::string(kHeader) + "W 300\n")), 1);
  // The list has 256 entries until a larger code makes it grow to that code plus one.
  EXPECT_EQ(e.Count(), 301);
  EXPECT_EQ(At(e, 300), "W");
}

// A file that cannot be read, missing or a folder, is a failure with no names read.
TEST(EncodingFile, UnreadableFileIsAFailure) {
  TempFolder folder;
  // On Linux a folder can be opened for reading and fails only at the read itself, so checking the
  // open alone would not catch the second path.
  for (const std::string& path : {std::string("/nonexistent/folder/x.enc"), folder.Path()}) {
    ENCODING e;
    EXPECT_EQ(e.ReadFile(path), 0) << path;
    EXPECT_EQ(At(e, 65), "_0065") << path;
    ENCODINGFILE header;
    EXPECT_EQ(header.ReadHeader(path), 0) << path;
  }
}

// A header is read alike whatever ends its lines, the last one too, and however long they
// are: the name is cut to its room, a group value after a long run of blanks is still found.
TEST(EncodingFile, HeaderReadsAlikeWhateverEndsItsLinesAndHoweverLong) {
  TempFolder folder;
  // Has no line end of its own; each case adds the one it tests.
  const std::string head = "%%ZENTRAK ENCODING: 1000; Test";
  const struct {
    const char* what;
    std::string file;
    int32_t number;
    std::string name;
    std::string group;
  } cases[] = {
      {"LF", head + "\n%%GROUP: Latin\nA 65\n", 1000, "Test", "Latin"},
      {"CR LF", head + "\r\n%%GROUP: Latin\r\nA 65\r\n", 1000, "Test", "Latin"},
      {"no end after the group line", head + "\n%%GROUP: Latin", 1000, "Test", "Latin"},
      {"a CR ends the group line", head + "\n%%GROUP: Latin\r", 1000, "Test", "Latin"},
      {"header alone without an end", head, 1000, "Test", ""},
      {"header alone ended by a CR", head + "\r", 1000, "Test", ""},
      {"long name", "%%ZENTRAK ENCODING: 7; " + std::string(6000, 'N') + "\n%%GROUP: G\n", 7, std::string(79, 'N'), "G"},
      {"group after blanks", head + "\n%%GROUP:" + std::string(6000, ' ') + "Far\nA 65\n", 1000, "Test", "Far"},
      {"group after blanks, no end", head + "\r\n%%GROUP:" + std::string(6000, ' ') + "Far", 1000, "Test", "Far"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ENCODINGFILE header;
    ASSERT_EQ(header.ReadHeader(folder.Write("header.enc", c.file)), 1);
    EXPECT_EQ(header.number, c.number);
    // In the long name case 6000 letters leave 79. The rest of that line has to be passed over, or
    // the group line after it would not be found.
    EXPECT_EQ(header.name, c.name);
    EXPECT_EQ(header.group, c.group);
  }
}

// The names read alike whatever ends the lines, the last one too; a code at the very end of
// the file is read up to there.
TEST(EncodingFile, NamesReadAlikeWhateverEndsTheLines) {
  TempFolder folder;
  const struct {
    const char* what;
    const char* end;
    // Follows the last name only, while end separates the lines before it.
    const char* last;
  } cases[] = {{"LF", "\n", "\n"}, {"CR LF", "\r\n", "\r\n"}, {"no end after the last line", "\n", ""},
               {"a CR ends the last line", "\n", "\r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string end = c.end;
    ENCODING e;
    ASSERT_EQ(e.ReadFile(folder.Write("names.enc", std::string(kHeader) + "A 65" + end + "B" + end + "C 70" + c.last)), 1);
    std::vector<std::string> got;
    // The range goes one code beyond the names on both sides. If the 70 at the end of the file
    // were lost, C would follow B at 67 instead.
    for (int32_t code = 64; code <= 71; ++code) got.push_back(At(e, code));
    EXPECT_EQ(got, (std::vector<std::string>{"_0064", "A", "B", "_0067", "_0068", "_0069", "C", "_0071"}));
  }
}

TEST(EncodingFile, SaveAndHeaderRoundTrip) {
  TempFolder folder;
  ENCODING e;
  e.SetName(65, "A");
  e.SetName(300, "W");
  std::string path = folder.Path() + "/out.enc";
  ASSERT_EQ(e.Save(path, "Windows Test", 1234), 1);
  ENCODINGFILE header;
  ASSERT_EQ(header.ReadHeader(path), 1);
  EXPECT_EQ(header.number, 1234);
  EXPECT_EQ(header.name, "Windows Test");
  // Save is given no group, yet the header reads back the first word of the name as its group.
  EXPECT_EQ(header.group, "Windows");
  ENCODING back;
  back.ReadFile(path);
  EXPECT_EQ(At(back, 300), "W");
  EXPECT_EQ(header.ReadHeader(folder.Write("bad.enc", "%%ZENTRAK ENCODING: 5 no semicolon\n")), 0);
  // Leading blanks and the control character before the name are dropped, as are the blanks before
  // the group.
  ASSERT_EQ(header.ReadHeader(folder.Write("g.enc", "%%ZENTRAK ENCODING: 7;  \x01Mine\n%%GROUP:  Own group\n")), 1);
  EXPECT_EQ(header.name, "Mine");
  EXPECT_EQ(header.group, "Own group");
  EXPECT_EQ(HeaderPlatformIndex("Macintosh Roman"), 1);
  EXPECT_EQ(HeaderPlatformIndex("windows"), -1);
}

TEST(EncodingFile, StandardEncodingAndCoverage) {
  ENCODING e;
  ENCODINGFILES none;
  // The list is empty, so number 2 is filled without any file.
  ASSERT_EQ(LoadEncodingByNumber(none, &e, 2, 1), 1);
  EXPECT_EQ(At(e, 32), "space");
  // This encoding has the curly quotes at 39 and 96, where ASCII has the apostrophe and the grave
  // accent.
  EXPECT_EQ(At(e, 39), "quoteright");
  EXPECT_EQ(At(e, 96), "quoteleft");
  EXPECT_EQ(At(e, 251), "germandbls");
  EXPECT_EQ(At(e, 128), "_0128");
  ENCODING other;
  other.SetName(5, "keep");
  // The last argument decides what an unknown number does to the target: 0 leaves its names alone,
  // 1 resets them to placeholders. The result is 0 both times.
  EXPECT_EQ(LoadEncodingByNumber(none, &other, 77, 0), 0);
  EXPECT_EQ(At(other, 5), "keep");
  EXPECT_EQ(LoadEncodingByNumber(none, &other, 77, 1), 0);
  EXPECT_EQ(At(other, 5), "_0005");

  ENCODING a;
  a.SetName(65, "A");
  ITEMARRAY<char*> list;
  // Called for its effect: it makes the list long enough for data[65] to be written.
  list.At(65);
  char nameA[] = "A", nameB[] = "B";
  list.data[65] = nameA;
  EXPECT_EQ(a.Covers(list), 1);
  *list.At(66) = nameB;
  EXPECT_EQ(a.Covers(list), 0);
  // The list points at local arrays declared after it, which are destroyed before it. Emptying it
  // here keeps its destructor from meeting those pointers.
  list.Clear();
  // Read as well as written by the search: -1 leaves nothing out, and the 65 stored by the first
  // call is the position the second one passes over.
  int32_t position = -1;
  EXPECT_EQ(FindNameInList(a.names, "A", &position), 1);
  EXPECT_EQ(position, 65);
  EXPECT_EQ(FindNameInList(a.names, "A", &position), 0);  // skipping position 65
}

TEST(EncodingFile, FileListAndMatching) {
  TempFolder folder;
  ENCODINGFILES files;
  ASSERT_EQ(files.Add(folder.Write("one.enc", std::string(kHeader) + "A 65\n")), 1);
  // The name differs from the first file's in case alone and still counts as the same. The newer
  // file wins, so loading 1000 gives B at 66.
  ASSERT_EQ(files.Add(folder.Write("two.enc", "%%ZENTRAK ENCODING: 1000; test\nB 66\n")), 1);
  EXPECT_EQ(files.entries.size(), 1u);  // same name and number: replaced
  EXPECT_EQ(files.Add(folder.Path() + "/missing.enc"), 0);
  ENCODING e;
  ASSERT_EQ(LoadEncodingByNumber(files, &e, 1000, 1), 1);
  EXPECT_EQ(At(e, 66), "B");
  ITEMARRAY<char*> wanted;
  char nameB[] = "B";
  *wanted.At(66) = nameB;
  EXPECT_EQ(files.FindMatching(wanted), 0);
  wanted.Clear();
}

TEST(EncodingCatalog, ParserStatesAndCodes) {
  EncodingCatalog c;
  c.AddEncodingText(
      "%%ZENTRAK ENCODING: 1000; Western Test\n%%GROUP: Latin\n%%Macintosh Script: 0\n"
      "%%Windows Charset: 0\nA  65\nB 32\nC\nK 10\nL 5\n!x\nH 99999999999\n");
  // Checked with count first, because operator[] would create a missing group and hide the
  // failure.
  ASSERT_EQ(c.groups.count("Latin"), 1u);
  // Groups are keyed by the upper-case name, numbers and macScripts by the name as written;
  // displayNames leads from the first to the second.
  const std::vector<std::string>& names = c.groups["Latin"]["WESTERN TEST"];
  ASSERT_GE(names.size(), 256u);
  EXPECT_EQ(names[0], "A");   // "A  65": the first blank ends an empty code
  EXPECT_EQ(names[1], "65");
  EXPECT_EQ(names[32], "B");
  EXPECT_EQ(names[33], "C");
  EXPECT_EQ(names[34], "K");  // codes not above the counter are appended in file order
  EXPECT_EQ(names[35], "L");
  EXPECT_EQ(names[36], "!x");
  EXPECT_EQ(names[5], "");
  EXPECT_EQ(names[10], "");
  EXPECT_EQ(names.size(), 256u);  // the huge code was refused
  EXPECT_EQ(c.numbers["Western Test"], 1000);
  EXPECT_EQ(c.macScripts["Western Test"], 0);
  EXPECT_EQ(c.displayNames["WESTERN TEST"], "Western Test");

  c.AddEncodingText("%%ZENTRAK ENCODING: 1; Hidden\nA 65\n");
  EXPECT_EQ(c.numbers.count("Hidden"), 0u);
  // Nothing carries over from the earlier texts: with no header or group line, Q goes under an
  // empty name in UndefinedGroup, not into Latin.
  c.AddEncodingText("%%Unknown: value\nQ\n");
  EXPECT_EQ(c.groups["UndefinedGroup"][""][0], "Q");
}

TEST(EncodingCatalog, CodesNotAboveTheCounterAreAppended) {
  struct Case {
    const char* lines;
    std::vector<std::pair<size_t, std::string>> expected;
  };
  // In the first case the counter stands at 10 when C asks for 5, so C goes to 11 and D to 12. In
  // the third, B finds 0 taken and goes to 1; the refused C does not move the counter, so D still
  // gets 2.
  const Case cases[] = {
      {"A 5\nB 10\nC 5\nD\n", {{5, "A"}, {10, "B"}, {11, "C"}, {12, "D"}}},
      {"A 5\nB 5\n", {{5, "A"}, {6, "B"}}},
      {"A\nB 0\nC -3\nD 2\n", {{0, "A"}, {1, "B"}, {2, "D"}}},  // a negative code is refused
  };
  for (const Case& c : cases) {
    EncodingCatalog catalog;
    catalog.AddEncodingText(std::string("%%ZENTRAK ENCODING: 9; T\n") + c.lines);
    const std::vector<std::string>& names = catalog.groups["UndefinedGroup"]["T"];
    // at() throws when the list is too short, so a lost name fails the test instead of reading
    // past the end.
    for (const auto& [code, name] : c.expected) EXPECT_EQ(names.at(code), name) << c.lines << " code " << code;
  }
}

TEST(EncodingCatalog, FolderScanSkipsCyclesAndDeepFolders) {
  TempFolder folder;
  folder.Write("enc/a.enc", "%%ZENTRAK ENCODING: 5; First\nA 65\n");
  folder.Write("enc/sub/b.enc", "%%ZENTRAK ENCODING: 6; Second\n%%GROUP: OpenType\nB 66\n");
  folder.Write("enc/.hidden/c.enc", "%%ZENTRAK ENCODING: 7; Hidden\n");
  folder.Write("enc/readme.txt", "not an encoding");
  // Builds a path 20 folders below enc, deeper than the scan goes.
  std::string deep = "enc";
  for (int i = 0; i < 20; ++i) deep += "/d";
  folder.Write(deep + "/deep.enc", "%%ZENTRAK ENCODING: 8; Deep\n");
  // The link leads from enc/sub back to enc, so a scan that followed it blindly would go round in
  // circles.
  ASSERT_EQ(::symlink((folder.Path() + "/enc").c_str(), (folder.Path() + "/enc/sub/loop").c_str()), 0);
  // A FIFO would block the read for ever: only regular files are taken.
  ASSERT_EQ(::mkfifo((folder.Path() + "/enc/pipe.enc").c_str(), 0600), 0);
  EncodingCatalog c;
  ReadEncodingFile(&c, {folder.Path() + "/enc", folder.Path() + "/missing"});
  // Just a.enc and b.enc remain: the hidden folder, the text file, the pipe and the deep file are
  // left out, and the missing second root does not stop the scan.
  EXPECT_EQ(c.files.size(), 2u);
  EXPECT_EQ(c.files.count("deep.enc"), 0u);
  std::vector<std::string> listed;
  // Listing changes the catalog: the OpenType group is listed ahead of the others and then
  // removed, so look into groups before this call if that group is needed.
  ListEncodings(&c, [&](const ListedEncoding& e) { listed.push_back(e.displayName + ":" + std::to_string(e.number)); });
  EXPECT_EQ(listed, (std::vector<std::string>{"Second:6", "First:5"}));
  EXPECT_EQ(c.groups.count("OpenType"), 0u);  // listed and removed
}

TEST(EncodingCatalog, UpperCaseAndTextConversion) {
  EXPECT_EQ(UpperCaseName("Western \xC3\xA9t\xC3\xA9"), "WESTERN \xC3\x89T\xC3\x89");
  EXPECT_EQ(UpperCaseName("caf\xE9"), "CAF\xC3\x89");  // not UTF-8: read as Windows-1252
  std::u16string wide;
  // A lone 0x80 is not valid UTF-8, so it is read as Windows-1252, where it is the euro sign. The
  // way back writes UTF-8, three bytes, and does not restore the single byte.
  EXPECT_EQ(NarrowToWide("\x80", &wide), 1);
  EXPECT_EQ(wide, u"\u20AC");
  EXPECT_EQ(NarrowToWide(nullptr, &wide), 0);
  std::string narrow;
  EXPECT_EQ(WideToNarrow(u"\u20AC", &narrow), 1);
  EXPECT_EQ(narrow, "\xE2\x82\xAC");
}

TEST(EncodingFile, UnicodesFromTheLibraryNameTable) {
  // The name table has to be loaded first, since the codes in unicodes are looked up in it by
  // glyph name.
  InitLibrary(QUILL_STANDARD_NAM);
  ENCODING e;
  ENCODINGFILES none;
  LoadEncodingByNumber(none, &e, 2, 1);
  // Indexed by character code: 39 is named quoteright here, so its value is 0x2019 and not 0x27.
  EXPECT_EQ(e.unicodes.data[39], 0x2019);
  EXPECT_EQ(e.unicodes.data[65], 0x41);
  ShutdownLibrary();
}

}  // namespace
}  // namespace fontlib
