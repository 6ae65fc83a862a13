// The receiver of the font transfer interface that builds a library font (FONT, GLYPH,
// CONTOUR) from the calls it receives. Name forms of components and kerning pairs and the
// naming inputs 24 to 32 are resolved at EndFont, together with the horizontal-header
// metrics.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fontlib/formats/font_transfer.h"
#include "fontlib/outline/contour.h"

namespace fontlib {

class GLYPH;

class zt2qlm_transfer_send : public zt2qlm_transfer {
 public:
  zt2qlm_transfer_send();
  ~zt2qlm_transfer_send() override;

  FONT* GetFont() override { return font_; }
  void NewFont(const char* name) override;
  void EndFont() override;
  void SetName(int32_t code, const char* text) override;
  void AddNameRecord(int32_t nameId, const char16_t* text, int32_t languageId) override;
  void SetValue(int32_t code, double value) override;
  void SetIntValue(int32_t code, int32_t value) override;
  void SetFlag(int32_t code, int32_t value) override;
  void AddFeature(const char* tag, const char* text) override;
  void SetEncodingId(int32_t id) override;
  void SetEncoding(int32_t code, const char* name) override;
  bool ReserveGlyphs(int32_t count) override;
  void BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance, int32_t verticalTop,
                  int32_t verticalBottom, bool noHints) override;
  void EndGlyph() override;
  void BeginBackground() override;
  void MoveTo(int32_t x, int32_t y, bool mark) override;
  void LineTo(int32_t x, int32_t y) override;
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) override;
  // The contour's nodes laid out as its MoveTo, LineTo and CurveTo calls would lay them out,
  // without a call for each.
  void AddContour(const TransferStep* steps, int32_t count, const int32_t* xy) override;
  void EndOutline() override;
  void AddHorizontalStem(int32_t position, int32_t width) override;
  void AddVerticalStem(int32_t position, int32_t width) override;
  void AddHintReplacement(int32_t kind, int32_t value) override;
  void AddHorizontalGuide(int32_t y) override;
  void AddVerticalGuide(int32_t x) override;
  void AddBitmap(const TRANSFER_IMAGE& image, int32_t pixelsPerEm, int32_t x, int32_t y, int32_t advance) override;
  void SetBackgroundImage(const TRANSFER_IMAGE& image, int32_t left, int32_t bottom, int32_t right, int32_t top) override;
  void AddComponentByName(const char* name, int32_t dx, int32_t dy, double xScale, double yScale) override;
  void AddComponent(int32_t glyph, int32_t dx, int32_t dy, double xScale, double yScale) override;
  void AddKerningPairByName(const char* left, const char* right, int32_t value) override;
  void AddKerningPair(int32_t left, int32_t right, int32_t value) override;
  void AddVerticalKerningPairByName(const char* first, const char* second, int32_t value) override;
  void AddVerticalKerningPair(int32_t first, int32_t second, int32_t value) override;
  // Makes room for that many more kerning pairs by name, for a sender that knows how many it
  // sends: the pairs are kept until the font ends.
  void ReserveKerningPairsByName(size_t count) { pairs_.reserve(pairs_.size() + count); }

  // Set by a sender that wants the horizontal-header metrics taken from the Windows ones.
  int32_t hheaFromWindowsMetrics = 0;
  // Cleared by a sender whose writer reads no node's smooth flags: each glyph received is then
  // left without them instead of measured for them.
  bool smoothFlags = true;

 private:
  struct NamedComponent {
    int32_t holder;
    std::string name;
    int32_t dx, dy;
    double xScale, yScale;
  };
  struct NamedPair {
    std::string left, right;
    int32_t value;
  };

  void ClearState();
  void AppendStem(bool horizontal, int32_t position, int32_t width);
  void AppendGuide(bool horizontal, int32_t position);
  void SetPair(bool vertical, int32_t first, int32_t second, int32_t value);
  CONTOUR* OutlineTarget();
  // The outline being built with its pending nodes' plan begun (null while there is none).
  CONTOUR* PendingTarget();
  void AppendNode(uint16_t flags, const int32_t* xy, int32_t points);
  // Lays the node out after the pending ones of `target`, the outline PendingTarget answered.
  void LayOutNode(const CONTOUR& target, uint16_t flags, const int32_t* xy, int32_t points);
  // Hands the nodes laid out since the outline's first to that outline at once; called before
  // the outline ends, changes or goes.
  void FlushOutline();
  void ResolveNames();
  void ResolveMetrics();
  void ResolveComponents();
  void ResolveKerning();
  // Each glyph name of the font to the first glyph that carries it, for the name forms:
  // built once when the font ends, as names no longer change then.
  void IndexGlyphNames();
  int32_t GlyphIndexOfName(const std::string& name) const;

  GLYPH* glyph_ = nullptr;
  FONT* font_ = nullptr;
  CONTOUR* background_ = nullptr;
  // The nodes sent to the outline being built, laid out in bytes of the receiver's own (kept
  // from glyph to glyph) with the plan of the block appending them one by one would leave,
  // and handed over by FlushOutline: the outline does not grow node by node.
  struct PendingNodes {
    CONTOUR* target = nullptr;
    CONTOUR::BlockPlan plan;
    std::vector<uint8_t> bytes;
    int32_t count = 0;
    uint32_t last = 0;
  } pending_;
  std::vector<NamedComponent> components_;
  std::vector<NamedPair> pairs_;
  std::vector<NamedPair> verticalPairs_;
  std::unordered_map<std::string, int32_t> glyphOfName_;
  std::string naming_[9];
  std::unique_ptr<std::bitset<0x10000>> unicodeSeen_;
  int32_t typoDescender_ = 0, typoAscender_ = 0, typoLineGap_ = 0, winAscent_ = 0, winDescent_ = 0;
};

}  // namespace fontlib
