// The fixed-size fields of the font information group of DKF files, as tables: which record
// carries which FONT field, in the order the writer writes them.
#pragma once

#include <cstdint>

#include "fontlib/font/font.h"

namespace fontlib {

// A text record of the font information block.
struct DkfTextField {
  int32_t tag;
  char* FONT_INFO::*member;
};

// A raw integer record: `size` bytes (2 or 4), signed or not; `exact` records must have
// exactly that length when read.
struct DkfIntField {
  int32_t tag;
  int32_t size;
  bool isSigned;
  bool exact;
  int64_t (*get)(const FONT&);
  void (*set)(FONT&, int64_t);
};

struct DkfDoubleField {
  int32_t tag;
  double FONT_INFO::*member;
};

// Texts in writing order, from the description (1038) to the manufacturer (1039); the
// PostScript name (1026) is written first, on its own.
extern const DkfTextField kDkfInfoTexts[];
extern const int32_t kDkfInfoTextCount;
// Texts written after the PANOSE record.
extern const DkfTextField kDkfNameTexts[];
extern const int32_t kDkfNameTextCount;
// Integer records of the information block, then of the blue and snap counts and style.
extern const DkfIntField kDkfInfoInts[];
extern const int32_t kDkfInfoIntCount;
extern const DkfIntField kDkfCountInts[];
extern const int32_t kDkfCountIntCount;
// TrueType information 16-bit records.
extern const DkfIntField kDkfTrueTypeInts[];
extern const int32_t kDkfTrueTypeIntCount;
// Records older files carry and the writer no longer writes.
extern const DkfIntField kDkfOlderInts[];
extern const int32_t kDkfOlderIntCount;
extern const DkfDoubleField kDkfInfoDoubles[];
extern const int32_t kDkfInfoDoubleCount;

// A TrueType information value of the keyed record 1264.
struct DkfKeyedValue {
  uint8_t key;
  int64_t (*get)(const TT_INFO&);
  void (*set)(TT_INFO&, int64_t);
};
extern const DkfKeyedValue kDkfTrueTypeKeys[];
extern const int32_t kDkfTrueTypeKeyCount;

// The 100 per-master font values of record 1536 from a master record, and back.
void MasterToDkfValues(const MASTER_INFO& master, int32_t values[100]);
void DkfValuesToMaster(const int32_t values[100], MASTER_INFO* master);

}  // namespace fontlib
