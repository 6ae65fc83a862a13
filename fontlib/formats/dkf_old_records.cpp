// Records older DKF files carry that the writer no longer writes: the kerning-list group
// (272...528) and the old-style glyph group (1236...1231, raw little-endian arrays).
#include <cstring>
#include <memory>
#include <string>

#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/formats/dkf_coded.h"
#include "fontlib/formats/dkf_file.h"
#include "fontlib/formats/dkf_font_groups.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"

namespace fontlib {

using namespace dkf;

namespace {


// The packed nodes of record 1238, each validated (a known type, its points inside the
// record) before it joins the outline.
bool AppendRawNodes(const uint8_t* p, uint32_t length, CONTOUR* outline) {
  const int32_t masters = outline->masters;
  uint32_t at = 0;
  while (at + 2 <= length) {
    const uint16_t flags = static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
    const int type = flags & 0xFF;
    const int points = type == kNodeCubic ? 3 : (type == kNodeMove || type == kNodeLine || type == 0x41) ? 1 : -1;
    if (points < 0 || at + 2 + 4u * points * masters > length) return false;
    NODE* node = outline->AppendNodeSpace(flags);
    if (node == nullptr) return false;
    for (int k = 0; k < points; ++k) {
      for (int32_t m = 0; m < masters; ++m) {
        const uint8_t* q = p + at + 2 + 4 * (k * masters + m);
        node->SetPoint(masters, SHORTPOINT(static_cast<int16_t>(I16At(q)), static_cast<int16_t>(I16At(q + 2))), m, k);
      }
    }
    at += 2 + 4u * points * masters;
  }
  return at == length;
}

}  // namespace

int DkfGroupReaders::ReadKerningList(DKF_READER& r, FONT* font) {
  const int32_t masters = font->design->Masters();
  for (;;) {
    int32_t tag = 0;
    uint32_t length = 0;
    if (!r.ReadRecordHeader(&tag, &length)) return r.Fail(272);
    if (tag == 528) return r.Skip(length) ? 1 : r.Fail(tag);
    if (tag != 1410) {
      if (!r.Skip(length)) return r.Fail(tag);
      continue;
    }
    // The header says 4 bytes, but the pair's 8 + 2M bytes follow it; a record whose header
    // gives the true length is read as well, and any other length is passed over.
    const uint32_t pairBytes = 8u + 2u * static_cast<uint32_t>(masters);
    if (length != 4 && length != pairBytes) {
      if (!r.Skip(length)) return r.Fail(tag);
      continue;
    }
    if (!r.LoadCoded(pairBytes)) return r.Fail(tag);
    const uint8_t* p = r.buffer().Start();
    const uint32_t index = U32At(p), partner = U32At(p + 4);
    GLYPH* glyph = font->GetGlyph(index > INT32_MAX ? -1 : static_cast<int32_t>(index));
    if (glyph == nullptr || partner > INT32_MAX) continue;
    if (glyph->firstValues == nullptr) glyph->firstValues = new KERNVALUES(glyph->masters, true);
    int16_t values[16] = {};
    for (int32_t m = 0; m < masters && m < glyph->masters; ++m) values[m] = static_cast<int16_t>(I16At(p + 8 + 2 * m));
    const auto target = static_cast<int32_t>(partner);
    glyph->firstPairs.Append(&target, 1);
    glyph->firstValues->Append(values, 1);
  }
}

GLYPH* DkfGroupReaders::ReadOldGlyph(DKF_READER& r) {
  int32_t tag = 0;
  uint32_t length = 0;
  if (!r.ReadRecordHeader(&tag, &length) || !r.LoadCoded(length)) return nullptr;
  std::unique_ptr<GLYPH> glyph;
  const uint8_t* p = r.buffer().Start();
  if (tag == 1235 && length == 2) {
    const int32_t masters = p[0] | (p[1] << 8);
    if (masters < 1 || masters > 16) return nullptr;
    glyph = std::make_unique<GLYPH>(masters);
  } else if (tag == 1249) {
    glyph = std::make_unique<GLYPH>(1);
  } else if (tag == 2002) {
    CONTOUR outline(CONTOUR::ShellTag{});
    if (!outline.ReadFrom(r.buffer())) return nullptr;
    glyph = std::make_unique<GLYPH>(outline.masters);
    glyph->CONTOUR::Assign(&outline);
  } else {
    return nullptr;
  }
  for (;;) {
    if (!r.ReadRecordHeader(&tag, &length)) return nullptr;
    if (tag == 1231) return r.Skip(length) ? glyph.release() : nullptr;
    if (tag == 1232) {
      std::string name;
      if (length > 40 || !r.ReadString(&name, length)) return nullptr;
      glyph->SetName(name.empty() ? nullptr : name.c_str(), 0);
      continue;
    }
    if (!r.LoadCoded(length)) return nullptr;
    p = r.buffer().Start();
    const int32_t masters = glyph->masters;
    switch (tag) {
      case 2002: {
        CONTOUR outline(CONTOUR::ShellTag{});
        if (!outline.ReadFrom(r.buffer()) || outline.masters != masters) return nullptr;
        glyph->CONTOUR::Assign(&outline);
        break;
      }
      case 1238: {
        CONTOUR outline(masters);
        if (!AppendRawNodes(p, length, &outline)) return nullptr;
        glyph->CONTOUR::Assign(&outline);
        break;
      }
      case 1237:
      case 1248:
        for (int32_t m = 0; m < masters && (m + 1) * (tag == 1237 ? 2u : 4u) <= length; ++m) {
          if (tag == 1237) {
            glyph->advances[m].x = static_cast<int16_t>(I16At(p + 2 * m));
          } else {
            glyph->advances[m] = SHORTPOINT(static_cast<int16_t>(I16At(p + 4 * m)), static_cast<int16_t>(I16At(p + 4 * m + 2)));
          }
        }
        break;
      case 1242:
      case 1243: {
        if (glyph->hints == nullptr) glyph->hints = new HINTS(masters);
        HINTS_STEMS* stems = glyph->hints->Stems(tag == 1242 ? kHorizontal : kVertical);
        stems->Reset(masters);
        const uint32_t count = length / (4u * static_cast<uint32_t>(masters));
        if (count > 1000) return nullptr;
        STEM row[16];
        for (uint32_t i = 0; i < count; ++i) {
          for (int32_t m = 0; m < masters; ++m) {
            const uint8_t* q = p + 4 * (i * masters + m);
            row[m].position = static_cast<int16_t>(I16At(q));
            row[m].width = static_cast<int16_t>(I16At(q + 2));
          }
          stems->Append(row, 1);
        }
        break;
      }
      case 1251:
        if (glyph->components == nullptr) glyph->components = new GlyphComponents();
        for (uint32_t at = 0; at + 324 <= length; at += 324) {
          COMPONENT c;
          c.Init();
          for (int m = 0; m < 16; ++m) {
            c.offsets[m] = SHORTPOINT(static_cast<int16_t>(I16At(p + at + 4 * m)), static_cast<int16_t>(I16At(p + at + 4 * m + 2)));
            c.scales[m] = DPOINT(DoubleAt(p + at + 64 + 16 * m), DoubleAt(p + at + 72 + 16 * m));
          }
          c.glyph = static_cast<int32_t>(U32At(p + at + 320));
          glyph->components->Append(&c, 1);
        }
        break;
      case 1520:
        if (glyph->hints == nullptr) glyph->hints = new HINTS(masters);
        glyph->hints->program.Clear();
        for (uint32_t at = 0; at + 6 <= length; at += 6) {
          HINTSTEP step;
          step.Set(static_cast<int16_t>(I16At(p + at)), static_cast<int32_t>(U32At(p + at + 2)));
          glyph->hints->program.Append(&step, 1);
        }
        break;
      default:
        break;  // other records (2003 to 2007, 1244, 1245, 1249, 2006) are passed over
    }
  }
}

}  // namespace fontlib
