#include "fontlib/glyph/kit_bez.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "bytes/reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/node.h"

namespace fontlib {

namespace {

// Most numbers an operator of the answer takes (a curve: six).
constexpr size_t kMostOperands = 6;
constexpr int32_t kMostCoordinate = 1 << 24;
// The kit refuses a glyph whose name is 64 characters or longer.
constexpr size_t kMostNameLength = 63;

struct Operator {
  std::string_view word;
  int32_t element;  // kind of path element, or -2 for none
  size_t operands;  // numbers it needs
};

constexpr Operator kOperators[] = {
    {"mt", kKitMove, 2},  {"dt", kKitLine, 2},  {"ct", kKitCurve, 6},  {"cp", kKitClose, 0},
    {"rmt", kKitMove, 2}, {"rdt", kKitLine, 2}, {"rct", kKitCurve, 6},
};

void Append(std::string* out, std::initializer_list<int32_t> values, const char* op) {
  char digits[16];
  for (int32_t v : values) {
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out->append(digits, static_cast<size_t>(end - digits));
    *out += ' ';
  }
  *out += op;
  *out += '\n';
}

bool Blank(uint8_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The next blank-separated word; comments ("%" to the end of the line) are skipped. The
// reader's remaining bytes are scanned at once, then passed over.
std::string_view NextWord(bytes::Reader& r) {
  const std::span<const uint8_t> rest = r.Rest();
  size_t at = 0;
  while (at < rest.size()) {
    if (rest[at] == '%') {
      while (at < rest.size() && rest[at] != '\n') ++at;
    } else if (Blank(rest[at])) {
      ++at;
    } else {
      break;
    }
  }
  const size_t start = at;
  while (at < rest.size() && !Blank(rest[at]) && rest[at] != '%') ++at;
  r.Skip(at);
  return std::string_view(reinterpret_cast<const char*>(rest.data()) + start, at - start);
}

// A whole number of up to nine digits, with an optional minus: the kit's usual word, read
// without the decimal reader (every such number is exact as a double).
bool SmallInteger(std::string_view word, double* value) {
  const size_t sign = !word.empty() && word[0] == '-' ? 1 : 0;
  if (word.size() <= sign || word.size() - sign > 9) return false;
  int32_t v = 0;
  for (size_t i = sign; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
  }
  *value = sign != 0 ? -v : v;
  return true;
}

// Whether the word is a plain decimal number, the form the kit writes: an optional minus, digits,
// and optionally a point and more digits.
bool PlainDecimal(std::string_view word) {
  size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < word.size() && word[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == word.size();
}

// Any number the C library reads, whole. A word starting with a letter is none that could
// count (the library's infinities and not-a-numbers are out of range): the operators are
// told apart without its reader.
bool Decimal(std::string_view word, double* value) {
  const char first = word.empty() ? 0 : word[0];
  if (!(first >= '0' && first <= '9') && first != '-' && first != '+' && first != '.') return false;
  if (PlainDecimal(word)) {
    // The nearest double, as the C library's reader gives it, without its locale lookups.
    std::from_chars(word.data(), word.data() + word.size(), *value);
    return true;
  }
  std::string text(word);
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

bool Number(std::string_view word, double* value) {
  if (word.empty() || word.size() > 16) return false;
  double v = 0;
  if (!SmallInteger(word, &v) && !Decimal(word, &v)) return false;
  if (!(v > -kMostCoordinate && v < kMostCoordinate)) return false;
  *value = v;
  return true;
}

// Half units (the kit places an edge midway between two outline points) go up, negative ones
// too, as the Type 1 reader rounds the quotients that carry them in a font file: a stem reads
// the same from the kit as from a font the kit's own command wrote.
int32_t Whole(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// The glyph's name as the kit's first comment line, which its heuristics read (a glyph
// named "m" gets its three stems as one counter group); nothing when the name is absent, too
// long or holds characters other than printable ASCII, so no name can add words to the text.
std::string NameLine(const char* name) {
  if (name == nullptr || name[0] == 0) return "";
  const std::string_view text(name);
  if (text.size() > kMostNameLength) return "";
  for (const char c : text)
    if (c < '!' || c > '~') return "";
  return "% " + std::string(text) + "\n";
}

bool SameGroup(const std::vector<KitHintRecord>& a, const std::vector<KitHintRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].vertical != b[i].vertical || a[i].position != b[i].position ||
        a[i].width != b[i].width)
      return false;
  return true;
}

}  // namespace

std::string WriteKitGlyph(const GLYPH& glyph, int32_t master) {
  std::string out = NameLine(glyph.GetName()) + "sc\n";
  out.reserve(out.size() + static_cast<size_t>(std::max(glyph.nodeCount, 0)) * 40 + 8);
  const NODE* node = glyph.GetNode(0);
  for (int32_t i = 0; i < glyph.nodeCount && node != nullptr;
       ++i, node = node->Next(glyph.masters)) {
    const SHORTPOINT p = node->Point(glyph.masters, master, 0);
    switch (node->GetType()) {
      case kNodeMove:
        if (i > 0) out += "cp\n";
        Append(&out, {p.x, p.y}, "mt");
        break;
      case kNodeLine:
        Append(&out, {p.x, p.y}, "dt");
        break;
      case kNodeCubic: {
        const SHORTPOINT c1 = node->Point(glyph.masters, master, 1),
                         c2 = node->Point(glyph.masters, master, 2);
        Append(&out, {c1.x, c1.y, c2.x, c2.y, p.x, p.y}, "ct");
        break;
      }
      default:
        break;
    }
  }
  out += "cp\ned\n";
  return out;
}

std::optional<KitAnswer> ReadKitAnswer(std::span<const uint8_t> text) {
  bytes::Reader r(text);
  KitAnswer answer;
  std::vector<double> stack;
  std::vector<KitHintRecord> current, pending;
  bool inPath = false, inGroup = false, hasPending = false, ended = false;
  const auto deliver = [&](std::vector<KitHintRecord>& group, bool changed) {
    for (size_t i = 0; i < group.size(); ++i) {
      KitHintRecord record = group[i];
      if (i == 0)
        record.groupSize = static_cast<int16_t>(group.size()), record.changed = changed ? 1 : 0;
      answer.records.push_back(record);
    }
  };
  while (r.remaining() > 0 && !ended) {
    const std::string_view word = NextWord(r);
    if (word.empty()) break;
    double value = 0;
    if (Number(word, &value)) {
      if (stack.size() >= kMostOperands) return std::nullopt;
      stack.push_back(value);
      continue;
    }
    // rb and ry are a y and an x extent; rv and rm are the same as members of a
    // three-stem counter group, which are stems like any other.
    if (word == "rb" || word == "ry" || word == "rv" || word == "rm") {
      if (stack.size() != 2) return std::nullopt;
      KitHintRecord record;
      record.vertical = word == "ry" || word == "rm" ? 1 : 0;
      record.position = Whole(stack[0]);
      record.width = Whole(stack[1]);
      (inGroup || inPath ? pending : current).push_back(record);
    } else if (word == "sc") {
      if (inPath) return std::nullopt;
      inPath = true;
      deliver(current, false);
      answer.elements.push_back({kKitStart, static_cast<int32_t>(answer.records.size())});
    } else if (word == "beginsubr") {
      inGroup = true;
      pending.clear();
    } else if (word == "endsubr") {
      inGroup = false;
    } else if (word == "newcolors") {
      hasPending = true;
    } else if (word == "ed") {
      ended = true;
    } else if (word == "snc" || word == "enc") {
      // the group's brackets carry nothing more
    } else {
      const Operator* op = nullptr;
      for (const Operator& o : kOperators)
        if (o.word == word) op = &o;
      if (op == nullptr || !inPath || stack.size() != op->operands) return std::nullopt;
      if (hasPending && op->element != kKitClose) {
        if (!SameGroup(pending, current)) deliver(pending, true);
        current = pending;
        pending.clear();
        hasPending = false;
      }
      answer.elements.push_back({op->element, static_cast<int32_t>(answer.records.size())});
    }
    stack.clear();
  }
  if (!inPath || !r.ok()) return std::nullopt;
  return answer;
}

}  // namespace fontlib
