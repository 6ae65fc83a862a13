/*
 * Reads a metrics file's kerning by handing the reader a scratch font and keeping only the kerning
 * dictionary it fills. The reader's failures are caught first, so that the scratch font is
 * released before anything is raised to the caller.
 */
#include "app/metrics/kern_pairs_file.h"

#include "app/fontio/metrics_file.h"
#include "app/fontio/pfm_read.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"

namespace app::metrics {

ObjRef ReadKernPairsFile(ObjRef font, const std::string& path) {
  const ObjRef scratch = Retain(NewTagDict());
  PutReal(scratch, kTagEm, 0, TagReal(font, kTagEm));
  PutLong(scratch, kTagMaxChars, 0, TagLong(font, kTagMaxChars));
  if (const ObjRef encoding = TagObjectIfKnown(font, kTagEncoding)) PutObject(scratch, kTagEncoding, kTagHandOver, encoding);
  PutObject(scratch, kTagKernPairs, kTagHandOver, NewKerning());
  bool read = false;
  // Stays 1 unless the handler sees code 0, the user's cancel; other failures just leave `read`
  // false and end as 12050.
  int16_t cancelled = 1;
  TryWithFrame([&] { read = fontio::ReadMetricsFile(scratch, path, fontio::kMetricsKerning); },
               [&](int16_t code, int32_t) {
                 if (code == 0) cancelled = 0;
               });
  const ObjRef pairs = TagObjectIfKnown(scratch, kTagKernPairs);
  const bool has_pairs = read && pairs != kNullObject && DictGetCount(pairs) > 0;
  // Retained before the scratch font goes, because that release may drop its hold on the
  // dictionary.
  if (has_pairs) Retain(pairs);
  Release(scratch);
  if (cancelled == 0) Failure(0, 0);
  if (!has_pairs) {
    // The failure's own reason says what went wrong; the explanation names the file.
    FailWithExplanation(kErrNoKerningPairs, 0, "The pairs file was \"" + path + "\"; nothing was changed.");
  }
  return pairs;
}

}  // namespace app::metrics
