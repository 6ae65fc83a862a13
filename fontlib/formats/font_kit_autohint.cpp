#include "fontlib/formats/font_kit_autohint.h"

#include "fontlib/font/auto_hint_driver.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/glyph/autohint.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/hint_groups.h"

namespace fontlib {

namespace {

constexpr uint32_t kAnyStemsOrLinks =
    kPartHorizontalStems | kPartVerticalStems | kPartHorizontalLinks | kPartVerticalLinks;
// The kit engine; bits 0x04 and 0x08 mark the font-wide driver.
constexpr int32_t kWholeFontKit = 1 | 0x04 | 0x08;
const char16_t kCaption[] = u"Autohinting font...";

}  // namespace

void AutohintFontWithKit(FONT* font, bool horizontalOnly, FONT::ProgressCallback progress,
                         std::string* missing) {
  if (font == nullptr) return;
  if (font->info.blueValuesCount == 0 && font->info.otherBluesCount == 0)
    font->MeasureAlignmentZones();
  // The kit gives one direction a run. With the alternate switch only horizontal stems are
  // taken; otherwise a second run on a copy adds the horizontal stems to the vertical ones,
  // which the kit's single run would lose.
  CAutoHint first(horizontalOnly ? kWholeFontKit | kAutoHintHorizontal : kWholeFontKit, font);
  CAutoHint across(kWholeFontKit | kAutoHintHorizontal, font);
  const int32_t count = font->GlyphCount();
  if (progress != nullptr) {
    progress(11, reinterpret_cast<intptr_t>(kCaption));
    const int32_t range[2] = {0, count};
    progress(2, reinterpret_cast<intptr_t>(range));
  }
  for (int32_t i = 0; i < font->GlyphCount(); ++i) {
    if (i % 10 == 0 && progress != nullptr && progress(1, i) != 0) break;
    GLYPH* glyph = font->GetGlyph(i);
    if (glyph == nullptr || glyph->nodeCount > kMostAutohintNodes) continue;
    if (glyph->nodeCount == 0) {
      delete glyph->hints;
      glyph->hints = nullptr;
      continue;
    }
    if (!glyph->HasParts(kAnyStemsOrLinks) && first.HintGlyph(0, glyph) == 0 && !horizontalOnly) {
      GLYPH copy(glyph->masters);
      copy.Assign(glyph);
      if (across.HintGlyph(0, &copy) == 0 && copy.hints != nullptr && glyph->hints != nullptr) {
        const HINTS_STEMS* stems = copy.hints->Stems(kHorizontal);
        for (int32_t k = 0; k < stems->count; ++k)
          glyph->hints->AddStemOnce(kHorizontal, stems->Get(k));
        BuildHintReplacement(glyph);
      }
    }
    if (HasConflictingHints(glyph)) BuildHintReplacement(glyph);
    if (!first.Missing().empty()) break;  // the kit cannot run: nothing more to try
  }
  if (missing != nullptr) *missing = first.Missing();
  if (!first.Missing().empty() && progress != nullptr)
    progress(kT1ProgressKitMissing, reinterpret_cast<intptr_t>(first.Missing().c_str()));
  if (font->info.stemSnapHCount == 0 && font->info.stemSnapVCount == 0)
    font->Autohint(0, 2, 2, 0, progress);
}

}  // namespace fontlib
