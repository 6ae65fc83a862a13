// Enumerating the installed font families and their faces (EnumFontFamiliesEx), over the
// fonts fontconfig knows.
#pragma once

#include "winapi/gdi_types.h"

constexpr int LF_FULLFACESIZE = 64;
constexpr DWORD RASTER_FONTTYPE = 0x1, DEVICE_FONTTYPE = 0x2, TRUETYPE_FONTTYPE = 0x4;
constexpr DWORD NTM_REGULAR = 0x40, NTM_BOLD = 0x20, NTM_ITALIC = 0x1, NTM_PS_OPENTYPE = 0x20000,
                NTM_TT_OPENTYPE = 0x40000;

struct ENUMLOGFONTEXA {
  LOGFONTA elfLogFont;
  CHAR elfFullName[LF_FULLFACESIZE];
  CHAR elfStyle[LF_FACESIZE];
  CHAR elfScript[LF_FACESIZE];
};
struct TEXTMETRICA {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth,
      tmWeight, tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
  BYTE tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};
struct NEWTEXTMETRICA {
  TEXTMETRICA tm;  // the TEXTMETRICA members, in their order
  DWORD ntmFlags;
  UINT ntmSizeEM, ntmCellHeight, ntmAvgWidth;
};
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};

// Called once per family (an empty face name) or once per face of the named family. The
// pointers are an ENUMLOGFONTEXA and a NEWTEXTMETRICEXA, as on Windows; 0 stops the walk.
using FONTENUMPROCA = int (*)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM lParam);

// Walks the installed fonts of lfCharSet (ANSI_CHARSET: the fonts with the ANSI letters;
// DEFAULT_CHARSET: every font). Returns the callback's last answer (1 when it was never called).
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* font, FONTENUMPROCA proc, LPARAM lParam, DWORD flags);

