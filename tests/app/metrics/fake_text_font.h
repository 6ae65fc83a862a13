// A small font for the text line's spelling: the letters A, B, V, a, b, c and the space at
// their codes, "/" at its code, and "alpha" (200) and "ornament" (201), which have no
// character of their own and are written by name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/fontwindow/glyph_text.h"
#include "app/metrics/text_line_spelling.h"

namespace app::metrics::testing {

inline const std::map<std::string, int32_t>& FakeNames() {
  static const std::map<std::string, int32_t> names = {{"A", 'A'}, {"B", 'B'}, {"V", 'V'}, {"a", 'a'},
                                                       {"b", 'b'}, {"c", 'c'}, {"space", ' '}, {"slash", '/'},
                                                       {"alpha", 200}, {"ornament", 201}};
  return names;
}

inline std::string FakeNameOf(int32_t code) {
  for (const auto& [name, c] : FakeNames()) {
    if (c == code) return name;
  }
  return {};
}

class FakeIdentifier : public fontwindow::GlyphIdentifier {
 public:
  explicit FakeIdentifier(const std::function<void(int32_t, size_t, size_t)>& report) : report_(report) {}
  int32_t GlyphOfName(std::string_view name) override {
    const auto it = FakeNames().find(std::string(name));
    return it != FakeNames().end() ? it->second : -1;
  }
  int32_t GlyphOfCharacter(char32_t c) override { return GlyphOfUnicode(c); }
  int32_t GlyphOfUnicode(int64_t u) override {
    return u >= 0 && u < 128 && !FakeNameOf(int32_t(u)).empty() ? int32_t(u) : -1;
  }
  void Report(int32_t glyph, size_t start, size_t length) override { report_(glyph, start, length); }

 private:
  const std::function<void(int32_t, size_t, size_t)>& report_;
};

inline TextLineFont FakeTextFont() {
  TextLineFont font;
  font.max_chars = 256;
  font.parse = [](std::u16string_view text, const std::function<void(int32_t, size_t, size_t)>& report) {
    FakeIdentifier identifier(report);
    fontwindow::ParseGlyphText(text, identifier);
  };
  font.label = [](int32_t code) {
    const std::string name = FakeNameOf(code);
    if (name.empty()) return std::string();
    if (code == '/') return std::string("//");
    return code < 128 ? std::string(1, char(code)) : "/" + name;
  };
  font.name_label = [](int32_t code) {
    const std::string name = FakeNameOf(code);
    return name.empty() ? std::string() : "/" + name;
  };
  return font;
}

}  // namespace app::metrics::testing
