#include "generate/fon_import.h"

#include <algorithm>
#include <filesystem>

#include "app/undo/dict_commands.h"
#include "bytes/whole_file.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/dialogs/choose_font.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/progress_window.h"

namespace generate {
namespace {

namespace fon = bytes::fon;

// The menu item's number names the command in the Undo and Redo items.
constexpr int16_t kImportBitmapCommand = 650;
constexpr int16_t kImportProgressDialog = 146;
constexpr int16_t kImportProgressCountMode = 1;
constexpr int32_t kSpaceCode = 32, kMacNbspaceCode = 202;
// The largest ascent and pixel height whose rows have 16.16 coordinates.
constexpr uint16_t kLargestPixel = 32767;
// Raster font files are small; a larger file is refused unread.
constexpr uint64_t kLargestFile = 16 << 20;

using bitmaps::GlyphRect;
using bitmaps::kWhole;

// One failure naming the file and why nothing of it is imported.
void Refuse(const std::string& path, const std::string& reason) {
  FailWithExplanation(kErrNoFonFonts, 0,
                      "\"" + std::filesystem::path(path).filename().string() + "\" cannot be imported: " + reason + ".");
}

ObjRef GlyphBitmap(const fon::FontHeader& h, const fon::FontGlyph& g) {
  const ObjRef bitmap = bitmaps::NewBitmapObject(kClassQKBitmap, nullptr);
  bitmaps::StorePixels(bitmap, FonGlyphPixels(h, g));
  return bitmap;
}

bool HasInk(ObjRef character) {
  const ObjRef bits = TagObjectIfKnown(character, kTagBits);
  return bits != kNullObject && IsKindOf(bits, kClassBitmap) && !bitmaps::LoadPixels(bits).HasNoPixels();
}

// One glyph as one command on the character: its bitmap and advance in a strike, or its image
// added to (or, overwriting, put in place of) the template character's images.
void ImportGlyph(const fon::FontHeader& h, const fon::FontGlyph& g, ObjRef manager, ObjRef character, bool into_template,
                 bool overwrite, Fixed scale) {
  ObjRef bitmap = Retain(GlyphBitmap(h, g));
  ObjRef list = kNullObject;
  ObjRef command = kNullObject;
  WithCleanupOnFailure(
      [&] {
        command = static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, kImportBitmapCommand));
        if (into_template) {
          XformRecord t{};
          XformSetScale(t, scale, scale);
          bitmaps::BitmapSetTransform(bitmap, t);
          const ObjRef old = TagObjectIfKnown(character, kTagBits);
          const bool keep = !overwrite && old != kNullObject && IsKindOf(old, kClassMList);
          list = Retain(keep ? static_cast<ObjRef>(Send(old, kMsgClone)) : NewMList(kClassMListExt, 0));
          MListInsLast(list, bitmap);
          Send(command, kMsgTDCPutObj, character, int32_t(kTagBits), 0, list);
        } else {
          Send(command, kMsgTDCPutObj, character, int32_t(kTagBits), 0, bitmap);
          Send(command, kMsgTDCPutMReal, character, int32_t(kTagWidth), 0, Fixed((g.width & 0xFF) * kWhole));
        }
        Send(command, kMsgTDCDictChanged, character, int32_t(kTagBits));
        app::undo::PerformForCharacter(manager, character, command);
        command = kNullObject;
      },
      [&] {
        if (command != kNullObject) SendFree(command);
        Release(list);
        Release(bitmap);
      });
  Release(list);
  Release(bitmap);
}

}  // namespace

bitmaps::MonoBitmap FonGlyphPixels(const fon::FontHeader& h, const fon::FontGlyph& g) {
  const int advance = g.width & 0xFF;
  const int shift = static_cast<int8_t>(g.width >> 8);
  const int top = h.ascent - 1;
  // A glyph without image bytes has no pixels (and its box is not allocated at all).
  if (g.image.empty()) return bitmaps::MonoBitmap();
  const GlyphRect box{shift * kWhole, (top - h.pixHeight) * kWhole, (shift + advance) * kWhole, top * kWhole};
  bitmaps::MonoBitmap pixels(&box);
  const size_t columns = (g.width + 7u) / 8u;
  for (size_t j = 0; j < columns; ++j) {
    for (int r = 0; r < h.pixHeight; ++r) {
      const uint8_t byte = g.image[j * h.pixHeight + size_t(r)];
      for (int k = 0; k < 8 && byte != 0; ++k) {
        const int x = int(j) * 8 + k;
        if ((byte & (0x80 >> k)) && x <= advance) pixels.Pixel((shift + x) * kWhole, (top - r) * kWhole, bitmaps::kModeSet);
      }
    }
  }
  pixels.Minimize();
  return pixels;
}

bool ListFonEntries(std::span<const uint8_t> file, std::vector<FonEntry>* entries, std::string* reason) {
  entries->clear();
  std::vector<fon::FontResource> fonts;
  if (!fon::ListFontResources(file, &fonts, reason)) return false;
  for (const fon::FontResource& where : fonts) {
    fon::FontHeader header;
    if (!fon::ReadFontHeader(file.subspan(where.offset, where.length), &header, reason)) {
      entries->clear();
      return false;
    }
    entries->push_back({where, header.face + " - " + std::to_string(header.points)});
  }
  return true;
}

bool ReadFonStrikes(std::span<const uint8_t> file, const std::vector<FonEntry>& chosen, std::vector<FonStrike>* strikes,
                    std::string* reason) {
  strikes->clear();
  for (const FonEntry& entry : chosen) {
    FonStrike strike;
    if (!fon::ReadFontGlyphs(file.subspan(entry.where.offset, entry.where.length), &strike.header, &strike.glyphs,
                             reason)) {
      strikes->clear();
      return false;
    }
    // Glyph boxes are 16.16 pixel coordinates: heights beyond their range cannot be placed.
    if (strike.header.ascent > kLargestPixel || strike.header.pixHeight > kLargestPixel) {
      strikes->clear();
      *reason = "a font's height lies outside the pixel range";
      return false;
    }
    strikes->push_back(std::move(strike));
  }
  return true;
}

void ImportFonStrike(const FonStrike& s, ObjRef document, int flags) {
  const fon::FontHeader& h = s.header;
  const ObjRef manager = QlmDocDM(document);
  const bool overwrite = flags & kFonOverwrite;
  ObjRef font = kNullObject, background = kNullObject;
  Fixed scale = kWhole;
  if (flags & kFonIntoTemplate) {
    font = TagObject(document, kTagFont);
    background = TagObjectIfKnown(document, kTagBackground);
    if (h.pixHeight > 0) scale = FixedDivide(TagLong(font, kTagEm) * kWhole, h.pixHeight * kWhole);
  }
  ObjRef strike = kNullObject;
  if (flags & kFonIntoStrikes) {
    strike = QlmDocGetBMFont(document, kTagBitmapFonts, h.points, true, kBMFontExact);
    PutLong(strike, kTagLeading, 0, h.leading);
    PutLong(strike, kTagAscent, 0, h.ascent);
    PutLong(strike, kTagDescent, 0, h.pixHeight - h.ascent);
  }
  const int32_t count = int32_t(s.glyphs.size());
  for (int32_t i = 0; i < count; ++i) {
    const fon::FontGlyph& g = s.glyphs[size_t(i)];
    const bool spacing = g.code == kSpaceCode || g.code == kMacNbspaceCode;
    if (strike != kNullObject && (g.width != 0 || spacing)) {
      const ObjRef character = FontGetChar(strike, g.code, nullptr, true);
      if (overwrite || !HasInk(character)) ImportGlyph(h, g, manager, character, false, overwrite, scale);
    }
    if (background != kNullObject && g.width != 0) {
      const ObjRef character = static_cast<ObjRef>(Send(background, kMsgBGGetChar, int32_t(g.code), font));
      ImportGlyph(h, g, manager, character, true, overwrite, scale);
    }
    // The share of the glyphs done, whatever the range (one glyph is the whole).
    ui::framework::ProgressSetFraction(0, i + 1, count);
  }
  if (strike != kNullObject) bitmaps::RecomputeStrikeExtents(strike, kNullObject);
}

void ImportBitmapsFromFon(const std::string& path, ObjRef document, int flags) {
  std::vector<uint8_t> file;
  if (!bytes::ReadWholeFile(path, &file, kLargestFile)) return Refuse(path, "it cannot be read");
  std::vector<FonEntry> entries;
  std::string reason;
  if (!ListFonEntries(file, &entries, &reason)) return Refuse(path, reason);
  ui::framework::ChooseFontState state;
  ui::framework::NewChooseFontState(state, path);
  state.title = "Select a Bitmap";
  state.multiple = true;
  for (size_t i = 0; i < entries.size(); ++i) ui::framework::AddChooseFontEntry(&state, entries[i].name.c_str(), uint32_t(i));
  const int32_t picked = ui::framework::RunChooseFontDialog(state);
  std::vector<FonEntry> chosen;
  if (picked >= 0) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const bool ticked = state.flags.empty() ? int32_t(i) == picked : (i < state.flags.size() && (state.flags[i] & 1));
      if (ticked) chosen.push_back(entries[i]);
    }
  }
  ui::framework::FreeChooseFontState(state);
  if (chosen.empty()) return;
  std::vector<FonStrike> strikes;
  if (!ReadFonStrikes(file, chosen, &strikes, &reason)) return Refuse(path, reason);
  ui::framework::ProgressOpen(kImportProgressDialog, kImportProgressCountMode,
                              int32_t(strikes.size()), 0, 0, false, true);
  auto finish = [] {
    ui::framework::ProgressClose();
    ui::framework::SetBusyCursor(false);
  };
  WithCleanupOnFailure(
      [&] {
        ui::framework::ProgressSetText("Importing bitmaps...");
        for (const FonStrike& strike : strikes) {
          ImportFonStrike(strike, document, flags);
          ui::framework::ProgressAdvance(0, 1);
        }
      },
      finish);
  finish();
}

bool ImportBitmapsFromFile(ObjRef document, const std::string& path) {
  return TryWithFrame(
      [&] {
        std::vector<uint8_t> file;
        std::vector<FonEntry> entries;
        std::vector<FonStrike> strikes;
        std::string reason;
        if (!bytes::ReadWholeFile(path, &file, kLargestFile) || !ListFonEntries(file, &entries, &reason) ||
            !ReadFonStrikes(file, entries, &strikes, &reason)) {
          Failure(kErrNoFonFonts, 0);
        }
        for (const FonStrike& strike : strikes) ImportFonStrike(strike, document, kFonOverwrite | kFonIntoStrikes);
      },
      [](int16_t, int32_t) {});
}

void DoImportBitmapsFromFon(ObjRef font) {
  const ObjRef document = TagObject(font, kTagDocument);
  ui::framework::FontOpenOptions options;
  bool overwrite = false, into_strikes = false, into_template = false;
  const FileRef file = ui::framework::PromptImportBitmaps(options, &overwrite, &into_strikes, &into_template, true);
  if (file == nullptr) return;
  const int flags = (overwrite ? kFonOverwrite : 0) | (into_strikes ? kFonIntoStrikes : 0) |
                    (into_template ? kFonIntoTemplate : 0);
  ImportBitmapsFromFon(MFileGetPathname(*file), document, flags);
}

}  // namespace generate
