// Opening font files: each kind reaches its reader in the fixed order (database, font
// library, PostScript reader), a file open in a window is refused, older databases are
// converted, and a file no reader understands is reported as such.
#include "app/fontio/font_rw.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/autohint_service.h"
#include "bridge/open_host.h"
#include "model/document/document_file.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_values.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "runtime/core/pending_service.h"
#include "tests/app/fontio/fontio_fixture.h"
#include "tests/app/fontio/ps_font_texts.h"
#include "tests/fontlib/formats/damaged_glyph.h"
#include "tests/support/run_program.h"

namespace fontio {
namespace {

using testing::kTagFile;
using testing::kTagPostScriptFontName;
// Tests open this font both directly and as copies. The copy named .pfa goes through the library,
// while the .t1 name is read by the PostScript reader.
constexpr const char* kUrwSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

// What a call under test raised. Code 0 can itself be raised, as the test of the font with too
// many glyphs expects together with kExtraCancel, so "nothing raised" needs a different value, and
// 1 serves for it.
struct Raised {
  int16_t code = 1;  // 1: nothing was raised
  int32_t extra = 0;
};

// Runs the body in a failure frame and returns what it raised. The handler runs only on a raise,
// so a normal return leaves code at 1 and extra at 0. Tests assign the opened font inside the
// body, so after a raise their variable still holds kNullObject.
template <class Body>
Raised FailureOf(Body&& body) {
  Raised raised;
  TryWithFrame(body, [&](int16_t code, int32_t extra) { raised = {code, extra}; });
  return raised;
}

// Records the captions of the library's reads: a file the library tried shows one.
class CaptionHost : public bridge::ThreadOpenFontHost {
 public:
  // Captions are kept in the order they arrive, repeats included. The tests compare the whole
  // list, so an extra or missing caption fails them, and an empty list shows that the library did
  // not try the file.
  void ProgressTextKey(const std::string& key) override { keys.push_back(key); }
  std::vector<std::string> keys;
};

// Gives each test a scratch folder and a host that records captions. The bridge holds a plain
// pointer to host_, a member of the fixture, so TearDown has to take it away before the fixture is
// destroyed, and does so before the base class cleans up.
class FontOpenTest : public testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    bridge::SetOpenFontHost(&host_);
  }
  void TearDown() override {
    bridge::SetOpenFontHost(nullptr);
    FontIOTest::TearDown();
  }
  // Copies an installed font into the scratch folder under a new name, which also lets a test
  // choose the extension. The check is an EXPECT because a googletest ASSERT cannot be used in a
  // function that returns a value. After a failed check the copy is still written and the open
  // that follows fails as well.
  std::string Copy(const std::string& from, const std::string& name) {
    const std::string path = scratch_.Path(name);
    const auto bytes = quill::testing::ReadFileBytes(from);
    EXPECT_FALSE(bytes.empty()) << from << " is needed";
    quill::testing::WriteFileBytes(path, bytes);
    return path;
  }
  // Writes the text byte for byte with no line end added, so a test decides exactly what the
  // reader sees.
  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = scratch_.Path(name);
    quill::testing::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
  }
  CaptionHost host_;
};

// A saved document comes back as a document of its own, not inside the one passed to FontOpen. The
// test therefore releases both: the opened one through its font, and the unused fresh one by
// itself.
TEST_F(FontOpenTest, DatabaseOpensSavedWithItsFileAndOnlyOnce) {
  const std::string path = scratch_.Path("Saved.qlm");
  const ObjRef saved = NewDocument();
  TagDictPutString(TagObject(saved, kTagFont), kTagFamilyName, 0, "Saved Family");
  QlmDocSave(saved, path);
  Release(saved);

  const ObjRef fresh = NewDocument();
  const ObjRef file = File(path);
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = FontOpen(fresh, file); }).code, 1);
  ASSERT_NE(font, kNullObject);
  const ObjRef document = TagObject(font, kTagDocument);
  EXPECT_NE(document, fresh);
  EXPECT_TRUE(DocIsSaved(document));
  // Compares object handles, not paths: the document must hold the very file object that was
  // passed to FontOpen.
  EXPECT_EQ(TagObject(document, kTagFile), file);
  EXPECT_STREQ(TagDictGetCString(font, kTagFamilyName), "Saved Family");
  // No caption means that the database was recognised before the library had a turn.
  EXPECT_TRUE(host_.keys.empty());

  // The same file again while its document is in a window.
  testing::DocumentsInWindows().push_back(document);
  // Listing the document among those in windows is what makes the second open fail. The path is
  // the same as before, and the refusal comes as kErrFileBusy.
  const ObjRef another = NewDocument();
  EXPECT_EQ(FailureOf([&] { FontOpen(another, File(path)); }).code, kErrFileBusy);
  ReleaseOpened(font);
  Release(fresh);
  Release(another);
}

// Saves an outline font with no document around it, then opens it. Unlike a saved document, the
// bare font is placed in the fresh document that the caller passed, and the result counts as not
// saved because the file on disk still has the old form.
TEST_F(FontOpenTest, BareFontOfAnOlderDatabaseIsConverted) {
  const std::string path = scratch_.Path("Old.qlm");
  const ObjRef old = Retain(static_cast<ObjRef>(SendToClass(kClassOutlineFont, kMsgNew)));
  // The last argument true creates the character if the font lacks it. Line by line below, lookups
  // pass false, so they cannot make up a character that the conversion lost.
  const ObjRef a = FontGetChar(old, 65, nullptr, true);
  // Without its Unicode tag the saved character can show 0x41 after the open only if the
  // conversion worked it out. Code 65 is 0x41.
  RemoveTag(a, kTagUnicode);
  QlmDocSave(old, path);
  Release(old);

  const ObjRef fresh = NewDocument();
  const ObjRef font = FontOpen(fresh, File(path));
  ASSERT_NE(font, kNullObject);
  const ObjRef document = TagObject(font, kTagDocument);
  EXPECT_EQ(document, fresh);
  EXPECT_EQ(TagLong(document, kTagVersion), 2);
  EXPECT_FALSE(DocIsSaved(document));
  EXPECT_NE(TagObject(font, kTagOriginalEncoding), kNullObject);
  EXPECT_EQ(TagLong(FontGetChar(font, 65, nullptr, false), kTagUnicode), 0x41);
  ReleaseOpened(font);
  Release(fresh);
}

TEST_F(FontOpenTest, Type1FontsOpenThroughTheLibrary) {
  const std::string pfa = Copy(kUrwSans, "NimbusSans-Regular.pfa");
  const std::string pfb = scratch_.Path("NimbusSans-Regular.pfb");
  // Makes the binary form from the text form with an outside tool, so both files hold the same
  // font and the loop can expect the same results from each.
  ASSERT_EQ(quill::testing::RunProgram({"t1binary", pfa, pfb}, nullptr), 0) << "t1utils is needed";
  for (const std::string& path : {pfa, pfb}) {
    // One host serves both rounds. Without the clear, the second round would find four captions
    // instead of two.
    host_.keys.clear();
    const ObjRef fresh = NewDocument();
    ObjRef font = kNullObject;
    ASSERT_EQ(FailureOf([&] { font = FontOpen(fresh, File(path)); }).code, 1) << path;
    ASSERT_NE(font, kNullObject) << path;
    EXPECT_STREQ(TagDictGetCString(font, kTagPostScriptFontName), "NimbusSans-Regular") << path;
    // The file's own em of 1000 is kept as the user's em, while the outlines are held at
    // kInternalEm. The two must not be mixed up when coordinates are compared.
    EXPECT_EQ(FixedToDouble(TagReal(font, kTagUserEm)), 1000.0) << path;
    EXPECT_EQ(TagReal(font, kTagEm), kInternalEm) << path;
    // Read by the library, not from a database: no file to save into yet.
    EXPECT_EQ(TagObject(TagObject(font, kTagDocument), kTagFile), kNullObject) << path;
    EXPECT_EQ(host_.keys, (std::vector<std::string>{"Reading file...", "Reading file..."})) << path;
    ReleaseOpened(font);
    Release(fresh);
  }
}

TEST_F(FontOpenTest, FontReadForTheDocumentsHelperLandsInItsDocument) {
  const std::string pfa = Copy(kUrwSans, "NimbusSans-Regular.pfa");
  // Taken before the document is made, so that the count at the end covers everything the open
  // created. Releasing the document alone must bring it back, which shows that the font belongs to
  // the document and that no reader object is left over.
  const size_t live = LiveHandleCount();
  const ObjRef document = NewDocument();
  ObjRef font = kNullObject;
  // This entry takes a path instead of a file object and fills exactly the document it is given,
  // so both links are checked afterwards: font to document and document to font.
  ASSERT_EQ(FailureOf([&] { font = OpenFontIntoDocument(document, pfa); }).code, 1);
  ASSERT_NE(font, kNullObject);
  EXPECT_EQ(TagObject(font, kTagDocument), document);
  EXPECT_EQ(TagObject(document, kTagFont), font);
  EXPECT_STREQ(TagDictGetCString(font, kTagPostScriptFontName), "NimbusSans-Regular");
  Release(document);
  EXPECT_EQ(LiveHandleCount(), live);
}

TEST_F(FontOpenTest, SfntFontsOpenThroughTheLibrary) {
  // OpenType with PostScript outlines opens through the library.
  const std::string otf = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf";
  const ObjRef fresh = NewDocument();
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = FontOpen(fresh, File(otf)); }).code, 1);
  ASSERT_NE(font, kNullObject);
  EXPECT_STREQ(TagDictGetCString(font, kTagPostScriptFontName), "TeXGyrePagella-Bold");
  EXPECT_EQ(FixedToDouble(TagReal(font, kTagUserEm)), 1000.0);
  // The caption names the kind of sfnt font: this file with PostScript outlines is announced as
  // OpenType, the one below with TrueType outlines as TrueType. Each open shows its caption twice.
  EXPECT_EQ(host_.keys, (std::vector<std::string>{"Reading OpenType font...", "Reading OpenType font..."}));
  ReleaseOpened(font);
  Release(fresh);

  // TrueType outlines open through the library as well.
  host_.keys.clear();
  const ObjRef other = NewDocument();
  ObjRef sans = kNullObject;
  ASSERT_EQ(FailureOf([&] { sans = FontOpen(other, File("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")); }).code, 1);
  ASSERT_NE(sans, kNullObject);
  EXPECT_STREQ(TagDictGetCString(sans, kTagPostScriptFontName), "DejaVuSans");
  EXPECT_EQ(host_.keys, (std::vector<std::string>{"Reading TrueType font...", "Reading TrueType font..."}));
  ReleaseOpened(sans);
  Release(other);
}

// A hint service that finds nothing: opened PostScript fonts have their glyph hints updated.
ObjRef NoVectors(ObjRef) { return ObjectNew(kClassCharVect); }
// Declines every glyph, so a test that installs it sees the hints and outlines as the reader left
// them.
bool NoAutohint(ObjRef, ObjRef) { return false; }

TEST_F(FontOpenTest, Type3ProgramsGoStraightToThePostScriptReader) {
  // Has to be set before the open, since the hints are updated while the font is being opened. It
  // is a setting of the whole process, so the test puts an empty service back at its end.
  SetAutohintService({NoVectors, NoAutohint});
  const std::string path = WriteText(
      "Type3.pfa", testing::Type3Font("Qlm4.0", std::string("CharDefs /A <") + testing::kSquareGlyph + "> put\n"));
  const ObjRef fresh = NewDocument();
  ObjRef font = kNullObject;
  ASSERT_EQ(FailureOf([&] { font = FontOpen(fresh, File(path)); }).code, 1);
  ASSERT_NE(font, kNullObject);
  // An empty list shows that the library was passed over; the Type 1 files of the earlier test,
  // also named .pfa, do show captions.
  EXPECT_TRUE(host_.keys.empty());
  const ObjRef a = FontGetChar(font, 65, nullptr, false);
  ASSERT_NE(a, kNullObject);
  EXPECT_EQ(TagLong(a, kTagUnicode), 0x41);
  EXPECT_EQ(TagLong(font, kTagHintingOptions), 3);
  ReleaseOpened(font);
  Release(fresh);

  // A PostScript text that defines no font is no font.
  const ObjRef other = NewDocument();
  // The text has a PostScript header and mentions a font type but defines no font. The reader
  // therefore runs and finds nothing, and the result is the same code as for a file of no known
  // kind.
  EXPECT_EQ(FailureOf([&] { FontOpen(other, File(WriteText("Type3.ps", "%!PS-Adobe-3.0\n/FontType 3 def\n"))); }).code,
            kErrUnknownFormat);
  Release(other);
  SetAutohintService({});
}

// Stands in for the PostScript reader's method. Returning the null object, without raising, is how
// it says that the file holds no font.
intptr_t NoPostScriptFont(uint32_t, MessageArgs) { return kNullObject; }

TEST_F(FontOpenTest, FileThatNoReaderUnderstandsIsAnUnknownFormat) {
  // A PostScript reader that finds no font in the file.
  DefineMethod(kClassPSFontRead, kMsgFontRead, NoPostScriptFont);
  const ObjRef fresh = NewDocument();
  const Raised raised = FailureOf([&] { FontOpen(fresh, File(WriteText("notes.txt", "not a font"))); });
  EXPECT_EQ(raised.code, kErrUnknownFormat);
  // The extra value says what was being done when the failure arose, here reading the file, and
  // goes into the report together with the code.
  EXPECT_EQ(raised.extra, kExtraReadingFile);
  // DefineMethod changed the class for the whole process. Registering the methods again puts the
  // real reader back, or later tests would run against the stub.
  RegisterFontRWMethods();
  Release(fresh);
}

// Files no reader can take are reported for what they are, each while reading the file. The
// pipe would never end if a reader took it up.
TEST_F(FontOpenTest, FilesNoReaderCanTakeAreReportedForWhatTheyAre) {
  DefineMethod(kClassPSFontRead, kMsgFontRead, NoPostScriptFont);
  const auto sans = quill::testing::ReadFileBytes(
      "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf");
  // Guards the copy below: taking begin() + 3000 from a shorter file would run past the end of the
  // buffer.
  ASSERT_GT(sans.size(), 3000u);
  const std::string damaged = scratch_.Path("damaged.otf");
  quill::testing::WriteFileBytes(damaged, std::vector<uint8_t>(sans.begin(), sans.begin() + 3000));
  const std::string folder = scratch_.Path("Fonts.otf");
  // A folder and a pipe with font extensions show that the name alone does not get a file to a
  // reader. Both are expected to give the same code.
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string pipe = scratch_.Path("pipe.pfa");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  struct Case {
    std::string path;
    int16_t code;
  };
  const Case cases[] = {
      {scratch_.Path("missing.otf"), kErrFileNotFound},
      {scratch_.Path("missing/inside.otf"), kErrFileNotFound},
      {folder, -20006},
      {pipe, -20006},
      {WriteText("notes.otf", "not a font"), kErrUnknownFormat},
      {damaged, 5101},  // the library knows the kind and finds the file cut short
  };
  // Each case gets a fresh document, so a failed open cannot affect the next one. The code differs
  // by case, but the extra value must be the same throughout, since every failure happens while
  // reading.
  for (const Case& c : cases) {
    const ObjRef fresh = NewDocument();
    const Raised raised = FailureOf([&] { FontOpen(fresh, File(c.path)); });
    EXPECT_EQ(raised.code, c.code) << c.path;
    EXPECT_EQ(raised.extra, kExtraReadingFile) << c.path;
    Release(fresh);
  }
  RegisterFontRWMethods();
  // An sfnt font the library refused is not handed to the PostScript reader at all.
  const ObjRef fresh = NewDocument();
  // The table above got this code with the stub in place of the PostScript reader. Getting it
  // again with the real reader back shows that the result does not depend on that reader.
  EXPECT_EQ(FailureOf([&] { FontOpen(fresh, File(damaged)); }).code, 5101);
  Release(fresh);

  // A file this user may not read: checked as an ordinary user (the tests may run as root).
  const std::string locked = Copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "locked.ttf");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // The other user must be able to pass through the scratch folder. If the folder were closed to
  // that user, the open would fail there and not on the file's own mode.
  ASSERT_EQ(chmod(scratch_.path().c_str(), 0755), 0);
  // Giving up root cannot be undone, so it is done in a child process and the remaining tests keep
  // their rights. The child reports by exit status: 0 for the expected failure, 90 if the user
  // could not be changed, 91 for any other outcome.
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(90);
    const ObjRef fresh = NewDocument();
    const Raised raised = FailureOf([&] { FontOpen(fresh, File(locked)); });
    // _exit ends the child at once, without running the parent's test framework or flushing its
    // copied output buffers a second time.
    _exit(raised.code == kErrFileAccessDenied && raised.extra == kExtraReadingFile ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status means something only if the child ended normally, so WIFEXITED is tested
  // first. A crash in the child fails the test too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failure 5 expected";
}

TEST_F(FontOpenTest, WithoutAFileTheOpenDialogIsAsked) {
  const ObjRef fresh = NewDocument();
  // A null file object asks for a choice by the user. No dialog is installed in this test, so the
  // request ends in kErrPendingService.
  EXPECT_EQ(FailureOf([&] { FontOpen(fresh, kNullObject); }).code, kErrPendingService);
  Release(fresh);
}

// Every character's contours as text, and how many characters have stems in both directions.
struct Outlines {
  std::string points;
  int32_t characters = 0;
  int32_t hinted = 0;
};

// Walks the font's characters in dictionary order and writes one line for each: its code, a colon,
// then the x,y pairs of its contours. Comparing two such texts finds a moved point as well as a
// missing or added point or character.
Outlines OutlinesOf(ObjRef font) {
  Outlines out;
  const ObjRef chars = TagObject(font, kTagChars);
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    const ObjRef list = CompPathList(TagObject(character, kTagPath));
    out.points += std::to_string(code) + ":";
    for (int32_t p = 0; p < MListSize(list); ++p) {
      const ObjRef path = MListAt(list, p);
      // The kind is tested in the loop condition, so an element of the list that is not a cubic
      // path adds nothing to the text instead of being asked for points.
      for (int32_t k = 0; IsKindOf(path, kClassCubicPath) && k < PathGetPointCount(path); ++k) {
        PathPoint point;
        PathGetPoint(path, k, point);
        out.points += " " + std::to_string(point.x) + "," + std::to_string(point.y);
      }
    }
    out.points += "\n";
    // A character without contours, such as a space, still has its line in the text but is not
    // counted. It has nothing to hint and would lower the share of hinted characters.
    if (MListSize(list) == 0) continue;
    ++out.characters;
    const ObjRef set = TagObject(character, kTagHints);
    const ObjRef horizontal = GetHintOfType(set, 1, 1), vertical = GetHintOfType(set, 0, 1);
    // Either list can be missing or present but empty, so both are tested for null before their
    // counts are read. Stems in one direction only do not count as hinted.
    if (horizontal != kNullObject && vertical != kNullObject && ArrayGetCount(horizontal) > 0 && ArrayGetCount(vertical) > 0)
      ++out.hinted;
  }
  return out;
}

// In the program's open path, with the library's autohinter installed: a Type 1 font read by
// the PostScript reader keeps the hints of its charstrings, and the characters of a Type 3
// font, which bring none, are hinted by the library as the font opens. Outlines stay as read.
TEST_F(FontOpenTest, PostScriptFontsOpenHintedWithTheLibrarysAutohinter) {
  // A bar 100 wide and 700 high from x = 100: width 500, moveto (100, 0), three relative
  // lines, closepath, filled.
  const std::string type3 = WriteText(
      "Type3.pfa", testing::Type3Font("Qlm4.0", "CharDefs /A <64DDF8 64D964E9 64D964EA 6464DFEA 64D764EA FC 64F5> put\n"));
  // The first two opens run with a service that finds nothing and give the fonts as read. They are
  // the baseline for the same fonts opened again below with the real service.
  SetAutohintService({NoVectors, NoAutohint});
  std::vector<ObjRef> documents(4);
  for (ObjRef& document : documents) document = NewDocument();
  const ObjRef urwAsRead = FontOpen(documents[0], File(kUrwSans));
  const ObjRef type3AsRead = FontOpen(documents[1], File(type3));

  // Replaces the service from here on, so it must stand between the two pairs of opens. The second
  // pair reads copies under new names.
  bridge::InstallAutohintService();
  const ObjRef urw = FontOpen(documents[2], File(Copy(kUrwSans, "NimbusSans-Regular.t1")));
  const ObjRef square = FontOpen(documents[3], File(Copy(type3, "Again.pfa")));
  SetAutohintService({});
  for (ObjRef font : {urwAsRead, type3AsRead, urw, square}) ASSERT_NE(font, kNullObject);
  EXPECT_EQ(TagLong(urw, kTagHintingOptions), 3);  // the PostScript reader's mark

  const Outlines urwBefore = OutlinesOf(urwAsRead), urwAfter = OutlinesOf(urw);
  EXPECT_EQ(urwAfter.points, urwBefore.points);
  EXPECT_GT(urwAfter.characters, 500);
  // A share rather than an exact count, worked out in whole numbers: with 501 characters, 501 * 3
  // / 4 is 375, so at least 376 must have stems in both directions.
  EXPECT_GT(urwAfter.hinted, urwAfter.characters * 3 / 4) << urwAfter.hinted << " of " << urwAfter.characters;
  // H: its two stems as its charstring gives them (0 93 vstem past the side bearing of 83), in
  // the document's units.
  const ObjRef vertical = GetHintOfType(TagObject(FontGetChar(urw, 'H', nullptr, false), kTagHints), 0, 1);
  ASSERT_NE(vertical, kNullObject);
  ASSERT_EQ(ArrayGetCount(vertical), 2);
  Hint stem;
  GetNdxHint(vertical, 0, &stem);
  // The stem starts at 83 and is 93 wide, so it ends at 176. The document's units are an eighth of
  // the font's, which gives 10.375 and 22.
  EXPECT_EQ(std::make_pair(FixedToDouble(stem.v[0]), FixedToDouble(stem.v[1])), std::make_pair(83 * 0.125, 176 * 0.125));

  const Outlines squareBefore = OutlinesOf(type3AsRead), squareAfter = OutlinesOf(square);
  EXPECT_EQ(squareAfter.points, squareBefore.points);
  // Lists the vertical stems of A as pairs of edges. A missing list gives an empty vector, so the
  // font opened without hints can be compared in the same way as the hinted one.
  auto verticalStems = [](ObjRef font) {
    const ObjRef list = GetHintOfType(TagObject(FontGetChar(font, 'A', nullptr, false), kTagHints), 0, 1);
    std::vector<std::pair<double, double>> stems;
    Hint h;
    for (int32_t i = 0; list != kNullObject && i < ArrayGetCount(list); ++i)
      if (GetNdxHint(list, i, &h)) stems.emplace_back(FixedToDouble(h.v[0]), FixedToDouble(h.v[1]));
    return stems;
  };
  EXPECT_TRUE(verticalStems(type3AsRead).empty());
  // The bar runs from x = 100 to x = 200 in the font. Scaled by 0.125 its edges are 12.5 and 25,
  // and no other vertical stem may be found.
  EXPECT_EQ(verticalStems(square), (std::vector<std::pair<double, double>>{{12.5, 25.0}}));
  for (ObjRef font : {urwAsRead, type3AsRead, urw, square}) ReleaseOpened(font);
  for (ObjRef document : documents) Release(document);
}

}  // namespace
}  // namespace fontio

namespace fontio {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The PostScript outline counterpart of the font above: its outlines are in a 'CFF ' table, those
// of DejaVu Sans in 'glyf'.
constexpr const char* kHeros = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";

// Adds a presenter that keeps whole alert requests, so that both the message and the explanation
// can be checked. The presenter captures this fixture and is therefore removed in TearDown before
// the base class cleans up.
class OpenAlerts : public FontOpenTest {
 protected:
  void SetUp() override {
    FontOpenTest::SetUp();
    SetAlertPresenter([this](const AlertRequest& request) {
      alerts_.push_back(request);
      return 1;
    });
  }
  void TearDown() override {
    SetAlertPresenter({});
    FontOpenTest::TearDown();
  }
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch_.Path(name);
    quill::testing::WriteFileBytes(path, bytes);
    return path;
  }
  std::vector<AlertRequest> alerts_;
};

// Renames the first table of the font tagged `from`.
std::vector<uint8_t> RenameTable(std::vector<uint8_t> font, const char* from, const char* to) {
  // Walks the sfnt table directory: a 12-byte header, then entries of 16 bytes, with the number of
  // tables in bytes 4 and 5, high byte first. With three tables the entries start at 12, 28 and
  // 44, and the walk stops at 60. The size test comes first, so a file too short for one entry is
  // left alone before bytes 4 and 5 are read.
  for (size_t entry = 12; entry + 16 <= font.size() && entry < 12 + 16u * (font[4] * 256u + font[5]); entry += 16) {
    if (std::string(font.begin() + entry, font.begin() + entry + 4) != from) continue;
    // Only the four tag bytes change; offset, length and data stay. The table is still in the file
    // but can no longer be found under its old name. Both names must be four characters long, with
    // spaces counted, as in "CFF ".
    std::copy(to, to + 4, font.begin() + entry);
    break;
  }
  return font;
}

// A file that begins as a font and that the library refused is reported with the reason
// its header and directory give, below the file's name.
TEST_F(OpenAlerts, DamagedFontFilesAreReportedWithWhatIsWrong) {
  auto cut = [](const char* from, size_t size) {
    auto bytes = quill::testing::ReadFileBytes(from);
    bytes.resize(size);
    return bytes;
  };
  const auto sans = quill::testing::ReadFileBytes(kDejaVuSans);
  // A collection header of 16 bytes: the tag, version 1.0, a count of one font, and that font's
  // offset, 16, which is the byte right after the header.
  std::vector<uint8_t> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  // 200 bytes take in the 12-byte font header and 11 whole directory entries, with the twelfth cut
  // off, since 12 + 11 * 16 is 188. The file therefore ends within the directory.
  collection.insert(collection.end(), sans.begin(), sans.begin() + 200);
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string explanation;
  };
  // The first two files are cut behind their directories, so the report can name a table and
  // compare its end with the file's size. The next two are whole, with one table renamed. The
  // collection is cut inside the directory, so its report can name no table.
  const Case cases[] = {
      {"cut.ttf", cut(kDejaVuSans, 300000),
       "The 'glyf' table ends at byte 614156, beyond the end of the file (300000 bytes): the file is cut short."},
      {"cut.otf", cut(kHeros, 3000),
       "The 'CFF ' table ends at byte 64111, beyond the end of the file (3000 bytes): the file is cut short."},
      {"headless.ttf", RenameTable(sans, "head", "hexd"), "The font has no 'head' table."},
      {"cff2.otf", RenameTable(quill::testing::ReadFileBytes(kHeros), "CFF ", "CFF2"),
       "The font's outlines are in the CFF2 format, which cannot be read."},
      {"cut.ttc", collection, "Font 1 of the collection: The file ends inside the font's table directory: it is cut short."},
  };
  for (const Case& c : cases) {
    const std::string path = WriteBytes(c.name, c.bytes);
    const ObjRef fresh = NewDocument();
    const Raised raised = FailureOf([&] { FontOpen(fresh, File(path)); });
    Release(fresh);
    EXPECT_EQ(raised.code, 5101) << c.name;
    // Drops whatever the open may have shown, so that the single alert expected below is the one
    // made by ReportFileFailure.
    alerts_.clear();
    ReportFileFailure(raised.code, raised.extra, path);
    ASSERT_EQ(alerts_.size(), 1u) << c.name;
    EXPECT_EQ(alerts_[0].message, "Could not read the file \"" + path + "\", because of a problem reading font.") << c.name;
    EXPECT_EQ(alerts_[0].explanation, c.explanation) << c.name;
  }
}

// A glyph whose outline data is damaged opens empty, the rest of the font opens as it is, and
// the user is told which glyph and which file.
TEST_F(OpenAlerts, GlyphsWithDamagedOutlinesAreNamedAfterTheOpen) {
  std::vector<uint8_t> font = quill::testing::ReadFileBytes(kDejaVuSans);
  ASSERT_TRUE(fontlib::testing::InvertGlyphBox(font, 36));  // A
  const std::string path = WriteBytes("damaged.ttf", font);
  const ObjRef fresh = NewDocument();
  ObjRef opened = kNullObject;
  // A damaged glyph does not make the open fail: nothing is raised, and the alert checked below
  // was shown during the open itself.
  ASSERT_EQ(FailureOf([&] { opened = FontOpen(fresh, File(path)); }).code, 1);
  ASSERT_NE(opened, kNullObject);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message,
            "The outlines of these glyphs of the font \"" + path + "\" are damaged and were opened empty: A.");
  const ObjRef a = FontGetChar(opened, 'A', nullptr, false);
  const ObjRef b = FontGetChar(opened, 'B', nullptr, false);
  ASSERT_NE(a, kNullObject);
  ASSERT_NE(b, kNullObject);
  // The character is still there and can be looked up; only its list of contours is empty.
  EXPECT_EQ(MListSize(CompPathList(TagObject(a, kTagPath))), 0);
  EXPECT_GT(MListSize(CompPathList(TagObject(b, kTagPath))), 0) << "the glyphs after it keep their outlines";
  ReleaseOpened(opened);
  Release(fresh);

  // A sound font opens without a word.
  alerts_.clear();
  const ObjRef other = NewDocument();
  ObjRef sound = kNullObject;
  ASSERT_EQ(FailureOf([&] { sound = FontOpen(other, File(Copy(kDejaVuSans, "sound.ttf"))); }).code, 1);
  EXPECT_TRUE(alerts_.empty());
  ReleaseOpened(sound);
  Release(other);
}

// A font of more glyphs than a document holds is refused with an alert that names it.
TEST_F(OpenAlerts, TooManyGlyphsAlertNamesTheFile) {
  const std::string path = scratch_.Path("huge.ttf");
  // Builds the font when the test runs: .notdef and 40,000 more glyphs, all sharing one empty
  // outline and with no character mapped, so that the number of glyphs is what stands out. The
  // path reaches the script as sys.argv[1], because Python puts the arguments after a -c script
  // there.
  const std::string script =
      "import sys\n"
      "from fontTools.fontBuilder import FontBuilder\n"
      "from fontTools.pens.ttGlyphPen import TTGlyphPen\n"
      "names = ['.notdef'] + ['g%d' % i for i in range(40000)]\n"
      "fb = FontBuilder(1000, isTTF=True)\n"
      "fb.setupGlyphOrder(names)\n"
      "fb.setupCharacterMap({})\n"
      "empty = TTGlyphPen(None).glyph()\n"
      "fb.setupGlyf({n: empty for n in names})\n"
      "fb.setupHorizontalMetrics({n: (500, 0) for n in names})\n"
      "fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
      "fb.setupNameTable({'familyName': 'Huge', 'styleName': 'Regular'})\n"
      "fb.setupOS2()\n"
      "fb.setupPost()\n"
      "fb.save(sys.argv[1])\n";
  std::string output;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c", script, path}, &output), 0) << output;
  const ObjRef fresh = NewDocument();
  const Raised raised = FailureOf([&] { FontOpen(fresh, File(path)); });
  Release(fresh);
  // Code 0 with kExtraCancel is how the open ends once it has shown its own alert. The single
  // alert below came from FontOpen, as the test makes no report itself.
  EXPECT_EQ(raised.code, 0);
  EXPECT_EQ(raised.extra, kExtraCancel);
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_EQ(alerts_[0].message, "Cannot open the font \"" + path + "\".");
  EXPECT_NE(alerts_[0].explanation.find("more than 32,767 glyphs"), std::string::npos);
}

}  // namespace
}  // namespace fontio
