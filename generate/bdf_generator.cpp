#include "generate/bdf_generator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "bytes/hex_text.h"
#include "bytes/safe_replace.h"
#include "generate/template_fields.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/document/encodings.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/list_templates.h"
#include "model/document/output_names.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "model/bitmaps/bitmap_object.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/fixed.h"
#include "ui/framework/dialogs/number_fields.h"

namespace generate {
namespace {

using bitmaps::GlyphRect;
using bitmaps::kWhole;

constexpr int16_t kBdfEncodingSlot = 1000;
constexpr int16_t kDefaultEncodingSlot = -1;
constexpr int kLineFeedLineEnds = 2;  // a line feed

// What one file's fields read.
struct BDFState {
  ObjRef font = kNullObject, strike = kNullObject;
  GlyphRect box = bitmaps::kEmptyBounds;
  int32_t count = 0;
  int32_t code = 0;
  ObjRef character = kNullObject;
};

void Write(MStream& stream, std::string_view text) {
  int32_t n = int32_t(text.size());
  MStreamWrite(stream, &n, text.data());
  if (n != int32_t(text.size())) Failure(kErrShortWrite, 0);
}

// A line end inside a field, as the template's own items end.
std::string LineEnd() { return TranslateLineEnds("\r"); }

// A text as the body of a BDF string property: quotes doubled, line breaks made spaces.
std::string QuotedBody(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else if (c == '\r' || c == '\n') out += ' ';
    else out += c;
  }
  return out;
}

std::string GlyphName(int32_t code) {
  const ObjRef name = EncodingNameOfCode(kBdfEncodingSlot, code);
  return name != kNullObject ? std::string(MStrView(name)) : ".notdef";
}

// The rows of the character's inked pixels, top row first, each byte "%02x".
std::string Rows(ObjRef character) {
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  if (bits == kNullObject) return "";
  const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(bits);
  std::string out;
  const int columns = pixels.Columns();
  for (int r = 0; r < pixels.Rows(); ++r) {
    const uint8_t* row = pixels.Row(r);
    for (int c = 0; c < columns; c += 8) bytes::AppendHexByte(out, row[c / 8], bytes::HexCase::kLower);
    out += LineEnd();
  }
  return out;
}

// The font's name made a name token (the FONT line and the file names).
std::string NameToken(ObjRef font) {
  const ObjRef name = TagObjectIfKnown(font, kTagName);
  std::string token(name != kNullObject ? MStrView(name) : "");
  ui::framework::MakeNameToken(token);
  return token;
}

size_t CharField(MStream& stream, void*, int32_t field, std::string_view, void* user) {
  auto& s = *static_cast<BDFState*>(user);
  const int32_t code = s.code;
  switch (field) {
    case 0: Write(stream, GlyphName(code)); break;
    case 1: {
      const std::string name = GlyphName(code);
      int32_t value = code;
      if (name != ".notdef") value = EncodingCodeOfName(FindMName(kClassMName, name), kDefaultEncodingSlot);
      Write(stream, std::to_string(value));
      break;
    }
    case 2: {
      const ObjRef outline = FontGetChar(s.font, code, nullptr, false);
      const int32_t em = TagLong(s.font, kTagEm);
      long width = 0;
      if (outline != kNullObject && em > 0) width = std::lround(FixedToDouble(TagReal(outline, kTagWidth)) * 1000.0 / em);
      Write(stream, std::to_string(width) + " 0");
      break;
    }
    case 3: Write(stream, std::to_string(FixedRound(TagReal(s.character, kTagWidth))) + " 0"); break;
    case 4: Write(stream, FormatBDFBox(bitmaps::OuterBox(bitmaps::CharInkBox(s.character, false)))); break;
    case 5: Write(stream, Rows(s.character)); break;
    default: break;
  }
  return 0;
}

size_t FontField(MStream& stream, void*, int32_t field, std::string_view, void* user) {
  auto& s = *static_cast<BDFState*>(user);
  switch (field) {
    case 0: Write(stream, NameToken(s.font)); break;
    case 1: Write(stream, std::to_string(TagLong(s.strike, kTagEm)) + " 75 75"); break;
    case 2: Write(stream, FormatBDFBox(s.box)); break;
    case 3: {
      const ObjRef notice = TagObjectIfKnown(s.font, kTagNotice);
      // The strike's extents too: readers need them to place the lines of text.
      Write(stream, "3" + LineEnd() + "FONT_ASCENT " + std::to_string(TagLong(s.strike, kTagMaxAscent)) + LineEnd() +
                        "FONT_DESCENT " + std::to_string(TagLong(s.strike, kTagMaxDescent)) + LineEnd() +
                        "Copyright \"" + QuotedBody(notice != kNullObject ? MStrView(notice) : "") + "\"");
      break;
    }
    case 4:
      Write(stream, std::to_string(s.count) + LineEnd());
      bitmaps::ForEachStrikeChar(s.strike, [&](int32_t code, ObjRef ch) {
        s.code = code;
        s.character = ch;
        StreamWriteListTemplate(stream, nullptr, "BDFCharStrings", CharField, &s);
      });
      break;
    default: break;
  }
  return 0;
}

intptr_t BdfGenerateFontMethod(uint32_t, MessageArgs a) {
  const auto* sizes = a.Ptr<const std::vector<int16_t>>(1);
  BDFGenerateFont(a.Obj(0), *sizes, *a.Ptr<const std::string>(2));
  return 0;
}

intptr_t BdfFontWriteMethod(uint32_t, MessageArgs a) {
  const std::string text = BDFStrikeText(a.Obj(0), a.Obj(2));
  Write(*a.Ptr<MStream>(1), text);
  return 0;
}

}  // namespace

std::string FormatBDFBox(const GlyphRect& b) {
  if (b.IsEmpty()) return "0 0 0 0";
  return std::to_string(FixedRound(b.right - b.left)) + " " + std::to_string(FixedRound(b.top - b.bottom)) + " " +
         std::to_string(FixedRound(b.left)) + " " + std::to_string(FixedRound(b.bottom));
}

std::string BDFStrikeText(ObjRef font, ObjRef strike) {
  BDFState s;
  s.font = font;
  s.strike = strike;
  bitmaps::ForEachStrikeChar(strike, [&](int32_t, ObjRef ch) {
    s.box = bitmaps::UnionOfBoxes(s.box, bitmaps::OuterBox(bitmaps::CharInkBox(ch, true)));
    ++s.count;
  });
  const int saved_mode = GetLineEndMode();
  SelectLineEndMode(kLineFeedLineEnds);
  auto memory = std::make_shared<HeapStream>();
  WithCleanupOnFailure(
      [&] {
        const EncodingSlotScope slot(TagObjectIfKnown(font, kTagEncoding), kBdfEncodingSlot);
        StreamWriteListTemplate(*memory, nullptr, "BDFFontStrings", FontField, &s);
      },
      [&] { SetLineEndMode(saved_mode); });
  SetLineEndMode(saved_mode);
  const auto bytes = memory->Bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::string> BDFGenerateFont(ObjRef font, const std::vector<int16_t>& sizes, const std::string& folder) {
  std::vector<std::string> written;
  const ObjRef document = TagObject(font, kTagDocument);
  for (int16_t size : sizes) {
    const ObjRef strike = QlmDocGetBMFont(document, kTagBitmapFonts, size, false, kBMFontExact);
    if (strike == kNullObject) continue;
    const std::string path =
        (std::filesystem::path(folder) / (SafeFileComponent(NameToken(font)) + "." + std::to_string(size))).string();
    const std::string text = BDFStrikeText(font, strike);
    int error = 0;
    if (!bytes::ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error)) {
      Failure(kErrShortWrite, error);
    }
    written.push_back(path);
  }
  return written;
}

void InstallBDFGeneratorMethods() {
  DefineMethod(kClassBDFGenerator, kMsgGenerateFont, BdfGenerateFontMethod);
  DefineMethod(kClassBDFGenerator, kMsgFontWrite, BdfFontWriteMethod);
}

}  // namespace generate
