// The Generate Font Files dialog run headless with scripted input: what each page and choice
// enables, what Generate reads back into the options record and the generation's copy, the
// option dialogs, the Multiple Master refusal and the feature file a document may name.
#include "generate/generate_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "generate/format_options_dialogs.h"
#include "model/tag_numbers.h"
#include "runtime/core/alert.h"
#include "tests/generate/dialog_input.h"
#include "tests/generate/generation_test_support.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/controls/combobox.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace generate {
namespace {

namespace fw = ui::framework;

int32_t Value(int16_t item) { return fw::GetDialogItemValue(item); }
using testing::Choose;
using testing::Click;
using testing::Enabled;
using testing::Text;
using testing::Visible;
int DialogHeight() {
  RECT r{};
  GetWindowRect(fw::CurrentDialogWindow(), &r);
  return r.bottom - r.top;
}

class GenerateDialogTest : public testing::GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    KeepOutputFolder();
    alerts_.clear();
    SetAlertPresenter([](const AlertRequest& request) {
      alerts_.push_back(request.message + "|" + request.explanation);
      return 1;
    });
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    ResetAlertHooks();
    fw::ResetDialogManager();
    GenerationTest::TearDown();
  }
  static inline std::vector<std::string> alerts_;
  GenerateFontsOptions record_, copy_;
};

TEST_F(GenerateDialogTest, EasyPageWindowsType1SetsThePageAndTheCopysSideFiles) {
  quill_test::ModalScript script({[&] {
    EXPECT_TRUE(Visible(60));
    EXPECT_FALSE(Visible(62));
    EXPECT_EQ(Text(9), output_) << "the last output folder";
    EXPECT_TRUE(Enabled(1));
    Choose(5, 2);
    EXPECT_EQ(fw::GetPopupCount(6), 5) << "the Windows formats";
    EXPECT_EQ(Value(6), 1);
    Choose(6, 3);
    Click(1);
  }});
  ASSERT_TRUE(RunGenerateDialog(font_, record_, &copy_));
  EXPECT_EQ(record_.mode, kModeEasy);
  EXPECT_EQ(record_.platform, 2);
  EXPECT_EQ(record_.format, 3);
  EXPECT_EQ(copy_.pfm, 1);
  EXPECT_EQ(copy_.afm, 0);
  EXPECT_EQ(copy_.inf, 0);
  FormatRoute route;
  ASSERT_TRUE(RouteOfFormat(copy_, &route));
  EXPECT_EQ(route.writer, kClassPSFontGenerator);
  EXPECT_EQ(route.flags, 0x82u | 0x80000000u);
}

TEST_F(GenerateDialogTest, EasyCopiesTakeThePlatformsSideFilesAndStartFromTheDefaults) {
  const struct {
    int16_t platform, format;
    uint8_t afm, pfm;
  } cases[] = {{1, 1, 0, 0}, {2, 1, 0, 0}, {2, 4, 0, 1}, {3, 1, 1, 0}, {3, 3, 1, 0}};
  for (const auto& c : cases) {
    record_ = GenerateFontsOptions{};
    record_.type1_flex = 1;
    record_.inf = 1;
    quill_test::ModalScript script({[&] {
      Choose(5, c.platform);
      Choose(6, c.format);
      Click(1);
    }});
    ASSERT_TRUE(RunGenerateDialog(font_, record_, &copy_));
    EXPECT_EQ(copy_.afm, c.afm) << c.platform << "," << c.format;
    EXPECT_EQ(copy_.pfm, c.pfm) << c.platform << "," << c.format;
    EXPECT_EQ(copy_.inf, 0);
    EXPECT_EQ(copy_.type1_flex, 0) << "the Easy copy starts from the defaults";
    EXPECT_EQ(record_.type1_flex, 1) << "the record keeps its options";
    EXPECT_EQ(record_.inf, 1) << "the record keeps the Advanced page's check boxes";
  }
}

TEST_F(GenerateDialogTest, AdvancedPageFollowsTheFormatAndItsOptionsDialog) {
  record_.platform = 3;
  record_.format = 3;
  quill_test::ModalScript script({
      [&] {
        const int easy = DialogHeight();
        Click(4);
        EXPECT_GT(DialogHeight(), easy) << "the Advanced page is taller";
        EXPECT_TRUE(Visible(62));
        EXPECT_FALSE(Visible(60));
        EXPECT_EQ(Value(12), 3) << "the Easy page's choices";
        EXPECT_EQ(Value(13), 3);
        EXPECT_EQ(Text(28), output_);
        EXPECT_TRUE(Enabled(32)) << "Type 1 has an AFM";
        EXPECT_FALSE(Enabled(31)) << "PFM only for Windows";
        Choose(12, 2);
        EXPECT_EQ(Value(13), 1);
        EXPECT_FALSE(Enabled(32)) << "OpenType has no AFM";
        Choose(13, 5);
        EXPECT_FALSE(Enabled(16)) << "Multiple Master has no format options";
        Choose(13, 4);
        EXPECT_TRUE(Enabled(16));
        EXPECT_TRUE(Enabled(31));
        EXPECT_TRUE(Enabled(33));
        Click(16);
      },
      [&] {
        EXPECT_FALSE(Value(250)) << "the Type 3 options dialog";
        EXPECT_TRUE(Value(251));
        Choose(250, 1);
        Click(1);
      },
      [&] {
        EXPECT_TRUE(Enabled(1));
        const int advanced = DialogHeight();
        Click(3);
        EXPECT_LT(DialogHeight(), advanced);
        EXPECT_TRUE(Visible(60));
        EXPECT_EQ(Value(5), 2) << "the Advanced page's choices";
        EXPECT_EQ(Value(6), 4);
        Click(4);
        EXPECT_EQ(DialogHeight(), advanced);
        Choose(32, 1);
        Choose(33, 1);
        Click(1);
      },
  });
  ASSERT_TRUE(RunGenerateDialog(font_, record_, &copy_));
  EXPECT_EQ(record_.mode, kModeAdvanced);
  EXPECT_EQ(record_.platform, 2);
  EXPECT_EQ(record_.format, 4);
  EXPECT_EQ(record_.type3_absolute, 1);
  EXPECT_EQ(record_.afm, 1);
  EXPECT_EQ(record_.inf, 1);
  EXPECT_EQ(copy_, record_);
}

TEST_F(GenerateDialogTest, FlexWarnsAndCancelledOptionsChangeNothing) {
  record_.mode = kModeAdvanced;
  record_.platform = 2;
  record_.format = 3;
  quill_test::ModalScript script({
      [&] { Click(16); },
      [&] {
        Choose(201, 1);
        Click(2);
      },
      [&] {
        EXPECT_TRUE(alerts_.empty());
        Click(16);
      },
      [&] {
        Choose(200, 0);
        Choose(201, 1);
        Click(1);
      },
      [&] { Click(2); },
  });
  EXPECT_FALSE(RunGenerateDialog(font_, record_, &copy_));
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find("Flex code"), std::string::npos);
  EXPECT_EQ(record_.type1_flex, 1);
  EXPECT_EQ(record_.type1_hints, 0);
}

TEST_F(GenerateDialogTest, MultipleMasterWithoutSettingsKeepsTheDialogOpen) {
  quill_test::ModalScript script({
      [&] {
        Click(4);
        Choose(12, 2);
        Choose(13, 5);
        Click(1);
      },
      [&] {
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_EQ(alerts_[0].substr(0, alerts_[0].find('|')), "Cannot generate Multiple Master font");
        EXPECT_EQ(Value(13), 1) << "the format goes back to the platform's first";
        Click(2);
      },
  });
  EXPECT_FALSE(RunGenerateDialog(font_, record_, &copy_));
}

// A feature-file path the document names is offered only when it is a readable ".fea" file.
TEST_F(GenerateDialogTest, TheDocumentsFeatureFileMustBeAReadableFeaFile) {
  const std::string fea = scratch_.Path("font.fea");
  std::ofstream(fea) << "languagesystem DFLT dflt;\n";
  const std::string other = scratch_.Path("secret.txt");
  std::ofstream(other) << "x";
  PutLong(font_, kTagGenerateLayoutFeature, 0, 1);
  const struct {
    std::string stored;
    int32_t choice;
    std::string shown;
  } cases[] = {{fea, 151, fea}, {other, 152, ""}, {scratch_.Path("none.fea"), 152, ""}, {scratch_.Path(""), 152, ""}};
  EXPECT_TRUE(AcceptableFeatureFile(fea));
  for (const auto& c : cases) {
    TagDictPutString(font_, kTagFontExtarnalAFDKOfeaFile, 0, c.stored);
    record_.mode = kModeAdvanced;
    quill_test::ModalScript script({
        [&] { Click(16); },
        [&] {
          EXPECT_EQ(Value(150), c.choice) << c.stored;
          EXPECT_EQ(Text(153), c.shown) << c.stored;
          EXPECT_EQ(Enabled(154), c.choice == 151);
          EXPECT_TRUE(Enabled(1));
          Choose(102, 1);
          Click(1);
        },
        [&] { Click(2); },
    });
    EXPECT_FALSE(RunGenerateDialog(font_, record_, &copy_));
    EXPECT_EQ(record_.symbol_encoding, 1);
    EXPECT_EQ(CurrentGenerationRun().layout, c.choice);
    EXPECT_EQ(CurrentGenerationRun().bridge_feature_path, c.shown);
  }
}

}  // namespace
}  // namespace generate
