// Suitcases from arbitrary bytes: a MacBinary file opened as a suitcase must load its
// families or refuse the file without reading outside the data; the collected outline fonts,
// the outline-file search (which must never leave the suitcase's folder), the splitting of
// style families and the writing of the families must all run on whatever was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mac/fond.h"
#include "mac/win_suitcase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/quill_suitcase_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  const std::string path = folder + "/suitcase.bin";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    std::abort();
  }

  mac::CWinSuitcase suitcase(path, mac::kSuitcaseReadMode);
  if (suitcase.Status() == 0) {
    suitcase.CollectFonts();
    for (std::int16_t i = 0; i < suitcase.CountOutlineFonts(); ++i) {
      const std::string name = mac::AbbreviateFontFileName(suitcase.GetOutlineFont(i)->fontName, true);
      if (!mac::IsSafeOutlineFileName(name) && suitcase.FindOutlineFile(name) != 0) std::abort();
    }
    mac::CWinSuitcase copy(suitcase);
    copy.SplitStyleFamilies(true);
    mac::CResourceFork destination;
    const std::int32_t file = suitcase.AddFork(&destination);
    suitcase.WriteFamilies(file, true);
  }
  std::remove(path.c_str());
  return 0;
}
