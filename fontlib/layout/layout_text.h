// Small text and lookup utilities the layout side and its neighbours share: a keyword in
// feature text outside comments, whole-word replacement of class and glyph names, glyph-name
// strings cut into fixed-length code groups, four-digit hexadecimal codes, and the search for
// an existing component of a glyph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fontlib {
class GLYPH;
}

namespace fontlib::layout {

// The first occurrence of the token as a whole token (split at the delimiters) outside "#"
// comments, which run to the end of their line. The text is tokenised in place (separators
// become zero bytes); null when absent or when an argument is null.
char* FindToken(char* text, const char* token, const char* delimiters);

// The text with every whole-word occurrence of the old word replaced; none when an argument is
// null, the text or the old word is empty, or the old word does not occur at all.
std::optional<std::string> ReplaceWord(const char* text, const char* oldWord, const char* newWord);

// The text's non-empty lines (split at carriage returns and line feeds), each followed by the
// terminator, appended to out.
void JoinLines(std::string* out, const char* text, const char* terminator);

// Pieces of n characters; the whole text as one string when n is 0 or the length is not a
// multiple of n. Returns the number of strings appended.
int32_t Chunk(const std::string& text, int32_t n, std::vector<std::string>* list);
// Every piece between delimiters, and the one after the last, chunked in order.
int32_t SplitAndChunk(const std::string& text, char delimiter, std::vector<std::string>* list, int32_t n);

// The code as four (or more) upper-case hexadecimal digits.
std::string HexCode(uint32_t code);

// The first component of the glyph naming that glyph index with exactly that first-master
// offset and scale; -1 when none.
int32_t FindComponent(const GLYPH* glyph, int32_t componentGlyph, int16_t x, int16_t y, double xScale, double yScale);

}  // namespace fontlib::layout
