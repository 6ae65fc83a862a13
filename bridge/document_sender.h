// The document sender: a font of the document model walked and sent through the font
// transfer interface into the library's font builder, so that the library's writers can
// write it. Generators make one with NewQlm2ZTTransfer, fill an export option block, call
// the library's WriteFontFile with it and delete it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/length_memo.h"
#include "fontlib/formats/font_builder.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace bridge {

// What a generator asks of the walk. Zeroed by InitTransferSettings.
struct TransferSettings {
  int32_t encodingRange;      // 0 or 1: codes 0 to 255; other values: every code of the vector
  const char* outputPath;     // the font being generated (borrowed)
  int32_t wantFeatureFile;    // a feature file is to be prepared; cleared when none results
  int32_t standardNames;      // glyph names from the library's glyph-name table by Unicode value
  int32_t symbol;             // 7: sent as a symbol font
  int32_t fourSpecialGlyphs;  // ".notdef", "NULL", "CR" and "space" first
  int32_t twoSpecialGlyphs;   // ".notdef" and "space" first (when the previous field is 0)
  // Not 0: the walk of a writer of that one strike (pixels per em): each glyph sent with its
  // name, Unicode value, advance and its image of the strike alone, without outline, stems,
  // background image, other strikes or kerning, which such a writer never reads.
  int32_t strikeOnly;
  // Not 0: the writer reads no node's smooth flags (a Type 1 program has none), so the glyphs
  // are received without them instead of measured for them one by one.
  int32_t noSmoothFlags;
  // Not 0: the writer reads no kerning pair (a Type 1 program written without metrics files),
  // so none is sent, and the receiver has none to look up by name.
  int32_t noKerning;
};
void InitTransferSettings(TransferSettings* settings);

class Qlm2ZTTransfer : public fontlib::zt2qlm_transfer_send {
 public:
  Qlm2ZTTransfer(ObjRef font, const TransferSettings& settings);
  ~Qlm2ZTTransfer() override;

  // Walks the document font into the builder (the calls in the interface's order).
  void Walk();
  const TransferSettings& Settings() const { return settings_; }
  // The document font being walked.
  ObjRef DocumentFont() const { return font_; }
  // The feature text of the font's vertical kerning pairs ("vkrn"); empty without pairs.
  std::string VerticalKerningFeature() const { return VerticalKerningText(); }
  // The number of characters of the walked font.
  int32_t CharacterCount() const { return characterCount_; }

 private:
  struct SpecialGlyph;
  void SendNames();
  void SendFlags();
  void SendValues();
  void SendEncoding();
  void SendGlyphs();
  void SendGlyph(ObjRef character, int32_t code, const char* nameOverride);
  void SendStems(ObjRef hints);
  void SendOutline(ObjRef outline);
  bool SendStoredCubicPath(ObjRef path, bool mark);
  void SendBitmaps(int32_t code);
  void SendBackgroundImages(int32_t code);
  void SendEmptyGlyph(const char* name, int32_t unicode, int32_t width);
  void SendNotdefBox();
  void SendKerning();
  // Reads the font's values that every glyph's sending asks for, once per walk.
  void ReadFontTags();
  std::string VerticalKerningText() const;
  // The name the encoding gives the code (empty for none), read from the document once per
  // code: the walk asks for the same codes again and again.
  const std::string& EncodingName(int32_t code) const;
  // A length in the library's units: inline, as the walk converts every point it sends.
  int32_t Length(Fixed v) const {
    if (!walking_) return ConvertLength(v);
    return lengths_.Get(v, [this](Fixed value) { return ConvertLength(value); });
  }
  int32_t ConvertLength(Fixed v) const;

  ObjRef font_;
  TransferSettings settings_;
  ObjRef encoding_ = kNullObject;
  // The encoding's names read so far, by code (reset with encoding_).
  mutable std::vector<std::optional<std::string>> encodingNames_;
  ObjRef chars_ = kNullObject;
  std::string outputPath_;
  int32_t characterCount_ = 0;
  int32_t glyphsSent_ = 0;
  // The lengths converted during a walk, whose units stay the same from its start to its end.
  mutable LengthMemo lengths_;
  // The font's values every glyph asks for, read at the walk's start: the ascent and descent,
  // the document's bitmap fonts and its background characters (or none).
  struct FontTags {
    Fixed ascent = 0, descent = 0;
    ObjRef strikes = kNullObject, background = kNullObject;
  } fontTags_;
  bool walking_ = false;
  // The steps and coordinates of the contour being sent: room kept from contour to contour,
  // grown to the largest.
  struct ContourSteps {
    std::vector<fontlib::TransferStep> steps;
    std::vector<int32_t> xy;
  } contour_;
};

// The hinting-option steps of the outline editing that NewQlm2ZTTransfer runs before the walk
// when the font's HintingOptions ask for them: bit 0 recomputes the font's standard stems,
// bit 1 its alignment zones. Installed by the outline editing; until then (or for a null
// step) the font's stems and zones are sent as they are.
struct HintingOptionSteps {
  void (*updateStems)(ObjRef font) = nullptr;
  void (*updateZones)(ObjRef font) = nullptr;
};
void SetHintingOptionSteps(const HintingOptionSteps& steps);

// Marks a glyph the writer reported as too large for the format where the user sees the font
// (the font window's search text); installed by the font window, until then nothing is marked.
using ProblemGlyphMarker = void (*)(ObjRef font, const char* glyphName);
void SetProblemGlyphMarker(ProblemGlyphMarker mark);

// Prepares and walks the font into a new transfer (deleting the one it made before, when that
// one still exists); null when a failure was raised on the way (the transfer is then deleted
// and the failure absorbed). When the settings want a feature file, the transfer names the
// font's external feature file if its layout choice is "Use external file" and the path is
// not empty; otherwise `wantFeatureFile` is cleared.
Qlm2ZTTransfer* NewQlm2ZTTransfer(ObjRef font, const TransferSettings* settings);
// The transfer NewQlm2ZTTransfer made last, while it exists.
Qlm2ZTTransfer* CurrentQlm2ZTTransfer();

// Removes the feature file a generation exported for the transfer: the removal's result, or
// 0 when the generation exported none — always, as the feature file is the user's own.
int32_t RemoveExportedFeatureFile(Qlm2ZTTransfer* transfer);

// The progress callback the generators hand to the library's writers. The user's Cancel in
// the progress window comes back as the failure it is (code 0, extra 0x10000), never as a
// writer's error. Every code answers 0.
int GenerationProgress(int32_t what, intptr_t value);

}  // namespace bridge
