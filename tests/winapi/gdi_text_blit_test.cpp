// Text (metrics, DrawText layout and ellipses) and the blits that move, scale, blend and scroll.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/winapi/gdi_test_support.h"
#include "winapi/detail/fonts.h"

namespace winapi_test {
namespace {

class GdiText : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, u"DejaVu Sans");
    ASSERT_NE(font_, nullptr);
    old_ = SelectObject(canvas_.dc(), font_);
    GetTextMetricsW(canvas_.dc(), &tm_);
  }
  void TearDown() override {
    SelectObject(canvas_.dc(), old_);
    DeleteObject(font_);
  }
  int Width(const std::u16string& s) {
    SIZE size{};
    GetTextExtentPoint32W(canvas_.dc(), s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  }
  Canvas canvas_{200, 120};
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  TEXTMETRICW tm_{};
};

TEST_F(GdiText, MetricsAndExtentsAreWholePixelsThatAddUp) {
  EXPECT_EQ(tm_.tmHeight, tm_.tmAscent + tm_.tmDescent);
  EXPECT_GE(tm_.tmHeight, 13);
  EXPECT_LE(tm_.tmHeight, 18);
  EXPECT_GT(tm_.tmAveCharWidth, 3);
  EXPECT_EQ(Width(u"Hamburgefonstiv"), Width(u"Hamburg") + Width(u"efonstiv"));
  INT fit = 0;
  INT ends[5];
  SIZE all{};
  GetTextExtentExPointW(canvas_.dc(), u"abcde", 5, Width(u"abc"), &fit, ends, &all);
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(ends[4], all.cx);
  INT widths[3];
  GetCharWidth32W(canvas_.dc(), 'a', 'c', widths);
  EXPECT_EQ(widths[0] + widths[1] + widths[2], Width(u"abc"));
  // Larger text, wider extents; the stock font answers too.
  HFONT big = CreateFontW(-26, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  SelectObject(canvas_.dc(), big);
  EXPECT_GT(Width(u"abc"), 2 * widths[0] + widths[1]);
  SelectObject(canvas_.dc(), GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_GT(Width(u"abc"), 0);
  SelectObject(canvas_.dc(), font_);
  DeleteObject(big);
}

TEST_F(GdiText, DrawTextWrapsAtWordsAndMeasures) {
  HDC dc = canvas_.dc();
  const std::u16string text = u"the quick brown fox jumps over the lazy dog";
  const int width = Width(u"the quick brown") + 2;
  RECT r{0, 0, width, 0};
  const int height = DrawTextW(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT);
  // "the quick brown" / "fox jumps over" / "the lazy dog"
  EXPECT_EQ(height, 3 * tm_.tmHeight);
  EXPECT_EQ(r.bottom, height);
  EXPECT_LE(r.right, width);
  EXPECT_EQ(r.right, Width(u"the quick brown"));
  // A word longer than the line stays whole, unless edit-control breaking is asked for.
  RECT narrow{0, 0, Width(u"over") + 1, 0};
  const std::u16string longWord = u"a supercalifragilistic word";
  EXPECT_EQ(DrawTextW(dc, longWord.c_str(), -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 3 * tm_.tmHeight);
  EXPECT_EQ(narrow.right, Width(u"supercalifragilistic"));
  narrow = RECT{0, 0, Width(u"over") + 1, 0};
  EXPECT_GT(DrawTextW(dc, longWord.c_str(), -1, &narrow, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT), 3 * tm_.tmHeight);
  // Lines break at CR, LF and CR LF; a single line ignores them.
  RECT lines{0, 0, 200, 0};
  EXPECT_EQ(DrawTextW(dc, u"one\r\ntwo\nthree\rfour", -1, &lines, DT_CALCRECT), 4 * tm_.tmHeight);
  // Prefixes: "&&" is one ampersand, "&x" no character of its own.
  RECT prefix{0, 0, 200, 0};
  DrawTextW(dc, u"&Save && Exit", -1, &prefix, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(prefix.right, Width(u"Save & Exit"));
  prefix = RECT{0, 0, 200, 0};
  DrawTextW(dc, u"&Save", -1, &prefix, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(prefix.right, Width(u"&Save"));
  // Tabs expand to stops of eight average characters.
  RECT tabs{0, 0, 400, 0};
  DrawTextW(dc, u"a\tb", -1, &tabs, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_EQ(tabs.right, 8 * tm_.tmAveCharWidth + Width(u"b"));
}

TEST_F(GdiText, EllipsesShortenTextToFit) {
  HDC dc = canvas_.dc();
  const int width = Width(u"Hamburgefonstiv...");
  std::u16string buffer = u"Hamburgefonstiv and more words";
  buffer.resize(buffer.size() + 4, 0);
  RECT r{0, 0, width, 20};
  DrawTextExW(dc, buffer.data(), 30, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"Hamburgefonstiv...");
  // At a word: the cut falls at the last space that leaves room.
  buffer = u"Hamburg efonstiv and more";
  buffer.resize(buffer.size() + 4, 0);
  r = RECT{0, 0, Width(u"Hamburg efon..."), 20};
  DrawTextExW(dc, buffer.data(), 25, &r, DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"Hamburg...");
  // A path keeps its last element.
  buffer = u"/home/user/fonts/projects/Serif-Bold.qfnt";
  buffer.resize(buffer.size() + 4, 0);
  r = RECT{0, 0, Width(u"/home/.../Serif-Bold.qfnt"), 20};
  DrawTextExW(dc, buffer.data(), 41, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  const std::u16string shown = buffer.c_str();
  EXPECT_EQ(shown.substr(shown.size() - 19), u".../Serif-Bold.qfnt");
  EXPECT_LE(Width(shown), r.right);
  // Text that fits is left alone.
  buffer = u"short";
  buffer.resize(9, 0);
  r = RECT{0, 0, 200, 20};
  DrawTextExW(dc, buffer.data(), 5, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"short");
}

TEST_F(GdiText, DrawnTextStaysInsideItsRectangleAndAligns) {
  HDC dc = canvas_.dc();
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  RECT left{10, 10, 190, 30}, centre{10, 35, 190, 55}, right{10, 60, 190, 80};
  DrawTextW(dc, u"Left", -1, &left, DT_SINGLELINE | DT_VCENTER);
  DrawTextW(dc, u"Centre", -1, &centre, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  DrawTextW(dc, u"Right & ellipsis that is far too long to fit", -1, &right, DT_SINGLELINE | DT_RIGHT | DT_END_ELLIPSIS | DT_NOPREFIX);
  RECT wrapped{10, 85, 100, 118};
  DrawTextW(dc, u"&Wrapped text in two lines", -1, &wrapped, DT_WORDBREAK);
  // Ink only inside the rectangles.
  auto ink = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += canvas_.At(x, y) != RGB(255, 255, 255);
    }
    return n;
  };
  EXPECT_GT(ink(10, 10, 60, 30), 20);
  EXPECT_EQ(ink(100, 10, 200, 30), 0);
  EXPECT_GT(ink(80, 35, 120, 55), 20);
  EXPECT_EQ(ink(0, 35, 60, 55), 0);
  EXPECT_GT(ink(150, 60, 190, 80), 20);
  EXPECT_EQ(ink(190, 0, 200, 120), 0);
  EXPECT_EQ(ink(100, 85, 200, 118), 0);
  // Antialiased glyph edges vary with the font build: compare with a tolerance.
  ExpectGolden(canvas_, "draw_text", 90, 40);
}

TEST_F(GdiText, OpaqueBackgroundsAndEscapement) {
  HDC dc = canvas_.dc();
  SetBkColor(dc, RGB(255, 255, 0));
  SetBkMode(dc, OPAQUE);
  TextOutW(dc, 5, 5, u"Ab", 2);
  // The cell behind the text takes the background colour.
  EXPECT_EQ(canvas_.At(5, 5), RGB(255, 255, 0));
  EXPECT_EQ(canvas_.At(5 + Width(u"Ab") - 1, 5 + tm_.tmHeight - 1), RGB(255, 255, 0));
  EXPECT_EQ(canvas_.At(5 + Width(u"Ab"), 5), RGB(255, 255, 255));
  const RECT box{100, 5, 150, 25};
  ExtTextOutW(dc, 100, 5, ETO_OPAQUE | ETO_CLIPPED, &box, u"clipped text", 12, nullptr);
  EXPECT_EQ(canvas_.At(149, 24), RGB(255, 255, 0));
  EXPECT_EQ(canvas_.At(150, 10), RGB(255, 255, 255));
  // Text turned a quarter counter-clockwise runs upwards from its reference point.
  HFONT turned = CreateFontW(-13, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  SelectObject(dc, turned);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 20, 110, u"Upwards", 7);
  int above = 0, beside = 0;
  for (int y = 40; y < 110; ++y) {
    for (int x = 20; x < 40; ++x) above += canvas_.At(x, y) != RGB(255, 255, 255);
  }
  for (int y = 95; y < 120; ++y) {
    for (int x = 45; x < 100; ++x) beside += canvas_.At(x, y) != RGB(255, 255, 255);
  }
  EXPECT_GT(above, 50);
  EXPECT_EQ(beside, 0);
  SelectObject(dc, font_);
  DeleteObject(turned);
}

// Text blended into what is under it, exactly: runs of every length (the coverage box a few
// pixels to a few hundred wide), runs cut by the canvas edges and a clipping rectangle, a
// two-pixel run, mono glyphs, a coloured text over coloured ground, underline and a turned run.
TEST_F(GdiText, BlendedTextMatchesItsPictureExactly) {
  HDC dc = canvas_.dc();
  canvas_.Fill(RGB(200, 230, 250));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(120, 10, 40));
  TextOutW(dc, 3, 2, u"i", 1);
  TextOutW(dc, 12, 2, u"Wq", 2);
  TextOutW(dc, 40, 2, u"The quick brown fox jumps over", 30);
  TextOutW(dc, -6, 22, u"edges", 5);
  TextOutW(dc, 170, 22, u"cut at the right", 16);
  TextOutW(dc, 60, 112, u"bottom", 6);
  const RECT clip{70, 40, 111, 52};
  ExtTextOutW(dc, 64, 38, ETO_CLIPPED, &clip, u"clipped on all sides", 20, nullptr);
  HFONT mono = CreateFontW(-15, 0, 0, 0, FW_BOLD, 0, 1, 0, 0, 0, 0, NONANTIALIASED_QUALITY, 0, u"DejaVu Sans");
  SelectObject(dc, mono);
  SetTextColor(dc, RGB(0, 128, 0));
  TextOutW(dc, 5, 60, u"mono, underlined 0123", 21);
  HFONT turned = CreateFontW(-12, 0, 450, 450, FW_NORMAL, 0, 0, 1, 0, 0, 0, 0, 0, u"DejaVu Sans");
  SelectObject(dc, turned);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutW(dc, 120, 115, u"slanting up", 11);
  SelectObject(dc, font_);
  DeleteObject(mono);
  DeleteObject(turned);
  ExpectGolden(canvas_, "blended_text");
}

// Blended text changes only the low three bytes of the pixels it covers: over pixels of every
// top byte it gives the colours it gives over the same pixels with a top byte of 0, and each
// pixel keeps its top byte.
TEST_F(GdiText, BlendedTextKeepsEachPixelsTopByte) {
  constexpr int kW = 90, kH = 24;
  Canvas plain(kW, kH), marked(kW, kH);
  for (Canvas* c : {&plain, &marked}) {
    auto* bits = const_cast<std::uint32_t*>(c->bits());
    for (int i = 0; i < kW * kH; ++i) {
      const std::uint32_t top = c == &marked ? static_cast<std::uint32_t>(i * 37 + 11) << 24 : 0;
      bits[i] = top | (0x00C8E6FAu ^ static_cast<std::uint32_t>(i % 7) * 0x00030507u);
    }
    HGDIOBJ old = SelectObject(c->dc(), font_);
    SetBkMode(c->dc(), TRANSPARENT);
    SetTextColor(c->dc(), RGB(120, 10, 40));
    TextOutW(c->dc(), 2, 3, u"Wq mixed runs 0123", 18);
    SelectObject(c->dc(), old);
  }
  int changed = 0;
  for (int i = 0; i < kW * kH; ++i) {
    const std::uint32_t low = marked.bits()[i] & 0xFFFFFFu;
    ASSERT_EQ(low, plain.bits()[i] & 0xFFFFFFu) << "pixel " << i;
    ASSERT_EQ(marked.bits()[i] >> 24, static_cast<std::uint32_t>(i * 37 + 11) & 0xFFu)
        << "pixel " << i;
    changed += low != (0x00C8E6FAu ^ static_cast<std::uint32_t>(i % 7) * 0x00030507u);
  }
  EXPECT_GT(changed, 100);
}

// A run whose coverage was drawn before (by an earlier run of the same font and glyphs) draws
// exactly as when drawn afresh: each case draws a first run, then the checked one, which must
// match the checked run drawn with nothing kept.
TEST_F(GdiText, RunsDrawnAgainMatchRunsDrawnAfresh) {
  using Draw = void (*)(HDC, HFONT plain, HFONT underlined, HFONT struck, HFONT bigger);
  struct Case {
    const char* name;
    Draw first, checked;
  };
  const Case cases[] = {
      {"another place",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Ag W", 4); },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 37, 21, u"Ag W", 4); }},
      {"another colour",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Ag W", 4); },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         SetTextColor(dc, RGB(200, 30, 90));
         TextOutW(dc, 5, 5, u"Ag W", 4);
       }},
      {"centred on half pixels",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         SetTextAlign(dc, TA_CENTER);
         TextOutW(dc, 60, 5, u"fix", 3);
       },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         SetTextAlign(dc, TA_CENTER);
         TextOutW(dc, 61, 30, u"fix", 3);
       }},
      {"underlined",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Under", 5); },
       [](HDC dc, HFONT, HFONT underlined, HFONT, HFONT) {
         SelectObject(dc, underlined);
         TextOutW(dc, 5, 5, u"Under", 5);
       }},
      {"struck out",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Strike", 6); },
       [](HDC dc, HFONT, HFONT, HFONT struck, HFONT) {
         SelectObject(dc, struck);
         TextOutW(dc, 5, 5, u"Strike", 6);
       }},
      {"another size",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Size", 4); },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT bigger) {
         SelectObject(dc, bigger);
         TextOutW(dc, 5, 5, u"Size", 4);
       }},
      {"clip of two rectangles",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Clipped", 7); },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         SelectClipRects(dc, {{0, 0, 20, 40}, {30, 8, 90, 40}});
         TextOutW(dc, 5, 5, u"Clipped", 7);
         SelectClipRgn(dc, nullptr);
       }},
      {"advances of the same sum",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         const INT dx[] = {6, 12, 8};
         ExtTextOutW(dc, 5, 5, 0, nullptr, u"AgW", 3, dx);
       },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         const INT dx[] = {12, 6, 8};
         ExtTextOutW(dc, 5, 5, 0, nullptr, u"AgW", 3, dx);
       }},
      {"clipped to a rectangle",
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) { TextOutW(dc, 5, 5, u"Clipped", 7); },
       [](HDC dc, HFONT, HFONT, HFONT, HFONT) {
         const RECT r{12, 7, 40, 15};
         ExtTextOutW(dc, 5, 5, ETO_CLIPPED, &r, u"Clipped", 7, nullptr);
       }},
  };
  // Each drawing takes fonts whose instances are built for it alone, never the shared
  // instance of their description, so that nothing drawn before with them is kept: the fresh
  // picture comes from Cairo, and the checked run drawn after the first may take what the
  // first left.
  struct Fonts {
    HFONT plain, underlined, struck, bigger;
  };
  auto freshFonts = [] {
    auto fresh = [](int height, DWORD underline, DWORD strikeOut) {
      HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, underline, strikeOut, DEFAULT_CHARSET, 0, 0,
                               ANTIALIASED_QUALITY, 0, u"DejaVu Sans");
      const auto object = winapi::detail::FindObject<winapi::detail::Font>(font, winapi::detail::Kind::Font);
      object->instance = std::make_shared<winapi::detail::FontInstance>(object->logFont);
      return font;
    };
    return Fonts{fresh(-13, 0, 0), fresh(-13, 1, 0), fresh(-13, 0, 1), fresh(-17, 0, 0)};
  };
  // The instance a font draws through.
  auto instanceOf = [](HFONT font) {
    Canvas canvas{4, 4};
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    const winapi::detail::FontInstance* instance = &winapi::detail::SelectedFont(*winapi::detail::FindDC(canvas.dc()));
    SelectObject(canvas.dc(), old);
    return instance;
  };
  auto run = [&](Draw draw, Canvas& canvas, const Fonts& fonts) {
    HDC dc = canvas.dc();
    HGDIOBJ old = SelectObject(dc, fonts.plain);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(20, 20, 120));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    draw(dc, fonts.plain, fonts.underlined, fonts.struck, fonts.bigger);
    SelectObject(dc, old);
  };
  for (const Case& c : cases) {
    const Fonts once = freshFonts(), twice = freshFonts();
    ASSERT_NE(instanceOf(once.plain), instanceOf(twice.plain)) << c.name;
    Canvas fresh{100, 50, RGB(240, 250, 230)};
    run(c.checked, fresh, once);
    Canvas scratch{100, 50};
    run(c.first, scratch, twice);
    Canvas again{100, 50, RGB(240, 250, 230)};
    run(c.checked, again, twice);
    int differing = 0, inked = 0;
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < 100; ++x) {
        differing += fresh.Raw(x, y) != again.Raw(x, y);
        inked += fresh.At(x, y) != RGB(240, 250, 230);
      }
    }
    EXPECT_EQ(differing, 0) << c.name;
    EXPECT_GT(inked, 20) << c.name;
    for (const Fonts& fonts : {once, twice}) {
      for (HFONT font : {fonts.plain, fonts.underlined, fonts.struck, fonts.bigger}) DeleteObject(font);
    }
  }
}

// The mnemonic underline is a bar one pixel high below the marked character, in the text
// colour of that drawing; unmarked text has none.
TEST_F(GdiText, MnemonicUnderlinesTakeTheTextColour) {
  HDC dc = canvas_.dc();
  SetBkMode(dc, TRANSPARENT);
  struct Case {
    const char16_t* text;
    COLORREF colour;
    int top;
    bool underlined;
  } cases[] = {{u"&Save", RGB(255, 0, 0), 10, true}, {u"&Open", RGB(0, 0, 255), 40, true}, {u"Plain", RGB(0, 128, 0), 70, false}};
  for (const Case& c : cases) {
    SetTextColor(dc, c.colour);
    RECT r{10, c.top, 190, c.top + 25};
    DrawTextW(dc, c.text, -1, &r, DT_SINGLELINE);
    const int y = c.top + tm_.tmAscent + 1;
    int bar = 0;
    for (int x = 10; x < 10 + Width(std::u16string(c.text).substr(c.underlined ? 1 : 0, 1)); ++x) bar += canvas_.At(x, y) == c.colour;
    if (c.underlined) {
      EXPECT_GT(bar, 3) << std::string(c.text, c.text + 5);
    } else {
      EXPECT_LT(bar, 3);
    }
  }
}

// Fonts of one description share one instance; any field that differs gives another, and
// the shared instance draws as one built afresh.
TEST(GdiFontInstances, EqualDescriptionsShareOneInstance) {
  LOGFONTW base{};
  base.lfHeight = -13;
  base.lfWeight = FW_NORMAL;
  base.lfQuality = ANTIALIASED_QUALITY;
  std::memcpy(base.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
  auto shared = winapi::detail::InstanceFor(base);
  LOGFONTW same = base;
  same.lfFaceName[LF_FACESIZE - 1] = u'x';  // past the name's end: not part of it
  EXPECT_EQ(winapi::detail::InstanceFor(same), shared);

  struct Change {
    const char* field;
    void (*apply)(LOGFONTW&);
  };
  const Change changes[] = {
      {"height", [](LOGFONTW& lf) { lf.lfHeight = -14; }},
      {"positive height", [](LOGFONTW& lf) { lf.lfHeight = 13; }},
      {"weight", [](LOGFONTW& lf) { lf.lfWeight = FW_BOLD; }},
      {"italic", [](LOGFONTW& lf) { lf.lfItalic = 1; }},
      {"underline", [](LOGFONTW& lf) { lf.lfUnderline = 1; }},
      {"escapement", [](LOGFONTW& lf) { lf.lfEscapement = 900; }},
      {"quality", [](LOGFONTW& lf) { lf.lfQuality = NONANTIALIASED_QUALITY; }},
      {"face", [](LOGFONTW& lf) { lf.lfFaceName[6] = 0; }},
  };
  for (const Change& change : changes) {
    LOGFONTW other = base;
    change.apply(other);
    EXPECT_NE(winapi::detail::InstanceFor(other), shared) << change.field;
  }

  winapi::detail::FontInstance fresh(base);
  const winapi::detail::FontMetrics& a = fresh.metrics();
  const winapi::detail::FontMetrics& b = shared->metrics();
  EXPECT_EQ(std::make_tuple(a.ascent, a.descent, a.internalLeading, a.externalLeading, a.averageWidth, a.maxWidth),
            std::make_tuple(b.ascent, b.descent, b.internalLeading, b.externalLeading, b.averageWidth, b.maxWidth));
  for (char32_t c : std::u32string_view(U"Ag\u00E9W")) EXPECT_EQ(fresh.Glyph(c).advance, shared->Glyph(c).advance) << static_cast<int>(c);

  // Two fonts made alike draw through the same instance.
  Canvas canvas{40, 20};
  HFONT first = CreateFontIndirectW(&base);
  HFONT second = CreateFontIndirectW(&base);
  HGDIOBJ old = SelectObject(canvas.dc(), first);
  winapi::detail::FontInstance* viaFirst = &winapi::detail::SelectedFont(*winapi::detail::FindDC(canvas.dc()));
  SelectObject(canvas.dc(), second);
  EXPECT_EQ(&winapi::detail::SelectedFont(*winapi::detail::FindDC(canvas.dc())), viaFirst);
  EXPECT_EQ(viaFirst, shared.get());
  SelectObject(canvas.dc(), old);
  DeleteObject(first);
  DeleteObject(second);
}

TEST(GdiScroll, ScrollDCMovesPixelsAndReportsWhatItExposed) {
  Canvas c(60, 60);
  HDC dc = c.dc();
  // Rows coloured by their number.
  for (int y = 0; y < 60; ++y) {
    HBRUSH b = CreateSolidBrush(RGB(y * 4, 0, 255 - y * 4));
    const RECT r{0, y, 60, y + 1};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  const RECT all{0, 0, 60, 60};
  RECT exposed{};
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  ASSERT_TRUE(ScrollDC(dc, 0, -10, &all, &all, update, &exposed));
  EXPECT_EQ(c.At(5, 0), RGB(40, 0, 215));
  EXPECT_EQ(c.At(5, 49), RGB(236, 0, 19));
  EXPECT_EQ(exposed.top, 50);
  EXPECT_EQ(exposed.bottom, 60);
  EXPECT_EQ(exposed.left, 0);
  EXPECT_EQ(exposed.right, 60);
  EXPECT_TRUE(PtInRegion(update, 30, 55));
  EXPECT_FALSE(PtInRegion(update, 30, 45));
  // With a clip region, pixels whose source lies outside it are exposed too; pixels outside
  // the clip rectangle do not change.
  std::vector<COLORREF> before(60);
  for (int y = 0; y < 60; ++y) before[static_cast<std::size_t>(y)] = c.At(5, y);
  HRGN clip = CreateRectRgn(0, 5, 60, 60);
  SelectClipRgn(dc, clip);
  const RECT half{0, 0, 30, 60};
  ScrollDC(dc, 0, 10, &all, &half, update, &exposed);
  EXPECT_EQ(c.At(5, 30), before[20]) << "moved down inside the clip";
  EXPECT_EQ(c.At(35, 30), before[30]) << "outside the clip rectangle";
  EXPECT_EQ(c.At(5, 2), before[2]) << "outside the clip region";
  EXPECT_TRUE(PtInRegion(update, 5, 7)) << "the strip the move left";
  EXPECT_TRUE(PtInRegion(update, 5, 12)) << "its source lay outside the clip region";
  EXPECT_FALSE(PtInRegion(update, 5, 30));
  EXPECT_FALSE(PtInRegion(update, 35, 30));
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  DeleteObject(update);
  ExpectGolden(c, "scroll_dc");
}

// SetDIBitsToDevice puts each pixel of the DIB's part where the box and the clip region let
// it, and answers the rows the DIB has for the part: 32-bit and 1-bit DIBs, stored top-down and
// bottom-up, parts reaching past the DIB's edges and past the surface's.
TEST(GdiBlits, SetDIBitsToDevicePutsTheDibsPixelsInsideTheClip) {
  constexpr int kDibWidth = 13, kDibHeight = 9;
  auto colourAt = [](int bpp, int col, int row) -> std::uint32_t {  // row counted from the top
    if (bpp == 32) return (std::uint32_t(col * 17) << 16) | (std::uint32_t(row * 23) << 8) | std::uint32_t(col * row);
    return (col + row * 3) % 4 == 0 ? 0xC86432 : 0x0A141E;
  };
  struct Case {
    int bpp;
    bool bottomUp;
    int x, y, w, h, sx, sy;
  };
  const Case cases[] = {
      {32, false, 3, 2, 13, 9, 0, 0},    {32, true, 3, 2, 13, 9, 0, 0},    {32, false, 12, 8, 9, 6, 2, 1},
      {32, true, 12, 8, 9, 6, 2, 1},     {32, false, -4, -3, 30, 30, -2, -1}, {32, true, 30, 22, 13, 9, 0, 0},
      {1, false, 3, 2, 13, 9, 0, 0},     {1, true, 14, 9, 10, 7, 3, 2},     {1, true, -5, 20, 13, 9, 1, 0},
  };
  struct MonoInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  };
  for (const Case& t : cases) {
    const int rowBytes = t.bpp == 32 ? kDibWidth * 4 : 4;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes * kDibHeight));
    for (int row = 0; row < kDibHeight; ++row) {
      const int stored = t.bottomUp ? kDibHeight - 1 - row : row;
      for (int col = 0; col < kDibWidth; ++col) {
        const std::uint32_t v = colourAt(t.bpp, col, row);
        std::uint8_t* at = &bits[static_cast<std::size_t>(stored * rowBytes)];
        if (t.bpp == 32) std::memcpy(at + col * 4, &v, 4);
        else if (v == 0xC86432) at[col >> 3] |= static_cast<std::uint8_t>(0x80 >> (col & 7));
      }
    }
    MonoInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = kDibWidth;
    info.header.biHeight = t.bottomUp ? kDibHeight : -kDibHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(t.bpp);
    info.colours[0] = RGBQUAD{0x1E, 0x14, 0x0A, 0};
    info.colours[1] = RGBQUAD{0x32, 0x64, 0xC8, 0};
    Canvas c(40, 30, RGB(1, 2, 3));
    HRGN clip = CreateRectRgn(2, 1, 36, 27);
    HRGN hole = CreateRectRgn(15, 10, 22, 16);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    SelectClipRgn(c.dc(), clip);
    const int rows = SetDIBitsToDevice(c.dc(), t.x, t.y, static_cast<DWORD>(t.w), static_cast<DWORD>(t.h), t.sx, t.sy, 0,
                                       kDibHeight, bits.data(), reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // The source origin of a bottom-up DIB counts from its bottom row.
    const int topRow = t.bottomUp ? kDibHeight - t.sy - t.h : t.sy;
    int expectedRows = 0;
    for (int j = 0; j < t.h; ++j) expectedRows += topRow + j >= 0 && topRow + j < kDibHeight;
    EXPECT_EQ(rows, expectedRows) << "case at " << t.x << ", " << t.y;
    int wrong = 0, put = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int col = t.sx + x - t.x, row = topRow + y - t.y;
        const bool inside = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h && PtInRegion(clip, x, y) &&
                            col >= 0 && col < kDibWidth && row >= 0 && row < kDibHeight;
        const std::uint32_t expected = inside ? colourAt(t.bpp, col, row) : 0x010203;
        wrong += c.Raw(x, y) != expected;
        put += inside;
      }
    }
    EXPECT_EQ(wrong, 0) << "case at " << t.x << ", " << t.y << ", " << t.bpp << " bits";
    EXPECT_GT(put, 0);
    SelectClipRgn(c.dc(), nullptr);
    DeleteObject(clip);
    DeleteObject(hole);
  }
}

// A plain SRCCOPY or SRCAND of equal sizes takes each pixel whose source lies inside the source
// surface to where the clip region lets it (copied, or ANDed onto the pixel there, whose top
// byte stays): from another surface, and within one surface where the source and destination
// overlap (the source is read whole before any pixel is written).
TEST(GdiBlits, PlainCopiesTakeEverySourcePixelOnceWithinTheClip) {
  constexpr int kW = 32, kH = 24;
  auto pattern = [](int x, int y) -> std::uint32_t { return (std::uint32_t(x * 7) << 16) | (std::uint32_t(y * 9) << 8) | std::uint32_t(x ^ y); };
  struct Case {
    const char* name;
    bool sameSurface;
    int x, y, w, h, sx, sy;
  };
  const Case cases[] = {
      {"other surface", false, 3, 2, 20, 15, 5, 4},
      {"other surface, source past its edges", false, -4, 6, 30, 30, -3, 10},
      {"same surface, moving down and right", true, 6, 5, 20, 15, 2, 1},
      {"same surface, moving up and left", true, 1, 0, 22, 18, 7, 5},
      {"same surface, one row down", true, 0, 1, kW, kH, 0, 0},
  };
  for (const DWORD rop : {SRCCOPY, SRCAND}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(std::string(t.name) + (rop == SRCAND ? ", SRCAND" : ", SRCCOPY"));
      Canvas source(kW, kH), target(kW, kH, RGB(0xF1, 0xE2, 0xD3));
      Canvas& from = t.sameSurface ? target : source;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const std::uint32_t v = pattern(x, y);
          SetPixel(from.dc(), x, y, RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF));
        }
      }
      std::vector<std::uint32_t> before(target.bits(), target.bits() + kW * kH);
      HRGN clip = CreateRectRgn(1, 1, kW - 2, kH - 1);
      HRGN hole = CreateRectRgn(10, 8, 14, 12);
      CombineRgn(clip, clip, hole, RGN_DIFF);
      SelectClipRgn(target.dc(), clip);
      ASSERT_TRUE(BitBlt(target.dc(), t.x, t.y, t.w, t.h, from.dc(), t.sx, t.sy, rop));
      int wrong = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const int sx = t.sx + x - t.x, sy = t.sy + y - t.y;
          const bool taken = x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h && PtInRegion(clip, x, y) &&
                             sx >= 0 && sx < kW && sy >= 0 && sy < kH;
          const std::uint32_t old = before[static_cast<std::size_t>(y * kW + x)];
          const std::uint32_t expected = !taken ? old & 0xFFFFFF : rop == SRCAND ? pattern(sx, sy) & old & 0xFFFFFF : pattern(sx, sy);
          wrong += target.Raw(x, y) != expected;
          if (rop == SRCAND) wrong += target.bits()[y * kW + x] >> 24 != old >> 24;
        }
      }
      EXPECT_EQ(wrong, 0);
      SelectClipRgn(target.dc(), nullptr);
      DeleteObject(clip);
      DeleteObject(hole);
    }
  }
}

TEST(GdiBlits, StretchMirrorPlgBlendGradientAndTransparent) {
  Canvas src(4, 2), dst(40, 40);
  const COLORREF colours[8] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                               RGB(0, 255, 255), RGB(255, 0, 255), RGB(0, 0, 0), RGB(128, 128, 128)};
  for (int i = 0; i < 8; ++i) SetPixel(src.dc(), i % 4, i / 4, colours[i]);
  // Scaled by 3 with nearest pixels; a negative width mirrors.
  StretchBlt(dst.dc(), 0, 0, 12, 6, src.dc(), 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(dst.At(1, 1), colours[0]);
  EXPECT_EQ(dst.At(11, 5), colours[7]);
  StretchBlt(dst.dc(), 12 + 11, 6, -12, 6, src.dc(), 0, 0, 4, 2, SRCCOPY);
  EXPECT_EQ(dst.At(22, 6), colours[0]);
  EXPECT_EQ(dst.At(12, 6), colours[3]);
  // A quarter turn with PlgBlt: the source's top edge runs down the destination.
  const POINT corners[3] = {{31, 0}, {31, 4}, {29, 0}};
  ASSERT_TRUE(PlgBlt(dst.dc(), corners, src.dc(), 0, 0, 4, 2, nullptr, 0, 0));
  EXPECT_EQ(dst.At(30, 0), colours[0]);
  EXPECT_EQ(dst.At(30, 3), colours[3]);
  EXPECT_EQ(dst.At(29, 0), colours[4]);
  // Alpha: half of the constant over white; per-pixel alpha of a premultiplied source.
  const RECT white{0, 20, 40, 40};
  FillRect(dst.dc(), &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  AlphaBlend(dst.dc(), 0, 20, 4, 2, src.dc(), 0, 0, 4, 2, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});
  EXPECT_EQ(dst.At(0, 20), RGB(255, 127, 127));
  Canvas premultiplied(1, 1);
  const_cast<std::uint32_t*>(premultiplied.bits())[0] = 0x80400000;  // red 0x40 at alpha 0x80
  AlphaBlend(dst.dc(), 10, 20, 1, 1, premultiplied.dc(), 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  EXPECT_EQ(dst.At(10, 20), RGB(0x40 + 127, 127, 127));
  // Transparent copy: the key colour stays out.
  TransparentBlt(dst.dc(), 20, 20, 8, 4, src.dc(), 0, 0, 4, 2, RGB(0, 255, 0));
  EXPECT_EQ(dst.At(20, 20), colours[0]);
  EXPECT_EQ(dst.At(22, 20), RGB(255, 255, 255));
  // Vertical gradient from black to blue over ten rows.
  TRIVERTEX v[2] = {{0, 30, 0, 0, 0, 0}, {10, 40, 0, 0, 0xFF00, 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(dst.dc(), v, 2, &g, 1, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(dst.At(5, 30), RGB(0, 0, 0));
  EXPECT_EQ(dst.At(5, 39), RGB(0, 0, 255));
  EXPECT_EQ(dst.At(10, 35), RGB(255, 255, 255));
  // MaskBlt: white mask bits take the source, black ones keep the destination.
  const BYTE maskBits[2] = {0xA0, 0};
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskBits);
  const RECT strip{0, 10, 4, 11};
  FillRect(dst.dc(), &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  MaskBlt(dst.dc(), 0, 10, 4, 1, src.dc(), 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
  EXPECT_EQ(dst.At(0, 10), colours[0]);
  EXPECT_EQ(dst.At(1, 10), RGB(0, 0, 0));
  EXPECT_EQ(dst.At(2, 10), colours[2]);
  DeleteObject(mask);
}

// A rectangle gradient's colour follows its column (horizontal) or row (vertical): each pixel
// takes the channel mix at its place along the span, whichever corner comes first, within the
// clip and through the mapping.
TEST(GradientFill, RectanglesMixEachChannelAlongTheSpan) {
  struct Case {
    TRIVERTEX a, b;
    ULONG mode;
    RECT clip;  // device pixels; empty: none
    POINT viewport;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, {40, 9, 0xFF00, 0x8000, 0x1200, 0}, GRADIENT_FILL_RECT_H, {}, {0, 0}},
      {{40, 9, 0xFF00, 0x8000, 0x1200, 0}, {0, 0, 0, 0, 0, 0}, GRADIENT_FILL_RECT_H, {}, {0, 0}},
      {{3, 2, 0x1234, 0xFFFF, 0x0000, 0}, {20, 33, 0xEEEE, 0x0101, 0x8080, 0}, GRADIENT_FILL_RECT_V, {}, {0, 0}},
      {{20, 33, 0x1234, 0xFFFF, 0x0000, 0}, {3, 2, 0xEEEE, 0x0101, 0x8080, 0}, GRADIENT_FILL_RECT_V, {}, {0, 0}},
      {{5, 5, 0xFFFF, 0xFFFF, 0xFFFF, 0}, {6, 30, 0, 0, 0, 0}, GRADIENT_FILL_RECT_H, {}, {0, 0}},  // one column
      {{0, 4, 0x4000, 0x0000, 0xC000, 0}, {48, 5, 0xC000, 0xFFFF, 0x4000, 0}, GRADIENT_FILL_RECT_V, {}, {0, 0}},
      {{0, 0, 0, 0x2000, 0, 0}, {48, 40, 0xFFFF, 0xE000, 0x7777, 0}, GRADIENT_FILL_RECT_V, {10, 12, 30, 29}, {0, 0}},
      {{-4, -3, 0xFFFF, 0, 0, 0}, {30, 25, 0, 0, 0xFFFF, 0}, GRADIENT_FILL_RECT_H, {2, 0, 19, 40}, {7, 6}},
  };
  auto channel = [](int a, int b, double t) {
    return static_cast<int>(std::clamp((a + (b - a) * t) / 256.0, 0.0, 255.0));
  };
  for (const Case& k : cases) {
    Canvas canvas(48, 40, RGB(1, 2, 3));
    SetViewportOrgEx(canvas.dc(), k.viewport.x, k.viewport.y, nullptr);
    if (k.clip.right > k.clip.left) {
      HRGN clip = CreateRectRgn(k.clip.left, k.clip.top, k.clip.right, k.clip.bottom);
      SelectClipRgn(canvas.dc(), clip);
      DeleteObject(clip);
    }
    TRIVERTEX v[2] = {k.a, k.b};
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GradientFill(canvas.dc(), v, 2, &g, 1, k.mode));
    const bool horizontal = k.mode == GRADIENT_FILL_RECT_H;
    const TRIVERTEX& first = (horizontal ? k.a.x <= k.b.x : k.a.y <= k.b.y) ? k.a : k.b;
    const TRIVERTEX& last = &first == &k.a ? k.b : k.a;
    const RECT area{std::min(k.a.x, k.b.x) + k.viewport.x, std::min(k.a.y, k.b.y) + k.viewport.y,
                    std::max(k.a.x, k.b.x) + k.viewport.x, std::max(k.a.y, k.b.y) + k.viewport.y};
    const int span = horizontal ? area.right - area.left : area.bottom - area.top;
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        const POINT p{x, y};
        const bool inside = PtInRect(&area, p) && (k.clip.right <= k.clip.left || PtInRect(&k.clip, p));
        COLORREF expected = RGB(1, 2, 3);
        if (inside) {
          const int at = horizontal ? x - area.left : y - area.top;
          const double t = span > 1 ? static_cast<double>(at) / (span - 1) : 0;
          expected = RGB(channel(first.Red, last.Red, t), channel(first.Green, last.Green, t),
                         channel(first.Blue, last.Blue, t));
          ++painted;
        }
        ASSERT_EQ(canvas.At(x, y), expected) << "case " << (&k - cases) << " at " << x << ", " << y;
      }
    }
    EXPECT_GT(painted, 0) << "case " << (&k - cases);
  }
}

}  // namespace
}  // namespace winapi_test
