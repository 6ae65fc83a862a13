/*
 * Gives the glyphs of a font new advance widths and, where asked, new outline positions, working
 * in passes that each read what the one before wrote. `AutoSpaceFont` drives the passes: centring
 * by ink, measuring pairs into a temporary collection, one width per left glyph, equal digits,
 * blank glyphs and last the metric classes. Each pass writes to the glyphs through a shared
 * `SpacingChanges`, which remembers the first state of a glyph it touches. At the end that record
 * is turned into one command, or used to restore the font after a failure. Values are in the units
 * current at the call.
 */
#include "app/metrics/auto_space_run.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "app/metrics/auto_kern_run.h"
#include "app/metrics/equivalence_propagation.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/kerning.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/bit_array.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace app::metrics {
namespace {

constexpr uint16_t kTagMetEqu = 43;
constexpr Fixed kSlack = 0x1111;  // 1/15

// The glyphs a run changed and what they held before: the run changes them directly (later
// steps read what earlier ones set); at the end they are put back and the changes performed
// as one command, or, after a failure, only put back.
class SpacingChanges {
 public:
  ~SpacingChanges() {
    for (auto& [glyph, before] : before_) Release(before.path);
  }
  // `Note` must come before the write, or the new width would be remembered as the original.
  void SetWidth(ObjRef glyph, Fixed width) {
    Note(glyph);
    PutReal(glyph, kTagWidth, 0, width);
  }
  void MoveOutline(ObjRef glyph, Fixed dx) {
    const ObjRef path = TagObjectIfKnown(glyph, kTagPath);
    // Leaving before `Note` keeps a glyph that is not really moved out of the record.
    if (path == kNullObject || dx == 0) return;
    Note(glyph);
    ObjRef moved = path;
    // Once the glyph holds the copy this test fails, so further moves shift that same copy in
    // place and add up: 10 and then -4 leave it 6 to the right.
    if (path == before_[glyph].path) {  // the first move works on a copy; the original is kept
      moved = static_cast<ObjRef>(Send(path, kMsgClone));
      PutObject(glyph, kTagPath, kTagHandOver, moved);
    }
    XformRecord shift{};
    XformSetTranslate(shift, dx, 0);
    PathTransform(moved, shift);
    Send(glyph, kMsgDictChanged, GetTagNameObject(kTagPath));
  }
  // The record is not emptied here, so a second call writes the same values again. That matters
  // when performing the command fails: `Commit` has already put the glyphs back and the failure
  // handler does so once more.
  void PutBack() {
    for (auto& [glyph, before] : before_) {
      PutReal(glyph, kTagWidth, 0, before.width);
      if (before.path != kNullObject) PutObject(glyph, kTagPath, kTagHandOver, before.path);
      Send(glyph, kMsgDictChanged, GetTagNameObject(kTagPath));
    }
  }
  // Puts every glyph back, then performs the changes as one command; false when none.
  bool Commit(ObjRef manager) {
    struct Now {
      Fixed width;
      ObjRef path;
    };
    std::map<ObjRef, Now> now;
    for (auto& [glyph, before] : before_) {
      const Fixed width = TagReal(glyph, kTagWidth);
      const ObjRef path = TagObjectIfKnown(glyph, kTagPath);
      // A width that went from 500 to 520 and back to 500 counts as no change. Outlines are
      // compared by identity, so a moved copy counts even if its shifts cancel out.
      if (width == before.width && path == before.path) continue;
      // The reference keeps the new outline alive while `PutBack` replaces it in the glyph; it is
      // released once the command has been given the path.
      now[glyph] = {width, Retain(path)};
    }
    // The new values must be gathered before this call and the command performed after it, so that
    // the command meets the glyphs in their old state.
    PutBack();
    if (now.empty()) return false;
    const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, 0);
    for (auto& [glyph, after] : now) {
      app::undo::TDCPutMReal(command, glyph, kTagWidth, 0, after.width);
      if (after.path != before_[glyph].path) app::undo::TDCPutObj(command, glyph, kTagPath, kTagHandOver, after.path);
      app::undo::TDCDictChanged(command, glyph, kTagPath);
      Release(after.path);
    }
    WithCleanupOnFailure([&] { Send(manager, kMsgDMPerformCommand, command); }, [&] { SendFree(command); });
    return true;
  }

 private:
  struct Before {
    Fixed width = 0;
    ObjRef path = kNullObject;  // retained
  };
  void Note(ObjRef glyph) {
    // Only the first call for a glyph records anything; a later one would overwrite the original
    // with values set by the run.
    if (before_.count(glyph) != 0) return;
    before_[glyph] = {TagReal(glyph, kTagWidth), Retain(TagObjectIfKnown(glyph, kTagPath))};
  }
  std::map<ObjRef, Before> before_;
};

Rect BoxOf(ObjRef glyph) {
  Rect box{};
  CharGetBBox(glyph, &box);
  return box;
}

ObjRef Glyph(ObjRef font, int32_t code) { return FontGetChar(font, code, nullptr, false); }

// The glyph's width and place from its own ink: a zone's mean row width and the spacing.
void CenterGlyphByZone(ObjRef glyph, const AutoKernJob& job, const AutoSpaceSettings& s, SpacingChanges& changes) {
  Rect box = BoxOf(glyph);
  if (RectCheckEmpty(box)) return;
  const ObjRef zone = Retain(CharMakeKernZone(glyph));
  KZSmoothEdges(zone);
  const Fixed w = box.right - box.left, m = KZMeanBandWidth(zone);
  Release(zone);
  const Fixed old_width = TagReal(glyph, kTagWidth);
  // The width starts from the ink width, loses a quarter of the difference between it and the mean
  // row width, and gains the spacing. With ink 400 wide, a mean of 300 and a spacing of 50 this
  // gives 400 - 25 + 50 = 425.
  Fixed t = w - ((w - m) >> 2) + EmFraction(job.em, s.spacing);
  if (!s.allow_negative_right) t = std::max(t, w);
  // A change in a direction the job forbids falls back to the old width, even if that is narrower
  // than the ink. The glyph is still centred, now within its old width.
  if ((t > old_width && !job.may_loosen) || (t < old_width && !job.may_tighten)) t = old_width;
  // Half the difference makes both side bearings equal. For ink from 30 to 430 and a width of 425
  // the shift is (425 - 430 - 30) / 2 = -17.5, leaving 12.5 on either side.
  const Fixed shift = (t - box.right - box.left) >> 1;
  if (std::abs(shift) > GetInternalUnitsRatio()) changes.MoveOutline(glyph, shift);
  if (t != old_width) changes.SetWidth(glyph, t);
}

}  // namespace

AutoSpaceSettings EffectiveAutoSpaceSettings(const AutoSpaceSettings& record) {
  // Easy settings keep the default mode 5, so passing the result through again gives the same
  // settings.
  if (record.mode != 5) return record;
  AutoSpaceSettings easy;
  easy.first_list = 10;
  easy.spacing = record.spacing;
  return easy;
}

// `job.em` must be set beforehand, since the target is computed from it, and the font's units must
// be current for the threshold conversion.
void AutoSpaceJobSetup(AutoKernJob& job, const AutoSpaceSettings& s) {
  job.common_first = job.keep_existing = job.limit_on = job.select_largest = false;
  job.skip_lower_upper = true;
  job.spacing = true;
  job.cache_zones = true;
  job.target = EmFraction(job.em, s.spacing);
  job.pair_limit = 100000;
  job.threshold = InternalToFontUnits(s.threshold);
  job.skip_numeral_pairs = s.numerals != 0;
  // Direction 1 only loosens, 2 only tightens, and other values allow both.
  job.may_tighten = s.direction != 1;
  job.may_loosen = s.direction != 2;
  // Technique 1 gives a weight of 0, technique 2 a fixed 20 / 100 = 0.2, and the others use the
  // percentage from the settings, so 35 becomes 0.35.
  const Fixed weight = s.technique == 1 ? 0 : s.technique == 2 ? (20 << 16) : s.weight_percent;
  job.weight = FixedDivide(weight, 100 << 16);
}

Fixed SpaceWidth(ObjRef font) {
  // The width is read from the glyph as it stands, so during a run this is the newly spaced "n":
  // 560 gives 280.
  if (const ObjRef n = Glyph(font, 'n')) return TagReal(n, kTagWidth) / 2;
  if (const ObjRef i = Glyph(font, 'i')) return TagReal(i, kTagWidth);
  return TagReal(font, kTagEm) / 3;
}

Fixed WidthFromPairValues(const std::vector<Fixed>& values, Fixed threshold, Fixed advance, Fixed right,
                          bool allow_negative_right) {
  const ObjRef samples = Retain(NewZTArray());
  for (const Fixed v : values) {
    // Each value enters three times with different marks: with a threshold of 20, a value of -30
    // gives -50, -30 and -10.
    ZTAdd(samples, v - threshold, 2);
    ZTAdd(samples, v, 0);
    ZTAdd(samples, v + threshold, 1);
  }
  ZTSort(samples, 0);
  ZTGetFrequency(samples, threshold);
  ZTSort(samples, 1);
  Fixed change = 0;
  const Fixed width = ZTArrayChooseValue(samples, advance, right, &change, allow_negative_right ? kSlack : 0);
  Release(samples);
  return width;
}

std::map<int32_t, std::vector<Fixed>> PairValuesByLeftGlyph(ObjRef pairs) {
  std::map<int32_t, std::vector<Fixed>> values;
  PairForAll(
      pairs,
      [](int16_t l, uint16_t, Fixed v, void* data, ObjRef) {
        (*static_cast<std::map<int32_t, std::vector<Fixed>>*>(data))[l].push_back(v);
      },
      &values, false);
  // The map is ordered by code, and a glyph with no measured pair has no entry, so the pair pass
  // leaves its width alone.
  return values;
}

bool AutoSpaceFont(ObjRef font, ObjRef manager, const AutoSpaceSettings& record, AutoKernJob& job) {
  const AutoSpaceSettings s = EffectiveAutoSpaceSettings(record);
  AutoSpaceJobSetup(job, s);
  // Both list settings map to the same four kinds: 10 to 13 and 16 to 19 each become 0 to 3.
  const auto first_kind = static_cast<GlyphListKind>(s.first_list - 10);
  const auto second_kind = static_cast<GlyphListKind>(s.second_list - 16);
  const std::vector<int32_t> firsts = GlyphListCodes(job, first_kind, s.first_text);
  SpacingChanges changes;
  const ObjRef collected = Retain(NewKerning());
  const ObjRef font_pairs = job.pairs;
  // The glyphs' change notices during the run mark the document changed; a run that does not
  // complete leaves it as clean as it was.
  const ObjRef document = TagObjectIfKnown(font, kTagDocument);
  // Read before the first glyph is touched, because the run's own notices would hide the earlier
  // state.
  const bool was_dirty = document != kNullObject && DocIsDirty(document);
  bool changed = false;
  WithCleanupOnFailure(
      [&] {
        const auto advance = [&] {
          if (job.progress) job.progress();
        };
        int32_t digits = 0;
        for (const int32_t code : firsts) {
          advance();
          // Centring comes before the measuring so that the pairs are measured with the outlines
          // in their new places.
          if (s.adjust_left) CenterGlyphByZone(Glyph(font, code), job, s, changes);
          if (code >= '0' && code <= '9') ++digits;
        }
        // Every pair is measured into the collection, with no threshold and digits included.
        const Fixed threshold = job.threshold;
        const bool numerals = job.skip_numeral_pairs;
        job.threshold = 0;
        job.skip_numeral_pairs = false;
        job.pairs = collected;
        KernGlyphLists(job, first_kind, s.first_text, second_kind, s.second_text);
        job.pairs = font_pairs;
        // The later passes need the caller's values back: the width choice uses the threshold, and
        // the numerals flag decides whether digits are equalised.
        job.threshold = threshold;
        job.skip_numeral_pairs = numerals;
        // Each left glyph's width from its pair values.
        for (const auto& [code, list] : PairValuesByLeftGlyph(collected)) {
          advance();
          const ObjRef glyph = Glyph(font, code);
          if (glyph == kNullObject) continue;
          Rect box = BoxOf(glyph);
          if (RectCheckEmpty(box)) box = Rect{};
          const Fixed width = TagReal(glyph, kTagWidth);
          const Fixed chosen = WidthFromPairValues(list, job.threshold, width, box.right, s.allow_negative_right != 0);
          if (chosen != width) changes.SetWidth(glyph, chosen);
        }
        // Monospace numerals: every digit of the list takes the widest digit's width.
        if (job.skip_numeral_pairs && digits > 1) {
          // This needs a loop of its own, since no digit can be set before the widest is known.
          // Widths of 500, 540 and 520 make all three 540; a digit with ink from 40 to 480 then
          // moves by (540 - 480 - 40) / 2 = 10.
          Fixed widest = 0;
          for (const int32_t code : firsts) {
            if (code >= '0' && code <= '9') widest = std::max(widest, TagReal(Glyph(font, code), kTagWidth));
          }
          for (const int32_t code : firsts) {
            if (code < '0' || code > '9') continue;
            const ObjRef glyph = Glyph(font, code);
            changes.SetWidth(glyph, widest);
            Rect box = BoxOf(glyph);
            if (RectCheckEmpty(box)) continue;
            const Fixed shift = (widest - box.right - box.left) >> 1;
            if (std::abs(shift) > GetFontUnitsRatio()) changes.MoveOutline(glyph, shift);
          }
        }
        // Glyphs without outline take the space width.
        const Fixed space = SpaceWidth(font);
        for (const int32_t code : firsts) {
          const ObjRef glyph = Glyph(font, code);
          Rect box = BoxOf(glyph);
          if (box.right <= box.left && TagReal(glyph, kTagWidth) != space) changes.SetWidth(glyph, space);
        }
        if (const ObjRef classes = document != kNullObject ? TagObjectIfKnown(document, kTagMetEqu) : kNullObject) {
          // The classes run last, on the final widths, and write through the same record, so their
          // changes belong to the same undo step.
          MetricEquWriter writer;
          writer.move_outline = [&](ObjRef glyph, Fixed dx) { changes.MoveOutline(glyph, dx); };
          writer.set_width = [&](ObjRef glyph, Fixed width) { changes.SetWidth(glyph, width); };
          ApplyMetricEquivalences(classes, font, manager, -1, writer);
        }
        changed = changes.Commit(manager);
      },
      [&] {
        job.pairs = font_pairs;
        changes.PutBack();
        Release(collected);
        // This must follow `PutBack`, whose notices would mark the document changed again.
        if (document != kNullObject && !was_dirty) DocMakeDirty(document, false);
      });
  Release(collected);
  // If the passes cancelled out and no command was performed, a document that was clean before is
  // set back to clean.
  if (document != kNullObject) DocMakeDirty(document, changed || was_dirty);
  return changed;
}

}  // namespace app::metrics
