// The "Print Sample" dialog run headless with scripted input: the pane of each kind, the file
// kinds that need a file before Print, the specific text's radio and field, every choice read
// back into the settings; the command around it (settings kept in the preferences or reset,
// the alert of a cancelled job), and the sample text read as glyph text.
#include "generate/print_sample_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes/text_conversion.h"
#include "generate/print_job.h"
#include "generate/print_sample_text.h"
#include "model/document/tag_values.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/io/progress_service.h"
#include "tests/generate/dialog_input.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/modal_script.h"
#include "ui/framework/work/alerts.h"
#include "winapi/print.h"

namespace generate {
namespace {

namespace fw = ui::framework;
using testing::Choose;
using testing::Click;
using testing::Enabled;
using testing::Visible;

// Drives the modal Print Sample dialog from scripts that click, type and check items while it is
// open, then checks the settings and messages it leaves. Some tests call RunPrintSampleDialog
// alone; others go through PrintSample or PrintFontSample, which add the job, the alert or the
// stored record. A script must exist before the dialog runs, since the call returns only once the
// script has closed it. Alert texts gather in one static list, because the recording callback is a
// plain function pointer and carries no state.
std::vector<std::string>& Alerts() {
  static std::vector<std::string> shown;
  return shown;
}

// Replaces the system's task dialog, so no window waits for a user. It keeps the main instruction,
// or an empty string when there is none, and reports OK as the button pressed, so the caller goes
// on as after a real answer.
HRESULT RecordAlert(const TASKDIALOGCONFIG* c, int* button, int*, BOOL*) {
  Alerts().push_back(c->pszMainInstruction != nullptr ? bytes::WideToUtf8(c->pszMainInstruction) : "");
  if (button != nullptr) *button = IDOK;
  return S_OK;
}

class PrintSampleDialogTest : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    font_ = NewTestFont(1000);
    TagDictPutString(font_, kTagName, 0, "Proof");
    for (int code : {'A', 'B'}) glyphs_.push_back(Glyph(font_, code, 600, 50, 0, 550, 700));
    folder_ = scratch_.Path("out");
    std::filesystem::create_directories(folder_);
    Alerts().clear();
    fw::SetTaskDialogEntry(&RecordAlert);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::SetTaskDialogEntry(nullptr);
    fw::ResetDialogManager();
    SetPrintChooser(nullptr);
    SetProgressService(nullptr);
    // Remembered files live outside the fixture; one kept from an earlier test would enable Print
    // where a test expects it disabled for want of a file.
    RememberSampleTextFile(nullptr);
    RememberPostScriptFile(nullptr);
    GenerateTest::TearDown();
  }
  std::string TextFile(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << "Sample\n";
    return path;
  }
  // The print dialog answers with a PostScript file.
  std::string ChooseFile(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    SetPrintChooser([=](PrintChoice& c, bool) {
      c.destination = PrintChoice::kPostScriptFile;
      c.path = path;
      return true;
    });
    return path;
  }
  ObjRef Selection() {
    const ObjRef list = NewMList(kClassMList, 0);
    for (ObjRef g : glyphs_) MListInsLast(list, g);
    return list;
  }
  ObjRef font_ = kNullObject;
  std::vector<ObjRef> glyphs_;
  std::string folder_;
};

TEST_F(PrintSampleDialogTest, EachKindShowsItsPaneAndTheFileKindsNeedAFile) {
  const std::string text_file = TextFile("sample.txt");
  PrintSettings settings;
  quill_test::ModalScript script({[&] {
    // The pane of the kind, and only that one, with the kind's first item as its witness.
    constexpr std::array<int16_t, 6> kWitness = {6, 18, 25, 28, 38, 42};
    // Kinds count from 1 and the array from 0, hence other - 1. All 36 pairs are checked: with
    // kind 3, item 25 must be visible and 6, 18, 28, 38 and 42 hidden.
    for (int16_t kind = 1; kind <= 6; ++kind) {
      Choose(4, kind);
      for (int16_t other = 1; other <= 6; ++other)
        EXPECT_EQ(Visible(kWitness[other - 1]), other == kind) << "kind " << kind << ", pane of " << other;
      const bool file_kind = kind == kPrintSampleFile || kind == kPrintPSFile;
      EXPECT_EQ(Enabled(1), !file_kind) << "Print with kind " << kind << " and no file";
    }
    // A file remembered from an earlier choice is shown and lets Print go.
    RememberSampleTextFile(NewMFile(text_file, nullptr));
    Choose(4, kPrintSampleFile);
    EXPECT_EQ(fw::ReadDialogItemText(17), text_file);
    EXPECT_TRUE(Enabled(1));
    Choose(4, kPrintPSFile);
    EXPECT_FALSE(Enabled(1)) << "the PostScript file is another slot";
    Click(2);
  }});
  // False means Cancel. The script had chosen several kinds by then, so an unchanged kind shows
  // that choices do not reach the settings before Print.
  EXPECT_FALSE(RunPrintSampleDialog(settings));
  EXPECT_EQ(settings.kind, kPrintSampleText) << "Cancel keeps the settings";
}

TEST_F(PrintSampleDialogTest, SpecificTextEnablesTheFieldAndTypingChoosesIt) {
  PrintSettings settings;
  quill_test::ModalScript script({[&] {
    // The radio group is read through its first item, and its value is the item number of the
    // chosen button: 6 for all glyphs, 10 for the specific text.
    EXPECT_EQ(fw::GetDialogItemValue(6), 6);
    EXPECT_FALSE(Enabled(11)) << "all glyphs: no text";
    Click(10);
    EXPECT_TRUE(Enabled(11));
    Click(8);
    EXPECT_FALSE(Enabled(11));
    Click(10);
    testing::TypeField(11, "Hamburgefonstiv");
    EXPECT_EQ(fw::GetDialogItemValue(6), 10);
    Click(1);
  }});
  ASSERT_TRUE(RunPrintSampleDialog(settings));
  EXPECT_EQ(settings.text_kind, 10);
  EXPECT_EQ(settings.text, "Hamburgefonstiv");
}

// Choices made on every pane are read back, whichever pane is shown at the end.
TEST_F(PrintSampleDialogTest, PrintReadsEveryChoiceBack) {
  PrintSettings settings;
  settings.text_kind = 10;
  quill_test::ModalScript script({[&] {
    EXPECT_EQ(fw::ReadDialogItemText(11), "The quick brown fox jumps over the lazy dog.");
    testing::TypeField(13, "48");
    Choose(4, kPrintSampleFile);
    testing::TypeField(20, "12");
    Choose(4, kPrintKerning);
    Click(39);
    Choose(4, kPrintGlyphs);
    Click(46);
    Choose(4, kPrintKeyMap);
    Click(29);
    Click(33);
    Click(35);
    // Print is pressed with the key map pane showing, so the sizes and radios set on the hidden
    // panes must be read back too.
    Click(1);
  }});
  ASSERT_TRUE(RunPrintSampleDialog(settings));
  EXPECT_EQ(settings.kind, kPrintKeyMap);
  EXPECT_EQ(settings.text_size, 48);
  EXPECT_EQ(settings.file_size, 12);
  EXPECT_EQ(settings.key_glyphs, 29);
  EXPECT_EQ(settings.key_format, 33);
  EXPECT_EQ(PrintKeyRadix(settings), 16);
  EXPECT_EQ(settings.show_undefined, 0);
  EXPECT_EQ(settings.kern_font, 39);
  EXPECT_EQ(settings.glyph_mode, 46);
  EXPECT_EQ(PrintGlyphPageMode(settings), 2);
}

TEST_F(PrintSampleDialogTest, ASizeOutOfRangeKeepsTheDialogOpen) {
  PrintSettings settings;
  quill_test::ModalScript script({[&] {
    // 1000 is the largest size accepted. With 1001 Print leaves the dialog open, and the script
    // can correct the field and press Print again.
    testing::TypeField(13, "1001");
    Click(1);
    EXPECT_TRUE(fw::DialogIsOpen());
    testing::TypeField(13, "1000");
    Click(1);
  }});
  ASSERT_TRUE(RunPrintSampleDialog(settings));
  EXPECT_EQ(settings.text_size, 1000);
}

// The command keeps its choices in record 48 when dialogs remember their values, and starts
// from the defaults when they do not; either way what the dialog chose is stored.
TEST_F(PrintSampleDialogTest, TheCommandKeepsItsSettingsInThePreferences) {
  std::array<uint8_t, kPrintSettingsSize> record{};
  PrintSettings stored;
  stored.kind = kPrintKeyMap;
  stored.key_format = 32;
  WritePrintSettings(stored, record);
  for (const bool remember : {true, false}) {
    SCOPED_TRACE(remember);
    SetPreferenceStore({[&](int n) -> intptr_t { return n == kPrefRememberValues ? remember : 0; },
                        [&](int n) -> void* { return n == kPrintSettingsPreference ? record.data() : nullptr; },
                        []() -> int16_t { return 0; }});
    // The first round leaves the kerning kind in the record, so it is written afresh to give the
    // second round the same start.
    WritePrintSettings(stored, record);
    int16_t shown_kind = 0;
    quill_test::ModalScript script({[&] {
      shown_kind = fw::GetPopupSelection(4);
      Choose(4, kPrintKerning);
      Click(1);
    }});
    SetPrintChooser([](PrintChoice&, bool) { return false; });
    PrintFontSample(font_, kNullObject);
    EXPECT_EQ(shown_kind, remember ? kPrintKeyMap : kPrintSampleText);
    const PrintSettings now = ReadPrintSettings(record);
    EXPECT_EQ(now.kind, kPrintKerning);
    // The script changes only the kind. Format 32 therefore survives when the record was the
    // starting point, while the default 31 replaces it when it was not.
    EXPECT_EQ(now.key_format, remember ? 32 : 31);
    EXPECT_TRUE(Alerts().empty()) << "cancelling the print dialog is quiet";
  }
}

// Presses Cancel in the progress window at its first step.
class CancelAtOnce : public ProgressService {
 public:
  void SetMax(int, int32_t, bool) override {}
  void SetValue(int, int32_t) override {}
  // Failure does not return here, so the job is abandoned from inside its own progress report.
  // Only a positive step on bar 0 triggers it.
  void Advance(int bar, int32_t amount) override {
    if (bar == 0 && amount > 0) Failure(kErrNone, kExtraCancel);
  }
};

TEST_F(PrintSampleDialogTest, ACancelledJobSaysSoAndLeavesNoFile) {
  PrintSettings settings;
  settings.kind = kPrintGlyphs;
  ChooseFile("glyphs.ps");
  CancelAtOnce cancel;
  SetProgressService(&cancel);
  quill_test::ModalScript script({[] { Click(1); }});
  EXPECT_TRUE(TryWithFrame([&] { PrintSample(font_, settings, true, Selection()); }, [](int16_t, int32_t) {}))
      << "the Cancel is reported, not passed on";
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Printing was canceled."});
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/glyphs.ps"));
  EXPECT_FALSE(PrintJobActive());
}

TEST_F(PrintSampleDialogTest, OtherFailuresArePassedOn) {
  PrintSettings settings;
  settings.kind = kPrintKeyMap;
  SetPrintChooser([&](PrintChoice& c, bool) {
    c.destination = PrintChoice::kPostScriptFile;
    c.path = folder_ + "/missing/folder/keymap.ps";
    return true;
  });
  quill_test::ModalScript script({[] { Click(1); }});
  int16_t code = 0;
  TryWithFrame([&] { PrintSample(font_, settings, true, kNullObject); }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrPrinter) << "the spooler refused the document";
  EXPECT_TRUE(Alerts().empty());
}

// The text sample as typed: characters, glyph names and Unicode escapes, and the spaces that
// only separate a name from what follows.
TEST_F(PrintSampleDialogTest, SampleTextReadsNamesEscapesAndSeparatingSpaces) {
  const ObjRef a = glyphs_[0];
  // 0x391 is Greek capital alpha, so a plain A in the result for /A would show that the name had
  // been used instead.
  PutLong(a, kTagUnicode, 0, 0x391);  // the font's own value wins over the name's
  struct Case {
    const char* typed;
    std::u16string glyphs;
    const char* display;
  } cases[] = {
      {"Type", u"Type", "Type"},
      {"/A B", u"\u0391B", "/A B"},
      {"/A /B", u"\u0391 B", "/A /B"},
      {"\\u00E9 t\\u1F600", u"\u00E9t\U0001F600", "\\u00E9 t\\u1F600"},
      {"/B", u"B", "/B"},
      {"/nosuchglyph", u"", ""},
      {"notices", u"notices", "notices"},
  };
  // In "/A B" the space only ends the name and is dropped. In "/A /B" the second slash already
  // ends it, so the space is kept. The space after the first escape goes too, and the five-digit
  // escape compares as a surrogate pair in UTF-16. An unknown name leaves both texts empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const SampleText text = PrepareSampleText(font_, c.typed);
    EXPECT_EQ(bytes::Utf8ToWide(text.glyphs), c.glyphs);
    EXPECT_EQ(text.display, c.display);
    EXPECT_FALSE(text.notices);
  }
  FontMergeNoticeTrail(font_, kNullObject, "Copyright one");
  FontMergeNoticeTrail(font_, kNullObject, "Copyright two");
  // The word is plain text as long as the font has no notices, as the last case above shows; once
  // two are merged it stands for them, each followed by two carriage returns.
  const SampleText notices = PrepareSampleText(font_, "notices");
  EXPECT_TRUE(notices.notices);
  EXPECT_EQ(notices.glyphs, "Copyright one\r\rCopyright two\r\r");
  const SampleText long_text = PrepareSampleText(font_, std::string(300, 'x'));
  // The glyph text is cut at 260 characters: 300 go in and 260 come out.
  EXPECT_EQ(long_text.glyphs.size(), 260u);
}

}  // namespace
}  // namespace generate
