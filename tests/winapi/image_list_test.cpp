// Image lists: cutting bitmaps into images with a mask bitmap or a transparent colour, drawing
// them in each style, loading them from a bitmap resource, and a button showing one.
#include <cstdint>
#include <vector>

#include "control_fixture.h"
#include "control_test_support.h"
#include "gdi_test_support.h"
#include "winapi/image_list.h"
#include "winapi/resources.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255), kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A 32-bit bitmap from rows of colours.
HBITMAP MakeBitmap(const std::vector<std::vector<COLORREF>>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  std::vector<std::uint32_t> bits;
  for (const auto& row : rows) {
    for (COLORREF c : row) bits.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  }
  return CreateBitmap(w, h, 1, 32, bits.data());
}

// Two 2 × 2 images side by side: red with a magenta corner, blue with a magenta corner.
HBITMAP TwoImages() {
  return MakeBitmap({{kRed, kMagenta, kBlue, kBlue}, {kRed, kRed, kMagenta, kBlue}});
}

class ImageList : public WinapiTest {};

TEST_F(ImageList, CutsBitmapsIntoImagesAndRefusesWhatIsNotAList) {
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 4, 4);
  ASSERT_NE(list, nullptr);
  HBITMAP two = TwoImages();
  EXPECT_EQ(ImageList_AddMasked(list, two, kMagenta), 0);
  EXPECT_EQ(ImageList_AddMasked(list, two, kMagenta), 2);  // index of the first one added
  HBITMAP narrow = MakeBitmap({{kRed}, {kRed}});
  EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1);  // narrower than one image
  HBITMAP five = MakeBitmap({{kRed, kRed, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed, kRed}});
  EXPECT_EQ(ImageList_Add(list, five, nullptr), 4);  // the odd column is dropped
  EXPECT_EQ(ImageList_GetImageCount(list), 6);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 2);
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_FALSE(ImageList_Remove(list, 5));
  EXPECT_EQ(ImageList_GetImageCount(list), 5);
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);

  EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_AddMasked(list, two, kMagenta), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  Canvas canvas(4, 4);
  EXPECT_FALSE(ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(reinterpret_cast<HIMAGELIST>(two), 0, canvas.dc(), 0, 0, ILD_NORMAL));
  for (HBITMAP b : {two, narrow, five}) DeleteObject(b);
}

TEST_F(ImageList, DrawsEachStyle) {
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 2, 2);
  HBITMAP two = TwoImages();
  ASSERT_EQ(ImageList_AddMasked(list, two, kMagenta), 0);
  ImageList_SetBkColor(list, kGreen);
  const COLORREF purple = RGB(127, 0, 127);  // red blended half with blue
  struct Case {
    UINT style;
    COLORREF covered, uncovered;  // image 0 at (0, 0) and (1, 0), drawn at (1, 1) on white
  } cases[] = {
      {ILD_NORMAL, kRed, kGreen},      {ILD_TRANSPARENT, kRed, kWhite}, {ILD_MASK, kBlack, kWhite},
      {ILD_IMAGE, kRed, kMagenta},     {ILD_BLEND50 | ILD_TRANSPARENT, purple, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Canvas canvas(4, 4);
    EXPECT_TRUE(ImageList_DrawEx(list, 0, canvas.dc(), 1, 1, 0, 0, CLR_DEFAULT, kBlue, c.style));
    EXPECT_EQ(canvas.At(1, 1), c.covered);
    EXPECT_EQ(canvas.At(2, 1), c.uncovered);
    EXPECT_EQ(canvas.At(0, 0), kWhite);  // nothing outside the image
    EXPECT_EQ(canvas.At(3, 3), kWhite);
  }
  // The list's background "none" leaves masked pixels alone even in the normal style.
  ImageList_SetBkColor(list, CLR_NONE);
  Canvas canvas(4, 4);
  EXPECT_TRUE(ImageList_Draw(list, 1, canvas.dc(), 0, 0, ILD_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(0, 1), kWhite);
  EXPECT_FALSE(ImageList_Draw(list, 2, canvas.dc(), 0, 0, ILD_NORMAL));
  ImageList_Destroy(list);
  DeleteObject(two);
}

TEST_F(ImageList, MaskBitmapWhiteIsTransparent) {
  HIMAGELIST list = ImageList_Create(2, 1, ILC_MASK, 1, 1);
  HBITMAP image = MakeBitmap({{kRed, kBlue}});
  HBITMAP mask = MakeBitmap({{kBlack, kWhite}});
  ASSERT_EQ(ImageList_Add(list, image, mask), 0);
  Canvas canvas(2, 1, kGreen);
  ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(canvas.At(0, 0), kRed);
  EXPECT_EQ(canvas.At(1, 0), kGreen);
  // A list made without ILC_MASK covers every pixel.
  HIMAGELIST plain = ImageList_Create(2, 1, ILC_COLOR24, 1, 1);
  ASSERT_EQ(ImageList_Add(plain, image, mask), 0);
  ImageList_Draw(plain, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(canvas.At(1, 0), kBlue);
  ImageList_Destroy(list);
  ImageList_Destroy(plain);
  DeleteObject(image);
  DeleteObject(mask);
}

TEST_F(ImageList, LoadsFromABitmapResourceWithAMaskColour) {
  // Resource 2000 is 4 × 3: red, red, green, green in the first two rows, blue below.
  HIMAGELIST list = ImageList_LoadImageA(nullptr, MAKEINTRESOURCEA(2000), 2, 5, kRed, IMAGE_BITMAP,
                                         LR_CREATEDIBSECTION);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  Canvas canvas(2, 3, kWhite);
  ImageList_Draw(list, 0, canvas.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(canvas.At(0, 0), kWhite);  // red is the mask colour
  EXPECT_EQ(canvas.At(0, 2), kBlue);
  ImageList_Draw(list, 1, canvas.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(canvas.At(1, 1), kGreen);
  ImageList_Destroy(list);
  // CLR_DEFAULT takes the top-left pixel's colour; an absent resource gives no list.
  HIMAGELIST square = ImageList_LoadImageW(nullptr, MAKEINTRESOURCEW(2000), 0, 1, CLR_DEFAULT, IMAGE_BITMAP, 0);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(square), 1);  // 3 × 3 images: one fits
  ImageList_Destroy(square);
  EXPECT_EQ(ImageList_LoadImageA(nullptr, MAKEINTRESOURCEA(2001), 2, 1, kRed, IMAGE_BITMAP, 0), nullptr);
  EXPECT_EQ(ImageList_LoadImageA(nullptr, MAKEINTRESOURCEA(2000), 2, 1, kRed, IMAGE_ICON, 0), nullptr);
}

class ButtonImages : public ControlTest {};

TEST_F(ButtonImages, ButtonDrawsTheImageOfItsState) {
  // Five 4 × 4 images, one colour each: normal, hot, pressed, disabled, default.
  const COLORREF colours[] = {kRed, kGreen, kBlue, RGB(9, 9, 9), kMagenta};
  std::vector<std::vector<COLORREF>> rows(4);
  for (auto& row : rows) {
    for (COLORREF c : colours) row.insert(row.end(), 4, c);
  }
  HBITMAP strip = MakeBitmap(rows);
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24, 5, 1);
  ASSERT_EQ(ImageList_Add(list, strip, nullptr), 0);
  HWND b = MakeControl(u"BUTTON", u"", BS_PUSHBUTTON, 10, 10, 40, 24, dialog, 7);
  BUTTON_IMAGELIST given{list, RECT{0, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_CENTER};
  EXPECT_EQ(SendMessageW(b, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&given)), TRUE);
  BUTTON_IMAGELIST back{};
  EXPECT_EQ(SendMessageW(b, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&back)), TRUE);
  EXPECT_EQ(back.himl, list);
  EXPECT_EQ(back.uAlign, BUTTON_IMAGELIST_ALIGN_CENTER);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(b, 20, 12), kRed);  // centred: (40 − 4) / 2 .. + 4
  EXPECT_EQ(hl::PixelAt(b, 8, 12), GetSysColor(COLOR_BTNFACE));
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(b, 21, 13), kBlue);  // pressed: image 2, one pixel down and right
  SendMessageW(b, BM_SETSTATE, FALSE, 0);
  EnableWindow(b, FALSE);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(b, 20, 12), RGB(9, 9, 9));

  // On the left with a margin, the text follows the image.
  HWND left = MakeControl(u"BUTTON", u"Lock", BS_PUSHBUTTON, 10, 50, 80, 24, dialog, 8);
  BUTTON_IMAGELIST side{list, RECT{3, 0, 3, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
  SendMessageW(left, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&side));
  hl::RunUntilIdle();
  int firstRed = -1;
  for (int x = 0; x < 80 && firstRed < 0; ++x) {
    if (hl::PixelAt(left, x, 12) == kRed) firstRed = x;
  }
  EXPECT_EQ(firstRed, 4 + 3);  // frame and padding (4), then the margin
  EXPECT_EQ(SendMessageW(left, BCM_SETIMAGELIST, 0, 0), FALSE);
  DestroyWindow(b);
  DestroyWindow(left);
  ImageList_Destroy(list);
  DeleteObject(strip);
}

}  // namespace
}  // namespace winapi_test
