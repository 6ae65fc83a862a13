// The caret: shown by inverting its rectangle, hidden in nested pairs, moved, and kept whole
// across its owner's paints.
#include "winapi/caret.h"
#include "winapi/gdi.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

class Caret : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    owner_ = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60);
    hl::RunUntilIdle();
    plain_ = hl::PixelAt(owner_, 10, 10);
  }
  bool InvertedAt(int x, int y) const { return hl::PixelAt(owner_, x, y) == (~plain_ & 0xFFFFFF); }

  HWND owner_ = nullptr;
  COLORREF plain_ = 0;
};

TEST_F(Caret, ShowsHidesInPairsAndMoves) {
  ASSERT_TRUE(CreateCaret(owner_, nullptr, 2, 12));
  EXPECT_FALSE(InvertedAt(0, 0));  // a new caret starts hidden
  ShowCaret(owner_);
  EXPECT_TRUE(InvertedAt(1, 11));
  EXPECT_FALSE(InvertedAt(2, 0));
  HideCaret(owner_);
  HideCaret(nullptr);
  ShowCaret(owner_);
  EXPECT_FALSE(InvertedAt(0, 0));  // still hidden once
  ShowCaret(owner_);
  SetCaretPos(20, 30);
  EXPECT_FALSE(InvertedAt(0, 0));
  EXPECT_TRUE(InvertedAt(21, 41));
  POINT p{};
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 30);
  ASSERT_TRUE(DestroyCaret());
  EXPECT_FALSE(InvertedAt(20, 30));
  EXPECT_FALSE(ShowCaret(owner_));
}

TEST_F(Caret, SurvivesItsOwnersPaint) {
  CreateCaret(owner_, nullptr, 2, 12);
  SetCaretPos(5, 5);
  ShowCaret(owner_);
  InvalidateRect(owner_, nullptr, TRUE);
  hl::RunUntilIdle();
  EXPECT_TRUE(InvertedAt(5, 5));
  HWND other = Make("other", WS_POPUP | WS_VISIBLE, 200, 0, 50, 50);
  EXPECT_FALSE(ShowCaret(other));  // only the owner's calls count
  DestroyCaret();
}

}  // namespace
}  // namespace winapi_test
