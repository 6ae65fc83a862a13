#include "fontlib/layout/layout_text.h"

#include <cstdio>
#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout {

char* FindToken(char* text, const char* token, const char* delimiters) {
  if (text == nullptr || token == nullptr || delimiters == nullptr) return nullptr;
  auto isDelimiter = [&](char c) { return c != 0 && std::strchr(delimiters, c) != nullptr; };
  char* p = text;
  for (;;) {
    while (isDelimiter(*p)) ++p;
    if (*p == 0) return nullptr;
    char* start = p;
    while (*p != 0 && !isDelimiter(*p)) ++p;
    char* separator = nullptr;
    if (*p != 0) {
      separator = p;
      *p++ = 0;
    }
    if (start[0] == '#') {
      // A comment: the separator becomes a blank again and tokenising goes on at the end of
      // the comment's line.
      if (separator != nullptr) *separator = ' ';
      char* end = start + std::strcspn(start, "\r\n");
      if (*end == 0) return nullptr;
      p = end;
      continue;
    }
    if (std::strcmp(start, token) == 0) return start;
  }
}

std::optional<std::string> ReplaceWord(const char* text, const char* oldWord, const char* newWord) {
  if (text == nullptr || oldWord == nullptr || newWord == nullptr || *text == 0 || *oldWord == 0) return std::nullopt;
  if (std::strstr(text, oldWord) == nullptr) return std::nullopt;
  static const char kDelimiters[] = " \t\n\r[];,'\\-={";
  auto delimiter = [](char c) { return std::strchr(kDelimiters, c) != nullptr && c != 0; };
  const size_t length = std::strlen(oldWord);
  std::string out;
  for (const char* p = text; *p != 0;) {
    if (std::strncmp(p, oldWord, length) == 0 && (p == text || delimiter(p[-1])) && (p[length] == 0 || delimiter(p[length]))) {
      out += newWord;
      p += length;
    } else {
      out += *p++;
    }
  }
  return out;
}

void OT_DATA::ReplaceWord(const char* oldWord, const char* newWord) {
  if (auto replaced = layout::ReplaceWord(ClassText().c_str(), oldWord, newWord)) ClassText() = *replaced;
  for (auto& block : featureBlocks) {
    if (!block) continue;
    if (auto replaced = layout::ReplaceWord(block->text.c_str(), oldWord, newWord)) block->text = *replaced;
  }
}

void JoinLines(std::string* out, const char* text, const char* terminator) {
  if (out == nullptr || text == nullptr) return;
  const char* p = text;
  while (*p != 0) {
    size_t n = std::strcspn(p, "\r\n");
    if (n > 0) {
      out->append(p, n);
      if (terminator != nullptr) out->append(terminator);
    }
    p += n;
    while (*p == '\r' || *p == '\n') ++p;
  }
}

int32_t Chunk(const std::string& text, int32_t n, std::vector<std::string>* list) {
  if (n <= 0 || text.size() % static_cast<size_t>(n) != 0) {
    list->push_back(text);
    return 1;
  }
  int32_t added = 0;
  for (size_t i = 0; i < text.size(); i += static_cast<size_t>(n), ++added) list->push_back(text.substr(i, static_cast<size_t>(n)));
  return added;
}

int32_t SplitAndChunk(const std::string& text, char delimiter, std::vector<std::string>* list, int32_t n) {
  if (text.find(delimiter) == std::string::npos) return text.empty() ? 0 : Chunk(text, n, list);
  int32_t added = 0;
  size_t start = 0;
  for (size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + 1) {
    added += Chunk(text.substr(start, at - start), n, list);
  }
  return added + Chunk(text.substr(start), n, list);
}

std::string HexCode(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", code);
  return text;
}

int32_t FindComponent(const GLYPH* glyph, int32_t componentGlyph, int16_t x, int16_t y, double xScale, double yScale) {
  if (glyph == nullptr || glyph->components == nullptr) return -1;
  for (int32_t i = 0; i < glyph->components->count; ++i) {
    const COMPONENT& c = glyph->components->data[i];
    if (c.glyph == componentGlyph && c.offsets[0].x == x && c.offsets[0].y == y && c.scales[0].x == xScale &&
        c.scales[0].y == yScale) {
      return i;
    }
  }
  return -1;
}

}  // namespace fontlib::layout
