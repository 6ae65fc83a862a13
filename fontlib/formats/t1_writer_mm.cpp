// The Multiple Master parts of the library's Type 1 writer that sit beside the ordinary
// program: the blend Subrs and the OtherSubrs that blend.
#include "fontlib/formats/t1_mm_procedures.h"
#include "fontlib/formats/t1_writer.h"

namespace fontlib {
namespace {

constexpr int32_t kFirstBlendOtherSubr = 14;
constexpr int32_t kBlendValueCounts[] = {1, 2, 3, 4, 6};

}  // namespace

void T1ESTREAM::BuildBlendSubrs() {
  const int32_t count = MMBlendSubrCount(masters_);
  for (int32_t j = 0; j < count; ++j) {
    const int32_t k = kBlendValueCounts[j];
    CHARSTRING_BUFFER cs;
    cs.WriteLenIV(kT1LenIV);
    cs.WriteNumber(k * masters_);
    cs.WriteNumber(kFirstBlendOtherSubr + j);
    cs.WriteOperator(kCsCallothersubr);
    for (int32_t i = 0; i < k; ++i) cs.WriteOperator(kCsPop);
    cs.WriteOperator(kCsReturn);
    std::vector<uint8_t> data = cs.Detach();
    EncryptCharString(data.data(), data.size());
    subrs_.push_back({static_cast<int32_t>(subrs_.size()), std::move(data)});
  }
}

void T1ESTREAM::WriteMMOtherSubrs() {
  WriteToken("end", true);
  WriteSection(Type1Text::OtherSubrsComment);
  const auto lines = Type1TextLines(Type1Text::HintReplacementOtherSubrs);
  WriteLines(Type1Text::HintReplacementOtherSubrs, 0, lines.size() - 2);
  WriteToken("{ } { } { } { } { } { } { } { } { } { }", true);
  for (const std::string& line : MMBlendOtherSubrs(masters_)) WriteToken(line, true);
  WriteLines(Type1Text::HintReplacementOtherSubrs, lines.size() - 1, lines.size() - 1);
}

}  // namespace fontlib
