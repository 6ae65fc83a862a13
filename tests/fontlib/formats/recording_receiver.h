// A transfer receiver that writes down every operation it receives, one line each.
#pragma once

#include <string>
#include <vector>

#include "fontlib/formats/font_transfer.h"

namespace fontlib::testing {

class RecordingReceiver : public zt2qlm_transfer {
 public:
  std::vector<std::string> calls;
  bool refuseGlyphs = false;

  // The operation names alone, with runs of one operation kept once.
  std::vector<std::string> Outline() const {
    std::vector<std::string> out;
    for (const std::string& call : calls) {
      std::string name = call.substr(0, call.find(' '));
      if (out.empty() || out.back() != name) out.push_back(name);
    }
    return out;
  }
  bool Has(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  bool FontComplete(FONT*) override { return Add("FontComplete"), true; }
  bool BeginFileKind(int32_t kind) override { return Add("BeginFileKind", kind), true; }
  void NewFont(const char* name) override { Add(std::string("NewFont ") + (name ? name : "")); }
  void EndFont() override { Add("EndFont"); }
  void SetName(int32_t code, const char* text) override { Add("SetName " + std::to_string(code) + " " + text); }
  void AddNameRecord(int32_t id, const char16_t*, int32_t) override { Add("AddNameRecord", id); }
  void SetValue(int32_t code, double value) override { Add("SetValue " + std::to_string(code) + " " + std::to_string(value)); }
  void SetIntValue(int32_t code, int32_t value) override { Add("SetIntValue", code, value); }
  void SetFlag(int32_t code, int32_t value) override { Add("SetFlag", code, value); }
  void AddFeature(const char* tag, const char*) override { Add(std::string("AddFeature ") + tag); }
  void SetEncodingId(int32_t id) override { Add("SetEncodingId", id); }
  void SetEncoding(int32_t code, const char* name) override { Add("SetEncoding " + std::to_string(code) + " " + name); }
  bool ReserveGlyphs(int32_t count) override { return Add("ReserveGlyphs", count), !refuseGlyphs; }
  void BeginGlyph(const char* name, const uint32_t* unicodes, int32_t count, int32_t advance, int32_t, int32_t,
                  bool) override {
    std::string line = std::string("BeginGlyph ") + (name ? name : "") + " " + std::to_string(advance);
    for (int32_t i = 0; i < count; ++i) line += " " + std::to_string(unicodes[i]);
    Add(line);
  }
  void EndGlyph() override { Add("EndGlyph"); }
  void AnnounceGlyphIndex(int32_t index) override { Add("AnnounceGlyphIndex", index); }
  void SetBackgroundImage(const TRANSFER_IMAGE& image, int32_t left, int32_t bottom, int32_t right, int32_t top) override {
    Add("SetBackgroundImage", image.width, image.height, left, bottom, right, top);
  }
  void BeginBackground() override { Add("BeginBackground"); }
  void MoveTo(int32_t x, int32_t y, bool) override { Add("MoveTo", x, y); }
  void LineTo(int32_t x, int32_t y) override { Add("LineTo", x, y); }
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) override {
    Add("CurveTo", x1, y1, x2, y2, x, y);
  }
  void EndOutline() override { Add("EndOutline"); }
  void AddHorizontalStem(int32_t p, int32_t w) override { Add("AddHorizontalStem", p, w); }
  void AddVerticalStem(int32_t p, int32_t w) override { Add("AddVerticalStem", p, w); }
  void AddHintReplacement(int32_t k, int32_t v) override { Add("AddHintReplacement", k, v); }
  void AddComponentByName(const char* name, int32_t dx, int32_t dy, double, double) override {
    Add(std::string("AddComponentByName ") + name + " " + std::to_string(dx) + " " + std::to_string(dy));
  }
  void AddComponent(int32_t g, int32_t dx, int32_t dy, double, double) override { Add("AddComponent", g, dx, dy); }
  void AddKerningPairByName(const char* l, const char* r, int32_t v) override {
    Add(std::string("AddKerningPairByName ") + l + " " + r + " " + std::to_string(v));
  }
  void AddKerningPair(int32_t l, int32_t r, int32_t v) override { Add("AddKerningPair", l, r, v); }
  void AddVerticalKerningPair(int32_t l, int32_t r, int32_t v) override { Add("AddVerticalKerningPair", l, r, v); }

 private:
  template <typename... Ints>
  void Add(const std::string& name, Ints... values) {
    std::string line = name;
    ((line += " " + std::to_string(values)), ...);
    calls.push_back(line);
  }
};

// A recording receiver that also keeps the names of the fonts listed and the indexes asked
// about, wanting every font.
class ListingReceiver : public RecordingReceiver {
 public:
  std::vector<std::string> listed;
  std::vector<int32_t> asked;
  void ListFonts(int32_t count, const char* names) override {
    for (int32_t i = 0; i < count; ++i) {
      listed.emplace_back(names);
      names += listed.back().size() + 1;
    }
  }
  bool WantsFont(int32_t index) override {
    asked.push_back(index);
    return true;
  }
};

}  // namespace fontlib::testing
