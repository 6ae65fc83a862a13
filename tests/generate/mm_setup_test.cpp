// The Multiple Master description: design maps, master weights, the setup file reader and the
// log block the dialog writes, and the Multiple Master object attached to the masters'
// documents.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/fontio/generation_log.h"
#include "generate/mm_dialog.h"
#include "generate/mm_dialog_setup.h"
#include "generate/mm_setup.h"
#include "generate/mm_setup_file.h"
#include "generate/multiple_master.h"
#include "model/document/font_document.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace generate {
namespace {

using testing::GenerateTest;

// Builds an axis from its map points in the order given. The type is set because DesignMapProblem
// names the axis by it. The list must not be longer than the points array.
MMAxis Axis(std::initializer_list<MMMapPoint> points) {
  MMAxis axis;
  SetMMText(axis.type, "Weight");
  for (const MMMapPoint& p : points) axis.points[axis.point_count++] = p;
  return axis;
}

// A design value is interpolated between the two map points around it; beyond the ends the line of
// the end segment runs on, so 1200 on a map from 0 to 1000 gives 1.2. With a middle point at 500
// and 0.6, design 750 gives 0.6 + 0.4 * 0.5 = 0.8.
TEST(MMDesignMap, MapsInsideAndExtrapolatesOutside) {
  const struct {
    MMAxis axis;
    double design;
    float normalized;
  } kCases[] = {
      {Axis({{0, 0}, {1000, 1}}), 250, 0.25f},
      {Axis({{0, 0}, {1000, 1}}), 1200, 1.2f},
      {Axis({{0, 0}, {1000, 1}}), -100, -0.1f},
      {Axis({{0, 0}, {500, 0.6f}, {1000, 1}}), 250, 0.3f},
      {Axis({{0, 0}, {500, 0.6f}, {1000, 1}}), 750, 0.8f},
      {Axis({{100, 0}, {400, 0.5f}, {900, 1}}), 900, 1.0f},
      {Axis({{100, 0}, {400, 0.5f}, {900, 1}}), 400, 0.5f},
      // Maps that cannot divide answer a value of the map instead of dividing by zero.
      {Axis({{300, 0.25f}}), 700, 0.25f},
      {Axis({{300, 0.25f}, {300, 1}}), 700, 0.25f},
  };
  for (const auto& c : kCases) {
    // A tolerance is needed because values such as 0.6f have no exact binary form.
    EXPECT_NEAR(MapDesignToNormalized(c.axis.points.data(), c.design, c.axis.point_count), c.normalized, 1e-6)
        << c.design;
  }
}

// An empty string means the map can be used; otherwise the text is a message holding the axis type
// in quotes. Refused are a single point, two points at one design value, and design values that
// fall, as from 600 to 500.
TEST(MMDesignMap, MapsThatCannotNormaliseAreNamedByTheirAxis) {
  EXPECT_EQ(DesignMapProblem(Axis({{0, 0}, {500, 0.5f}, {1000, 1}})), "");
  EXPECT_NE(DesignMapProblem(Axis({{0, 0}})).find("\"Weight\""), std::string::npos);
  EXPECT_NE(DesignMapProblem(Axis({{0, 0}, {0, 1}})).find("\"Weight\""), std::string::npos);
  EXPECT_NE(DesignMapProblem(Axis({{0, 0}, {600, 0.5f}, {500, 1}})), "");
}

// Each master's weight is a product with one factor per axis: the coordinate where the master
// stands at 1, and one minus it where it stands at 0. At (0.25, 0.5) the first master gets 0.75 *
// 0.5 = 0.375 and the second 0.25 * 0.5 = 0.125; the four add up to 1.
TEST(MMDesignMap, MasterWeightsAreProductsOverTheAxes) {
  MMSetup setup;
  setup.axis_count = 2;
  setup.master_count = 4;
  for (int j = 0; j < 4; ++j) setup.masters[j].design = {float(j & 1), float(j >> 1)};
  const float at[] = {0.25f, 0.5f};
  const auto w = MasterWeights(setup, at);
  EXPECT_FLOAT_EQ(w[0], 0.375f);
  EXPECT_FLOAT_EQ(w[1], 0.125f);
  EXPECT_FLOAT_EQ(w[2], 0.375f);
  EXPECT_FLOAT_EQ(w[3], 0.125f);
  // Passing the weights as both arguments gives the sum of their squares, 0.3125. All the terms
  // are exact in binary, so the result can be compared as a double.
  EXPECT_DOUBLE_EQ(WeightedSum(w.data(), w.data(), 4), 2 * 0.375 * 0.375 + 2 * 0.125 * 0.125);
}

// Gives a view of the text without copying it, so the text must live as long as the span is used.
// A temporary string in the same call is long enough.
std::span<const uint8_t> Bytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }

constexpr std::string_view kTwoAxes =
    "% a two-axis font\r\n"
    "\"SampleMM\" \"Second\"\r\n"
    "\r\n"
    "\"SamplMM_\"\r\n"
    "2 axes\r\n"
    "\"Weight\" \"Weight\" \" wt \" [[0 0][500 0.6][1000 1]]\r\n"
    "\"Width\" \"Width\" \" wd\" [[0 0][1000 1]]\r\n"
    "4 masters\r\n"
    "\"light\" [0 0]\r\n"
    "% comments may stand anywhere\r\n"
    "\"bold\" [1 0]\r\n"
    "\"light wide\" [0 1]\r\n"
    "\"bold wide\" [1 1]\r\n"
    "1 styles\r\n"
    "1 0 1 [[0 200]]\r\n"
    "2 primaries\r\n"
    "\"250 wt\" [250.7 500]\r\n"
    "\"1000 wt\" [1000 0] \"bits.fon\"\r\n";

TEST(MMSetupFile, ReadsEveryLineOfTheRecord) {
  const MMSetupRead read = ParseMMSetup(Bytes(kTwoAxes));
  ASSERT_EQ(read.error, 0) << read.log;
  const MMSetup& s = read.setup;
  EXPECT_EQ(MMTextView(s.font_name), "SampleMM");
  EXPECT_EQ(MMTextView(s.second_name), "Second");
  EXPECT_EQ(MMTextView(s.prefix), "SamplMM_");
  ASSERT_EQ(s.axis_count, 2);
  EXPECT_EQ(MMTextView(s.axes[0].short_label), " wt ");
  EXPECT_EQ(s.axes[0].point_count, 3);
  // The middle point at 500 makes the first axis nonlinear, while the second has only its ends.
  // Minimum and maximum are the design values of the first and last points.
  EXPECT_EQ(s.axes[0].nonlinear, 1);
  EXPECT_EQ(s.axes[0].minimum, 0);
  EXPECT_EQ(s.axes[0].maximum, 1000);
  EXPECT_EQ(s.axes[1].nonlinear, 0);
  ASSERT_EQ(s.master_count, 4);
  EXPECT_EQ(MMTextView(s.masters[2].file_name), "light wide");
  EXPECT_EQ(s.masters[2].design[0], 0.0f);
  EXPECT_EQ(s.masters[2].design[1], 1.0f);
  ASSERT_EQ(s.style_count, 1);
  EXPECT_EQ(s.styles[0].axis, 1);
  EXPECT_EQ(s.styles[0].points[0].design, 0);
  EXPECT_EQ(s.styles[0].points[0].normalized, 200.0f);
  ASSERT_EQ(s.instance_count, 2);
  EXPECT_EQ(s.instances[0].user[0], 250);  // truncated
  // The user value 250 lies half way from 0 to 500, where the map rises to 0.6, so it normalises
  // to 0.3. The width 500 is half of 0 to 1000.
  EXPECT_NEAR(s.instances[0].normalized[0], 0.3f, 1e-6);
  EXPECT_NEAR(s.instances[0].normalized[1], 0.5f, 1e-6);
  EXPECT_EQ(MMTextView(s.instances[1].bitmap_file), "bits.fon");
  EXPECT_FALSE(read.matching_options);
  EXPECT_EQ(read.log, "");
}

// The word is found in either case and at either end of the line, whatever else stands there. The
// line is added after the last primary, and a line without the word leaves the options off.
TEST(MMSetupFile, AFlagsLineSwitchesTheMatchingOptionsOn) {
  for (const char* line : {"FLAGS 3\n", "insert points: flags\n"}) {
    EXPECT_TRUE(ParseMMSetup(Bytes(std::string(kTwoAxes) + line)).matching_options) << line;
  }
  EXPECT_FALSE(ParseMMSetup(Bytes(std::string(kTwoAxes) + "options\n")).matching_options);
}

TEST(MMSetupFile, RefusesWhatTheRecordCannotHoldNamingTheLine) {
  const std::string base(kTwoAxes);
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string s = base;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const struct {
    std::string file;
    int line;
    const char* says;
  } kCases[] = {
      {replaced("\"SamplMM_\"", "\"SamplMM\""), 4, "should end with underscore"},
      {replaced("2 axes", "5 axes"), 5, "number of axes"},
      {replaced("2 axes", "axes"), 5, "number of axes"},
      {replaced("4 masters", "17 masters"), 8, "number of masters"},
      {replaced("4 masters", "1 masters"), 8, "number of masters"},
      {replaced("[[0 0][1000 1]]", "[[0 0][1 0.1][2 0.2][3 0.3][4 0.4][5 0.5][6 0.6][7 0.7][1000 1]]"), 7, "More than 8"},
      {replaced("[[0 0][1000 1]]", "[[0 0][0 1]]"), 7, "\"Width\""},
      {replaced("[[0 0][1000 1]]", "[[0 0]]"), 7, "\"Width\""},
      {replaced("\"bold\" [1 0]", "\"bold\" [1]"), 11, "Bad design coordinate"},
      {replaced("1 styles", "17 styles"), 14, "number of styles"},
      {replaced("[[0 200]]", "[[0 200][1 2][3 4]]"), 15, "More than 2 style"},
      {replaced("2 primaries", "17 primaries"), 16, "number of primaries"},
      {replaced("[250.7 500]", "[250.7 x]"), 17, "Bad user coordinate"},
      {replaced("\"light\" [0 0]", "\"" + std::string(300, 'l') + "\" [0 0]"), 9, "longer than 270"},
  };
  // Each refusal has the same error code, so the line number and the wording in the log are what
  // tell the cases apart.
  for (const auto& c : kCases) {
    const MMSetupRead read = ParseMMSetup(Bytes(c.file));
    EXPECT_EQ(read.error, kErrMMSetupFile) << c.says;
    EXPECT_NE(read.log.find("Line " + std::to_string(c.line) + ":"), std::string::npos) << c.says << "\n" << read.log;
    EXPECT_NE(read.log.find(c.says), std::string::npos) << read.log;
  }
  // A file that ends early stops at the first line it lacks.
  const MMSetupRead cut = ParseMMSetup(Bytes(base.substr(0, base.find("4 masters"))));
  // The text is cut just before the masters count. There is no line to name, so the message speaks
  // of the end of the file instead.
  EXPECT_EQ(cut.error, kErrMMSetupFile);
  EXPECT_NE(cut.log.find("At the end of the file"), std::string::npos);
}

TEST(MMSetupFile, AFinalNormalizedValueOtherThanOneIsUsedWithAWarning) {
  std::string file(kTwoAxes);
  // 15 is the length of the map text being replaced. The value 0.8 must be kept as it is in the
  // record, neither raised to 1 nor refused.
  file.replace(file.find("[[0 0][1000 1]]"), 15, "[[0 0][1000 0.8]]");
  const MMSetupRead read = ParseMMSetup(Bytes(file));
  EXPECT_EQ(read.error, 0);
  EXPECT_NE(read.log.find("WARNING: final normalized coordinate"), std::string::npos);
  EXPECT_FLOAT_EQ(read.setup.axes[1].points[1].normalized, 0.8f);
}

// Writes a setup as log text and parses that text again, so the log block must stay in a form that
// the file reader accepts.
TEST(MMSetupFile, TheDialogsLogBlockReadsBack) {
  const MMSetupRead first = ParseMMSetup(Bytes(kTwoAxes));
  MMSetup linear = first.setup;
  // Dropping the middle point takes three changes that belong together: the count, the new last
  // point and the nonlinear mark. The body then shows the weight map with its two ends only.
  linear.axes[0].point_count = 2;
  linear.axes[0].points[1] = {1000, 1};
  linear.axes[0].nonlinear = 0;
  const std::string body = MMSetupLogBody(linear);
  const MMSetupRead again = ParseMMSetup(Bytes(body));
  ASSERT_EQ(again.error, 0) << again.log << body;
  EXPECT_EQ(MMTextView(again.setup.prefix), "SamplMM_");
  EXPECT_EQ(again.setup.axis_count, 2);
  EXPECT_EQ(again.setup.axes[0].maximum, 1000);
  EXPECT_EQ(again.setup.master_count, 4);
  EXPECT_EQ(MMTextView(again.setup.masters[3].file_name), "bold wide");
  EXPECT_EQ(again.setup.masters[3].design[1], 1.0f);
  EXPECT_EQ(again.setup.styles[0].points[0].normalized, 200.0f);
  EXPECT_EQ(again.setup.instance_count, 2);
  EXPECT_EQ(again.setup.instances[0].user[0], 250);
  EXPECT_NE(body.find("2 axes\n\"Weight\" \"Weight\" \" wt \" [[0 0][1000 1]]\n"), std::string::npos) << body;
}

// 1e300 and 1e39 are both beyond the range of a float, and the record must still hold finite
// numbers. Converting a float outside the range of an int is undefined in C++, so the log body has
// to limit the coordinates first; they appear as the largest and smallest 32-bit integers.
TEST(MMSetupFile, HugeNumbersStayWithinTheRecordsFields) {
  std::string file(kTwoAxes);
  file.replace(file.find("\"bold\" [1 0]"), 12, "\"bold\" [1e300 -1e300]");
  file.replace(file.find("[[0 200]]"), 9, "[[0 1e39]]");
  const MMSetupRead read = ParseMMSetup(Bytes(file));
  ASSERT_EQ(read.error, 0);
  EXPECT_TRUE(std::isfinite(read.setup.masters[1].design[0]));
  EXPECT_NE(MMSetupLogBody(read.setup).find("\"bold\" [2147483647 -2147483648]"), std::string::npos);
}

// Extensions and spaces are allowed. An empty name, the two dot names and anything with a slash or
// a backslash are refused, because each could lead to something other than a file directly in the
// folder.
TEST(MMSetupFile, MasterNamesStayInTheSetupFilesFolder) {
  for (const char* name : {"light", "light.qlm", "a b"}) EXPECT_TRUE(IsPlainMasterFileName(name)) << name;
  for (const char* name : {"", ".", "..", "../light", "/etc/light", "sub/light", "sub\\light"}) {
    EXPECT_FALSE(IsPlainMasterFileName(name)) << name;
  }
}

// Gives each test fonts in documents of their own and frees those documents at the end. The dialog
// tests further down derive from this class for the same service.
class MultiMasterTest : public testing::GenerationLogTest {
 protected:
  void SetUp() override {
    GenerationLogTest::SetUp();
    InstallMultiMasterMethods();
    InstallFontDocumentMethods();
  }
  void TearDown() override {
    for (ObjRef d : documents_) SendFree(d);
    GenerationLogTest::TearDown();
  }
  // A font in a document of its own.
  ObjRef MasterFont() {
    // The caller gets only the font; the document is recorded at once so that TearDown frees it
    // even when a test stops early.
    const ObjRef document = NewDoc(kClassQlmDoc, kNullObject);
    documents_.push_back(document);
    return TagObject(document, kTagFont);
  }
  // The order of the arguments becomes the order of the masters in the list.
  ObjRef ListOf(std::initializer_list<ObjRef> fonts) {
    const ObjRef list = NewMList(kClassMList, 0);
    for (ObjRef f : fonts) MListInsLast(list, f);
    return list;
  }
  std::vector<ObjRef> documents_;
};

TEST_F(MultiMasterTest, AnObjectWithoutMastersIsNoMultipleMasterFont) {
  MMSetup setup;
  SetMMText(setup.font_name, "SampleMM");
  // The object is made by sending the class message directly with an empty list. The test retains
  // it for the checks and releases it at the end.
  const ObjRef empty = Retain(static_cast<ObjRef>(SendToClass(kClassmultmast, kMsgNewMultiMaster, kClassmultmast,
                                                             ListOf({}), &setup, 3)));
  // What counts is having masters: the setup has a font name, yet the name comes back empty. The
  // options value 3 is kept all the same. The null object is accepted as well and answers false or
  // 0.
  EXPECT_FALSE(IsMultiMaster(empty));
  EXPECT_EQ(MMCopyFontName(empty), "");
  EXPECT_FALSE(IsMultiMaster(kNullObject));
  EXPECT_EQ(MMAxisCount(kNullObject), 0);
  EXPECT_EQ(MMOptions(empty), 3);
  Release(empty);
}

// Attaching makes the object reachable from every master's font, and detaching through any one of
// them takes it away from all.
TEST_F(MultiMasterTest, DocumentsHoldTheObjectUntilAnyOneDetachesIt) {
  const ObjRef light = MasterFont(), bold = MasterFont();
  MMSetup setup;
  setup.axis_count = 1;
  SetMMText(setup.font_name, "SampleMM");
  const ObjRef list = ListOf({light, bold});
  const ObjRef mm = NewMultiMaster(list, setup, 0);
  AttachMultiMaster(mm);
  EXPECT_EQ(MultiMasterOfFont(light), mm);
  EXPECT_EQ(MultiMasterOfFont(bold), mm);
  EXPECT_EQ(MMMasterCount(mm), 2);
  // The object hands back the very list it was made with, not a copy.
  EXPECT_EQ(MMMasterFonts(mm), list);
  EXPECT_EQ(MMCopyFontName(mm), "SampleMM");
  EXPECT_EQ(MMAxisCount(mm), 1);

  // Two failures are counted but the flag is true only once: taking it clears it, however many
  // failures came before.
  MMCountFailure(mm);
  MMCountFailure(mm);
  EXPECT_TRUE(MMTakeFailedFlag(mm));
  EXPECT_FALSE(MMTakeFailedFlag(mm));

  // The object is looked up from bold, yet light loses it too. The test holds no reference of its
  // own, so the handle is dead afterwards and must not be used.
  DetachMultiMaster(MultiMasterOfFont(bold));
  EXPECT_EQ(MultiMasterOfFont(light), kNullObject);
  EXPECT_EQ(MultiMasterOfFont(bold), kNullObject);
  EXPECT_FALSE(IsLiveHandle(mm));
}

TEST_F(MultiMasterTest, BitmapOutputSaysItHasNoWriter) {
  // A null list and a default setup are enough here, since the test is only about which output
  // messages the object answers.
  const ObjRef mm = Retain(NewMultiMaster(kNullObject, MMSetup{}, 0));
  int16_t code = 0;
  TryWithFrame([&] { Send(mm, kMsgMultiMasterOutputBitmaps); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, -4);
  // This message is sent outside any frame, so it is expected to return normally, unlike the
  // bitmap message above.
  Send(mm, kMsgMultiMasterOutputBLND, kNullObject);
  Release(mm);
}

TEST_F(MultiMasterTest, ASetupFileOpensItsMastersFromItsOwnFolder) {
  const std::filesystem::path folder = std::filesystem::path(scratch_.path()) / "mm";
  std::filesystem::create_directories(folder);
  std::string file(kTwoAxes);
  // The bitmap name is taken out so that the setup refers to nothing but the master files created
  // below.
  file.replace(file.find(" \"bits.fon\""), 11, "");
  std::ofstream(folder / "setup.txt") << file << "flags\n";
  // The setup says light and bold without an extension. The first exists only as light.qlm and the
  // second only as bold, so both ways of finding a file are tried. The content does not matter,
  // because the callback supplies the fonts.
  for (const char* name : {"light.qlm", "bold", "light wide.qlm", "bold wide.qlm"}) std::ofstream(folder / name) << "x";
  std::vector<std::string> opened;
  bool options = false;
  // The callback receives the full path that the reader has settled on and returns the master's
  // font. Recording the paths shows both the choice of file and the order.
  const ObjRef mm = ReadMMSetupFile((folder / "setup.txt").string(), options, [&](const std::string& path) {
    opened.push_back(path);
    return MasterFont();
  });
  ASSERT_TRUE(IsMultiMaster(mm));
  EXPECT_TRUE(options);
  // The flags line at the end of the file switches on both matching options, and they arrive in
  // the object as well as in the options argument.
  EXPECT_EQ(MMOptions(mm), kMMInsertPoints | kMMCorrectDirections);
  const std::vector<std::string> expected = {(folder / "light.qlm").string(), (folder / "bold").string(),
                                             (folder / "light wide.qlm").string(), (folder / "bold wide.qlm").string()};
  EXPECT_EQ(opened, expected);
  // Looking up the object from the fourth font shows that the reader attaches it to the masters'
  // documents, without a call from the test.
  EXPECT_EQ(MultiMasterOfFont(MListAt(MMMasterFonts(mm), 3)), mm);
  const std::string log = LogText();
  EXPECT_NE(log.find("MultiMaster setup data follows"), std::string::npos) << log;
  EXPECT_NE(log.find("MultiMaster setup complete"), std::string::npos) << log;

  // A master named outside the folder is refused before anything is opened.
  file.replace(file.find("\"bold\" [1 0]"), 12, "\"../bold\" [1 0]");
  std::ofstream(folder / "escape.txt") << file;
  opened.clear();
  int16_t code = 0;
  // Names are checked one at a time as the masters are opened. The light master is already open
  // when the second name is refused, so one path has been recorded.
  TryWithFrame([&] { ReadMMSetupFile((folder / "escape.txt").string(), options, [&](const std::string& path) {
                       opened.push_back(path);
                       return MasterFont();
                     }); },
               [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrMMSetupFile);
  EXPECT_EQ(opened.size(), 1u);  // the first master only
  EXPECT_NE(LogText().find("\"../bold\" must name a file in the setup file's folder"), std::string::npos);
}

}  // namespace
}  // namespace generate

namespace generate {
namespace {

class MMDialogSetupTest : public MultiMasterTest {};

// Follows a dialog's settings first to a setup and then to an attached object. The first build
// uses range ends outside the limits, the second corrects them.
TEST_F(MMDialogSetupTest, TwoAxesOfFourFontsNameTheirInstancesByTheirCorners) {
  std::vector<ObjRef> fonts;
  for (const char* name : {"Sample Light", "Sample Bold", "Sample Light Wide", "Sample Bold Wide"}) {
    fonts.push_back(MasterFont());
    PutObject(fonts.back(), kTagName, kTagHandOver, NewMString(kClassMString, name));
    PutObject(fonts.back(), kTagFamilyName, kTagHandOver, NewMString(kClassMString, "Sample"));
  }
  MMDialogSettings settings;
  settings.dimensions = 2;
  settings.first_from = 31000;  // beyond the range limit
  settings.first_to = 1000;
  settings.second_to = -5;      // below 0
  MMSetup s = BuildMMSetupFromDialog(settings, fonts, {});
  // Range ends are limited to 0 through 30000, so 31000 becomes 30000 and -5 becomes 0. Limiting
  // does not make a range usable; DesignMapProblem decides that separately.
  EXPECT_EQ(s.axes[0].minimum, 30000);
  EXPECT_EQ(s.axes[1].maximum, 0);

  // Ranges running backwards (30000 to 1000) or ending where they start (0 to 0) cannot
  // normalise; they are refused by the axis's name.
  EXPECT_NE(DesignMapProblem(s.axes[0]).find("\"Weight\""), std::string::npos);
  EXPECT_NE(DesignMapProblem(s.axes[1]).find("\"Width\""), std::string::npos);
  settings.first_from = 0;
  settings.second_to = 1000;
  // The setup is built anew from the corrected settings; the earlier one does not follow changes
  // to them.
  s = BuildMMSetupFromDialog(settings, fonts, {});
  EXPECT_EQ(DesignMapProblem(s.axes[0]), "");
  // The family name Sample yields the font name SampleMM, and the prefix shortens it to SamplMM_
  // with the underscore that the setup reader demands.
  EXPECT_EQ(MMTextView(s.font_name), "SampleMM");
  EXPECT_EQ(MMTextView(s.prefix), "SamplMM_");
  // The middle of both axes comes first, then the four corners in master order. Each name joins
  // both axis values with a suffix chosen by position, so 500 on the first axis gives RG while its
  // ends give LT and BL.
  ASSERT_EQ(s.instance_count, 5);
  const char* kNames[] = {"500 RG 500 NO", "0 LT 0 CN", "1000 BL 0 CN", "0 LT 1000 EX", "1000 BL 1000 EX"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MMTextView(s.instances[i].name), kNames[i]);
  EXPECT_EQ(MMTextView(s.axes[0].short_label), " wt ");
  EXPECT_EQ(MMTextView(s.axes[1].short_label), " wd");
  EXPECT_EQ(MMTextView(s.masters[2].file_name), "Sample Light Wide");
  EXPECT_EQ(s.masters[3].design[0], 1.0f);
  EXPECT_EQ(s.masters[3].design[1], 1.0f);
  ASSERT_EQ(s.style_count, 1);
  EXPECT_EQ(s.styles[0].points[0].normalized, 200.0f);

  // An earlier Multiple Master font of the first two fonts is detached from all of its masters.
  const ObjRef list = NewMList(kClassMList, 0);
  MListInsLast(list, fonts[0]);
  MListInsLast(list, fonts[1]);
  // This object covers only the first two of the four fonts, so the new one meets masters that are
  // already taken beside masters that are free.
  const ObjRef old = NewMultiMaster(list, s, 0);
  AttachMultiMaster(old);
  const ObjRef mm = MakeMultiMasterFromDialog(s, settings, fonts);
  // All four fonts must lead to the new object; one still leading to the old object would be
  // written with the wrong masters.
  for (ObjRef f : fonts) EXPECT_EQ(MultiMasterOfFont(f), mm);
  EXPECT_EQ(MMOptions(mm), kMMInsertPoints | kMMCorrectDirections);
  const std::string log = LogText();
  EXPECT_NE(log.find("4 masters\n\"Sample Light\" [0 0]\n"), std::string::npos) << log;
}

// Ctrl+F in the Multiple Master dialog is the first axis kind popup: on "Other..." it opens
// the axis set-up, whose Cancel puts the popup back on the kind it showed before.
TEST_F(MMDialogSetupTest, CtrlFIsTheFirstAxisKindPopup) {
  // The list is retained for as long as the dialog uses it and released at the end of the test.
  const ObjRef documents = Retain(NewMList(kClassMList, 0));
  for (const char* name : {"Sample Light", "Sample Bold"}) {
    const ObjRef font = MasterFont();
    PutObject(font, kTagName, kTagHandOver, NewMString(kClassMString, name));
    MListInsLast(documents, Retain(TagObject(font, kTagDocument)));  // held as its window holds it
  }
  // Reads the title of the window that is active at that moment, which tells the script steps
  // which dialog is on top. Each UTF-16 unit is narrowed to one char, which is enough for these
  // ASCII titles.
  const auto title = [] {
    char16_t text[80] = {};
    GetWindowTextW(GetActiveWindow(), text, 80);
    return std::string(text, text + std::char_traits<char16_t>::length(text));
  };
  // Control has to be down before F is pressed and up again afterwards, or the next key of the
  // script would also count as a Ctrl key.
  const auto ctrl_f = [] {
    winapi::headless::KeyDown(VK_CONTROL);
    winapi::headless::PressKey('F');
    winapi::headless::KeyUp(VK_CONTROL);
  };
  std::vector<std::string> seen;
  int16_t kind = 0;
  // The script is set up before DoMultiMaster because that call does not return until the dialog
  // is closed. Its steps run in order: the first in the main dialog, the second in the axis
  // set-up, the third back in the main dialog. They write to the locals above, which outlive the
  // call.
  quill_test::ModalScript script({
      [&] {
        seen.push_back(title());
        // CB_SETCURSEL changes the selection without sending the parent a CBN_SELCHANGE. The
        // dialog therefore does not react until Ctrl+F hits the popup, and that is the path under
        // test.
        SendMessageW(ui::framework::DialogItemWindow(11), CB_SETCURSEL, 0, 0);  // "Other...", not yet hit
        ctrl_f();
      },
      [&] {
        seen.push_back(title());
        winapi::headless::PressKey(VK_ESCAPE);
      },
      [&] {
        // Read after the axis set-up was cancelled and before the main dialog closes, as the popup
        // is gone after that. The Escape that follows ends the main dialog and lets DoMultiMaster
        // return.
        kind = ui::framework::GetPopupSelection(11);
        winapi::headless::PressKey(VK_ESCAPE);
      },
  });
  DoMultiMaster(documents);
  // Two titles in this order show that Ctrl+F opened the axis set-up from the main dialog.
  EXPECT_EQ(seen, (std::vector<std::string>{"Multiple Master", "Multiple Master Axis Setup"}));
  EXPECT_EQ(kind, 3) << "Weight again";
  Release(documents);
}

}  // namespace
}  // namespace generate
