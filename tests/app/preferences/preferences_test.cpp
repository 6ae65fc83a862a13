/*
 * Checks the preferences record, a fixed block of 10784 bytes reached by number, and its journey
 * to a file and back. Most tests change the shared record, turn it into file bytes, reset the
 * record and load the bytes again, so that what they then read can only have come from the file.
 * The rest look at the layout of the blocks, the accessors, the default palette positions and the
 * file on disk. Because the record is global, the order of reset, defaults and load matters in
 * each test.
 */
#include "app/preferences/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/core/preferences.h"
#include "tests/support/test_files.h"

namespace app::preferences {
namespace {

// Valid only for pointers into the shared record, such as those GetPrefPtr gives for a block.
int32_t OffsetOf(const void* p) { return static_cast<int32_t>(static_cast<const uint8_t*>(p) - TheRecord().data()); }

// Stores the value in the machine's own byte order. Copying bytes also works at offsets that are
// not aligned for the type.
void Put16(Record& r, int32_t offset, int16_t v) { std::memcpy(r.data() + offset, &v, 2); }
void Put32(Record& r, int32_t offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); }

// Each test starts from the defaults and leaves behind a reset record and no installed store, so
// nothing carries over through the global state.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPreferences();
    SetDefaultPreferences();
  }
  void TearDown() override {
    ResetPreferences();
    // Undoes InstallPreferenceStore, which one of the tests calls.
    SetPreferenceStore({});
  }
  // The file bytes of the defaults with `change` applied to the record first.
  template <class Change>
  std::vector<uint8_t> FileWith(Change change) {
    // Starts from the defaults each time, so only the change differs. The change also stays in the
    // shared record afterwards, which is why callers reset before they load.
    SetDefaultPreferences();
    change(TheRecord());
    const Record bytes = PreferenceFileBytes();
    return {bytes.begin(), bytes.end()};
  }
};

// The blocks, the version text, the reserved block and the toggle bytes tile the record.
TEST_F(PreferencesTest, BlocksTileTheRecordOf10784Bytes) {
  // The three stretches that are not looked up by number here: the version text, the reserved
  // block and the toggle bytes. All other spans come from GetPrefPtr.
  std::vector<std::pair<int32_t, int32_t>> spans = {{0, 260}, {2320, 780}, {7116, 8}};
  const int sizes[] = {4, 558, 558, 8, 268, 4, 18, 8, 28, 26, 6, 266, 10, 2, 278, 10, 8, 832, 278, 4, 4, 550,
                       4, 18, 242, 12, 8, 1024, 1024, 8, 8, 360, 2600, 260, 260, 120, 60};
  const int numbers[] = {56, 29, 30, 32, 34, 35, 33, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 47, 48, 49, 50, 51,
                         52, 31, 53, 54, 55, 58, 59, 23, 6, 2, 60, 61, 57, 65, 66};
  // Sizes and numbers are parallel lists: entry i of one belongs to entry i of the other, so a new
  // block needs an entry in both.
  for (size_t i = 0; i < std::size(numbers); ++i) {
    ASSERT_NE(GetPrefPtr(numbers[i]), nullptr) << numbers[i];
    spans.emplace_back(OffsetOf(GetPrefPtr(numbers[i])), sizes[i]);
  }
  // Once sorted by offset, each span must start where the one before it ended. The version text
  // covers 0 to 259, so the next must start at 260; a gap or an overlap fails there.
  std::sort(spans.begin(), spans.end());
  int32_t next = 0;
  for (const auto& [offset, size] : spans) {
    EXPECT_EQ(offset, next);
    next = offset + size;
  }
  EXPECT_EQ(next, 10784);
  // Numbers without a block of their own answer null.
  for (int number : {0, 1, 46, 62, 64, 67, -1}) EXPECT_EQ(GetPrefPtr(number), nullptr) << number;
}

TEST_F(PreferencesTest, FileStoresListedFieldsBigEndianAndTheRestAsInMemory) {
  const std::vector<uint8_t> file = FileWith([](Record& r) {
    std::memcpy(r.data() + kGeneralOffset + kCertificatePath, "C:cert", 6);
    Put16(r, 7124, 0x0102);   // first dialog position: swapped
    Put16(r, 10724 + 8, 0x0304);  // a placement's width: as in memory
  });
  ASSERT_EQ(file.size(), kRecordSize);
  // Copies n bytes of the file from an offset, so they compare byte by byte whatever the machine's
  // byte order.
  const auto at = [&](int32_t offset, size_t n) { return std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + n); };
  // 10.0 is 0x000A0000 in 16.16, stored with its high byte first.
  EXPECT_EQ(at(3100, 4), (std::vector<uint8_t>{0x00, 0x0A, 0x00, 0x00}));  // nudge 10.0
  EXPECT_EQ(at(3104, 4), (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00}));  // grid 1.0
  EXPECT_EQ(at(3108, 2), (std::vector<uint8_t>{0x08, 0x0E}));              // point flags
  EXPECT_EQ(at(3112, 2), (std::vector<uint8_t>{0x00, 0x64}));              // 100 undo steps
  EXPECT_EQ(at(3140, 6), (std::vector<uint8_t>{'C', ':', 'c', 'e', 'r', 't'}));
  EXPECT_EQ(at(7116, 7), (std::vector<uint8_t>{0, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(at(7124, 2), (std::vector<uint8_t>{0x01, 0x02}));
  // 0x0304 shows its low byte first, as a little-endian machine holds it, while the 0x0102 above
  // comes out high byte first.
  EXPECT_EQ(at(10732, 2), (std::vector<uint8_t>{0x04, 0x03}));
  EXPECT_EQ(at(0, 14), (std::vector<uint8_t>{'V', 'e', 'r', 's', 'i', 'o', 'n', ' ', '5', '.', '2', '.', '2', 'V'}));
  EXPECT_EQ(at(10344, 2), (std::vector<uint8_t>{255, 255}));
}

TEST_F(PreferencesTest, ExactFileReadsBackByteForByte) {
  const std::vector<uint8_t> file = FileWith([](Record& r) {
    Put32(r, kGeneralOffset + kNudgeDistance, 0x28000);  // 2.5
    Put16(r, kGeneralOffset + kUndoDepth, 7);
    Put16(r, 4796, 0x1234);
    Put32(r, 4800, 0x01020304);
    r[7116] = 1;
  });
  // Clears the changed values left in the record, so those read below must come from the file.
  ResetPreferences();
  ASSERT_TRUE(LoadPreferenceBytes(file));
  const Record again = PreferenceFileBytes();
  EXPECT_TRUE(std::equal(again.begin(), again.end(), file.begin()));
  EXPECT_EQ(GetPref(1), 0x28000);
  EXPECT_EQ(GetPref(24), 7);
  // Number 18 reads the toggle byte at offset 7116, set to 1 above; its default is 0.
  EXPECT_EQ(GetPref(18), 1);
}

// A file one byte short, or with another version text, gives the defaults; the blocks the
// defaults leave alone keep what the file held.
TEST_F(PreferencesTest, RefusedFileGivesDefaultsButKeepsTheUntouchedBlocks) {
  // The same changed record is refused for two reasons in turn: its length, then its version.
  for (const bool short_file : {true, false}) {
    SCOPED_TRACE(short_file);
    std::vector<uint8_t> file = FileWith([](Record& r) {
      Put16(r, kGeneralOffset + kUndoDepth, 7);
      Put16(r, 7124, 42);
      r[5052] = 9;
      r[6076] = 8;
      Put16(r, 10724, 1);
    });
    if (short_file) {
      file.pop_back();
    } else {
      // Index 12 is the last character of "Version 5.2.2", so the text now reads 5.2.3 at an
      // unchanged length.
      file[12] = '3';
    }
    ResetPreferences();
    EXPECT_FALSE(LoadPreferenceBytes(file));
    // The stored 7 is gone in favour of the default 100, while the dialog positions and the other
    // blocks checked below keep the file's values.
    EXPECT_EQ(GetPref(24), 100);
    EXPECT_EQ(GetPref(1), 10 << 16);
    const auto* positions = static_cast<const int16_t*>(GetPrefPtr(2));
    EXPECT_EQ(positions[0], 42);
    EXPECT_EQ(static_cast<uint8_t*>(GetPrefPtr(58))[0], 9);
    EXPECT_EQ(static_cast<uint8_t*>(GetPrefPtr(59))[0], 8);
    EXPECT_EQ(static_cast<const int16_t*>(GetPrefPtr(66))[0], 1);
  }
}

// The file is read by its first record: a longer file is taken by it, a shorter or empty one
// gives the defaults.
TEST_F(PreferencesTest, FileIsReadByItsFirstRecord) {
  quill::testing::ScratchDir dir;
  const std::vector<uint8_t> record = FileWith([](Record& r) { Put16(r, kGeneralOffset + kUndoDepth, 7); });
  const struct {
    const char* what;
    size_t size;
    bool taken;
  } cases[] = {{"empty", 0, false}, {"one byte short", kRecordSize - 1, false}, {"exact", kRecordSize, true},
               {"one byte more", kRecordSize + 1, true}, {"a second record more", 2 * kRecordSize, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Whatever lies past the first record stays 0x55, so the longer files show that trailing bytes
    // do not matter. For the short cases the copy is cut to the file's size, down to nothing for
    // the empty one.
    std::vector<uint8_t> file(c.size, 0x55);
    std::copy_n(record.begin(), std::min(c.size, record.size()), file.begin());
    quill::testing::WriteFileBytes(dir.Path(kPreferencesFileName), file);
    ResetPreferences();
    EXPECT_EQ(ReadPreferences(dir.path()), c.taken);
    EXPECT_EQ(GetPref(24), c.taken ? 7 : 100);
  }
}

TEST_F(PreferencesTest, ValuesOutsideTheDialogRangesAreBroughtIntoThemOnReading) {
  struct Case {
    int32_t field;
    int width;
    int32_t stored;
    int32_t read;
  };
  // Undo depth is held to 1..256, so -5 reads as 1 and 300 as 256. A nudge of 0 becomes 6554,
  // which is 0.1 in 16.16 rounded up. Label modes are not simply clamped: 5 becomes 6 and 13
  // becomes 14, but 17 becomes 2, while 16 is valid and stays.
  const Case cases[] = {
      {kUndoDepth, 2, 0, 1},          {kUndoDepth, 2, -5, 1},          {kUndoDepth, 2, 300, 256},
      {kSnapDistance, 2, 0, 1},       {kDialogPage, 2, 9, 6},          {kNudgeDistance, 4, 0, 6554},
      {kGridSpacing, 4, 2000 << 16, 1000 << 16},                        {kAutosaveMinutes, 4, 0, 1},
      {kLabelMode, 4, 5, 6},          {kLabelMode, 4, 13, 14},         {kLabelMode, 4, 17, 2},
      {kLabelMode, 4, 16, 16},        {kTitleForm, 4, 7, 2},           {kPathClick, 2, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.stored);
    const std::vector<uint8_t> file = FileWith([&](Record& r) {
      // The width must match the field: four bytes written to a two-byte field would spill into
      // its neighbour.
      if (c.width == 2) {
        Put16(r, kGeneralOffset + c.field, static_cast<int16_t>(c.stored));
      } else {
        Put32(r, kGeneralOffset + c.field, c.stored);
      }
    });
    ResetPreferences();
    ASSERT_TRUE(LoadPreferenceBytes(file));
    int32_t value = 0;
    // Going through int16_t keeps the sign, so a negative value left in the field would show as
    // negative and fail the comparison.
    if (c.width == 2) {
      int16_t v;
      std::memcpy(&v, TheRecord().data() + kGeneralOffset + c.field, 2);
      value = v;
    } else {
      std::memcpy(&value, TheRecord().data() + kGeneralOffset + c.field, 4);
    }
    EXPECT_EQ(value, c.read);
  }
}

TEST_F(PreferencesTest, TextsReadFromAFileAreCutToTheirFields) {
  const std::vector<uint8_t> file = FileWith([](Record& r) {
    // Fills all 260 bytes, leaving no room for a terminator. Reading must give up the last byte
    // for one, which leaves 259 characters.
    std::memset(r.data() + 7484, 'x', 260);   // first recent file without terminator
    std::memset(r.data() + 10344, 3, 260);    // selection-information list without terminator
  });
  ResetPreferences();
  ASSERT_TRUE(LoadPreferenceBytes(file));
  EXPECT_EQ(std::strlen(static_cast<const char*>(GetPrefPtr(60))), 259u);
  EXPECT_EQ(std::strlen(static_cast<const char*>(GetPrefPtr(57))), 259u);
}

TEST_F(PreferencesTest, AccessorsAnswerByNumber) {
  Record& r = TheRecord();
  // The same byte 0xFF must read as -1 here and as 255 in the next field, since one is signed and
  // the other is not.
  r[7116] = 0xFF;                         // Preview, a signed byte
  r[kGeneralOffset + 16] = 0xFF;          // CJK editing, unsigned
  r[4768] = 0xFE;                         // clean-up byte 0, signed
  Put16(r, kGeneralOffset + kSnapToAllPoints, 1);
  EXPECT_EQ(GetPref(18), -1);
  EXPECT_EQ(GetPref(25), 255);
  EXPECT_EQ(GetPref(4), -2);
  EXPECT_EQ(GetPref(16), 1);
  EXPECT_EQ(GetPref(9), 0x080E);
  EXPECT_EQ(GetPref(5), 0);
  EXPECT_EQ(GetPref(13), 0x04);
  EXPECT_EQ(GetPref(57), 0);
  EXPECT_NE(GetPrefPtr(57), nullptr);
  // For this block GetPref answers the address itself, not a value stored in it.
  EXPECT_EQ(GetPref(47), reinterpret_cast<intptr_t>(GetPrefPtr(47)));
  // Number 24 can be read but not changed through SetPref, so the depth stays 100.
  SetPref(24, 5);
  EXPECT_EQ(GetPref(24), 100);
  // 0x100 reads back as 0, which is its low eight bits.
  SetPref(20, 0x100);
  EXPECT_EQ(GetPref(20), 0);
  SetPref(63, 7);
  EXPECT_EQ(GetPref(63), 7);
  // Negating after the shift avoids shifting a negative number. The second element of the block is
  // the point's y.
  SetPrefPoint(23, 1 << 16, -(2 << 16));
  EXPECT_EQ(static_cast<const int32_t*>(GetPrefPtr(23))[1], -(2 << 16));
  // Inside this namespace a plain GetPref is the one tested above. The global one answers from the
  // installed store and must give the same undo depth.
  InstallPreferenceStore();
  EXPECT_EQ(::GetPref(kPrefUndoDepth), 100);
}

TEST_F(PreferencesTest, PaletteOriginsFollowTheWindowMetrics) {
  // The metrics must be set before the defaults are made again, because the palette origins are
  // worked out from them at that moment.
  SetPaletteMetrics({3, 3, 23, 17});
  SetDefaultPreferences();
  const auto* tool = static_cast<const int32_t*>(GetPrefPtr(23));
  const auto* layers = static_cast<const int32_t*>(GetPrefPtr(6));
  // The tool palette: 2 × 27 + 6 − 1 = 59 wide, 270 + 17 + 6 − 1 = 292 high.
  EXPECT_EQ(tool[0], -59 * 65536);
  // The layers palette starts where the tool palette ends: its top at -26 less the height of 292
  // gives -318.
  EXPECT_EQ(tool[1], -26 * 65536);
  EXPECT_EQ(layers[0], 90 * 65536);
  EXPECT_EQ(layers[1], (-26 - 292) * 65536);
}

TEST_F(PreferencesTest, FileIsPrivateAndNeverHoldsThePassword) {
  quill::testing::ScratchDir dir;
  // Seven bytes: the six letters and the terminator.
  std::memcpy(TheRecord().data() + kGeneralOffset + kKeyPassword, "secret", 7);
  ASSERT_TRUE(WritePreferences(dir.path()));
  const std::string path = dir.Path(kPreferencesFileName);
  struct stat info{};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Only the owner may read and write the file; the mask drops the file-type bits that stat also
  // reports.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), std::begin("secret"), std::end("secret") - 1), bytes.end());
  // The password stays for the session.
  EXPECT_STREQ(reinterpret_cast<const char*>(TheRecord().data() + kGeneralOffset + kKeyPassword), "secret");

  // A looser file left by someone else is made private at the next write.
  chmod(path.c_str(), 0644);
  // The file now exists, and a mode given when opening a file counts only at its creation, so the
  // write has to tighten the permissions itself.
  ASSERT_TRUE(WritePreferences(dir.path()));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ResetPreferences();
  EXPECT_TRUE(ReadPreferences(dir.path()));
  EXPECT_EQ(GetPref(24), 100);
  ResetPreferences();
  // A folder that is not there counts as a failed read, yet the defaults are still filled in, as
  // the depth of 100 shows.
  EXPECT_FALSE(ReadPreferences(dir.Path("missing")));
  EXPECT_EQ(GetPref(24), 100);
  // With no folder at all, writing reports failure.
  EXPECT_FALSE(WritePreferences(std::nullopt));
}

}  // namespace
}  // namespace app::preferences
