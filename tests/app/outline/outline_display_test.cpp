// What the outline window shows besides the glyph: the feedback bar's icon bitmaps, and the
// Hints layer's alignment zones and stem hints, probed pixel by pixel on a real window.
#include <array>

#include "app/outline/hint_display.h"
#include "app/outline/hint_menu.h"
#include "app/tools/drag_feedback.h"
#include "bridge/autohint_service.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/characters.h"
#include "model/document/layers.h"
#include "model/edit/hint_markers.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/app/outline/outline_window_fixture.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"

namespace {

struct Rgb {
  int r, g, b;
};
Rgb Split(COLORREF c) { return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; }

class OutlineDisplayTest : public OutlineWindowTest {
 protected:
  // A glyph point's pixel colour in the window.
  Rgb GlyphPixel(OutlineWindow* w, double x, double y) {
    const POINT p = ClientPixel(w, U(x), U(y));
    return Split(hl::PixelAt(w->Handle(), p.x, p.y));
  }
  void Redraw(OutlineWindow* w) {
    w->View().SetStateBits(kViewRedraw);
    InvalidateRect(w->Handle(), nullptr, FALSE);
    hl::RunUntilIdle();
  }
  void ShowHints(OutlineWindow* w) {
    SetLayerFlags(MListAt(w->View().LayerList(), kLayerHints), kLayerShown, 1);
    w->View().LayerInfoChanged(kLayerHints);
    Redraw(w);
  }
  // Half the fitted scale around (500, 800): the glyph, the zones and the hint rows above
  // the ascender all in view.
  void ZoomOut(OutlineWindow* w) {
    w->View().Zoom(w->View().Scale() / 2, {U(500), U(800)});
    Redraw(w);
  }
  // A top zone from 600 to 700 and a vertical stem from 300 to 400.
  void AddZoneAndHint(uint16_t hint_flags) {
    BlueZoneRecord zone{kZoneTop, U(600), U(700)};
    ASSERT_TRUE(BlueZonesInsert(TagObject(font_, kTagYZones), zone));
    const ObjRef set = ObjectNew(kClassCharHint);
    PutObject(character_, kTagHints, kTagHandOver, set);
    Hint stem;
    stem.flags = hint_flags;
    stem.v[0] = U(300);
    stem.v[1] = U(400);
    AppendHint(GetHintOfType(set, 0, 0), stem);
    // Hints set by hand are the glyph's current ones: showing them brings nothing up to date.
    PutLong(character_, kTagFlags, kTagCombineOr, kCharHintsCurrent);
  }
};

// Every icon field of the bar shows its bitmap at the field's top-left corner: the bitmap's
// own pixels where it has ink, the bar's face where it is magenta.
TEST_F(OutlineDisplayTest, TheBarShowsEachIconBitmapAtItsField) {
  OutlineWindow* w = OpenInside();
  w->Bar().ShowNothing();  // fields 2 to 8: pointer, selected point, distances, counts
  hl::RunUntilIdle();
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  for (int field = 2; field <= 8; ++field) {
    const FeedbackField& f = FeedbackFieldAt(field);
    const int icon = static_cast<int>(w->Bar().Element(field));
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(154 + icon));
    ASSERT_NE(bitmap, nullptr) << "bitmap " << 154 + icon;
    BITMAP size{};
    GetObjectW(bitmap, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 31);
    EXPECT_EQ(size.bmHeight, 15);
    HGDIOBJ old = SelectObject(memory, bitmap);
    int ink = 0, mismatches = 0;
    for (int y = 0; y < size.bmHeight; ++y) {
      for (int x = 0; x < size.bmWidth; ++x) {
        const COLORREF source = GetPixel(memory, x, y);
        const COLORREF shown = hl::PixelAt(w->Handle(), f.frame.left + x, f.frame.top + y);
        const COLORREF expected = source == RGB(255, 0, 255) ? RGB(236, 233, 216) : source;
        ink += source != RGB(255, 0, 255);
        mismatches += shown != expected;
      }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    EXPECT_GT(ink, 5) << "icon " << icon;
    EXPECT_EQ(mismatches, 0) << "icon " << icon << " at field " << field;
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// The bitmaps are 18 distinct pictures, one per icon number.
TEST_F(OutlineDisplayTest, TheEighteenIconBitmapsDiffer) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  std::vector<std::vector<COLORREF>> pictures;
  for (int n = 154; n <= 171; ++n) {
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(n));
    ASSERT_NE(bitmap, nullptr) << n;
    HGDIOBJ old = SelectObject(memory, bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 15; ++y) {
      for (int x = 0; x < 31; ++x) pixels.push_back(GetPixel(memory, x, y));
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_NE(pictures[i], pixels) << 154 + i << " and " << n;
    pictures.push_back(pixels);
  }
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(172)), nullptr);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// Zone and hint bands are translucent tints over white, drawn only while the Hints layer is
// shown; the hint's dimension arrow lies in the first row above the ascender.
TEST_F(OutlineDisplayTest, ZonesAndHintsShowOnlyWithTheHintsLayer) {
  AddZoneAndHint(kHintSelected);
  OutlineWindow* w = OpenInside();
  ZoomOut(w);
  // Hidden: white where the zone and the hint would be.
  for (auto [x, y] : {std::pair{-300.0, 650.0}, {350.0, -200.0}}) {
    const Rgb c = GlyphPixel(w, x, y);
    EXPECT_EQ(c.r + c.g + c.b, 3 * 255) << x << "," << y;
  }
  ShowHints(w);
  hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_hints.png");
  // A top zone: (0, 0xBF, 0xF3) at 20% over white.
  const Rgb zone = GlyphPixel(w, -300, 650);
  EXPECT_NEAR(zone.r, 204, 6);
  EXPECT_NEAR(zone.g, 242, 6);
  EXPECT_NEAR(zone.b, 253, 6);
  // Below the zone and outside the hint: still white.
  const Rgb clear = GlyphPixel(w, -300, 500);
  EXPECT_EQ(clear.r + clear.g + clear.b, 3 * 255);
  // A selected stem: green at 30% over white, across the glyph (bands reach y ±1000).
  for (double y : {-200.0, -900.0}) {
    const Rgb hint = GlyphPixel(w, 350, y);
    EXPECT_NEAR(hint.r, 178, 6) << y;
    EXPECT_EQ(hint.g, 255) << y;
    EXPECT_NEAR(hint.b, 178, 6) << y;
  }
  // The arrow 16 pixels above the ascender line, from x 300 to 400: dark ink along its shaft.
  const double s = FixedToDouble(w->View().Scale());
  const POINT from = ClientPixel(w, U(300), U(1901 + 16 / s)), to = ClientPixel(w, U(400), U(1901 + 16 / s));
  int dark = 0;
  for (int x = from.x; x <= to.x; ++x)
    for (int dy = -2; dy <= 2; ++dy) dark += Dark(w->Handle(), {0, 0}, x, from.y + dy) ? 1 : 0;
  EXPECT_GE(dark, 1);
}

// While the Hints layer is shown, a glyph whose hints went out of date (an edit cleared the
// flag) gets them made again before they are drawn; with the layer hidden, drawing leaves the
// glyph alone.
TEST_F(OutlineDisplayTest, DrawingTheHintsOfAnEditedGlyphMakesItsHintsFirst) {
  bridge::InstallAutohintService();
  const auto edited = [&] {
    PutLong(character_, kTagFlags, 0, TagLong(character_, kTagFlags) & ~kCharHintsCurrent);
    RemoveTag(character_, kTagHints);
  };
  OutlineWindow* w = OpenInside();
  edited();
  Redraw(w);
  EXPECT_EQ(TagLong(character_, kTagFlags) & kCharHintsCurrent, 0) << "hidden hints were made";
  ShowHints(w);
  edited();
  Redraw(w);
  EXPECT_NE(TagLong(character_, kTagFlags) & kCharHintsCurrent, 0) << "the drawn hints were not made again";
  const ObjRef set = TagObjectIfKnown(character_, kTagHints);
  ASSERT_NE(set, kNullObject);
  EXPECT_GT(CharHintCount(set, 0) + CharHintCount(set, 1), 0) << "no stems made for the glyph";

  // Hand-made hints stay as they are, in their own order.
  const ObjRef hand = ObjectNew(kClassCharHint);
  SetCharHintFlags(hand, kHintSetFixed);
  for (const int bottom : {600, 0, 300}) {
    Hint h;
    h.v[0] = U(bottom);
    h.v[1] = U(bottom + 80);
    AppendHint(GetHintOfType(hand, 0, 0), h);
  }
  PutObject(character_, kTagHints, kTagHandOver, hand);
  PutLong(character_, kTagFlags, 0, TagLong(character_, kTagFlags) & ~kCharHintsCurrent);
  Redraw(w);
  ASSERT_EQ(TagObjectIfKnown(character_, kTagHints), hand);
  ASSERT_EQ(CharHintCount(hand, 0), 3);
  for (int32_t i = 0; i < 3; ++i) {
    Hint h;
    GetNdxHint(GetHintOfType(hand, 0, 0), i, &h);
    EXPECT_EQ(h.v[0], U(std::array{600, 0, 300}[i])) << "hand-made hint " << i << " moved";
  }
  SetAutohintService({});
}

// Hints ▸ Autohint replaces hand-made hints with automatic ones and leaves them current,
// though the command's notice of the new hints comes after its values are put: a generated
// font takes them without the glyph being drawn first.
TEST_F(OutlineDisplayTest, AutohintLeavesTheNewHintsCurrent) {
  bridge::InstallAutohintService();
  OutlineWindow* w = OpenInside();
  const ObjRef hand = ObjectNew(kClassCharHint);
  SetCharHintFlags(hand, kHintSetFixed);
  Hint stem;
  stem.v[0] = U(0);
  stem.v[1] = U(80);
  AppendHint(GetHintOfType(hand, 0, 0), stem);
  PutObject(character_, kTagHints, kTagHandOver, hand);
  PutLong(character_, kTagFlags, 0, TagLong(character_, kTagFlags) & ~kCharHintsCurrent);
  constexpr int16_t kAutohintItem = 920;
  OutlineHintCommand(w->View(), kAutohintItem, 1);
  EXPECT_NE(TagLong(character_, kTagFlags) & kCharHintsCurrent, 0) << "the new hints are marked out of date";
  const ObjRef set = TagObjectIfKnown(character_, kTagHints);
  ASSERT_NE(set, kNullObject);
  EXPECT_EQ(GetCharHintFlags(set) & kHintSetFixed, 0) << "the hand-made hints stayed";
  SetAutohintService({});
}

// An unselected hint is a grey tint; a zone on the baseline takes the other zone colour.
TEST_F(OutlineDisplayTest, UnselectedHintsAreGreyAndBottomZonesTeal) {
  AddZoneAndHint(0);
  BlueZoneRecord baseline{kZoneBaseline, U(-60), U(0)};
  ASSERT_TRUE(BlueZonesInsert(TagObject(font_, kTagYZones), baseline));
  OutlineWindow* w = OpenInside();
  ShowHints(w);
  ZoomOut(w);
  const Rgb hint = GlyphPixel(w, 350, -200);
  EXPECT_NEAR(hint.r, 242, 4);
  EXPECT_EQ(hint.r, hint.g);
  EXPECT_EQ(hint.g, hint.b);
  // (0, 0xA9, 0x9D) at 20% over white, left of the glyph.
  const Rgb zone = GlyphPixel(w, -300, -30);
  EXPECT_NEAR(zone.r, 204, 6);
  EXPECT_NEAR(zone.g, 238, 6);
  EXPECT_NEAR(zone.b, 235, 6);
}

// With the template font the first master of the document's interpolation links, the same
// glyph of the other masters shows as a grey keyline in the template layer. Here the other
// master is the document's own font, shown while the outline layer is hidden.
TEST_F(OutlineDisplayTest, TheTemplateShowsTheOtherMastersGlyphInGrey) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  ASSERT_NE(v.TemplateCharacter(), kNullObject);
  v.SelectLayer(kLayerTemplate);
  SetLayerFlags(MListAt(v.LayerList(), kLayerOutline), kLayerShown, 3);
  v.LayerInfoChanged(kLayerOutline);
  // The lowest on-curve point of the glyph's first contour, where only the keyline passes.
  PathTriple low{};
  const ObjRef contour = MListAt(CompPathList(TagObject(character_, kTagPath)), 0);
  for (int32_t i = 0; i < PathCountTriples(contour); ++i) {
    PathTriple t{};
    PathGetTriple(contour, i, t);
    if (i == 0 || t.on.y < low.on.y) low = t;
  }
  const auto ink = [&] {
    Redraw(w);
    const POINT p = ClientPixel(w, low.on.x, low.on.y);
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy) darkest = std::min(darkest, Split(hl::PixelAt(w->Handle(), p.x, p.y + dy)).r);
    return darkest;
  };
  EXPECT_EQ(ink(), 255);
  const ObjRef masters = NewMList(kClassMList, 0);
  MListInsLast(masters, TagObject(v.TemplateCharacter(), kTagFont));
  MListInsLast(masters, font_);
  const ObjRef links = NewMList(kClassMList, 0);
  MListInsLast(links, masters);
  PutObject(document_, 29, kTagHandOver, links);  // InterpLinks
  const int grey = ink();
  EXPECT_LT(grey, 200);
  EXPECT_GT(grey, 60);
}

// An image of the template character is drawn in light grey where its pixels lie.
TEST_F(OutlineDisplayTest, TheTemplatesImagesShowInLightGrey) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  ASSERT_NE(v.TemplateCharacter(), kNullObject);
  SetLayerFlags(MListAt(v.LayerList(), kLayerOutline), kLayerShown, 3);
  v.LayerInfoChanged(kLayerOutline);
  Redraw(w);
  EXPECT_EQ(GlyphPixel(w, 50, 50).r, 255);
  const bitmaps::GlyphRect square{0, 0, U(99), U(99)};
  const ObjRef image = bitmaps::NewBitmapObject(kClassBitmap, &square);
  bitmaps::MonoBitmap ink = bitmaps::LoadPixels(image);
  ink.FillRect(square, bitmaps::kModeSet);
  bitmaps::StorePixels(image, ink);
  ObjRef images = TagObject(v.TemplateCharacter(), kTagBits);
  if (images == kNullObject) {
    images = NewMList(kClassMListExt, kClassBitmap);
    PutObject(v.TemplateCharacter(), kTagBits, kTagHandOver, images);
  }
  MListInsLast(images, image);
  Redraw(w);
  const Rgb grey = GlyphPixel(w, 50, 50);
  EXPECT_EQ(grey.r, 0xC0);
  EXPECT_EQ(grey.g, 0xC0);
  EXPECT_EQ(grey.b, 0xC0);
}

// The rows of the dimension arrows stay 8 pixels apart whatever the zoom.
TEST_F(OutlineDisplayTest, HintRowsAreEightPixelsApartAtEveryZoom) {
  OutlineWindow* w = OpenInside();
  for (Fixed scale : {U(0.25), U(1), U(4)}) {
    w->View().Zoom(scale, {0, 0});
    w->View().RunOnScreen([&] {
      const HintLayout l = LayOutHints(character_);
      EXPECT_NEAR(FixedToDouble(l.spacing) * FixedToDouble(w->View().Scale()), 8, 0.01);
      EXPECT_NEAR(FixedToDouble(l.zone_step) * FixedToDouble(w->View().Scale()), 16, 0.01);
      EXPECT_EQ(l.first_row, U(1901) + 2 * l.spacing);
    });
  }
}

}  // namespace

namespace {

// A marquee across the first hint row marks that hint as it would leave it (selected: the
// arrow with its width label above the row) and no other, changes no hint, and marks
// nothing while the Hints layer is hidden.
TEST_F(OutlineDisplayTest, AMarqueeMarksTheHintsItWouldSelect) {
  OutlineWindow* w = OpenInside();
  ZoomOut(w);
  AddZoneAndHint(0);
  Hint second;
  second.v[0] = U(100);
  second.v[1] = U(150);
  AppendHint(GetHintOfType(TagObject(character_, kTagHints), 0, 0), second);
  std::vector<HintMarker> reached;
  const auto preview = [&](bool toggle) {
    Rect drawn = kEmptyRect;
    w->View().RunOnScreen([&] {
      const HintLayout l = LayOutHints(character_);
      Rect marquee{};
      RectFromPoints(marquee, U(250), l.first_row - l.spacing / 4, U(450), l.first_row + l.spacing / 4);
      CharMarqueePreview(character_, marquee, toggle, false, drawn);
      reached = HintMarkersHitRect(character_, marquee);
    });
    return drawn;
  };
  const auto flags = [&](int32_t i) { return HintNdxFlags(GetHintOfType(TagObject(character_, kTagHints), 0, 1), i); };
  Fixed row = 0, spacing = 0;
  w->View().RunOnScreen([&] {
    row = LayOutHints(character_).first_row;
    spacing = LayOutHints(character_).spacing;
  });
  // Hidden Hints layer: only the points' preview, well below the rows.
  EXPECT_LT(preview(false).bottom, row - spacing);
  ShowHints(w);
  const Rect marked = preview(false);
  ASSERT_EQ(reached.size(), 1u);  // the first hint only
  EXPECT_EQ(reached[0].index, 0);
  EXPECT_LE(marked.left, U(300));
  EXPECT_GE(marked.right, U(400));
  EXPECT_GT(marked.bottom, row + spacing);  // the selected look: its width label above the row
  EXPECT_EQ(flags(0), 0);
  EXPECT_EQ(flags(1), 0);
  // Shift on a selected hint previews it deselected: no label.
  SetHintNdxFlags(GetHintOfType(TagObject(character_, kTagHints), 0, 1), 0, kHintSelected);
  const Rect toggled = preview(true);
  EXPECT_LT(toggled.bottom, marked.bottom);
  EXPECT_GE(toggled.bottom, row);
  EXPECT_EQ(flags(0), kHintSelected);
}

// A zone drag's preview draws the zones with their selected edges moved, from a copy: the
// area reaches the moved top edge and the font's zone stays where it was.
TEST_F(OutlineDisplayTest, DraggedZonesArePreviewedWithoutMovingTheFontsZones) {
  AddZoneAndHint(0);
  const ObjRef zones = TagObject(font_, kTagYZones);
  BlueZoneRecord zone = BlueZoneAt(zones, 0);
  zone.kind |= kZoneTopSelected;
  BlueZonePut(zones, 0, zone);
  OutlineWindow* w = OpenInside();
  ShowHints(w);
  const Rect area = DrawDraggedZones(character_, U(50), false);
  EXPECT_GE(area.bottom, U(750));
  EXPECT_LE(area.top, U(600));
  EXPECT_EQ(BlueZoneAt(zones, 0).high, U(700));
}

}  // namespace
