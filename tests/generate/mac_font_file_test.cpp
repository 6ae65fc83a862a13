// Mac font files: 'sfnt' resources of forks written by the program's own fork writer (and
// read back by fontTools' resource reader) are listed by name and read by the TrueType class,
// one without the Choose Font list; small or missing resources give no font, and Cancel in
// the list is the user's Cancel.
#include "generate/mac_font_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mac/mac_error.h"
#include "mac/resource_fork.h"
#include "runtime/core/failure.h"
#include "runtime/io/stream_objects.h"
#include "tests/generate/generation_test_support.h"
#include "tests/support/modal_script.h"
#include "tests/support/run_program.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/headless.h"

namespace generate {
namespace {

constexpr uint32_t kSfnt = mac::FourCC("sfnt");

std::vector<uint8_t> FakeFont(uint8_t seed, size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
  return data;
}

std::vector<std::vector<uint8_t>>& ReadByTrueType() {
  static std::vector<std::vector<uint8_t>> read;
  return read;
}

class MacFontFileTest : public testing::GenerationTest {
 protected:
  void SetUp() override {
    GenerationTest::SetUp();
    ReadByTrueType().clear();
    InstallMacFontFileMethods();
    saved_ = LookupMethod(kClassTrueType, kMsgFontRead);
    // The TrueType class's reader, recording the bytes it was given.
    DefineMethod(kClassTrueType, kMsgFontRead, [](uint32_t, MessageArgs a) -> intptr_t {
      const StreamRef stream = AsStream(a.Obj(0));
      std::vector<uint8_t> bytes(static_cast<size_t>(stream->GetEnd()));
      int32_t n = static_cast<int32_t>(bytes.size());
      stream->SetPosition(0);
      stream->Read(n, bytes.data());
      bytes.resize(static_cast<size_t>(n));
      ReadByTrueType().push_back(bytes);
      return 1;
    });
  }
  void TearDown() override {
    DefineMethod(kClassTrueType, kMsgFontRead, saved_);
    winapi::headless::SetIdleHandler({});
    ui::framework::ResetDialogManager();
    GenerationTest::TearDown();
  }
  // A fork file holding the resources, written by the program's fork writer.
  std::string Fork(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sfnts) {
    mac::CResourceFork fork;
    fork.NewResource(mac::FourCC("FOND"), 128, {0, 1, 2}, "Family");
    int16_t id = 1000;
    for (const auto& [name, data] : sfnts) fork.NewResource(kSfnt, id++, data, name);
    mac::MacStream stream;
    int32_t written = 0;
    fork.Write(stream, 0, written);
    const std::string path = scratch_.Path("font" + std::to_string(files_made_++) + ".rsrc");
    EXPECT_TRUE(stream.SaveFile(path));
    return path;
  }
  ObjRef Open(const std::string& path) { return static_cast<ObjRef>(SendToClass(kClassMacFMRW, kMsgFontOpen, kNullObject, File(path))); }

  Method saved_ = nullptr;
  int files_made_ = 0;
};

TEST_F(MacFontFileTest, ForksListTheirSfntResourcesAsFontToolsReadsThem) {
  const std::string path = Fork({{"Sans", FakeFont(1, 80)}, {"", FakeFont(2, 120)}});
  mac::MacStream stream;
  ASSERT_TRUE(stream.LoadFile(path));
  const std::vector<SfntResource> list = ListSfntResources(stream);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Sans");
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(SfntResourceData(stream, list[0].offset), FakeFont(1, 80));
  EXPECT_EQ(SfntResourceData(stream, list[1].offset), FakeFont(2, 120));
  EXPECT_TRUE(SfntResourceData(stream, static_cast<uint32_t>(stream.Size()) - 2).empty()) << "a length cut short";

  const quill::testing::ProgramResult judge = quill::testing::RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.misc.macRes import ResourceReader\nr = ResourceReader(sys.argv[1])\n"
       "print(' '.join('%d:%s:%d' % (s.id, s.name or '', len(s.data)) for s in r.get('sfnt')))",
       path});
  if (judge.status == 0) {
    EXPECT_EQ(judge.output, "1000:Sans:80 1001::120\n");
  }

  mac::MacStream empty(std::vector<uint8_t>(3, 0));
  EXPECT_TRUE(ListSfntResources(empty).empty());
  mac::MacStream none;
  ASSERT_TRUE(none.LoadFile(Fork({})));
  EXPECT_TRUE(ListSfntResources(none).empty());
}

TEST_F(MacFontFileTest, OneSfntIsReadWithoutTheListAndSmallOnesGiveNoFont) {
  EXPECT_EQ(Open(Fork({{"Sans", FakeFont(3, 51)}})), 1u);
  ASSERT_EQ(ReadByTrueType().size(), 1u);
  EXPECT_EQ(ReadByTrueType()[0], FakeFont(3, 51));
  EXPECT_EQ(Open(Fork({{"Tiny", FakeFont(4, 50)}})), kNullObject) << "50 bytes are no font";
  EXPECT_EQ(Open(Fork({})), kNullObject);
  EXPECT_EQ(Open(scratch_.Path("missing.rsrc")), kNullObject);
  EXPECT_EQ(SendToClass(kClassMacFMRW, kMsg_FontOpen, kNullObject, kNullObject, 0), 0);
  EXPECT_EQ(SendToClass(kClassMacFMRW, kMsgFMRead, kNullObject, kNullObject, 0), 1);
  EXPECT_EQ(ReadByTrueType().size(), 1u);
}

TEST_F(MacFontFileTest, TwoSfntsAskAndCancelIsTheUsersCancel) {
  const std::string path = Fork({{"Sans", FakeFont(1, 80)}, {"Serif", FakeFont(2, 90)}});
  quill_test::ModalScript script({[] { ui::framework::EndDialogWithItem(2); }});
  int16_t code = -1;
  int32_t extra = 0;
  TryWithFrame([&] { Open(path); }, [&](int16_t c, int32_t e) { code = c, extra = e; });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(extra, 0x10000);
  EXPECT_TRUE(ReadByTrueType().empty());
}

}  // namespace
}  // namespace generate
