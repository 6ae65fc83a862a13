#include "winapi/font_enumeration.h"

#include <algorithm>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "winapi/detail/installed_fonts.h"

namespace {

using winapi::detail::InstalledFace;

// Copies UTF-8 text into a fixed field, cut at a character boundary and always terminated.
void CopyField(CHAR* field, std::size_t size, std::string_view text) {
  std::size_t n = std::min(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// ASCII letters compared ignoring case, as the registry and the font names are matched.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

DWORD FontTypeOf(const InstalledFace& face) {
  if (face.truetype) return TRUETYPE_FONTTYPE;
  return face.scalable ? DEVICE_FONTTYPE : RASTER_FONTTYPE;
}

void Describe(const InstalledFace& face, ENUMLOGFONTEXA& elf, NEWTEXTMETRICEXA& ntm) {
  elf = {};
  ntm = {};
  LOGFONTA& lf = elf.elfLogFont;
  lf.lfHeight = 16;
  lf.lfWeight = face.weight;
  lf.lfItalic = face.italic ? 1 : 0;
  lf.lfCharSet = face.ansi ? ANSI_CHARSET : DEFAULT_CHARSET;
  CopyField(lf.lfFaceName, LF_FACESIZE, face.family);
  CopyField(elf.elfFullName, LF_FULLFACESIZE, face.fullName);
  CopyField(elf.elfStyle, LF_FACESIZE, face.style);
  CopyField(elf.elfScript, LF_FACESIZE, face.ansi ? "Western" : "");
  TEXTMETRICA& tm = ntm.ntmTm.tm;
  tm.tmHeight = 16;
  tm.tmWeight = face.weight;
  tm.tmItalic = lf.lfItalic;
  tm.tmCharSet = lf.lfCharSet;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  DWORD flags = 0;
  if (face.italic) flags |= NTM_ITALIC;
  if (face.weight >= 600) flags |= NTM_BOLD;
  if (!face.italic && face.weight < 600) flags |= NTM_REGULAR;
  ntm.ntmTm.ntmFlags = flags;
  ntm.ntmTm.ntmSizeEM = 2048;
  ntm.ntmFontSig.fsCsb[0] = face.ansi ? 1u : 0u;  // code page 1252
}

// The face that stands for its family when families are listed: the upright regular one
// where the family has it.
bool BetterRepresentative(const InstalledFace& candidate, const InstalledFace& current) {
  auto distance = [](const InstalledFace& f) { return (f.italic ? 1000 : 0) + std::abs(f.weight - FW_NORMAL); };
  return distance(candidate) < distance(current);
}

}  // namespace

int EnumFontFamiliesExA(HDC, LOGFONTA* font, FONTENUMPROCA proc, LPARAM lParam, DWORD) {
  if (font == nullptr || proc == nullptr) return 1;
  const BYTE charset = font->lfCharSet;
  const std::string_view wanted(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
  std::vector<InstalledFace> faces;
  for (InstalledFace& face : winapi::detail::InstalledFaces()) {
    if (charset == ANSI_CHARSET && !face.ansi) continue;
    if (!wanted.empty() && !SameName(face.family, wanted)) continue;
    faces.push_back(std::move(face));
  }
  std::vector<const InstalledFace*> calls;
  if (wanted.empty()) {
    // One call per family, in the order the families first appear.
    std::vector<std::string> order;
    std::vector<const InstalledFace*> chosen;
    for (const InstalledFace& face : faces) {
      auto it = std::find(order.begin(), order.end(), face.family);
      if (it == order.end()) {
        order.push_back(face.family);
        chosen.push_back(&face);
      } else if (BetterRepresentative(face, *chosen[it - order.begin()])) {
        chosen[it - order.begin()] = &face;
      }
    }
    calls = std::move(chosen);
  } else {
    // One call per face; the same face installed twice (two files) is listed once.
    std::set<std::string> seen;
    for (const InstalledFace& face : faces) {
      if (seen.insert(face.style).second) calls.push_back(&face);
    }
  }
  int answer = 1;
  for (const InstalledFace* face : calls) {
    ENUMLOGFONTEXA elf;
    NEWTEXTMETRICEXA ntm;
    Describe(*face, elf, ntm);
    answer = proc(&elf.elfLogFont, &ntm.ntmTm.tm, FontTypeOf(*face), lParam);
    if (answer == 0) break;
  }
  return answer;
}
