#include "app/metrics/auto_kern_run.h"

#include "app/metrics/kern_pairs_file.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/font_document.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

constexpr int16_t kAutoKernCommand = 0;

Fixed WeightOf(int16_t technique, Fixed percent) {
  const Fixed value = technique == 1 ? 0 : technique == 2 ? (20 << 16) : percent;
  return FixedDivide(value, 100 << 16);
}

// A copy of the font's pairs for the engine to work on.
ObjRef CopyOfPairs(ObjRef font) {
  const ObjRef copy = NewKerning();
  if (const ObjRef pairs = TagObjectIfKnown(font, kTagKernPairs)) {
    std::vector<KerningEntry> entries;
    PairForAll(
        pairs,
        [](int16_t l, uint16_t r, Fixed v, void* data, ObjRef) {
          static_cast<std::vector<KerningEntry>*>(data)->push_back({KerningKey(l, r), v});
        },
        &entries, false);
    for (const KerningEntry& e : entries) PutPair(copy, PairKeyLeft(e.key), PairKeyRight(e.key), e.amount);
  }
  return copy;
}

}  // namespace

Fixed EmFraction(Fixed em, int32_t n) { return static_cast<Fixed>(int64_t{em} * n / 500); }

AutoKernSettings EffectiveAutoKernSettings(const AutoKernSettings& record) {
  if (record.mode != 5) return record;
  AutoKernSettings easy;
  easy.spacing = record.spacing;
  easy.pair_limit = record.pair_limit;
  easy.limit_choice = record.limit_choice;
  easy.keep_existing = record.keep_existing;
  return easy;
}

void AutoKernJobSetup(AutoKernJob& job, const AutoKernSettings& s) {
  job.cache_zones = s.speed == 1;
  job.keep_existing = s.keep_existing != 0;
  job.target = EmFraction(job.em, s.spacing);
  job.pair_limit = s.pair_limit;
  job.threshold = InternalToFontUnits(s.threshold);
  job.skip_numeral_pairs = s.numerals != 0;
  job.spacing = false;
  job.limit_on = s.limit_choice == 10;
  job.skip_lower_upper = s.no_lower_upper != 0;
  job.weight = WeightOf(s.technique, s.weight_percent);
  job.may_tighten = s.direction != 1;
  job.may_loosen = s.direction != 2;
  job.select_largest = job.common_first = job.limit_on;
  // Each choice does what its label says: "Any" neither, "Most common pairs first" the
  // common pairs, "Largest pairs first" the largest values, "Most common then largest" (and
  // the default past the list, which shows it) both.
  if (job.limit_on) {
    job.common_first = s.first_pairs != 1 && s.first_pairs != 3;
    job.select_largest = s.first_pairs != 1 && s.first_pairs != 2;
  }
}

bool AutoKernFont(ObjRef font, ObjRef manager, const AutoKernSettings& record, AutoKernJob& job,
                  const std::string& pairs_file) {
  const AutoKernSettings s = EffectiveAutoKernSettings(record);
  AutoKernJobSetup(job, s);
  const ObjRef before = TagObjectIfKnown(font, kTagKernPairs);
  if (job.limit_on && before != kNullObject && DictGetCount(before) > job.pair_limit) return false;
  // The pairs of a file are measured in place of the lists; a file without pairs stops the
  // run before anything changes.
  const ObjRef file_pairs = s.source == 22 && !pairs_file.empty() ? ReadKernPairsFile(font, pairs_file) : kNullObject;
  const ObjRef pairs = Retain(CopyOfPairs(font));
  job.pairs = pairs;
  job.file_pairs = file_pairs;
  const auto forget_file = [&] {
    job.file_pairs = kNullObject;
    if (file_pairs != kNullObject) Release(file_pairs);
  };
  WithCleanupOnFailure(
      [&] {
        KernGlyphLists(job, static_cast<GlyphListKind>(s.first_list - 26), s.first_text,
                       static_cast<GlyphListKind>(s.second_list - 32), s.second_text);
      },
      [&] {
        job.pairs = before;
        Release(pairs);
        forget_file();
      });
  job.pairs = before;
  forget_file();
  // One step the user can undo: the font's pairs are replaced by the kerned copy.
  const ObjRef command = app::undo::NewCommand(kClassTDictCmd, manager, kAutoKernCommand);
  app::undo::TDCPutObj(command, font, kTagKernPairs, kTagHandOver, pairs);
  app::undo::TDCDictChanged(command, font, kTagKernPairs);
  Release(pairs);
  WithCleanupOnFailure([&] { Send(manager, kMsgDMPerformCommand, command); }, [&] { SendFree(command); });
  if (const ObjRef document = TagObjectIfKnown(font, kTagDocument)) DocMakeDirty(document, true);
  return true;
}

}  // namespace app::metrics
