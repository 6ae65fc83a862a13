// Fuzzes the name reader of sfnt fonts, the description of what is wrong with an sfnt file,
// and the collection header reader behind the read-by-kind entry point.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fontlib/formats/font_transfer.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/sfnt_full_name.h"
#include "fontlib/formats/sfnt_problem.h"

namespace {

class ListingSink : public fontlib::zt2qlm_transfer {
 public:
  void ListFonts(int32_t count, const char* names) override {
    for (int32_t i = 0; i < count; ++i) names += std::char_traits<char>::length(names) + 1;
  }
};

const std::string& CollectionPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/collection-fuzz-XXXXXX";
    const char* folder = mkdtemp(pattern);
    return std::string(folder ? folder : "/tmp") + "/input.ttc";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  for (uint32_t offset : {0u, 12u, size >= 16 ? static_cast<uint32_t>(data[15]) : 0u}) {
    (void)fontlib::ReadSfntFullName(file, offset, 511);
    (void)fontlib::ReadSfntName(file, offset, fontlib::kSfntCopyrightNameId, 16);
    (void)fontlib::HasOnlyCff2Outlines(file, offset);
  }
  (void)fontlib::DescribeSfntProblem(file);
  if (FILE* out = std::fopen(CollectionPath().c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
    ListingSink sink;
    (void)fontlib::ReadFontFileByKind(fontlib::kReadFromPath, CollectionPath().c_str(), 0, nullptr, &sink);
  }
  return 0;
}
