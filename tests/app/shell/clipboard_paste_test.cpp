// The whole program headless on a font: a bitmap another program puts on the system clipboard
// is pasted as the Edit menu's Paste takes it (EPS first, then a bitmap) and becomes a new
// character of the current font that holds the picture's pixels as its only image, scaled to
// the font's ascent plus descent, and no outline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/documents/document_view.h"
#include "app/shell/start_up.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/class_init.h"
#include "runtime/core/failure.h"
#include "tests/support/test_files.h"
#include "ui/framework/app/framework_state.h"
#include "ui/framework/services/clipboard.h"
#include "winapi/clipboard.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace clipboard_paste {
namespace {

namespace fw = ui::framework;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The picture: a frame with a diagonal, '#' black.
const std::vector<std::string> kPicture = {
    "####################", "##.................#", "#.##...............#", "#...##.............#",
    "#.....##...........#", "#.......##.........#", "#.........##.......#", "####################",
};

// Queue of actions run from inside the program's own message loop. A step returns true when it is
// done and false to be tried again at the next tick.
std::vector<std::function<bool()>> steps;
// Runs at most one step per tick. A step is erased only after it returns, so it is still at the
// front while it runs; one that dispatched messages itself could be entered a second time.
void CALLBACK NextStep(HWND, UINT, UINT_PTR, DWORD) {
  if (!steps.empty() && steps.front()()) steps.erase(steps.begin());
}

// The picture as another program puts it: a monochrome bitmap, set bits white.
void PutPictureOnTheClipboard() {
  const int width = static_cast<int>(kPicture[0].size()),
            height = static_cast<int>(kPicture.size());
  // Rows of a bitmap passed to CreateBitmap are padded to 16 bits: 20 pixels give (20 + 15) / 16 *
  // 2 = 4 bytes, whose last 12 bits are padding and keep the 1s of the fill.
  const int row_bytes = (width + 15) / 16 * 2;
  std::vector<uint8_t> bits(static_cast<size_t>(row_bytes) * height, 0xFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Clears the pixel's bit, leftmost pixel in the highest bit: x = 9 falls in byte 1 under
      // mask 0x40.
      if (kPicture[y][x] == '#')
        bits[y * row_bytes + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    }
  }
  // A failure here returns from this helper only; the step that called it still counts as done and
  // the later steps run.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The clipboard owns the bitmap once it has accepted it, so the handle is not deleted here.
  SetClipboardData(CF_BITMAP, CreateBitmap(width, height, 1, 1, bits.data()));
  CloseClipboard();
}

// Here a set bit is ink, the reverse of the clipboard bitmap, so a match with kPicture also shows
// that the import turned the polarity round.
std::vector<std::string> Ink(const bitmaps::MonoBitmap& image) {
  std::vector<std::string> rows(image.Rows(), std::string(image.Columns(), '.'));
  for (int y = 0; y < image.Rows(); ++y) {
    for (int x = 0; x < image.Columns(); ++x) {
      if (image.Row(y)[x / 8] & (0x80 >> (x % 8))) rows[y][x] = '#';
    }
  }
  return rows;
}

class ClipboardPasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    ResetClassInitialisation();
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    setenv("XDG_DATA_DIRS", PROGRAM_SHARE, 1);
    // The queue outlives a test, and steps left by a failed run would hold references to that
    // test's dead locals.
    steps.clear();
  }
  void TearDown() override {
    ResetClassInitialisation();
    winapi::headless::Reset();
  }
  quill::testing::ScratchDir runtime_, config_;
};

TEST_F(ClipboardPasteTest, AForeignBitmapBecomesACharacterHoldingItsPixels) {
  // The first values of failure, kind, cls, number, has_path and ink each miss their expectation,
  // so a step that ends early cannot pass unnoticed.
  struct Pasted {
    int16_t failure = 1;
    uint16_t kind = 0;
    std::string cls;
    int32_t number = 0;
    bool has_path = true;
    std::vector<std::string> ink;
    Fixed height = 0, font_height = 0;
  } pasted;
  // Holds the queue until a font window is the key window.
  steps = {[] {
             const ObjRef k = fw::FrameworkGlobals().keyWindow;
             return k != kNullObject && IsKindOf(k, kClassFontWin);
           },
           [] {
             PutPictureOnTheClipboard();
             return true;
           },
           [&] {
             ObjRef out = kNullObject;
             // The handler runs only on a failure, so success has to be written beforehand.
             pasted.failure = 0;
             TryWithFrame(
                 [&] {
                   pasted.kind =
                       fw::ImportFromClipboard(fw::kClipEps, fw::kClipBitmap, &out, kNullObject);
                 },
                 [&](int16_t code, int32_t) { pasted.failure = code; });
             const ObjRef character =
                 out != kNullObject && MListSize(out) > 0 ? MListAt(out, 0) : kNullObject;
             // Even with nothing pasted the step reports itself done; otherwise the paste would
             // repeat at each tick and the closing step would never be reached.
             if (character == kNullObject) return true;
             pasted.cls =
                 IsKindOf(character, kClassOutlineCharacter) ? "OutlineCharacter" : "other";
             pasted.number = TagLong(character, kTagCharNum);
             pasted.has_path = TagKnown(character, kTagPath);
             const ObjRef bits = TagObjectIfKnown(character, kTagBits);
             if (bits == kNullObject || MListSize(bits) != 1) return true;
             const ObjRef bitmap = MListAt(bits, 0);
             pasted.ink = Ink(bitmaps::LoadPixels(bitmap));
             const bitmaps::GlyphRect box = bitmaps::BitmapBBox(bitmap, true, false);
             pasted.height = box.top - box.bottom;
             const ObjRef font = app::documents::CurrentFont();
             pasted.font_height = TagReal(font, kTagAscent) + TagReal(font, kTagDescent);
             return true;
           },
           [] {
             // Posted rather than sent, so the close is handled after this step has returned and
             // left the queue.
             PostMessageW(fw::MainFrameWindowHandle(), WM_CLOSE, 0, 0);
             return true;
           }};
  // Set before RunProgram, which blocks until the program ends; its message loop is what delivers
  // the ticks.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, NextStep);
  std::string program = "quillamander", font = kFont;
  char* argv[] = {program.data(), font.data(), nullptr};
  std::FILE* out = std::tmpfile();
  const int status = app::shell::RunProgram(2, argv, out);
  std::fclose(out);
  KillTimer(nullptr, timer);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(steps.empty()) << steps.size() << " steps left";

  EXPECT_EQ(pasted.failure, 0);
  EXPECT_EQ(pasted.kind, fw::kClipBitmap) << "no EPS is there, so the bitmap is taken";
  EXPECT_EQ(pasted.cls, "OutlineCharacter");
  EXPECT_EQ(pasted.number, -1);
  EXPECT_FALSE(pasted.has_path);
  EXPECT_EQ(pasted.ink, kPicture);
  // The tolerance is one whole unit in 16.16 fixed point.
  EXPECT_NEAR(pasted.height, pasted.font_height, 1 << 16) << "scaled to the ascent plus descent";
}

}  // namespace
}  // namespace clipboard_paste
