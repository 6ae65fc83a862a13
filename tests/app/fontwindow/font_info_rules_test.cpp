// The font information dialog's rules that need no dialog: the styling-link and embedding
// popups against their bits, the name filters, the substitute family name, which corrected
// field is shown first, and the recommendations kept in a font's licence metadata.
#include "app/fontwindow/font_info_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/fontwindow/font_recommendations.h"
#include "model/document/fonts.h"
#include "runtime/core/object.h"

namespace fontwindow {
namespace {

// An entry less one holds the two flags as its low bits: bit 0 stands for 0x1 and bit 1 for 0x20,
// so entry 4 (3, both set) gives 0x21.
TEST(FontInfoPopups, StyleLinkEntriesAndFlagsMapBothWays) {
  struct Case {
    int16_t entry;
    int32_t flags;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 0x20}, Case{4, 0x21}}) {
    EXPECT_EQ(StyleLinkFlagsOfEntry(c.entry), c.flags) << c.entry;
    EXPECT_EQ(StyleLinkEntryOfFlags(c.flags), c.entry) << c.entry;
    // 0x21 | 0x200 is 0x221 and must still find entry 4, so the lookup has to mask the flags
    // before it compares them.
    EXPECT_EQ(StyleLinkEntryOfFlags(c.flags | 0x200), c.entry) << "the oblique bit plays no part";
  }
  EXPECT_EQ(ObliqueBitOfSlopeName("Oblique"), 0x200);
  EXPECT_EQ(ObliqueBitOfSlopeName("Slanted"), 0x200);
  EXPECT_EQ(ObliqueBitOfSlopeName("Italic"), 0);
}

TEST(FontInfoPopups, EmbeddingEntriesAndFsTypeMapBothWays) {
  struct Case {
    int16_t entry;
    int32_t bits;
  };
  // The round trip holds for these single values only; combined bits collapse to one entry, as the
  // checks below show.
  for (const Case& c : {Case{1, 4}, Case{2, 8}, Case{3, 0}, Case{4, 2}}) {
    EXPECT_EQ(EmbeddingFromPopup(c.entry), c.bits) << c.entry;
    EXPECT_EQ(PopupFromEmbedding(c.bits), c.entry) << c.bits;
  }
  // Stored bits: the restricted bit first, then preview, then editable; other bits preview.
  EXPECT_EQ(PopupFromEmbedding(2 | 4 | 8), 4);
  // Stored bits 12 read as entry 1, which writes back 4 alone, so passing them through the popup
  // drops the 8.
  EXPECT_EQ(PopupFromEmbedding(4 | 8), 1);
  EXPECT_EQ(PopupFromEmbedding(0x100), 1);
  // The first box works in reverse: unticked it adds 0x100, while the second adds 0x200 when
  // ticked, giving 0x304 here.
  EXPECT_EQ(EmbeddingOfChoices(1, false, true), 4 | 0x100 | 0x200);
  EXPECT_EQ(EmbeddingOfChoices(2, true, false), 8);
  EXPECT_EQ(EmbeddingOfChoices(3, false, true), 0) << "installable ignores both boxes";
}

TEST(FontInfoFilters, NameFieldsKeepLettersDigitsAndSpaces) {
  struct Case {
    std::u16string typed, kept;
    // The filter edits the text in place and returns whether it removed anything.
    bool changed;
  };
  const Case cases[] = {
      {u"My Font 2", u"My Font 2", false},
      {u"My!Font", u"MyFont", true},
      {u"Caf\u00e9_Sans", u"CafSans", true},
  };
  for (const Case& c : cases) {
    std::u16string text = c.typed;
    EXPECT_EQ(FilterFontNameText(text, 0), c.changed);
    EXPECT_EQ(text, c.kept);
  }
}

TEST(FontInfoFilters, PostScriptNamesKeepOneHyphenAndRefuseOtherCharacters) {
  struct Case {
    std::u16string typed;
    // The caret is the offset just past the typed character: 3 in "My_Font-Bold" follows the
    // underscore at offset 2.
    int caret;
    std::u16string kept;
  };
  const Case cases[] = {
      {u"My_Font-Bold", 3, u"MyFont-Bold"},     // an underscore typed is removed
      {u"MyFont--Bold", 7, u"MyFont-Bold"},     // a hyphen typed before the existing one is refused
      {u"My-Font-Bold", 3, u"MyFont-Bold"},     // the hyphen after the caret wins
      {u"My-Font-Bold", 12, u"My-FontBold"},    // no hyphen after the caret: the first one stays
      {u"My Font", 3, u"MyFont"},
      {u"My_Font", -1, u"My_Font"},             // no caret: nothing is done
  };
  for (const Case& c : cases) {
    std::u16string text = c.typed;
    FilterPostScriptNameText(text, c.caret);
    EXPECT_EQ(text, c.kept) << std::string(c.typed.begin(), c.typed.end());
  }
}

TEST(FontInfoFamily, AnEmptyFamilyIsFilledWithTheFirstFreeUntitledName) {
  std::set<std::string> open;
  // The set is captured by reference, so each assignment to it below changes what the next call
  // finds in use.
  auto in_use = [&](const std::string& name) { return open.count(name) != 0; };
  EXPECT_EQ(SubstituteFamilyName("Untitled", "Sans", in_use), "Untitled");
  open = {"Untitled"};
  EXPECT_EQ(SubstituteFamilyName("Untitled", "Sans", in_use), "Untitled 2");
  open = {"Untitled", "Untitled 2"};
  EXPECT_EQ(SubstituteFamilyName("Untitled", "Sans", in_use), "Untitled 3");
  // "Untitled" is still in the set here, so the font's own name must be accepted before the in-use
  // test; otherwise the font would be renumbered because of itself.
  EXPECT_EQ(SubstituteFamilyName("Untitled", "Untitled", in_use), "Untitled") << "the font's own name comes back";
}

TEST(FontInfoValidation, TheCorrectedFieldShownFollowsThePriorityOrder) {
  struct Case {
    std::vector<int16_t> corrected;
    int16_t shown;
  };
  // Neither list order nor item number decides: 400 beats both 300 and 304, and 316 beats 304. An
  // empty list returns the second argument.
  const Case cases[] = {
      {{300, 508}, 508}, {{300, 506}, 506}, {{300, 400, 304}, 400}, {{304, 316, 300}, 316},
      {{326, 300}, 326}, {{300}, 300},      {{}, 6200},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstFieldToShow(c.corrected, 6200), c.shown);
  EXPECT_EQ(PageOfItem(6211), 1);
  EXPECT_EQ(PageOfItem(300), 2);
  EXPECT_EQ(PageOfItem(400), 3);
  EXPECT_EQ(PageOfItem(508), 4);
}

TEST(FontInfoValidation, RangesCoverEveryCheckedField) {
  struct Case {
    int16_t item;
    int32_t minimum, maximum;
  };
  const Case cases[] = {{300, 100, 8000}, {304, 100, 8000}, {306, -8000, 8000}, {314, 0, 8000},
                        {320, -2000, 2000}, {400, 256, 32767}, {506, 1, 65534}, {508, 0, 999}};
  for (const Case& c : cases) {
    // Without this flag an item missing from the table would skip both comparisons and pass. The
    // loop has no break, so a duplicate entry must agree too.
    bool found = false;
    for (const FontInfoRange& r : FontInfoRanges()) {
      if (r.item != c.item) continue;
      found = true;
      EXPECT_EQ(r.minimum, c.minimum) << c.item;
      EXPECT_EQ(r.maximum, c.maximum) << c.item;
    }
    EXPECT_TRUE(found) << c.item;
  }
}

// A kind's items live in section 0x20000 plus the kind, and its state is read back from them: no
// items is 1, the not-recommended code is 2, and stored values give 3.
TEST(FontRecommendations, StatesValuesAndTextsAreKeptAsLicenceItems) {
  auto document = epar::Document::newDocument(1);
  epar::Document* d = document.get();
  EXPECT_EQ(RecommendationState(d, 2), 1);
  // False does not mean failure: the state is stored, as the next checks show, and the result only
  // tells whether limits may follow.
  EXPECT_FALSE(SetRecommendationState(d, 2, 2)) << "not recommended takes no limits";
  ASSERT_EQ(d->sectionList(0x20002).size(), 1u);
  EXPECT_EQ(d->sectionList(0x20002)[0]->value1(), kNotRecommendedCode);
  EXPECT_EQ(RecommendationState(d, 2), 2);

  EXPECT_TRUE(SetRecommendationState(d, 8, 3));
  SetRecommendationValue(d, 8, 10, -10 << 16);
  SetRecommendationValue(d, 8, 9, 50 << 16);
  EXPECT_EQ(RecommendationState(d, 8), 3);
  // The two values are the section's only items; state 3 leaves no marker of its own beside them.
  EXPECT_EQ(d->sectionList(0x20008).size(), 2u);
  EXPECT_EQ(GetRecommendationValue(d, 8, 10).value, -10 << 16);
  EXPECT_EQ(GetRecommendationValue(d, 8, 9).value, 50 << 16);
  // Zero can also be a stored value, so callers need the found flag to tell it from an absent one.
  const RecommendationValue absent = GetRecommendationValue(d, 9, 12);
  EXPECT_FALSE(absent.found);
  EXPECT_EQ(absent.value, 0) << "an absent number reads as its range's minimum";
  EXPECT_EQ(absent.maximum, 90 << 16);

  EXPECT_TRUE(SetRecommendationState(d, 3, 3));
  SetRecommendationText(d, 3, 4, "round");
  EXPECT_EQ(GetRecommendationText(d, 3, 4), "round");

  // State 1 is kept as an empty section, so the limits stored under codes 9 and 10 are lost with
  // it.
  SetRecommendationState(d, 8, 1);
  EXPECT_TRUE(d->sectionList(0x20008).empty()) << "no recommendation removes the kind's items";
  EXPECT_EQ(RecommendationState(d, 8), 1);
}

TEST(FontRecommendations, TheUnkernThresholdRangeIsItsOwnValueCodes) {
  // The range depends on the value code as well as the kind. Bounds are 16.16 fixed point, so 32
  // to 34 is 2097152 to 2228224.
  const RecommendationValue range = RecommendationRange(16, kUnkernBelowCode);
  EXPECT_EQ(range.minimum, 32 << 16);
  EXPECT_EQ(range.maximum, 34 << 16);
}

}  // namespace
}  // namespace fontwindow
