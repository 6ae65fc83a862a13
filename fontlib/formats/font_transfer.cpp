/*
 * Supplies the neutral behaviour a receiver inherits for the operations it does not override, so a
 * sender can call the full sequence on any receiver. Data handed over is dropped, except that
 * SetFeatureFile keeps a copy of its path and AddContour breaks a contour into single drawing
 * calls. Questions to the receiver are answered with true, so the transfer goes on, apart from
 * GetInstanceWeights, which answers false. The object owns two heap buffers, the feature file path
 * and the scratch text that ToUtf8 returns, and frees both when it is destroyed.
 */
#include "fontlib/formats/font_transfer.h"

#include <cstring>
#include <string>
#include <string_view>

#include "bytes/utf.h"

namespace fontlib {

// The 512 bytes must agree with the initial scratchCapacity_ in the header, which ToUtf8 trusts
// when it decides whether to grow.
zt2qlm_transfer::zt2qlm_transfer() : scratch_(new char[512]) { scratch_[0] = 0; }

zt2qlm_transfer::~zt2qlm_transfer() {
  delete[] scratch_;
  delete[] featureFile_;
}

FONT* zt2qlm_transfer::GetFont() { return nullptr; }
bool zt2qlm_transfer::FontComplete(FONT*) { return true; }
bool zt2qlm_transfer::BeginFileKind(int32_t) { return true; }
void zt2qlm_transfer::ListFonts(int32_t, const char*) {}
bool zt2qlm_transfer::WantsFont(int32_t) { return true; }
void zt2qlm_transfer::NewFont(const char*) {}
void zt2qlm_transfer::EndFont() {}
void zt2qlm_transfer::SetName(int32_t, const char*) {}
void zt2qlm_transfer::AddNameRecord(int32_t, const char16_t*, int32_t) {}
void zt2qlm_transfer::SetValue(int32_t, double) {}
void zt2qlm_transfer::SetIntValue(int32_t, int32_t) {}
void zt2qlm_transfer::SetFlag(int32_t, int32_t) {}

// A null path clears the stored one, and GetFeatureFile then gives null.
void zt2qlm_transfer::SetFeatureFile(const char* path) {
  delete[] featureFile_;
  featureFile_ = nullptr;
  if (!path) return;
  size_t n = std::strlen(path);
  featureFile_ = new char[n + 1];
  std::memcpy(featureFile_, path, n + 1);
}

void zt2qlm_transfer::Reserved14(int32_t) {}
void zt2qlm_transfer::AddFeature(const char*, const char*) {}
void zt2qlm_transfer::Reserved16(int32_t) {}
void zt2qlm_transfer::Reserved17(int32_t) {}
void zt2qlm_transfer::Reserved18(int32_t) {}
void zt2qlm_transfer::Reserved19(int32_t) {}
void zt2qlm_transfer::AddNameValueText(const char*) {}
void zt2qlm_transfer::SetEncodingId(int32_t) {}
void zt2qlm_transfer::SetEncoding(int32_t, const char*) {}
bool zt2qlm_transfer::ReserveGlyphs(int32_t) { return true; }
void zt2qlm_transfer::BeginGlyph(const char*, const uint32_t*, int32_t, int32_t, int32_t, int32_t, bool) {}
void zt2qlm_transfer::EndGlyph() {}
void zt2qlm_transfer::BeginBackground() {}
void zt2qlm_transfer::AnnounceGlyphIndex(int32_t) {}
void zt2qlm_transfer::MoveTo(int32_t, int32_t, bool) {}
void zt2qlm_transfer::LineTo(int32_t, int32_t) {}
void zt2qlm_transfer::CurveTo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void zt2qlm_transfer::EndOutline() {}
void zt2qlm_transfer::AddHorizontalStem(int32_t, int32_t) {}
void zt2qlm_transfer::AddVerticalStem(int32_t, int32_t) {}
void zt2qlm_transfer::AddHintReplacement(int32_t, int32_t) {}
void zt2qlm_transfer::AddHorizontalGuide(int32_t) {}
void zt2qlm_transfer::AddVerticalGuide(int32_t) {}
void zt2qlm_transfer::SetBackgroundImage(const TRANSFER_IMAGE&, int32_t, int32_t, int32_t, int32_t) {}
void zt2qlm_transfer::AddBitmap(const TRANSFER_IMAGE&, int32_t, int32_t, int32_t, int32_t) {}
void zt2qlm_transfer::AddComponentByName(const char*, int32_t, int32_t, double, double) {}
void zt2qlm_transfer::AddComponent(int32_t, int32_t, int32_t, double, double) {}
void zt2qlm_transfer::AddKerningPairByName(const char*, const char*, int32_t) {}
void zt2qlm_transfer::AddKerningPair(int32_t, int32_t, int32_t) {}
void zt2qlm_transfer::AddVerticalKerningPairByName(const char*, const char*, int32_t) {}
void zt2qlm_transfer::AddVerticalKerningPair(int32_t, int32_t, int32_t) {}
void zt2qlm_transfer::AddAxis(const char*, double, double) {}
void zt2qlm_transfer::SetDesignWeights(const double*) {}
// False also means that the weights array has been left unwritten.
bool zt2qlm_transfer::GetInstanceWeights(double*) { return false; }

// The calls are virtual, so a receiver that overrides only the single steps still gets the
// contour. xy carries no length of its own: a move, a line and a curve together use 2 + 2 + 6 = 10
// values. EndOutline is left to the sender.
void zt2qlm_transfer::AddContour(const TransferStep* steps, int32_t count, const int32_t* xy) {
  for (int32_t i = 0; i < count; ++i) {
    switch (steps[i]) {
      case TransferStep::kMove:
      case TransferStep::kMarkedMove:
        MoveTo(xy[0], xy[1], steps[i] == TransferStep::kMarkedMove);
        xy += 2;
        break;
      case TransferStep::kLine:
        LineTo(xy[0], xy[1]);
        xy += 2;
        break;
      case TransferStep::kCurve:
        CurveTo(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5]);
        xy += 6;
        break;
    }
  }
}

const char* zt2qlm_transfer::ToUtf8(const char16_t* text, int32_t length) {
  if (!text) return nullptr;
  size_t units = 0;
  while (text[units] != 0) ++units;
  int64_t sizing = length < 0 ? static_cast<int64_t>(units) : length;
  int64_t needed = sizing * 4 + 4;
  // A length of 127 needs 127 * 4 + 4 = 512 bytes and keeps the first buffer; 128 needs 516 and
  // gets one of 580. The buffer never shrinks.
  if (scratchCapacity_ < needed) {
    int64_t grown = sizing * 4 + 68;
    delete[] scratch_;
    scratch_ = new char[static_cast<size_t>(grown)];
    scratchCapacity_ = static_cast<int32_t>(grown);
  }
  // Emptied first, so that a text failing the size check below comes back as an empty string
  // instead of the previous result.
  scratch_[0] = 0;
  // The conversion takes the text up to its terminator whatever length says, so too small a length
  // can leave the buffer short: 600 ASCII units sent with length 0 need 601 bytes and do not fit
  // in 512.
  std::string utf8 = bytes::Utf16ToUtf8(std::u16string_view(text, units));
  if (utf8.size() + 1 <= static_cast<size_t>(scratchCapacity_)) std::memcpy(scratch_, utf8.c_str(), utf8.size() + 1);
  return scratch_;
}

}  // namespace fontlib
