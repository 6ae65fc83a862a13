/*
 * Writes the PostScript of three print sheets into a stream: a user's PostScript file, a key map
 * and a full-page glyph. A sheet is a prologue, a header procedure built from insets, a body and a
 * trailer, in that order, because the body relies on what the prologue puts in place. Codes below
 * 256 are shown as single bytes in the downloaded font TestFont, and higher ones are drawn from
 * their glyphs. The shared generation context carries options, the glyph and a counter between
 * these steps.
 */
#include "generate/print_sample_ps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "generate/generation_context.h"
#include "generate/print_job_state.h"
#include "generate/ps_path_writer.h"
#include "generate/template_fields.h"
#include "generate/type3_font_writer.h"
#include "model/document/encodings.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/list_templates.h"
#include "model/document/list_text.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/io/stream.h"
#include "runtime/io/text_stream.h"
#include "runtime/numeric/em_units.h"
#include "ui/framework/canvas/text_helpers.h"

namespace generate {
namespace {

constexpr int16_t kPrintEncodingSlot = 1000;
constexpr uint32_t kType3Download = 0x8000;
// Reading the clip box inside gsave and grestore keeps the current path. The box leaves four
// numbers: the top one moves the origin to the upper left corner and the three pops drop the rest;
// the turn then makes x run down the sheet. With a clip box of 0 0 612 792 the origin goes to (0,
// 792).
constexpr const char* kLandscapeLine = "gsave clippath pathbbox grestore 0 exch translate pop pop pop -90 rotate\r";

// The header labels, by item number.
enum Label {
  kLabelSize = 1, kLabelFont = 2, kLabelFile = 3, kLabelWidth = 4, kLabelNotice = 5, kLabelLeft = 7, kLabelTop = 8,
  kLabelRight = 9, kLabelBottom = 10, kLabelKey = 11, kLabelOctal = 12, kLabelHex = 13, kLabelDecimal = 14,
  kLabelPSFile = 18, kLabelKeyMap = 20, kLabelOffset = 22, kLabelCellWidth = 23, kLabelUndefined = 24,
  kLabelPrintedBy = 28,
};

void* Context(ObjRef font) { return reinterpret_cast<void*>(static_cast<uintptr_t>(font)); }

void WriteText(MStream& stream, std::string_view text) { StreamWriteCString(stream, text); }

void WriteBytes(MStream& stream, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  int32_t n = static_cast<int32_t>(bytes.size());
  MStreamWrite(stream, &n, bytes.data());
}

void WriteTemplate(MStream& stream, ObjRef font, const char* list) {
  StreamWriteListTemplate(stream, Context(font), list, WriteFontTemplateField, nullptr);
}

// "(" and the label, its fields expanded; the caller writes the value and the call.
void OpenInset(MStream& stream, ObjRef font, int label) {
  WriteText(stream, "(");
  StreamWriteListItem(stream, Context(font), "PageHeader", label, WriteFontTemplateField, nullptr);
}

std::string TagString(ObjRef dict, uint16_t tag) {
  std::string text;
  if (dict != kNullObject && TagKnown(dict, tag)) TagDictCopyString(dict, tag, &text);
  return text;
}

// A value in font units as the user's units show it.
double UserUnits(Fixed v) { return FixedToDouble(FontToInternalUnits(v)); }

// The matrix and clip are reset first because this is written in the prologue and again in the
// header procedure; without the reset a landscape page would be turned a second time.
void WriteOrientation(MStream& stream) {
  StreamPrintf(stream, "initmatrix initclip\r");
  if (PrintIsLandscape()) StreamPrintf(stream, "%s", kLandscapeLine);
}

// Opens a PostScript procedure and leaves it open: the caller writes the insets and then must
// close it with grestore and a brace. The orientation stands outside the gsave, so it still holds
// for the page body after the header has run.
void OpenHeader(MStream& stream, const std::string& title) {
  StreamPrintf(stream, "{");
  WriteOrientation(stream);
  StreamPrintf(stream, "gsave\r");
  StreamWritePSString(stream, title, true);
  StreamPrintf(stream, " _PageHeader\r");
}

void SizeInset(MStream& stream, ObjRef font, int32_t size) {
  OpenInset(stream, font, kLabelSize);
  StreamPrintf(stream, "%d) 1 0 InsetShow\r", static_cast<int>(size));
}

void FontInset(MStream& stream, ObjRef font, double x) {
  OpenInset(stream, font, kLabelFont);
  StreamWritePSString(stream, TagString(font, kTagName), false);
  StreamPrintf(stream, ") 1 %.6g InsetShow\r", x);
}

// The copyright notice of the font's naming records, else its Notice.
std::string NoticeOfFont(ObjRef font) {
  std::string notice;
  const ObjRef copyright = TagObjectIfKnown(font, kTagCopyright);
  if (copyright != kNullObject) LODictCopyString(copyright, 2, &notice);
  if (notice.empty()) notice = TagString(font, kTagNotice);
  return notice;
}

void NoticeInset(MStream& stream, ObjRef font) {
  OpenInset(stream, font, kLabelNotice);
  StreamWritePSString(stream, NoticeOfFont(font), false);
  StreamPrintf(stream, ") 2 0 2.2 1 NoticeShow\r");
}

void PrintedByInset(MStream& stream, ObjRef font) {
  OpenInset(stream, font, kLabelPrintedBy);
  StreamPrintf(stream, ") 4 0 InsetShow\r");
}

// The text margins below the header band, then (when asked) the header run at once.
void WriteTextMargins(MStream& stream, int32_t size, bool run) {
  // The leading is set before the bottom margin, which lies half a leading above the bottom edge.
  // The right margin is pulled in by the width of a space in the current font. A size of 0 keeps
  // the leading already in force.
  StreamPrintf(stream, "_PageHeaderDict begin imagearea\r");
  if (size > 0) StreamPrintf(stream, "%d _SetLeading\r", static_cast<int>(size));
  StreamPrintf(stream,
               "top boxsize tw2 add sub _SetTM\rleft _SetLM\rbottom _GetLeading 2 div add _SetBM\r"
               "right ( ) stringwidth pop sub _SetRM end\r");
  if (run) StreamPrintf(stream, "_DoPageHeader\r");
}

Rect GlyphBox(ObjRef glyph) {
  Rect box{};
  if (glyph != kNullObject) CharGetBBox(glyph, &box);
  return BoxOrZero(box);
}

// The metrics go out in user units and the code in three notations: code 65 gives 65, 41 in
// hexadecimal and 101 in octal. Codes of 256 and above have no key text, so their key inset shows
// an asterisk. A null glyph gets a width of 0.
void GlyphInsets(MStream& stream, ObjRef font, ObjRef glyph, int32_t code) {
  const Rect box = GlyphBox(glyph);
  const Fixed low = std::min(box.top, box.bottom), high = std::max(box.top, box.bottom);
  const struct {
    int label;
    Fixed value;
    const char* call;
  } metrics[] = {
      {kLabelWidth, glyph != kNullObject ? TagReal(glyph, kTagWidth) : 0, " %.6g) 1 0 InsetShow\r"},
      {kLabelLeft, box.left, " %.6g) 2 0 InsetShow\r"},
      {kLabelBottom, low, " %.6g) 2 .25 InsetShow\r"},
      {kLabelRight, box.right, " %.6g) 2 .5 InsetShow\r"},
      {kLabelTop, high, " %.6g) 2 .75 InsetShow\r"},
  };
  for (const auto& m : metrics) {
    OpenInset(stream, font, m.label);
    StreamPrintf(stream, m.call, UserUnits(m.value));
  }
  OpenInset(stream, font, kLabelKey);
  WriteText(stream, code < 256 ? EscapeKeyText(KeyTextOfPrintCode(code)) : std::string("*"));
  StreamPrintf(stream, ") 3 0 InsetShow\r");
  OpenInset(stream, font, kLabelDecimal);
  StreamPrintf(stream, "%d) 3 .25 InsetShow\r", static_cast<int>(code));
  OpenInset(stream, font, kLabelHex);
  StreamPrintf(stream, "%X) 3 .5 InsetShow\r", static_cast<unsigned>(code));
  OpenInset(stream, font, kLabelOctal);
  StreamPrintf(stream, "%o) 3 .75 InsetShow\r", static_cast<unsigned>(code));
}

// The font written as the Type 3 font "TestFont": its three names are replaced while it is
// written and restored afterwards, also when a failure passes through. A failure other than
// the user's Cancel drops what was written and writes the font once more.
void DownloadTestFont(MStream& stream, ObjRef font) {
  static constexpr uint16_t kNameTags[] = {kTagPostScriptFontName, kTagFamilyName, kTagName};
  struct Saved {
    bool known;
    std::string text;
  } saved[3];
  // The known flag tells a name that was empty from one that was absent: the first is put back,
  // the second removed. These copies must be taken before the renaming below.
  for (int i = 0; i < 3; ++i) saved[i] = {TagKnown(font, kNameTags[i]), TagString(font, kNameTags[i])};
  auto restore = [&] {
    for (int i = 0; i < 3; ++i) {
      if (saved[i].known) {
        TagDictPutString(font, kNameTags[i], 0, saved[i].text);
      } else {
        RemoveTag(font, kNameTags[i]);
      }
    }
  };
  WithCleanupOnFailure(
      [&] {
        for (uint16_t tag : kNameTags) TagDictPutString(font, tag, 0, "TestFont");
        Generation().options = kType3Download;
        std::vector<uint8_t> program;
        int16_t code = 0;
        int32_t extra = 0;
        // The program is built in memory and reaches the stream once complete, so a failed attempt
        // leaves no half-written font there. The first attempt has a frame of its own; a failure
        // in the second goes through the outer cleanup to the caller.
        const bool written = TryWithFrame([&] { program = WriteType3FontProgram(font, kType3Download); },
                                          [&](int16_t c, int32_t e) {
                                            code = c;
                                            extra = e;
                                          });
        if (!written) {
          if (code == kErrNone) Failure(code, extra);
          program = WriteType3FontProgram(font, kType3Download);
        }
        WriteBytes(stream, program);
      },
      restore);
  restore();
}

std::string LabelText(int label) { return ListItemText("PageHeader", label); }

// Rounded to the nearest whole number, halves away from zero.
long RoundAway(double v) { return std::lround(v); }

}  // namespace

// Makes key text fit inside a PostScript string: a parenthesis or backslash gets a backslash
// before it, and a byte above 128 becomes three octal digits, so 233 is written as \351.
std::string EscapeKeyText(const std::string& text) {
  std::string out;
  char octal[8];
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c > 128) {
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The order counts: PreparePSGeneration comes before the context fields set here, and
// unique_id_suppressed must be set before DownloadTestFont writes the font. The default encoding
// slot and the line end mode are not put back on return.
void WritePrintPrologue(MStream& stream, ObjRef font, ObjRef glyph, int32_t size, bool download) {
  WriteTemplate(stream, font, "SampleHeader");
  WriteOrientation(stream);
  const PrintPageRange range = PrintPageRangeOfJob();
  StreamPrintf(stream, "/First_Page %d def /Last_Page %d def /CurPage 1 def\r", static_cast<int>(range.from),
               static_cast<int>(range.to));
  SetDefaultEncodingSlot(kPrintEncodingSlot);
  SetLineEndMode(1);
  PreparePSGeneration(font, static_cast<int16_t>((TagReal(font, kTagUserEm) + 0x8000) >> 16), 0);
  GenerationContext& g = Generation();
  g.unique_id_suppressed = true;
  g.print_glyph = glyph;
  if (download) DownloadTestFont(stream, font);
  WriteTemplate(stream, font, "RecodeStrings");
  WriteTemplate(stream, font, "PageHeaderPS");
  if (download) StreamPrintf(stream, "/TestFont findfont %ld _ScaleFont setfont\r", static_cast<long>(size));
}

void WritePrintTrailer(MStream& stream) {
  StreamPrintf(stream, "CorrectPage not{quit}if\r%%%%EndDocument\rend\r%%%%EOF\r");
}

// The file must not be null, since its name is read. The header is defined and run at once, and
// the file's contents are copied in after it, with TestFont current at size 1.
void PrintPSFilePS(MStream& stream, ObjRef font, const FileRef& file) {
  EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  WritePrintPrologue(stream, font, kNullObject, 1, true);
  OpenHeader(stream, LabelText(kLabelPSFile));
  WriteText(stream, "(");
  StreamWriteListItem(stream, Context(font), "PageHeader", kLabelFile, nullptr, nullptr);
  StreamWritePSString(stream, MFileGetName(*file), false);
  StreamPrintf(stream, ") 1 0 InsetShow\r");
  FontInset(stream, font, .5);
  NoticeInset(stream, font);
  PrintedByInset(stream, font);
  StreamPrintf(stream, "grestore} _SetPageHeader _DoPageHeader\r");
  const auto source = NewMFileStream(file);
  WithCleanupOnFailure(
      [&] {
        MStreamOpen(*source, 0);
        StreamCopyRest(*source, &stream);
      },
      [&] { MStreamClose(*source); });
  MStreamClose(*source);
  WritePrintTrailer(stream);
}

namespace {

// One key-map cell: a glyph with data, or an undefined code when asked.
void KeyMapCell(MStream& stream, ObjRef font, ObjRef glyph, int32_t code, int radix, int32_t size,
                bool show_undefined) {
  // A character without data counts as undefined too. Both kinds of cell push the same number of
  // operands in the same order for Key_Map_Char, so a change to one form has to be made in the
  // other.
  if (glyph == kNullObject || !CharHasData(glyph, font)) {
    if (!show_undefined) return;
    StreamPrintf(stream, "0 () false () () (%s ", ui::framework::NumberToText(code, radix).c_str());
    StreamWriteListItem(stream, Context(font), "PageHeader", kLabelUndefined, nullptr, nullptr);
    StreamPrintf(stream, ") Key_Get_XY 0 %d .8 Key_Map_Char\r", static_cast<int>(size));
    return;
  }
  const double width = UserUnits(TagReal(glyph, kTagWidth));
  const double left = UserUnits(GlyphBox(glyph).left);
  StreamPrintf(stream, " %.6g (", width);
  StreamWriteListItem(stream, Context(font), "PageHeader", kLabelCellWidth, nullptr, nullptr);
  StreamPrintf(stream, " %.0lf) %s (", width, left < 0 ? "true" : "false");
  StreamWriteListItem(stream, Context(font), "PageHeader", kLabelOffset, nullptr, nullptr);
  StreamPrintf(stream, " %6.0lf) ", left);
  // Code 65 in decimal gives the hex string 41 and a text that starts \101 (65); the inner
  // parentheses balance, so PostScript needs no escape for them. Code 300 has no one-byte form:
  // its string is empty and the glyph is drawn below.
  if (code < 256) {
    StreamPrintf(stream, "<%02lx> (\\%lo (", static_cast<long>(code), static_cast<long>(code));
  } else {
    StreamPrintf(stream, "() (c%ld (", static_cast<long>(code));
  }
  StreamPrintf(stream, "%s)", ui::framework::NumberToText(code, radix).c_str());
  for (unsigned char c : KeyTextOfPrintCode(code)) StreamPrintf(stream, "\\%03o", c);
  StreamPrintf(stream, ") Key_Get_XY %6.0lf %d 1 Key_Map_Char\r", left, static_cast<int>(size));
  if (code >= 256) {
    // The glyph stands in its cell alone: no line of text wraps it elsewhere.
    Generation().sample_counter = 0;
    StreamPrintf(stream, "/TestFont findfont %ld _ScaleFont setfont\r", 36L);
    WritePSGlyphShow(stream, glyph);
  }
}

}  // namespace

void PrintKeyMapPS(MStream& stream, ObjRef font, ObjRef selection, int radix, int32_t size, bool selected_only,
                   bool show_undefined) {
  EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  SetRecodePrintCodes(true);
  WritePrintPrologue(stream, font, kNullObject, size, true);
  OpenHeader(stream, LabelText(kLabelKeyMap));
  SizeInset(stream, font, size);
  FontInset(stream, font, .25);
  NoticeInset(stream, font);
  PrintedByInset(stream, font);
  StreamPrintf(stream, "grestore} _SetPageHeader\r");
  WriteTextMargins(stream, size, true);
  StreamPrintf(stream, "/TestFont findfont %d scalefont setfont\rInit_Key_Pos\r", static_cast<int>(size));
  if (selected_only) {
    for (int32_t i = 0; selection != kNullObject && i < MListSize(selection); ++i) {
      const ObjRef glyph = MListAt(selection, i);
      if (glyph == kNullObject) continue;
      KeyMapCell(stream, font, glyph, TagLong(glyph, kTagCharNum), radix, size, show_undefined);
    }
  } else {
    const int32_t count = TagLong(font, kTagMaxChars);
    for (int32_t code = 0; code < count; ++code) {
      KeyMapCell(stream, font, FontGetChar(font, code, nullptr, false), code, radix, size, show_undefined);
    }
  }
  WritePrintTrailer(stream);
}

// Writes a complete document for one glyph, prologue and trailer included, so a run over several
// glyphs repeats both. The glyph is scaled to 576 in portrait and 288 in landscape, moved clear of
// the left margin and lifted by the descent.
void PrintGlyphPS(MStream& stream, ObjRef font, int32_t code) {
  EmUnitScope units(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
  const double em = UserUnits(TagReal(font, kTagEm));
  const double descent = UserUnits(TagReal(font, kTagDescent));
  Generation().sample_counter = 0;
  const ObjRef glyph = FontGetChar(font, code, nullptr, false);
  WritePrintPrologue(stream, font, glyph, 1, code < 256);
  // The prologue can run font generation on the same context, so the counter is cleared again for
  // the glyph.
  Generation().sample_counter = 0;
  OpenHeader(stream, CharNameOrCode(font, code, true));
  FontInset(stream, font, .25);
  GlyphInsets(stream, font, glyph, code);
  PrintedByInset(stream, font);
  StreamPrintf(stream, "grestore} _SetPageHeader\r");
  WriteTextMargins(stream, 0, false);
  const bool landscape = PrintIsLandscape();
  const long size = landscape ? 288 : 576;
  const long offset = landscape ? 90 : 54;
  StreamPrintf(stream, "_PageHeaderDict begin\r/TestFont findfont %ld _ScaleFont setfont\r/do_cr_wrap false def\r",
               size);
  // A glyph that reaches left of its origin is moved right by the same amount: with an em of 1000,
  // a left edge of -50 and size 576, the shift is 28.8, written as 29. An em of 0 gives no shift,
  // which also avoids dividing by it.
  const double left = std::round(UserUnits(GlyphBox(glyph).left));
  if (left >= 0 || em <= 0) {
    StreamPrintf(stream, "0 ");
  } else {
    StreamPrintf(stream, "%ld ", -RoundAway(static_cast<double>(size) * left / em));
  }
  // A descent of 200 in an em of 1000 at size 576 gives 115, so with the portrait offset of 54 the
  // baseline lies at 169.
  const long base = em > 0 ? RoundAway(static_cast<double>(size) * descent / em) : 0;
  // The shift pushed above is still on the stack; the two adds sum it with the left margin and tw2
  // to give x.
  StreamPrintf(stream, "_GetLM tw2 add add %ld moveto end\r", base + offset);
  if (code < 256) {
    StreamPrintf(stream, "<%02x> show\r", static_cast<unsigned>(code));
  } else if (glyph != kNullObject) {
    StreamPrintf(stream, "/TestFont findfont %ld _ScaleFont setfont\r", size);
    WritePSGlyphShow(stream, glyph);
  }
  // The header runs last here because WriteTextMargins was told not to run it.
  StreamPrintf(stream, "_DoPageHeader\r");
  WritePrintTrailer(stream);
}

}  // namespace generate
