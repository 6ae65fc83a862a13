/*
 * Edits names in place, byte by byte, for the naming code; characters are classed by ASCII value
 * and not by locale.
 */
#include "model/document/name_text.h"

#include <algorithm>

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

void TrimHyphens(std::string& text) {
  const size_t last = text.find_last_not_of('-');
  if (last == std::string::npos) {
    text.clear();
    return;
  }
  // Inner hyphens stay: "--Semi-Bold-" becomes "Semi-Bold".
  text.erase(last + 1);
  text.erase(0, text.find_first_not_of('-'));
}

void CutAtNonAlphanumeric(std::string& text) {
  const auto cut = std::find_if(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return !(c == ' ' || IsDigit(c) || IsAsciiLetter(c));
  });
  text.erase(cut, text.end());
}

void RemoveDigitsBlanksHigh(std::string& text) {
  std::erase_if(text, [](char ch) {
    // Plain char may be signed, so without this cast bytes from 128 up could compare as negative
    // and be kept.
    const auto c = static_cast<unsigned char>(ch);
    return c == ' ' || IsDigit(c) || c >= 128;
  });
}

void RemoveBlanks(std::string& text) {
  std::erase(text, ' ');
  if (text.size() > 259) text.resize(259);
}

bool StripParentheses(std::string& text) {
  // The length test also protects front and back, which need a non-empty text. One pair goes per
  // call: "((a))" becomes "(a)", and "()" becomes empty with a true result.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  text = text.substr(1, text.size() - 2);
  return true;
}
