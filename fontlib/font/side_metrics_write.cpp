// Writing the side metrics files of a font beside its Type 1 file.
#include <string>

#include "fontlib/font/afm_file.h"
#include "fontlib/font/font.h"
#include "fontlib/font/font_metrics.h"
#include "fontlib/font/inf_file.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/font/pfm_file.h"
#include "fontlib/font/side_file_names.h"
#include "fontlib/font/side_file_writing.h"
#include "fontlib/glyph/library_helpers.h"

namespace fontlib {
namespace {

// The upper 16 bits of the flags: which files.
constexpr uint32_t kSelectPfm = 0x1, kSelectAfm = 0x2, kSelectSingleMaster = 0x4, kSelectNoInf = 0x8;
constexpr int32_t kMenuNameLimit = 255;
constexpr int32_t kNotCalled = -1;

// The driver's result: the first failure of the writers called, else 0; -1 when none was.
void Record(int32_t* result, int32_t written) {
  if (*result == kNotCalled || *result == 0) *result = written;
}

}  // namespace

int32_t FONT::WriteMetricsFiles(const char* path, uint32_t flags, int32_t master) {
  const uint32_t selector = flags >> 16;
  if (selector == 0) return -1;
  const std::string fontPath = path != nullptr ? path : (info.sourcePath != nullptr ? info.sourcePath : "");
  if (fontPath.empty()) return -1;
  const SIDE_FILE_NAMES names(fontPath);
  const int32_t masters = design != nullptr ? design->Masters() : 1;
  if (masters > 1 && !(selector & kSelectSingleMaster)) {
    if (flags & kSideMacintosh) return WriteAMFM(names.Beside(".amm").c_str(), flags);
    return WriteMMM(names.Beside(".mmm").c_str(), flags);
  }

  std::string menuName = MenuNameOf(info, kMenuNameLimit);
  std::string postScriptName = PostScriptNameOf(info);
  MM_WEIGHTS weights(masters);
  if (master < 0) {
    weights = info.weights;
    weights.masters = masters;
    if (masters > 1) {
      char name[512];
      design->InstanceFontName(name, sizeof name, menuName.c_str(), weights, "_");
      menuName = name;
      design->InstanceFontName(name, sizeof name, postScriptName.c_str(), weights, "_");
      postScriptName = name;
    }
  } else {
    weights.SetSingleMaster(master);
  }
  FONTMETRICS record(this, &weights, 0);
  SetString(&record.info.msMenuName, menuName.c_str());
  SetString(&record.info.fontName, postScriptName.c_str());

  int32_t result = kNotCalled;
  if (selector & kSelectAfm) Record(&result, WriteAfmFile(&record, names.Beside(".afm").c_str(), flags));
  if (!(selector & kSelectNoInf)) Record(&result, WriteInfFile(&record, names.Beside(".inf").c_str(), flags));
  if (selector & kSelectPfm) Record(&result, WritePfmFile(&record, names.Beside(".pfm").c_str(), flags, this));
  return result;
}

}  // namespace fontlib
