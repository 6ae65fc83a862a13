/*
 * Turns the bytes of a font file into a font by running them as a PostScript program and
 * converting the dictionary the program leaves. A stream is collected chunk by chunk, its first
 * bytes are tested, and the whole then goes to a fresh executive that is given a `defaultmatrix`
 * procedure, a starting scale and limits before the unpacked text runs. During that run the token
 * hook sees each token first and notes what it finds in one static state, which is read back after
 * the batch, so two reads must not overlap. The executive has to outlive the conversion.
 */
#include "app/fontio/ps_font_read.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/fontio/pc_font_filter.h"
#include "app/fontio/ps_font_convert.h"
#include "bytes/reader.h"
#include "postscript/executive.h"
#include "postscript/ps_errors.h"
#include "postscript/ps_lexer.h"
#include "postscript/ps_objects.h"
#include "postscript/ps_views.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"

namespace fontio {
namespace {

constexpr int32_t kReadChunk = 1 << 16;
// A font program may perform 4 operations per byte and hold 32 bytes of objects per byte,
// beyond a base for small programs (real fonts need less than an operation per byte).
constexpr int64_t kOperationsBase = 20000;
constexpr int64_t kOperationsPerByte = 4;
constexpr int64_t kMemoryBase = 4 << 20;
// Both limits use the unpacked size: 100,000 bytes of text may perform 420,000 operations and hold
// 7,394,304 bytes.
constexpr int64_t kMemoryPerByte = 32;

GlyphOutlines OutlinesWithoutDialog() {
  PendingService("the \"Choose Glyph Outlines\" dialog 425 (ChooseGlyphOutlines)", "dialogs (ui/platform)");
  return GlyphOutlines::kCancel;
}

GlyphOutlinesDialog& GlyphOutlinesAsker() {
  static GlyphOutlinesDialog dialog = OutlinesWithoutDialog;
  return dialog;
}

// The token hook's state: reset by every read.
struct HookState {
  // Set only by a comment with three finite numbers; otherwise the font dictionary gets no metrics
  // from here.
  bool adl = false;
  int16_t ascent = 0, descent = 0, leading = 0;
  bool skipping = false;
};
HookState& Hook() {
  static HookState state;
  return state;
}

// Clamps before the cast, because converting an out-of-range double to a short is undefined. NaN
// would pass both comparisons, so callers must rule it out.
int16_t TruncToShort(double v) {
  const double t = std::trunc(v);
  return static_cast<int16_t>(t < -32768 ? -32768 : t > 32767 ? 32767 : t);
}

void ReadAdlComment(std::string_view text) {
  size_t i = 6;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  float a = 0, d = 0, l = 0;
  if (std::sscanf(std::string(text.substr(i)).c_str(), "%f %f %f", &a, &d, &l) != 3) return;
  // `%f` also accepts "inf" and "nan", which must not reach the conversion to short.
  if (!std::isfinite(a) || !std::isfinite(d) || !std::isfinite(l)) return;
  HookState& hook = Hook();
  hook.adl = true;
  hook.ascent = TruncToShort(double{a} + 0.5);
  // Rounds the sum and then subtracts the rounded ascent, so the two shorts add up to the rounded
  // total: 750.4 and -250.2 give an ascent of 750, a sum of 500 and a descent of -250.
  hook.descent = static_cast<int16_t>(TruncToShort(double{a} + d + 0.5) - hook.ascent);
  hook.leading = TruncToShort(double{l} + 0.5);
}

// `defaultmatrix` answers the scale of the device whose outlines the user picked, kept in a
// one-element array that the reader changes; a 1200-dpi device until the user is asked.
constexpr const char* kDefaultMatrixProgram =
    "userdict /.defaultscale [0] put "
    "userdict /defaultmatrix { dup 0 .defaultscale 0 get put dup 1 0 put dup 2 0 put "
    "dup 3 .defaultscale 0 get put dup 4 0 put dup 5 0 put } put";

// Changes the array element that `defaultmatrix` reads whenever it runs, so a new scale needs no
// redefinition. The 16.16 value becomes a real: 0x10AAAA gives about 16.667. If the name no longer
// holds a one-element array, nothing is changed.
void SetDefaultScale(ObjRef executive, int32_t scale) {
  const ObjRef name = MakeName(".defaultscale");
  const ObjRef array = Send(UserDict(executive), kMsgMDictKnown, name) != 0
                           ? static_cast<ObjRef>(Send(UserDict(executive), kMsgMDictGet, name))
                           : kNullObject;
  Release(name);
  if (array != kNullObject && IsArrayView(array) && ContainerLength(array) == 1)
    ContainerPut(array, 0, NewXReal(scale / 65536.0));
}

// The font program asks for the device's matrix: the user picks one of its outline sets.
void ChooseOutlineSet(ObjRef executive) {
  const GlyphOutlines choice = GlyphOutlinesAsker()();
  if (choice == GlyphOutlines::kCancel) Failure(kErrNone, kExtraCancel);
  SetDefaultScale(executive, choice == GlyphOutlines::kHighResolution ? kHighResolutionScale : kLowResolutionScale);
}

int TokenHook(PSToken* token, void* context) {
  HookState& hook = Hook();
  const std::string_view text(token->text, static_cast<size_t>(std::max<int16_t>(token->length, 0)));
  if (token->kind == kTokenComment) {
    if (text.substr(0, 6) == "% ADL:") ReadAdlComment(text);
    if (text.substr(0, 10) == "%StemSnapH") hook.skipping = true;
    return 0;
  }
  // Comments were dealt with above, so an ADL comment inside a skipped stretch still counts. The
  // literal that ends the skipping is not dropped itself: it falls through and is executed, so its
  // definition stays whole.
  if (hook.skipping) {
    if (token->kind != kTokenLiteral || (text != "BlueScale" && text != "Subrs")) return 0;
    hook.skipping = false;
  }
  // The question comes before the token is handed on, so the procedure already finds the chosen
  // scale when it runs.
  if (token->kind == kTokenName && text == "defaultmatrix") {
    ChooseOutlineSet(static_cast<XecutiveParams*>(context)->executive);
  }
  return XecutiveHandleToken(token, context);
}

// A TrueType (00 01 00 00) or resource-fork (00 00 01 00) signature.
bool IsOtherSignature(std::span<const uint8_t> file) {
  // Fewer than four bytes match nothing. The two halves are tested independently, so 00 00 00 00
  // also counts as a signature.
  bytes::Reader r(file);
  const uint16_t first = r.U16();
  if (!r.ok() || (first != 0 && first != 1)) return false;
  const uint16_t second = r.U16();
  return r.ok() && (second == 0x100 || second == 0);
}

}  // namespace

void SetGlyphOutlinesDialog(GlyphOutlinesDialog dialog) {
  GlyphOutlinesAsker() = dialog != nullptr ? dialog : OutlinesWithoutDialog;
}

ObjRef XReadFonts(ObjRef executive, std::span<const uint8_t> file) {
  if (IsOtherSignature(file)) return kNullObject;
  // A read that ended in a failure may have left metrics or an open skip behind, which would
  // otherwise affect this file.
  Hook() = HookState{};
  const std::vector<uint8_t> text = PfbData(file);
  XRunText(executive, kDefaultMatrixProgram);
  SetDefaultScale(executive, kHighResolutionScale);
  SetErrorBudget(executive, kFontProgramErrorAllowance);
  // The program's work and storage grow with its bytes.
  SetOperationBudget(executive, kOperationsBase + kOperationsPerByte * static_cast<int64_t>(text.size()));
  SetMemoryBudget(executive, kMemoryBase + kMemoryPerByte * static_cast<int64_t>(text.size()));

  auto memory = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  memory->Write(n, text.data());
  memory->SetPosition(0);
  OwnedRef stream(Retain(NewStreamObject(kClassFilter, std::make_shared<Filter>(memory))));
  XBatch(executive, stream, TokenHook);
  // `My_Font_Name` holds the key of the font, so the inner `get` fetches that key and the outer
  // one looks it up in `FontDirectory`, leaving the font dictionary on the stack to be popped.
  XRunText(executive, "FontDirectory dup /My_Font_Name get get\r");
  OwnedRef dict(XPopObject(executive, kClassOODict));
  const HookState& hook = Hook();
  if (hook.adl) {
    const std::pair<const char*, int16_t> values[] = {{"ascent", hook.ascent}, {"descent", hook.descent}, {"leading", hook.leading}};
    for (const auto& [key, value] : values) {
      OwnedRef literal(Retain(NewXLiteralText(key)));
      Send(dict, kMsgMDictPut, DictKeyOf(literal), NewXInteger(value));
    }
  }
  // `dict` gives up its own reference on return; this extra one is the caller's to release.
  return Retain(dict);
}

ObjRef ReadPostScriptFont(std::span<const uint8_t> file) {
  // The interpreter lives until the font dictionary is converted; then everything the
  // program made is taken apart.
  OwnedRef executive(Retain(NewExecutive(kClassFontXecutive, false)));
  ObjRef font = kNullObject;
  WithCleanupOnFailure(
      [&] {
        // The dictionary reference is dropped at the end of this block, before either teardown of
        // the executive.
        OwnedRef dict(XReadFonts(executive, file));
        if (dict.get() != kNullObject) font = PSFontReadConvertFont(dict);
      },
      [&] { XecutiveTearDown(executive); });
  XecutiveTearDown(executive);
  return font;
}

bool BeginsAsPostScriptFont(std::span<const uint8_t> head) {
  if (BeginsAsPfb(head)) return true;
  return head.size() >= 2 && head[0] == '%' && head[1] == '!';
}

ObjRef PSFontReadFontRead(ObjRef stream) {
  const StreamRef input = AsStream(stream);
  std::vector<uint8_t> file;
  for (;;) {
    const size_t at = file.size();
    file.resize(at + kReadChunk);
    int32_t count = kReadChunk;
    input->Read(count, file.data() + at);
    // Cuts the buffer back to what was delivered, so short reads leave no gap of zero bytes.
    file.resize(at + static_cast<size_t>(std::max(count, 0)));
    if (count <= 0) break;
    // A file whose first bytes are no PostScript font is not read any further.
    if (at == 0 && !BeginsAsPostScriptFont(file)) return kNullObject;
  }
  return ReadPostScriptFont(file);
}

}  // namespace fontio
