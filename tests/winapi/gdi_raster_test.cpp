// Mix modes, raster operations, pens and the pixel rules of lines and rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <functional>
#include <vector>

#include "tests/winapi/gdi_test_support.h"
#include "winapi/detail/figures.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/raster.h"

namespace winapi_test {
namespace {

COLORREF Flip(COLORREF c) { return c ^ 0xFFFFFF; }

// What each mix mode leaves for pen P over destination D, written out per mode.
struct MixCase {
  int mode;
  const char* name;
  std::function<COLORREF(COLORREF, COLORREF)> expect;
};

const std::vector<MixCase>& MixCases() {
  static const std::vector<MixCase> cases = {
      {R2_BLACK, "BLACK", [](COLORREF, COLORREF) { return COLORREF{0}; }},
      {R2_NOTMERGEPEN, "NOTMERGEPEN", [](COLORREF p, COLORREF d) { return Flip(p | d); }},
      {R2_MASKNOTPEN, "MASKNOTPEN", [](COLORREF p, COLORREF d) { return Flip(p) & d; }},
      {R2_NOTCOPYPEN, "NOTCOPYPEN", [](COLORREF p, COLORREF) { return Flip(p); }},
      {R2_MASKPENNOT, "MASKPENNOT", [](COLORREF p, COLORREF d) { return p & Flip(d); }},
      {R2_NOT, "NOT", [](COLORREF, COLORREF d) { return Flip(d); }},
      {R2_XORPEN, "XORPEN", [](COLORREF p, COLORREF d) { return p ^ d; }},
      {R2_NOTMASKPEN, "NOTMASKPEN", [](COLORREF p, COLORREF d) { return Flip(p & d); }},
      {R2_MASKPEN, "MASKPEN", [](COLORREF p, COLORREF d) { return p & d; }},
      {R2_NOTXORPEN, "NOTXORPEN", [](COLORREF p, COLORREF d) { return Flip(p ^ d); }},
      {R2_NOP, "NOP", [](COLORREF, COLORREF d) { return d; }},
      {R2_MERGENOTPEN, "MERGENOTPEN", [](COLORREF p, COLORREF d) { return Flip(p) | d; }},
      {R2_COPYPEN, "COPYPEN", [](COLORREF p, COLORREF) { return p; }},
      {R2_MERGEPENNOT, "MERGEPENNOT", [](COLORREF p, COLORREF d) { return p | Flip(d); }},
      {R2_MERGEPEN, "MERGEPEN", [](COLORREF p, COLORREF d) { return p | d; }},
      {R2_WHITE, "WHITE", [](COLORREF, COLORREF) { return COLORREF{0xFFFFFF}; }},
  };
  return cases;
}

// A background of four known colours in vertical bands.
constexpr COLORREF kBands[] = {RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA), RGB(0, 0, 0), RGB(255, 255, 255)};

void PaintBands(Canvas& c) {
  for (int i = 0; i < 4; ++i) {
    HBRUSH b = CreateSolidBrush(kBands[i]);
    const RECT r{i * c.width() / 4, 0, (i + 1) * c.width() / 4, c.height()};
    FillRect(c.dc(), &r, b);
    DeleteObject(b);
  }
}

TEST(GdiMix, EachModeOfPenAndBrushOnAKnownBackground) {
  const COLORREF pen = RGB(0x5A, 0xC3, 0x81);
  Canvas all(64, 16 * 6);
  PaintBands(all);
  for (const MixCase& m : MixCases()) {
    Canvas c(64, 8);
    PaintBands(c);
    SetROP2(c.dc(), m.mode);
    // A brush fill (no outline) over the top half, a pen line along row 6.
    HBRUSH brush = CreateSolidBrush(pen);
    HGDIOBJ oldBrush = SelectObject(c.dc(), brush);
    HGDIOBJ oldPen = SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 0, 0, 65, 5);  // a null pen leaves out the right and bottom edges
    HPEN p = CreatePen(PS_SOLID, 1, pen);
    SelectObject(c.dc(), p);
    MoveToEx(c.dc(), 0, 6, nullptr);
    LineTo(c.dc(), 64, 6);
    for (int band = 0; band < 4; ++band) {
      const int x = band * 16 + 7;
      const COLORREF want = m.expect(pen, kBands[band]) & 0xFFFFFF;
      EXPECT_EQ(c.At(x, 0), want) << m.name << " brush over band " << band;
      EXPECT_EQ(c.At(x, 6), want) << m.name << " pen over band " << band;
      EXPECT_EQ(c.At(x, 5), kBands[band]) << m.name << ": row 5 is outside both";
    }
    // The same strips, one per mode, for the picture.
    SetROP2(all.dc(), m.mode);
    SelectObject(all.dc(), brush);
    SelectObject(all.dc(), GetStockObject(NULL_PEN));
    const int top = (m.mode - 1) * 6;
    Rectangle(all.dc(), 0, top, 65, top + 5);
    SelectObject(c.dc(), oldPen);
    SelectObject(c.dc(), oldBrush);
    SelectObject(all.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(p);
    DeleteObject(brush);
  }
  ExpectGolden(all, "mix_modes");
}

TEST(GdiMix, DrawingTwiceWithXorRestoresThePicture) {
  Canvas c(80, 60);
  PaintBands(c);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(200, 30, 90));
  HBRUSH solid = CreateSolidBrush(RGB(10, 200, 30));
  HDC dc = c.dc();
  LOGBRUSH lb{BS_SOLID, RGB(255, 128, 0), 0};
  HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_MITER, 5, &lb, 0, nullptr);
  HPEN dashed = CreatePen(PS_DASHDOT, 1, RGB(40, 80, 160));
  std::vector<std::uint32_t> before(c.bits(), c.bits() + 80 * 60);
  auto draw = [&] {
    SetROP2(dc, R2_XORPEN);
    SelectObject(dc, dashed);
    SelectObject(dc, solid);
    // A self-crossing polyline: shared pixels are drawn once, so XOR undoes them exactly.
    const POINT zigzag[] = {{2, 2}, {70, 50}, {70, 2}, {2, 50}, {2, 2}};
    Polyline(dc, zigzag, 5);
    Ellipse(dc, 10, 10, 50, 40);
    SelectObject(dc, wide);
    SelectObject(dc, hatch);
    RoundRect(dc, 30, 5, 75, 55, 12, 12);
    Pie(dc, 5, 20, 45, 58, 45, 20, 5, 20);
    const POINT star[] = {{40, 2}, {52, 55}, {8, 20}, {72, 20}, {28, 55}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    SetROP2(dc, R2_NOT);
    Arc(dc, 0, 0, 80, 60, 80, 0, 0, 60);
    const RECT focus{12, 12, 60, 44};
    DrawFocusRect(dc, &focus);
    InvertRect(dc, &focus);
    PatBlt(dc, 3, 3, 50, 30, PATINVERT);
    BitBlt(dc, 20, 20, 30, 20, nullptr, 0, 0, DSTINVERT);
  };
  draw();
  EXPECT_NE(std::memcmp(before.data(), c.bits(), before.size() * 4), 0) << "the first pass drew nothing";
  draw();
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += (before[i] & 0xFFFFFF) != c.bits()[i] % 0x1000000;
  EXPECT_EQ(changed, 0);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(hatch), static_cast<HGDIOBJ>(solid), static_cast<HGDIOBJ>(wide),
                    static_cast<HGDIOBJ>(dashed)}) {
    EXPECT_TRUE(DeleteObject(o));
  }
}

TEST(GdiLines, OnePixelLinesLeaveOutTheirLastPixelAndRectanglesTheirRightAndBottomEdges) {
  Canvas c(20, 12);
  HDC dc = c.dc();
  MoveToEx(dc, 1, 1, nullptr);
  LineTo(dc, 10, 1);
  EXPECT_EQ(c.At(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.At(9, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.At(10, 1), RGB(255, 255, 255));
  POINT at;
  GetCurrentPositionEx(dc, &at);
  EXPECT_EQ(at.x, 10);
  // A steep diagonal: one pixel per row, the end row left out.
  MoveToEx(dc, 12, 0, nullptr);
  LineTo(dc, 15, 9);
  int dark = 0;
  for (int y = 0; y < 12; ++y) {
    for (int x = 11; x < 17; ++x) dark += c.At(x, y) == RGB(0, 0, 0);
  }
  EXPECT_EQ(dark, 9);
  EXPECT_EQ(c.At(15, 9), RGB(255, 255, 255));

  c.Fill(RGB(255, 255, 255));
  HBRUSH gray = CreateSolidBrush(RGB(128, 128, 128));
  SelectObject(dc, gray);
  Rectangle(dc, 2, 2, 8, 6);
  // Outline on columns 2 and 7 and rows 2 and 5; inside gray; column 8 and row 6 untouched.
  EXPECT_EQ(c.At(2, 3), RGB(0, 0, 0));
  EXPECT_EQ(c.At(7, 3), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(4, 3), RGB(128, 128, 128));
  EXPECT_EQ(c.At(8, 3), RGB(255, 255, 255));
  EXPECT_EQ(c.At(4, 6), RGB(255, 255, 255));
  // Without a pen the fill is one pixel smaller on the right and at the bottom.
  SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 10, 2, 16, 6);
  EXPECT_EQ(c.At(10, 2), RGB(128, 128, 128));
  EXPECT_EQ(c.At(14, 4), RGB(128, 128, 128));
  EXPECT_EQ(c.At(15, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.At(14, 5), RGB(255, 255, 255));
  // FillRect takes the whole rectangle but for its right and bottom edges.
  const RECT r{2, 8, 6, 10};
  FillRect(dc, &r, gray);
  EXPECT_EQ(c.At(5, 9), RGB(128, 128, 128));
  EXPECT_EQ(c.At(6, 9), RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 10), RGB(255, 255, 255));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(gray);
}

TEST(GdiLines, PenStylesAndWidths) {
  Canvas c(120, 150);
  HDC dc = c.dc();
  SetBkColor(dc, RGB(255, 255, 0));
  // Cosmetic styles: dots are three pixels on and three off; gaps take the background colour
  // in opaque mode and stay untouched in transparent mode.
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
  for (int i = 0; i < 6; ++i) {
    HPEN p = CreatePen(styles[i], 1, RGB(0, 0, 160));
    HGDIOBJ old = SelectObject(dc, p);
    SetBkMode(dc, i % 2 == 0 ? OPAQUE : TRANSPARENT);
    MoveToEx(dc, 4, 4 + i * 5, nullptr);
    LineTo(dc, 116, 4 + i * 5);
    SelectObject(dc, old);
    DeleteObject(p);
  }
  const COLORREF blue = RGB(0, 0, 160), yellow = RGB(255, 255, 0), white = RGB(255, 255, 255);
  const COLORREF dots[] = {blue, blue, blue, yellow, yellow, yellow, blue};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(c.At(4 + k, 14), dots[k]) << "dot pixel " << k;
  EXPECT_EQ(c.At(4 + 18, 9), white) << "dash gap in transparent mode";
  EXPECT_EQ(c.At(50, 29), white) << "null pen";
  // Widths 1 to 6 with round ends, and geometric pens with each cap and join.
  SetBkMode(dc, OPAQUE);
  for (int w = 1; w <= 6; ++w) {
    HPEN p = CreatePen(PS_SOLID, w, RGB(0, 100, 0));
    HGDIOBJ old = SelectObject(dc, p);
    MoveToEx(dc, 10, 40 + w * 8, nullptr);
    LineTo(dc, 60, 40 + w * 8);
    SelectObject(dc, old);
    DeleteObject(p);
  }
  const DWORD caps[] = {PS_ENDCAP_FLAT, PS_ENDCAP_SQUARE, PS_ENDCAP_ROUND};
  const DWORD joins[] = {PS_JOIN_MITER, PS_JOIN_BEVEL, PS_JOIN_ROUND};
  for (int i = 0; i < 3; ++i) {
    LOGBRUSH lb{BS_SOLID, RGB(150, 0, 0), 0};
    HPEN p = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | caps[i] | joins[i], 7, &lb, 0, nullptr);
    HGDIOBJ old = SelectObject(dc, p);
    const POINT v[] = {{72, 50 + i * 30}, {95, 70 + i * 30}, {110, 50 + i * 30}};
    Polyline(dc, v, 3);
    SelectObject(dc, old);
    DeleteObject(p);
  }
  // A user style: 2 on, 1 off, 5 on, 1 off.
  const DWORD dashes[] = {2, 1, 5, 1};
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN p = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 2, &lb, 4, dashes);
  ASSERT_NE(p, nullptr);
  HGDIOBJ old = SelectObject(dc, p);
  MoveToEx(dc, 4, 140, nullptr);
  LineTo(dc, 116, 140);
  SelectObject(dc, old);
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF user[] = {black, black, white, black, black, black, black, black, white, black};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(c.At(4 + k, 140), user[k]) << "user style pixel " << k;
  EXTLOGPEN info[2];
  EXPECT_EQ(GetObjectW(p, sizeof info, info), static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + 4 * sizeof(DWORD)));
  EXPECT_EQ(info[0].elpNumEntries, 4u);
  EXPECT_EQ(info[0].elpStyleEntry[0], 2u);
  DeleteObject(p);
  ExpectGolden(c, "pen_styles");
}

// Monochrome bits: rows of 16 pixels, two bytes each, leftmost pixel in the high bit.
std::vector<BYTE> MonoBits(HBITMAP b, int rows) {
  std::vector<BYTE> out(static_cast<std::size_t>(rows) * 2);
  GetBitmapBits(b, static_cast<LONG>(out.size()), out.data());
  return out;
}

TEST(GdiBlit, TernaryOperationsAreBitExactOnMonochromeBitmaps) {
  const BYTE src[8] = {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00, 0x3C, 0xC3};
  const BYTE dst[8] = {0xCC, 0x33, 0x0F, 0xF0, 0x81, 0x7E, 0x00, 0xFF};
  const BYTE pat[16] = {0x96, 0, 0x69, 0, 0x96, 0, 0x69, 0, 0x96, 0, 0x69, 0, 0x96, 0, 0x69, 0};
  struct Case {
    DWORD rop;
    std::function<BYTE(BYTE, BYTE, BYTE)> expect;  // pattern, source, destination
  };
  const Case cases[] = {
      {SRCCOPY, [](BYTE, BYTE s, BYTE) { return s; }},
      {SRCPAINT, [](BYTE, BYTE s, BYTE d) { return BYTE(s | d); }},
      {SRCAND, [](BYTE, BYTE s, BYTE d) { return BYTE(s & d); }},
      {SRCINVERT, [](BYTE, BYTE s, BYTE d) { return BYTE(s ^ d); }},
      {SRCERASE, [](BYTE, BYTE s, BYTE d) { return BYTE(s & ~d); }},
      {NOTSRCCOPY, [](BYTE, BYTE s, BYTE) { return BYTE(~s); }},
      {NOTSRCERASE, [](BYTE, BYTE s, BYTE d) { return BYTE(~(s | d)); }},
      {MERGEPAINT, [](BYTE, BYTE s, BYTE d) { return BYTE(~s | d); }},
      {0x00220326, [](BYTE, BYTE s, BYTE d) { return BYTE(d & ~s); }},  // DSna
      {MERGECOPY, [](BYTE p, BYTE s, BYTE) { return BYTE(p & s); }},
      {PATCOPY, [](BYTE p, BYTE, BYTE) { return p; }},
      {PATINVERT, [](BYTE p, BYTE, BYTE d) { return BYTE(p ^ d); }},
      {PATPAINT, [](BYTE p, BYTE s, BYTE d) { return BYTE(p | ~s | d); }},
      {DSTINVERT, [](BYTE, BYTE, BYTE d) { return BYTE(~d); }},
      {0x00B8074A, [](BYTE p, BYTE s, BYTE d) { return BYTE((p & ~s) | (d & s)); }},  // PSDPxax
      {BLACKNESS, [](BYTE, BYTE, BYTE) { return BYTE(0); }},
      {WHITENESS, [](BYTE, BYTE, BYTE) { return BYTE(0xFF); }},
  };
  HBITMAP patternBits = CreateBitmap(8, 8, 1, 1, pat);
  HBRUSH pattern = CreatePatternBrush(patternBits);
  for (const Case& k : cases) {
    // 8×4 pixels: each row holds one byte of the arrays (the second byte of a row is padding).
    BYTE s2[8] = {}, d2[8] = {};
    for (int r = 0; r < 4; ++r) s2[r * 2] = src[r], d2[r * 2] = dst[r];
    HBITMAP sb = CreateBitmap(8, 4, 1, 1, s2);
    HBITMAP db = CreateBitmap(8, 4, 1, 1, d2);
    HDC sdc = CreateCompatibleDC(nullptr), ddc = CreateCompatibleDC(nullptr);
    SelectObject(sdc, sb);
    SelectObject(ddc, db);
    SelectObject(ddc, pattern);
    ASSERT_TRUE(BitBlt(ddc, 0, 0, 8, 4, sdc, 0, 0, k.rop)) << std::hex << k.rop;
    const std::vector<BYTE> got = MonoBits(db, 4);
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(got[static_cast<std::size_t>(r * 2)], k.expect(pat[r * 2], src[r], dst[r]))
          << "rop " << std::hex << k.rop << " row " << r;
    }
    SelectObject(ddc, GetStockObject(WHITE_BRUSH));
    DeleteDC(sdc);
    DeleteDC(ddc);
    DeleteObject(sb);
    DeleteObject(db);
  }
  DeleteObject(pattern);
  DeleteObject(patternBits);
}

TEST(GdiBlit, TernaryOperationsOnColourAndConversionsBetweenKinds) {
  Canvas src(4, 1), dst(4, 1);
  const COLORREF s[4] = {RGB(0x12, 0x34, 0x56), RGB(0xFF, 0, 0x80), RGB(0, 0, 0), RGB(0xAB, 0xCD, 0xEF)};
  const COLORREF d[4] = {RGB(0x0F, 0xF0, 0x33), RGB(0x80, 0x80, 0x80), RGB(0xFF, 0xFF, 0xFF), RGB(0x11, 0x22, 0x44)};
  for (const auto& [rop, f] : std::vector<std::pair<DWORD, std::function<COLORREF(COLORREF, COLORREF)>>>{
           {SRCAND, [](COLORREF a, COLORREF b) { return a & b; }},
           {SRCPAINT, [](COLORREF a, COLORREF b) { return a | b; }},
           {SRCINVERT, [](COLORREF a, COLORREF b) { return a ^ b; }},
           {0x00220326, [](COLORREF a, COLORREF b) { return b & Flip(a); }},
           {MERGEPAINT, [](COLORREF a, COLORREF b) { return Flip(a) | b; }}}) {
    for (int i = 0; i < 4; ++i) {
      SetPixel(src.dc(), i, 0, s[i]);
      SetPixel(dst.dc(), i, 0, d[i]);
    }
    BitBlt(dst.dc(), 0, 0, 4, 1, src.dc(), 0, 0, rop);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.At(i, 0), f(s[i], d[i]) & 0xFFFFFF) << std::hex << rop << " " << i;
  }
  // Monochrome to colour: black bits take the text colour, white bits the background colour.
  const BYTE bits[2] = {0xA0, 0};
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  SelectObject(mdc, mono);
  SetTextColor(dst.dc(), RGB(10, 20, 30));
  SetBkColor(dst.dc(), RGB(200, 210, 220));
  BitBlt(dst.dc(), 0, 0, 4, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(200, 210, 220));
  EXPECT_EQ(dst.At(1, 0), RGB(10, 20, 30));
  EXPECT_EQ(dst.At(2, 0), RGB(200, 210, 220));
  // Colour to monochrome: the source's background colour becomes white, all else black.
  SetBkColor(src.dc(), RGB(0, 0, 0));
  BitBlt(mdc, 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY);
  BYTE back[2] = {};
  GetBitmapBits(mono, 2, back);
  EXPECT_EQ(back[0], 0x20);
  // A compatible bitmap of a fresh memory context is monochrome.
  HBITMAP made = CreateCompatibleBitmap(mdc, 8, 8);
  BITMAP info{};
  GetObjectW(made, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(info.bmWidthBytes, 2);
  DeleteObject(made);
  DeleteDC(mdc);
  DeleteObject(mono);
}

// A new section's bits are all zero (black), even where the memory it takes was just used by
// a section whose bits were written over, small or screen-sized, either depth.
TEST(GdiBlit, NewDibSectionsStartZeroedInReusedMemory) {
  struct Case {
    int width, height, bitCount;
  };
  for (const Case& c : {Case{7, 3, 32}, Case{1920, 1080, 32}, Case{33, 5, 1}, Case{2048, 600, 1}}) {
    struct Info {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = c.width;
    info.h.biHeight = -c.height;
    info.h.biPlanes = 1;
    info.h.biBitCount = static_cast<WORD>(c.bitCount);
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    const std::size_t rowBytes = (static_cast<std::size_t>(c.width) * c.bitCount + 31) / 32 * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(c.height);
    for (int round = 0; round < 3; ++round) {
      void* raw = nullptr;
      HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &raw, nullptr, 0);
      ASSERT_NE(dib, nullptr);
      const std::vector<BYTE> zero(bytes, 0);
      EXPECT_EQ(std::memcmp(raw, zero.data(), bytes), 0) << c.width << "x" << c.height << " round " << round;
      HDC dc = CreateCompatibleDC(nullptr);
      SelectObject(dc, dib);
      EXPECT_EQ(GetPixel(dc, c.width - 1, c.height - 1), RGB(0, 0, 0));
      DeleteDC(dc);
      std::memset(raw, 0xA5, bytes);
      DeleteObject(dib);
    }
  }
}

TEST(GdiBlit, MonochromeDibSectionsKeepTheirBitsInStep) {
  struct MonoInfo {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 10;
  info.h.biHeight = 3;  // bottom-up
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  void* raw = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &raw, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* bits = static_cast<BYTE*>(raw);
  // Rows of 4 bytes, the bottom row first; set the top row's leftmost pixel white.
  bits[2 * 4] = 0x80;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0, 0));
  // Drawing shows up in the bits at once.
  SetPixel(dc, 9, 2, RGB(255, 255, 255));
  EXPECT_EQ(bits[1], 0x40);
  BITMAP b{};
  GetObjectW(dib, sizeof b, &b);
  EXPECT_EQ(b.bmWidthBytes, 4);
  EXPECT_EQ(b.bmBits, raw);
  DeleteDC(dc);
  DeleteObject(dib);
}

}  // namespace
}  // namespace winapi_test

namespace winapi_test {
namespace {

// Coordinates far outside the surface cost no more than the pixels they reach.
TEST(GdiLimits, HugeCoordinatesAreClippedNotAllocated) {
  Canvas c(32, 32);
  Canvas src(8, 8, RGB(0, 0, 255));
  HDC dc = c.dc();
  const int big = 1 << 30;
  EXPECT_TRUE(Rectangle(dc, -big, -big, big, big));
  EXPECT_TRUE(Ellipse(dc, -big, -big, big, big));
  MoveToEx(dc, -big, -big, nullptr);
  EXPECT_TRUE(LineTo(dc, big, big));
  EXPECT_EQ(c.At(10, 10), RGB(0, 0, 0)) << "a far diagonal still crosses the canvas";
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 32, 32, src.dc(), -big, -big, big, big, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dc, -big, -big, big, big, src.dc(), 0, 0, 8, 8, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dc, big, big, big, big, src.dc(), big, big, big, big, SRCCOPY));
  const RECT huge{-big, -big, big, big};
  EXPECT_TRUE(DrawFocusRect(dc, &huge));
  EXPECT_TRUE(FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
  EXPECT_EQ(c.At(5, 5), RGB(128, 128, 128));
  EXPECT_TRUE(AlphaBlend(dc, 0, 0, 32, 32, src.dc(), 0, 0, big, big, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0}));
  const POINT far[] = {{-big, 0}, {big, 5}, {0, big}};
  EXPECT_TRUE(Polygon(dc, far, 3));
  HRGN r = CreateEllipticRgn(-big, -big, big, big);
  EXPECT_NE(r, nullptr);
  DeleteObject(r);
}

// A solid brush is stored straight into the pixels; a pattern brush of the same colour goes
// through the general per-pixel mix. Both put the colour in the low three bytes and keep the
// top byte, for every box and clip shape (one-pixel columns included).
TEST(GdiFill, SolidFillsStoreWhatThePerPixelMixStores) {
  const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(1, 2, 3), RGB(200, 100, 50)};
  const RECT boxes[] = {{3, 1, 4, 20}, {0, 0, 1, 1}, {5, 5, 7, 14}, {2, 3, 5, 6}, {1, 1, 5, 3},
                        {6, 2, 11, 9}, {0, 7, 17, 8}, {0, 0, 24, 22}, {23, 0, 24, 22}};
  const RECT clips[][2] = {{{0, 0, 0, 0}, {0, 0, 0, 0}}, {{0, 0, 4, 22}, {9, 4, 10, 22}}, {{2, 2, 3, 9}, {5, 0, 24, 3}}};
  for (COLORREF colour : colours) {
    Canvas tile(8, 8, colour);
    HBRUSH pattern = CreatePatternBrush(tile.bitmap());
    HBRUSH solid = CreateSolidBrush(colour);
    for (const RECT& box : boxes) {
      for (const auto& clip : clips) {
        Canvas stored(24, 22), mixed(24, 22);
        for (Canvas* c : {&stored, &mixed}) {
          // Top bytes of every kind, so that keeping them shows.
          auto* bits = const_cast<std::uint32_t*>(c->bits());
          for (int i = 0; i < 24 * 22; ++i) bits[i] = (static_cast<std::uint32_t>(i * 37) << 24) | 0x00A0B0C0u;
          if (clip[0].right > clip[0].left) SelectClipRects(c->dc(), {clip[0], clip[1]});
        }
        FillRect(stored.dc(), &box, solid);
        FillRect(mixed.dc(), &box, pattern);
        EXPECT_EQ(std::memcmp(stored.bits(), mixed.bits(), 24 * 22 * 4), 0)
            << "colour " << std::hex << colour << std::dec << " box " << box.left << "," << box.top << " "
            << box.right << "," << box.bottom << " clip " << (&clip - clips);
      }
    }
    DeleteObject(pattern);
    DeleteObject(solid);
  }
}

// A fill changes exactly the pixels of its box (moved by the viewport origin) that lie inside
// the clip and the bitmap, colour into the low three bytes, top bytes kept; nothing else.
// Clips of one rectangle, of none, empty ones and ones of several rectangles alike.
TEST(GdiFill, FillsChangeExactlyTheBoxInsideTheClip) {
  constexpr int kW = 24, kH = 22;
  struct Case {
    RECT box;
    std::vector<RECT> clip;  // device coordinates, united; none: no clip region
    bool empty_clip;
    POINT origin;
  } cases[] = {
      {{3, 2, 9, 7}, {}, false, {0, 0}},
      {{-5, -4, 30, 30}, {}, false, {0, 0}},
      {{3, 2, 19, 17}, {{5, 4, 12, 30}}, false, {0, 0}},
      {{3, 2, 19, 17}, {{-3, -3, 8, 9}}, false, {2, 1}},
      {{0, 0, 1, 22}, {{0, 5, 24, 9}}, false, {7, 0}},
      {{0, 0, 24, 22}, {{2, 2, 6, 6}, {6, 2, 9, 6}}, false, {0, 0}},  // two that make one
      {{0, 0, 24, 22}, {{2, 2, 6, 6}, {10, 8, 15, 20}}, false, {0, 0}},
      {{-2, 1, 20, 21}, {{1, 1, 4, 30}, {9, 4, 10, 22}, {12, 0, 30, 3}}, false, {-3, 2}},
      {{0, 0, 24, 22}, {}, true, {0, 0}},
  };
  const COLORREF colour = RGB(10, 20, 30);
  HBRUSH brush = CreateSolidBrush(colour);
  for (const Case& k : cases) {
    Canvas c(kW, kH);
    auto* bits = const_cast<std::uint32_t*>(c.bits());
    for (int i = 0; i < kW * kH; ++i) bits[i] = (static_cast<std::uint32_t>(i * 53) << 24) | 0x00A0B0C0u;
    const std::vector<std::uint32_t> before(bits, bits + kW * kH);
    if (!k.clip.empty() || k.empty_clip) SelectClipRects(c.dc(), k.clip);
    SetViewportOrgEx(c.dc(), k.origin.x, k.origin.y, nullptr);
    FillRect(c.dc(), &k.box, brush);
    auto inside = [&](int x, int y) {
      if (x < k.box.left + k.origin.x || x >= k.box.right + k.origin.x || y < k.box.top + k.origin.y ||
          y >= k.box.bottom + k.origin.y) {
        return false;
      }
      if (k.empty_clip) return false;
      if (k.clip.empty()) return true;
      return std::any_of(k.clip.begin(), k.clip.end(),
                         [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
    };
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t was = before[y * kW + x];
        const std::uint32_t want = inside(x, y) ? (was & 0xFF000000u) | 0x000A141Eu : was;
        ASSERT_EQ(bits[y * kW + x], want) << "case " << (&k - cases) << " at " << x << "," << y;
      }
    }
  }
  DeleteObject(brush);
}

}  // namespace
}  // namespace winapi_test

namespace winapi_test {
namespace {

// Logical points become device points as the mapping's matrix transforms them, rounded and
// limited; a mapping that only shifts by whole pixels is taken without the matrix and must
// give the same points. Each mapping is checked against the matrix itself over points near
// the origin, odd ones, and ones far enough out to be limited.
TEST(GdiMapping, DevicePointsAreTheMatrixPointsRounded) {
  struct Mapping {
    const char* name;
    std::function<void(HDC)> set;
  };
  const Mapping mappings[] = {
      {"plain", [](HDC) {}},
      {"viewport shifted", [](HDC dc) { SetViewportOrgEx(dc, 7, -3, nullptr); }},
      {"window shifted", [](HDC dc) { SetWindowOrgEx(dc, -120, 40, nullptr); }},
      {"far origins, a small shift",
       [](HDC dc) {
         SetViewportOrgEx(dc, (1 << 29) + 40, -2000000000, nullptr);
         SetWindowOrgEx(dc, 1 << 29, -2000000010, nullptr);
       }},
      {"a shift beyond the limit",
       [](HDC dc) {
         SetViewportOrgEx(dc, 2000000000, -7, nullptr);
         SetWindowOrgEx(dc, -2000000000, 1 << 29, nullptr);
       }},
      {"metric", [](HDC dc) { SetMapMode(dc, MM_LOMETRIC); }},
      {"anisotropic",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 3, 7, nullptr);
         SetViewportExtEx(dc, 5, 7, nullptr);
         SetWindowOrgEx(dc, 1, 1, nullptr);
       }},
      {"world, whole shift",
       [](HDC dc) {
         SetGraphicsMode(dc, GM_ADVANCED);
         const XFORM x{1, 0, 0, 1, 12, -5};
         SetWorldTransform(dc, &x);
       }},
      {"world, half-pixel shift",
       [](HDC dc) {
         SetGraphicsMode(dc, GM_ADVANCED);
         const XFORM x{1, 0, 0, 1, 0.5f, 2.5f};
         SetWorldTransform(dc, &x);
       }},
  };
  const POINT points[] = {{0, 0}, {1, -1}, {37, 91}, {-1000, 2000}, {(1 << 29) - 5, -(1 << 29) + 3}, {2000000000, -2000000000}};
  for (const Mapping& m : mappings) {
    Canvas canvas(8, 8);
    m.set(canvas.dc());
    const auto dc = winapi::detail::FindDC(canvas.dc());
    ASSERT_TRUE(dc) << m.name;
    const cairo_matrix_t matrix = winapi::detail::LogicalToDevice(dc->settings);
    POINT got[std::size(points)];
    winapi::detail::ToDeviceInto(*dc, points, std::size(points), got);
    const std::vector<POINT> listed = winapi::detail::ToDevice(*dc, points, std::size(points));
    for (std::size_t i = 0; i < std::size(points); ++i) {
      double x = points[i].x, y = points[i].y;
      cairo_matrix_transform_point(&matrix, &x, &y);
      constexpr double kLimit = 1 << 29;
      const POINT expected{static_cast<LONG>(std::lround(std::clamp(x, -kLimit, kLimit))),
                           static_cast<LONG>(std::lround(std::clamp(y, -kLimit, kLimit)))};
      EXPECT_EQ(got[i].x, expected.x) << m.name << " point " << i;
      EXPECT_EQ(got[i].y, expected.y) << m.name << " point " << i;
      EXPECT_EQ(listed[i].x, expected.x) << m.name << " point " << i;
      EXPECT_EQ(listed[i].y, expected.y) << m.name << " point " << i;
    }
  }
}

}  // namespace
}  // namespace winapi_test

namespace winapi_test {
namespace {

// A new DIB section's bits are all zero, small or screen-sized, one or 32 bits a pixel, also
// when it takes the memory of a section just written over and deleted.
TEST(GdiDibSections, NewBitsAreZero) {
  struct Shape {
    int width, height, bits;
  } shapes[] = {{1, 1, 32}, {13, 7, 32}, {33, 5, 1}, {1600, 1000, 32}, {1600, 1000, 32}, {4000, 3, 1}};
  for (const Shape& s : shapes) {
    for (int round = 0; round < 2; ++round) {
      struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
      } info{};
      info.header.biSize = sizeof info.header;
      info.header.biWidth = s.width;
      info.header.biHeight = round == 0 ? s.height : -s.height;
      info.header.biPlanes = 1;
      info.header.biBitCount = static_cast<WORD>(s.bits);
      info.header.biCompression = BI_RGB;
      info.colours[1] = RGBQUAD{255, 255, 255, 0};
      void* raw = nullptr;
      HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &raw, nullptr, 0);
      ASSERT_NE(dib, nullptr);
      const std::size_t rowBytes = ((static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.bits) + 31) / 32) * 4;
      const std::size_t size = rowBytes * static_cast<std::size_t>(s.height);
      const auto* bytes = static_cast<const std::uint8_t*>(raw);
      EXPECT_TRUE(std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; }))
          << s.width << " x " << s.height << " x " << s.bits << ", round " << round;
      std::memset(raw, 0xA5, size);  // the next section may be given this memory again
      DeleteObject(dib);
    }
  }
}

}  // namespace
}  // namespace winapi_test
