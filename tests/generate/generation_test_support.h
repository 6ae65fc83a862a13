// What the generation driver's tests add to the output layer's set-up: a preference store
// holding the generate options record (38) and the last output folder (61) in blocks of
// their own, a font with a PostScript name, and an output folder of the test's own.
#pragma once

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "generate/generate_options.h"
#include "generate/generation_run.h"
#include "model/document/tag_values.h"
#include "runtime/core/preferences.h"
#include "tests/generate/generate_fixture.h"

namespace generate::testing {

class GenerationTest : public GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    options_block().fill(0);
    folder_block().fill(0);
    sign() = 0;
    SetPreferenceStore({[](int n) -> intptr_t { return n == kPrefRememberValues ? remember() : n == 62 ? sign() : 0; },
                        [](int n) -> void* {
                          if (n == kGenerateOptionsPreference) return options_block().data();
                          if (n == kOutputFolderPreference) return folder_block().data();
                          return nullptr;
                        },
                        []() -> int16_t { return 0; }});
    GenerateOptionsBlockDefaults(options_block());
    output_ = scratch_.Path("out");
    std::filesystem::create_directories(output_);
    font_ = NewTestFont(1000);
    TagDictPutString(font_, fontio::testing::kTagPostScriptFontName, 0, "TestFont");
  }
  void TearDown() override {
    ResetGenerationRun();
    GenerateTest::TearDown();
  }

  // Stores the options as the preferences' record.
  static void Store(const GenerateFontsOptions& options) { StoreGenerateOptions(options); }
  // The names of the files in the output folder, sorted.
  std::vector<std::string> OutputFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(output_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  void ChooseOutputFolder() { CurrentGenerationRun().output_folder = output_; }
  void KeepOutputFolder() { std::memcpy(folder_block().data(), output_.c_str(), output_.size() + 1); }

  static std::array<uint8_t, kGenerateOptionsSize>& options_block() {
    static std::array<uint8_t, kGenerateOptionsSize> block;
    return block;
  }
  static std::array<char, 260>& folder_block() {
    static std::array<char, 260> block;
    return block;
  }
  // The preference that asks for generated fonts to be signed.
  static intptr_t& sign() {
    static intptr_t value = 0;
    return value;
  }
  static intptr_t& remember() {
    static intptr_t value = 1;
    return value;
  }

  std::string output_;
  ObjRef font_ = kNullObject;
};

}  // namespace generate::testing
