#include "fontlib/formats/dkf_font_fields.h"

#include <cstring>
#include <iterator>

namespace fontlib {

#define DKF_TEXT(tag, member) {tag, &FONT_INFO::member}
const DkfTextField kDkfInfoTexts[] = {
    DKF_TEXT(1046, version),          DKF_TEXT(1038, description),      DKF_TEXT(1025, fullName),
    DKF_TEXT(1027, familyName),       DKF_TEXT(1024, typographicFamily), DKF_TEXT(1056, msMenuName),
    DKF_TEXT(1092, appleName),        DKF_TEXT(1028, weightWord),       DKF_TEXT(1065, widthWord),
    DKF_TEXT(1069, licence),          DKF_TEXT(1070, licenceURL),       DKF_TEXT(1037, copyright),
    DKF_TEXT(1061, trademark),        DKF_TEXT(1062, designer),         DKF_TEXT(1063, designerURL),
    DKF_TEXT(1064, vendorURL),        DKF_TEXT(1039, manufacturer),
};
const int32_t kDkfInfoTextCount = static_cast<int32_t>(std::size(kDkfInfoTexts));

const DkfTextField kDkfNameTexts[] = {
    DKF_TEXT(1128, versionRecord),     DKF_TEXT(1129, uniqueIdentifier),
    DKF_TEXT(1127, styleName),         DKF_TEXT(1137, typographicStyle),
    DKF_TEXT(1139, compatibleFullName), DKF_TEXT(1140, sampleText),
};
const int32_t kDkfNameTextCount = static_cast<int32_t>(std::size(kDkfNameTexts));
#undef DKF_TEXT

#define DKF_INT(tag, size, isSigned, exact, field)                                          \
  {tag, size, isSigned, exact, [](const FONT& f) -> int64_t { return f.field; },             \
   [](FONT& f, int64_t v) { f.field = static_cast<std::remove_reference_t<decltype(f.field)>>(v); }}

const DkfIntField kDkfInfoInts[] = {
    DKF_INT(1044, 4, true, false, info.uniqueID),
    DKF_INT(1034, 2, false, false, info.isFixedPitch),
    DKF_INT(1048, 2, false, true, info.weightClass),
    DKF_INT(1030, 2, true, false, info.underlinePosition),
    DKF_INT(1031, 2, true, false, info.underlineThickness),
    DKF_INT(1054, 2, false, false, info.windowsCharSet),
};
const int32_t kDkfInfoIntCount = static_cast<int32_t>(std::size(kDkfInfoInts));

const DkfIntField kDkfCountInts[] = {
    DKF_INT(1134, 2, false, false, info.xuidCount),
    DKF_INT(1132, 2, false, false, info.year),
    DKF_INT(1130, 2, false, false, info.versionMajor),
    DKF_INT(1131, 2, false, false, info.versionMinor),
    DKF_INT(1135, 2, false, false, info.unitsPerEm),
    DKF_INT(1090, 2, false, true, info.appleFONDID),
    DKF_INT(1093, 2, false, true, info.flex),
    DKF_INT(1530, 2, false, false, info.blueValuesCount),
    DKF_INT(1531, 2, false, false, info.otherBluesCount),
    DKF_INT(1532, 2, false, false, info.familyBluesCount),
    DKF_INT(1533, 2, false, false, info.familyOtherBluesCount),
    DKF_INT(1534, 2, false, false, info.stemSnapHCount),
    DKF_INT(1535, 2, false, false, info.stemSnapVCount),
    DKF_INT(1267, 2, false, false, info.styleFlags),
    DKF_INT(1060, 2, false, false, info.windowsFamily),
};
const int32_t kDkfCountIntCount = static_cast<int32_t>(std::size(kDkfCountInts));

const DkfIntField kDkfTrueTypeInts[] = {
    DKF_INT(1270, 2, true, false, ttInfo.lineGap),
    DKF_INT(1278, 2, true, false, ttInfo.ascender),
    DKF_INT(1279, 2, true, false, ttInfo.descender),
    DKF_INT(1272, 2, true, true, ttInfo.builderSetting1),
    DKF_INT(1274, 2, true, true, ttInfo.builderSetting2),
    DKF_INT(1275, 2, true, true, ttInfo.builderSetting3),
    DKF_INT(1604, 2, false, true, ttInfo.builderSetting4),
    DKF_INT(2032, 2, true, true, distanceValue),
};
const int32_t kDkfTrueTypeIntCount = static_cast<int32_t>(std::size(kDkfTrueTypeInts));

const DkfIntField kDkfOlderInts[] = {
    DKF_INT(1040, 2, true, true, masters.records[0].ascender),
    DKF_INT(1041, 2, true, true, masters.records[0].descender),
    DKF_INT(1042, 2, true, true, masters.records[0].capHeight),
    DKF_INT(1043, 2, true, true, masters.records[0].xHeight),
    DKF_INT(1055, 2, false, false, info.windowsFamily),
};
const int32_t kDkfOlderIntCount = static_cast<int32_t>(std::size(kDkfOlderInts));
#undef DKF_INT

const DkfDoubleField kDkfInfoDoubles[] = {
    {1029, &FONT_INFO::italicAngle},
    {1047, &FONT_INFO::slantAngle},
};
const int32_t kDkfInfoDoubleCount = static_cast<int32_t>(std::size(kDkfInfoDoubles));

#define DKF_KEY(key, field)                                                               \
  {key, [](const TT_INFO& t) -> int64_t { return t.field; },                              \
   [](TT_INFO& t, int64_t v) { t.field = static_cast<std::remove_reference_t<decltype(t.field)>>(v); }}

const DkfKeyedValue kDkfTrueTypeKeys[] = {
    DKF_KEY(51, maxpLimits[0]),      DKF_KEY(52, maxpLimits[1]),      DKF_KEY(53, maxpLimits[2]),
    DKF_KEY(54, maxpLimits[3]),      DKF_KEY(55, maxpLimits[4]),      DKF_KEY(56, maxpLimits[5]),      DKF_KEY(57, programLimit7),
    DKF_KEY(58, unitsPerEm),         DKF_KEY(59, macStyle),           DKF_KEY(60, headFlags),
    DKF_KEY(86, created),            DKF_KEY(87, createdHigh),        DKF_KEY(61, modified),
    DKF_KEY(62, weightClass),        DKF_KEY(63, widthClass),         DKF_KEY(64, fsType),
    DKF_KEY(65, subscriptXSize),     DKF_KEY(66, subscriptYSize),     DKF_KEY(67, subscriptXOffset),
    DKF_KEY(68, subscriptYOffset),   DKF_KEY(69, superscriptXSize),   DKF_KEY(70, superscriptYSize),
    DKF_KEY(71, superscriptXOffset), DKF_KEY(72, superscriptYOffset), DKF_KEY(73, strikeoutSize),
    DKF_KEY(74, strikeoutPosition),  DKF_KEY(75, familyClass),        DKF_KEY(77, unicodeRange[0]),
    DKF_KEY(78, unicodeRange[1]),    DKF_KEY(79, unicodeRange[2]),    DKF_KEY(80, fsSelection),
    DKF_KEY(81, winAscent),          DKF_KEY(82, winDescent),         DKF_KEY(92, unicodeRange[3]),
};
const int32_t kDkfTrueTypeKeyCount = static_cast<int32_t>(std::size(kDkfTrueTypeKeys));
#undef DKF_KEY

namespace {

template <size_t N>
void CopyOut(int32_t* values, int32_t first, const int32_t (&source)[N]) {
  std::memcpy(values + first, source, sizeof source);
}
template <size_t N>
void CopyIn(const int32_t* values, int32_t first, int32_t (&target)[N]) {
  std::memcpy(target, values + first, sizeof target);
}

}  // namespace

void MasterToDkfValues(const MASTER_INFO& m, int32_t values[100]) {
  std::memset(values, 0, sizeof(int32_t) * 100);
  std::memcpy(values, m.fontMatrix, sizeof m.fontMatrix);  // entries 0 to 11
  values[12] = m.forceBold;
  CopyOut(values, 13, m.blueValues);
  CopyOut(values, 27, m.otherBlues);
  CopyOut(values, 37, m.familyBlues);
  CopyOut(values, 51, m.familyOtherBlues);
  std::memcpy(values + 61, &m.blueScale, sizeof m.blueScale);
  values[63] = m.blueShift;
  values[64] = m.blueFuzz;
  values[65] = m.stdHW;
  values[66] = m.stdVW;
  CopyOut(values, 67, m.stemSnapH);
  CopyOut(values, 79, m.stemSnapV);
  values[91] = m.fontBBox.min.x;
  values[92] = m.fontBBox.min.y;
  values[93] = m.fontBBox.max.x;
  values[94] = m.fontBBox.max.y;
  values[95] = m.avgWidth;
  values[96] = m.ascender;
  values[97] = m.descender;
  values[98] = m.xHeight;
  values[99] = m.capHeight;
}

void DkfValuesToMaster(const int32_t values[100], MASTER_INFO* m) {
  std::memcpy(m->fontMatrix, values, sizeof m->fontMatrix);
  m->forceBold = values[12];
  CopyIn(values, 13, m->blueValues);
  CopyIn(values, 27, m->otherBlues);
  CopyIn(values, 37, m->familyBlues);
  CopyIn(values, 51, m->familyOtherBlues);
  std::memcpy(&m->blueScale, values + 61, sizeof m->blueScale);
  m->blueShift = values[63];
  m->blueFuzz = values[64];
  m->stdHW = values[65];
  m->stdVW = values[66];
  CopyIn(values, 67, m->stemSnapH);
  CopyIn(values, 79, m->stemSnapV);
  m->fontBBox.min = SHORTPOINT(static_cast<int16_t>(values[91]), static_cast<int16_t>(values[92]));
  m->fontBBox.max = SHORTPOINT(static_cast<int16_t>(values[93]), static_cast<int16_t>(values[94]));
  m->avgWidth = values[95];
  m->ascender = values[96];
  m->descender = values[97];
  m->xHeight = values[98];
  m->capHeight = values[99];
}

}  // namespace fontlib
