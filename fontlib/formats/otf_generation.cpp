/*
 * Turns a font into an OpenType file by way of an external compiler. GenerateOpenTypeFont
 * completes the glyphs, writes a temporary Type 1 program with feature, menu and glyph order files
 * into a private folder, and runs the kit on them. Rebuild then passes the compiled font through
 * OTF_FONT to put in stored tables, patched values and tables made here, and the result replaces
 * the destination file. The export options decide at each stage what is taken from the font.
 * Messages gather in one log, which is written beside the destination on success as well as on
 * failure.
 */
#include "fontlib/formats/otf_generation.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include "bytes/reader.h"
#include "bytes/safe_replace.h"
#include "bytes/tag.h"
#include "bytes/whole_file.h"
#include "bytes/writer.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/font_kit_autohint.h"
#include "fontlib/formats/progress_forward.h"
#include "fontlib/formats/kern_feature_block.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/kit_font_values.h"
#include "fontlib/formats/kit_tables.h"
#include "fontlib/formats/otf_font.h"
#include "fontlib/formats/private_folder.h"
#include "fontlib/formats/t1_writer.h"
#include "fontlib/layout/feature_text.h"
#include "fontlib/layout/layout_data.h"
#include "truetype/vertical_metrics.h"

namespace fontlib {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kMostSubroutinizedGlyphs = 6000;
constexpr size_t kMostUserLine = 4094;
constexpr uint64_t kMostCompiledFont = 256u << 20;
constexpr uint32_t kSpecialGlyphFlags = 0x30;
constexpr uint32_t kSpaceGlyphFlag = 0x08;
constexpr const char* kLibraryName = "zt2qlmlib";

}  // namespace

// Copies line by line, giving each line a newline. The first line longer than 4094 bytes is cut to
// that length and ends the copy, so nothing after it is taken over.
std::string CopyUserLines(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kMostUserLine) {
      out.append(line, 0, kMostUserLine);
      out += '\n';
      return out;
    }
    out += line + '\n';
  }
  // getline reports no empty last line after a final newline, so it is added here: "a" becomes
  // "a\n", while "a\n" becomes "a\n\n".
  if (!text.empty() && text.back() == '\n') out += '\n';
  return out;
}

// A class stored as "name: a b' c" is written as "@name=[a b c];". Entries that are null, have no
// colon or bear a name the feature syntax does not accept are passed over.
void WriteGlyphClassDefinitions(const FONT& font, std::string& out) {
  for (int32_t i = 0; i < font.classes.count; ++i) {
    const char* text = font.classes.data[i];
    const char* colon = text != nullptr ? std::strchr(text, ':') : nullptr;
    if (colon == nullptr) continue;
    std::string name(text, colon);
    if (!layout::IsFeatureGlyphName(name.c_str())) continue;
    std::istringstream members(colon + 1);
    std::string list;
    for (std::string member; members >> member;) {
      std::erase(member, '\'');  // the key glyph's mark
      if (!member.empty()) list += (list.empty() ? "" : " ") + member;
    }
    out += "@" + name + "=[" + list + "];\n";
  }
}

namespace {

bool StoredLayout(const FONT& font) {
  return font.FindStoredTable("GDEF") >= 0 || font.FindStoredTable("GSUB") >= 0 || font.FindStoredTable("GPOS") >= 0;
}

// Null both when the font has no layout and when its layout is of another type, so callers must
// test the result.
layout::OT_DATA* LayoutOf(const FONT& font) { return dynamic_cast<layout::OT_DATA*>(font.layout); }

bool HasLayoutData(const FONT& font) { return LayoutOf(font) != nullptr && LayoutOf(font)->HasFeatureText(); }

// Looks only at the first 65536 bytes, where the clear-text header lies. The search text is 11
// characters long, so "/FontName /Abc def" yields "Abc"; without a match the name is empty.
std::string FontNameOfProgram(const std::vector<uint8_t>& program) {
  std::string text(program.begin(), program.begin() + static_cast<ptrdiff_t>(std::min<size_t>(program.size(), 65536)));
  size_t at = text.find("/FontName /");
  if (at == std::string::npos) return {};
  at += 11;
  size_t end = text.find_first_of(" \t\r\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// When `failed` is set, `failure` is the message for the log and `text` is not to be compiled.
struct FeatureResult {
  std::string text;
  bool failed = false;
  std::string failure;
};

// Stored layout tables outrank every source of feature text, since Rebuild puts them into the
// finished font. Without them the user's file comes first, then the font's own layout text, then
// kerning generated from the pairs. The kit's table values are appended in all cases but failure.
FeatureResult BuildFeatureText(FONT& font, const ExportOptions& o, zt2qlm_transfer& transfer) {
  FeatureResult r;
  const int32_t pairs = font.CountKerningPairs(0);
  const bool storedLayout = o.useFontLayout && StoredLayout(font);
  const bool kerning = o.useFontLayout && o.kernFeature && pairs > 0;
  const bool layoutText = o.useFontLayout && o.layoutFeatures && HasLayoutData(font);
  const char* userPath = o.useFeatureFile ? transfer.GetFeatureFile() : nullptr;
  bool userKern = false;
  if (userPath != nullptr && *userPath != 0 && !storedLayout) {
    std::vector<uint8_t> bytes;
    if (!bytes::ReadWholeFile(userPath, &bytes, 64u << 20)) {
      r.failed = true;
      r.failure = std::string("Specifed feature file not found: ") + userPath;
      return r;
    }
    std::string inlined;
    std::string folder = fs::path(userPath).parent_path().string();
    if (!InlineIncludes(CopyUserLines(std::string(bytes.begin(), bytes.end())), folder, &inlined, &r.failure)) {
      r.failed = true;
      return r;
    }
    r.text = inlined;
    // Tested on the inlined text, so a kern feature that comes from an included file counts too.
    userKern = HasKernFeature(r.text);
  }
  if (!storedLayout && layoutText) {
    layout::OT_DATA* data = LayoutOf(font);
    std::string written;
    if (o.glyphClasses) WriteGlyphClassDefinitions(font, written);
    data->WriteFeaturesExcept(written, "");
    // Feature text stored in a font file never pulls other files into the compile.
    r.text += layout::HoldsInclude(written) ? std::string(layout::kRefusedText) : written;
    // Kerning is generated only if neither the layout data nor the user's file has a kern feature,
    // so that the pairs are not defined twice.
    if (kerning && data->FindFeatureBlock("kern") < 0 && !userKern) layout::WriteFontKernFeature(&font, r.text);
  } else if (!storedLayout && kerning && !userKern) {
    WriteKernFeatureBlock(font, r.text, pairs);
  }
  WriteKitFeatureTables(font, r.text);
  return r;
}

// A table of the same tag is replaced in its place and destroyed, so pointers to the old one must
// not be used afterwards; otherwise the table goes at the end, and OTF_FONT::Write sorts the list
// later.
void AddTable(OTF_FONT& container, std::unique_ptr<OTF_TABLE> table) {
  int32_t at = container.FindTableIndex(table->tag);
  table->owner = &container;
  if (at >= 0) container.tables[static_cast<size_t>(at)] = std::move(table);
  else container.tables.push_back(std::move(table));
}

// The compiled font rewritten through the container with the font's stored tables and the
// values the kit could not set; none when the compiled font cannot be read.
std::optional<std::vector<uint8_t>> Rebuild(const std::vector<uint8_t>& compiled, FONT& font, const ExportOptions& o) {
  // Any exception, such as an OT_EXCEPTION from a bad directory, ends in an empty result, and the
  // caller then delivers the compiled font unchanged.
  try {
    OTF_FONT container;
    container.SetSource(compiled);
    if (container.ReadDirectory() < 1) return std::nullopt;
    const bool storedLayout = o.useFontLayout && StoredLayout(font);
    for (int32_t i = 0; i < font.storedTables.count; ++i) {
      // The layout tables are left to the block below, which handles them as a set. A stored DSIG
      // is skipped because a signature covers the bytes of the file it was made for.
      const STORED_TABLE* t = font.storedTables.data[i];
      uint32_t tag = bytes::Tag(t->tag);
      if (tag == bytes::Tag("GDEF") || tag == bytes::Tag("GPOS") || tag == bytes::Tag("GSUB") ||
          tag == bytes::Tag("DSIG") || (t->extra & 1) != 0 || !o.storedTables) {
        continue;
      }
      AddTable(container, std::make_unique<OTF_BINARY_TABLE>(tag, t->data));
    }
    // The three tables refer to one another's glyph classes and features, so they are swapped
    // together: one the font does not store is removed from the compiled font rather than mixed
    // with stored ones.
    if (storedLayout) {
      for (const char* name : {"GDEF", "GPOS", "GSUB"}) {
        int32_t at = container.FindTableIndex(bytes::Tag(name));
        int32_t stored = font.FindStoredTable(name);
        if (stored >= 0) {
          AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag(name), font.storedTables.data[stored]->data));
        } else if (at >= 0) {
          container.tables.erase(container.tables.begin() + at);
        }
      }
    }
    KitPatch patch = KitPatchValues(font);
    if (auto* head = dynamic_cast<TABLE_HEAD*>(container.FindTable(bytes::Tag("head")))) {
      ApplyKitPatchToHead(patch, head->fields);
    }
    // An OS/2 table stored in the font has already replaced the compiled one and is in the held
    // state, so it is left as it is. The bytes are copied because the source span is read-only.
    if (OTF_TABLE* os2 = container.FindTable(bytes::Tag("OS/2")); os2 != nullptr && os2->state == kTableInSource) {
      std::span<const uint8_t> b = os2->SourceBytes();
      std::vector<uint8_t> copy(b.begin(), b.end());
      ApplyKitPatchToOs2(patch, copy);
      AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("OS/2"), std::move(copy)));
    }
    // The kit orders the glyphs as the glyph order file lists them; tables made for that order
    // are added only to a font of that many glyphs.
    const std::vector<std::string> order = KitGlyphOrder(font);
    OTF_TABLE* maxp = container.FindTable(bytes::Tag("maxp"));
    bytes::Reader maxpReader(maxp != nullptr ? maxp->SourceBytes() : std::span<const uint8_t>());
    maxpReader.Skip(4);  // version
    const uint16_t glyphCount = maxpReader.U16();
    // A glyph count that could not be read, or one that differs from the order list, rules out the
    // tables below, whose entries go by glyph index.
    const bool inOrder = maxpReader.ok() && glyphCount == order.size();
    if (o.kernTable && inOrder) {
      if (std::vector<uint8_t> kern = KitKernTable(font, order); !kern.empty()) {
        AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("kern"), std::move(kern)));
      }
    }
    if (o.writerCmap && inOrder) {
      if (std::vector<uint8_t> cmap = KitCmapTable(font, order); !cmap.empty()) {
        AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("cmap"), std::move(cmap)));
      }
    }
    if (o.verticalMetrics) {
      if (inOrder) {
        truetype::VerticalMetricsTables v = truetype::BuildVerticalMetrics(font, order);
        AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("vmtx"), std::move(v.vmtx)));
        AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("VORG"), std::move(v.vorg)));
        AddTable(container, std::make_unique<OTF_BINARY_TABLE>(bytes::Tag("vhea"), std::move(v.vhea)));
      }
    }
    // Comes after every other table change, so that it sees whether the final set has 'GPOS'
    // without 'GSUB'.
    container.AddEmptyGsub();
    bytes::Writer out;
    container.output = &out;
    // Zero leaves the sfnt version to be decided by whether a 'CFF ' table is present.
    container.Write(0);
    return out.bytes();
  } catch (...) {
    return std::nullopt;
  }
}

void WriteProblems(const std::string& path, const std::string& log) {
  if (log.empty()) return;
  bytes::ReplaceFile(path, std::span(reinterpret_cast<const uint8_t*>(log.data()), log.size()));
}

// The kit's font menu entry of the font: the family and style of the font's Windows name
// records, which the kit makes the compiled font's family, style and full names (it takes
// none of them from the feature file); the PostScript name stands for a family the entry
// cannot spell (outside printable ASCII).
std::string KitMenuEntry(const FONT& font, const std::string& fontName) {
  std::string family, style;
  for (const KitNameRecord& r : KitNameRecords(font)) {
    // Platform 3 is Windows. Of its records, the first non-empty text with name id 1 gives the
    // family and the first with id 2 the style.
    if (r.platform != 3) continue;
    if (r.nameId == 1 && family.empty()) family = r.text;
    if (r.nameId == 2 && style.empty()) style = r.text;
  }
  // Bytes from 128 up fail the test whether char is signed (negative, below 32) or unsigned (not
  // below 127).
  const auto spelt = [](const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
  };
  // With a family of "Abc", a style of "Bold" and the font name "Abc-Bold", the entry is
  // "[Abc-Bold]", "f=Abc" and "s=Bold" on three lines. In the fallback the style line is dropped
  // as well.
  if (!spelt(family)) return "[" + fontName + "]\nf=" + KitPostScriptName(fontName, "Regular") + "\n";
  return "[" + fontName + "]\nf=" + family + (spelt(style) ? "\ns=" + style : "") + "\n";
}

}  // namespace

// "out/Abc.otf" gives "out/Abc.problems.txt", in the same folder as the font.
std::string ProblemsPath(const std::string& output) {
  fs::path p(output);
  return (p.parent_path() / (p.stem().string() + ".problems.txt")).string();
}

// The limit itself is excluded: 5999 glyphs may be subroutinized, 6000 are not.
bool KitSubroutinizes(bool requested, int32_t glyphCount) {
  return requested && glyphCount < kMostSubroutinizedGlyphs;
}

// Changes the caller's font (special glyphs, hints) and options as it goes. Returns 0 when the
// destination was replaced, one of the kOtf codes when a stage stopped before that, and -1 or -2
// when the finished font could not be put in place. Exceptions from the Type 1 writer pass through
// to the caller.
int32_t GenerateOpenTypeFont(const char* path, const WriterProgress& progress, zt2qlm_transfer* transfer,
                             ExportOptions* options) {
  FONT* font = transfer != nullptr ? transfer->GetFont() : nullptr;
  if (font == nullptr || path == nullptr || options == nullptr) return kOtfNoFont;
  ExportOptions& o = *options;
  const ProgressForward forward(progress);
  const FONT::ProgressCallback fontProgress = forward.Callback();
  // Done before any temporary file is made, so that the Type 1 program, the features and the glyph
  // order all describe the same glyphs.
  font->AddSpecialGlyphs(kSpecialGlyphFlags | (o.addSpaceGlyph ? kSpaceGlyphFlag : 0), fontProgress);
  PrivateFolder folder;
  if (!folder.ok()) return kOtfNoTempFolder;
  const std::string base = fs::path(path).stem().string();
  const std::string type1 = folder.File("font.~t1");
  const std::string features = folder.File("font.~fea");
  const std::string compiled = folder.File("font.otf");
  const std::string problems = ProblemsPath(path);
  if (o.autohint) {
    // The kit's autohinter, in its second mode for vertical metrics; where it cannot run the
    // library's own gives the glyphs their hints.
    std::string missing;
    AutohintFontWithKit(font, o.verticalMetrics != 0, fontProgress, &missing);
    if (!missing.empty()) font->AutohintGlyphs(0, nullptr, 0, 0);
    // Written to the caller's options: the glyphs have their hints by now.
    o.autohintType1 = 0;
  }

  uint32_t t1Options = 0x190;
  if (o.type1Option400) t1Options |= kT1Flex;
  if (o.type1Option200) t1Options |= kT1DecomposeAll;
  t1Options |= kT1TrademarkAsCopyright;
  if (o.type1Option20) t1Options |= kT1SkipMarkedContours;
  std::string fontName;
  bool type1Written = false;
  {
    // The writer lives in its own block so that it is closed and destroyed before the kit opens
    // the file.
    T1ESTREAM writer(type1, 0);
    try {
      writer.Generate(font, t1Options, nullptr, nullptr, progress);
    } catch (...) {
      // The error_code overload keeps a failed removal from throwing and hiding the exception that
      // is passed on.
      std::error_code ec;
      fs::remove(type1, ec);
      throw;
    }
    if (writer.error == kT1WriteCancelled) return kOtfCancelled;
    type1Written = writer.Close();
    // Read from the program just written, so that the menu entry is keyed by the same name the kit
    // finds in the Type 1 font.
    fontName = FontNameOfProgram(writer.Bytes());
  }
  if (progress) progress(kT1ProgressText, reinterpret_cast<intptr_t>(u"Generating OpenType font..."));

  std::string log;
  // Adds the message to what the log already holds, so kit output gathered before the failure is
  // saved with it.
  auto fail = [&](const std::string& message) {
    log += ClientMessage(kLibraryName, kKitFatal, message.c_str());
    WriteProblems(problems, log);
    return kOtfNotCompiled;
  };
  // A font the Type 1 writer could not write whole (a glyph too long) leaves the kit nothing.
  if (!type1Written) return fail("The temporary Type 1 font could not be written");
  std::optional<std::string> kit = LocateKit();
  if (!kit) return fail("The font development kit (makeotfexe) was not found");
  FeatureResult featureText = BuildFeatureText(*font, o, *transfer);
  if (featureText.failed) return fail(featureText.failure);
  const std::string menu = KitMenuEntry(*font, fontName);
  if (!WriteNewFile(features, featureText.text) || !WriteNewFile(folder.File("menu"), menu) ||
      !WriteNewFile(folder.File("order"), KitGlyphOrderFile(*font))) {
    return fail("The temporary files could not be written");
  }
  std::vector<std::string> args = {"-f", type1, "-o", compiled, "-ff", features, "-mf", folder.File("menu"),
                                   "-gf", folder.File("order"), "-r", "-ga"};
  args.push_back(KitSubroutinizes(o.subroutinize != 0, font->GlyphCount()) ? "-S" : "-nS");
  // The style flags: bit 0 italic, bit 5 bold, neither regular (fsSelection bit 6), bit 9
  // oblique (fsSelection bit 9).
  if (font->info.styleFlags & 0x01) args.push_back("-i");
  if (font->info.styleFlags & 0x20) args.push_back("-b");
  // 0x21 joins the italic and bold bits. Flags 0x20 give only "-b"; flags 0x200 give "-osbOn 6"
  // and "-osbOn 9", since oblique alone still counts as regular here.
  if (!(font->info.styleFlags & 0x21)) args.insert(args.end(), {"-osbOn", "6"});
  if (font->info.styleFlags & 0x200) args.insert(args.end(), {"-osbOn", "9"});
  const std::string capture = folder.File("kit.log");
  int32_t status = RunProgram(*kit, args, capture);
  std::vector<uint8_t> output;
  // The captured output is read before the status is looked at, so the kit's own messages reach
  // the log even when it fails.
  bytes::ReadWholeFile(capture, &output, 16u << 20);
  log += KitLogFromOutput(std::string(output.begin(), output.end()));
  std::vector<uint8_t> font_bytes;
  // The compiled file is read only after a zero status; an empty file counts as a failure too. A
  // negative status means the kit did not run at all and adds its own message.
  if (status != 0 || !bytes::ReadWholeFile(compiled, &font_bytes, kMostCompiledFont) || font_bytes.empty()) {
    if (status < 0) log += ClientMessage(kLibraryName, kKitFatal, "The font development kit could not be run");
    return fail("No font was compiled");
  }
  // Written on success too, to keep the kit's warnings; an empty log makes no file.
  WriteProblems(problems, log);
  std::optional<std::vector<uint8_t>> rebuilt = Rebuild(font_bytes, *font, o);
  // Refers to one of the two buffers without a copy, so both must stay alive until the file is
  // written.
  const std::vector<uint8_t>& finished = rebuilt ? *rebuilt : font_bytes;
  int error = 0;
  // ENOENT, a path that does not exist, is told apart as -1; every other failure to replace the
  // file is -2.
  if (!bytes::ReplaceFile(path, finished, &error)) return error == ENOENT ? -1 : -2;
  return 0;
}

}  // namespace fontlib
