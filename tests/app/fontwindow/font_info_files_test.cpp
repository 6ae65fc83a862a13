// The font information dialog over fonts read from files: what it shows for DejaVuSans and a
// TeX Gyre OpenType font beside fontTools' reading of the same files, and values changed in
// it kept through a saved document opened again.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/fontio/font_rw.h"
#include "app/fontwindow/font_info_dialog.h"
#include "app/fontwindow/font_info_rules.h"
#include "app/fontwindow/font_recommendations.h"
#include "fontio_fixture.h"
#include "model/document/document.h"
#include "model/document/document_file.h"
#include "model/document/font_autoinfo.h"
#include "model/document/font_document.h"
#include "model/document/naming_tables.h"
#include "model/document/tag_values.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "tests/support/modal_script.h"
#include "tests/support/run_program.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "ui/framework/framework_context.h"
#include "ui/framework/work/alerts.h"
#include "winapi/controls/button.h"
#include "winapi/controls/edit.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace fontwindow {
namespace {

namespace fw = ui::framework;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kHeros = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";

// fontTools' reading of the values the dialog shows, by name.
std::map<std::string, std::string> FontToolsReading(const std::string& path) {
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "o, p, h = f['OS/2'], f['post'], f['head']\n"
      "v = {'upm': h.unitsPerEm, 'ascender': o.sTypoAscender, 'descender': o.sTypoDescender,\n"
      "     'linegap': o.sTypoLineGap, 'caps': getattr(o, 'sCapHeight', 0), 'x': getattr(o, 'sxHeight', 0),\n"
      "     'italic': p.italicAngle, 'underline': p.underlinePosition, 'thickness': p.underlineThickness,\n"
      "     'fstype': o.fsType, 'major': int(h.fontRevision), 'minor': round((h.fontRevision % 1) * 1000)}\n"
      "for k in v: print(k, int(v[k]))\n"
      "print('vendor', o.achVendID.strip() or '-')\n";
  std::string output;
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", script, path}, &output) != 0) return {};
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  std::string key, value;
  while (lines >> key >> value) values[key] = value;
  return values;
}

struct Shown {
  std::map<int16_t, std::string> texts;
  int16_t embedding = 0;
  bool subsetting = false, bitmap_only = false;
};

void Settle() { winapi::headless::RunUntilIdle(); }
void Click(int16_t item) {
  SendMessageW(fw::DialogItemWindow(item), BM_CLICK, 0, 0);
  Settle();
}
void Type(int16_t item, const std::string& text) {
  const HWND field = fw::DialogItemWindow(item);
  fw::SetWindowTextUTF8(field, text);
  SendMessageW(GetParent(field), WM_COMMAND, MAKEWPARAM(item, EN_CHANGE), reinterpret_cast<LPARAM>(field));
  Settle();
}

class FontInfoFilesTest : public fontio::testing::FontIOTest {
 protected:
  void SetUp() override {
    FontIOTest::SetUp();
    fw::RegisterFrameworkClasses();
    winapi::headless::UseHeadless();
    fw::ResetFrameworkState();
    fw::InitFrameworkState();
    fw::SetTaskDialogEntry([](const TASKDIALOGCONFIG*, int* button, int*, BOOL*) -> HRESULT {
      if (button != nullptr) *button = IDOK;
      return S_OK;
    });
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::SetTaskDialogEntry(nullptr);
    fw::ResetDialogManager();
    fw::ResetFrameworkState();
    winapi::headless::Reset();
    ReleaseNamingTables();
    ResetEmUnitScales();
    FontIOTest::TearDown();
  }
  ObjRef Open(const std::string& path) {
    const ObjRef fresh = NewDocument();
    fresh_.push_back(fresh);
    ObjRef font = kNullObject;
    int16_t code = 0;
    TryWithFrame([&] { font = fontio::FontOpen(fresh, File(path)); }, [&](int16_t c, int32_t) { code = c; });
    EXPECT_EQ(code, 0) << path;
    if (font != kNullObject) {
      opened_.push_back(font);
      FontBuildNames(font, false);  // as the program does when it shows an opened font
    }
    return font;
  }
  // The fields the dialog shows on opening, read before Cancel.
  static Shown Read(ObjRef font, std::vector<std::function<void()>> then = {}) {
    Shown shown;
    std::vector<std::function<void()>> steps = {[&] {
      for (int16_t item : {300, 304, 306, 308, 314, 316, 318, 320, 322, 501, 506, 508, 6200}) {
        shown.texts[item] = fw::ReadDialogItemText(item);
      }
      shown.embedding = fw::GetPopupSelection(602);
      shown.subsetting = fw::GetCheckBox(603) == 1;
      shown.bitmap_only = fw::GetCheckBox(604) == 1;
      if (then.empty()) Click(2);
    }};
    for (auto& step : then) steps.push_back(step);
    quill_test::ModalScript script(std::move(steps));
    FontInfoState state;
    RunFontInfoDialog(font, state, true);
    return shown;
  }
  ~FontInfoFilesTest() override {
    for (ObjRef font : opened_) ReleaseOpened(font);
    for (ObjRef document : fresh_) Release(document);
  }
  std::vector<ObjRef> opened_, fresh_;
};

int Number(const Shown& s, int16_t item) { return std::stoi(s.texts.at(item)); }

TEST_F(FontInfoFilesTest, TheDialogShowsWhatFontToolsReads) {
  for (const char* path : {kDejaVuSans, kHeros}) {
    const auto tools = FontToolsReading(path);
    if (tools.empty()) GTEST_SKIP() << "fontTools is not installed";
    const ObjRef font = Open(path);
    ASSERT_NE(font, kNullObject) << path;
    const Shown shown = Read(font);
    auto tool = [&](const char* key) { return std::stoi(tools.at(key)); };
    EXPECT_EQ(Number(shown, 300), tool("upm")) << path;
    EXPECT_EQ(Number(shown, 304), tool("ascender")) << path;
    EXPECT_EQ(Number(shown, 306), tool("descender")) << path;
    EXPECT_EQ(Number(shown, 308), tool("linegap")) << path;
    // A font without caps and x heights in its OS/2 table (version 1) shows the font's own.
    if (tool("caps") != 0) {
      EXPECT_EQ(Number(shown, 314), tool("caps")) << path;
    }
    if (tool("x") != 0) {
      EXPECT_EQ(Number(shown, 316), tool("x")) << path;
    }
    EXPECT_EQ(Number(shown, 318), tool("italic")) << path;
    // The post table places the underline by its top; the font keeps its centre line.
    EXPECT_EQ(Number(shown, 320), tool("underline") - tool("thickness") / 2) << path;
    EXPECT_EQ(Number(shown, 322), tool("thickness")) << path;
    EXPECT_EQ(shown.texts.at(501), tools.at("vendor")) << path;
    // Of the two exclusive embedding bits 4 and 8 set together, the less restrictive holds.
    int32_t fs_type = tool("fstype");
    if ((fs_type & 4) && (fs_type & 8)) fs_type &= ~4;
    EXPECT_EQ(shown.embedding, PopupFromEmbedding(fs_type)) << path;
    EXPECT_EQ(shown.subsetting, (fs_type & 0x100) == 0) << path;
    EXPECT_EQ(shown.bitmap_only, (fs_type & 0x200) != 0) << path;
    // The version is left out: the OpenType reader gives the font the digits of the revision's
    // fraction as its major version (2.37 reads as 37.0), which the dialog shows as stored.
  }
}

TEST_F(FontInfoFilesTest, ValuesChangedInTheDialogSurviveASavedDocument) {
  const ObjRef font = Open(kDejaVuSans);
  ASSERT_NE(font, kNullObject);
  Read(font, {[] {
                Click(6005);  // Easy and back
                Click(6006);
                Type(6200, "Kept Sans");
                Type(300, "1000");
                Type(501, "QLMT");
                Click(1);
              }});
  const ObjRef document = TagObject(font, kTagDocument);
  EXPECT_TRUE(DocIsDirty(document));
  // A recommendation goes into the saved file too (the licence-metadata table holds zero bytes).
  auto metadata = LoadFontLicenceDocument(font);
  SetRecommendationState(metadata.get(), 8, 3);
  SetRecommendationValue(metadata.get(), 8, 9, 50 << 16);
  ASSERT_TRUE(StoreFontLicenceDocument(font, metadata));
  const std::string path = scratch_.Path("Kept.qlm");
  QlmDocSave(document, path);

  const ObjRef again = Open(path);
  ASSERT_NE(again, kNullObject);
  const Shown shown = Read(again);
  EXPECT_EQ(shown.texts.at(6200), "Kept Sans");
  EXPECT_EQ(shown.texts.at(300), "1000");
  EXPECT_EQ(shown.texts.at(501), "QLMT");
  EXPECT_EQ(shown.texts.at(304), "1556") << "the ascender as the field held it, now in units of the new em";
  const auto kept = LoadFontLicenceDocument(again);
  EXPECT_EQ(RecommendationState(kept.get(), 8), 3);
  EXPECT_EQ(GetRecommendationValue(kept.get(), 8, 9).value, 50 << 16);
}

}  // namespace
}  // namespace fontwindow
