// Numbers of the tags the document model reads and writes by name in its code (the full
// table of names is runtime/collections/tag_names.inc).
#pragma once

#include <cstdint>

// The values up to kTagUnicodeToCharNumDict rise in order, then a second run starts again at 0.
// Look through both before adding a constant, since nothing here stops two names from sharing a
// number.
inline constexpr uint16_t kTagBbox = 3;
inline constexpr uint16_t kTagCharNum = 10;
inline constexpr uint16_t kTagChanged = 11;
inline constexpr uint16_t kTagChars = 12;
inline constexpr uint16_t kTagDocument = 17;
inline constexpr uint16_t kTagEm = 18;
inline constexpr uint16_t kTagEncoding = 19;
inline constexpr uint16_t kTagFillGray = 22;
inline constexpr uint16_t kTagFlags = 23;
inline constexpr uint16_t kTagFont = 24;
inline constexpr uint16_t kTagHints = 27;
inline constexpr uint16_t kTagLineGray = 38;
inline constexpr uint16_t kTagMaxChars = 40;
inline constexpr uint16_t kTagName = 46;
inline constexpr uint16_t kTagNotdef = 47;
inline constexpr uint16_t kTagNotice = 48;
inline constexpr uint16_t kTagNoticeTrail = 49;
inline constexpr uint16_t kTagPath = 52;
inline constexpr uint16_t kTagStrokeWidth = 60;
inline constexpr uint16_t kTagStyle = 61;
inline constexpr uint16_t kTagUnicode = 69;
inline constexpr uint16_t kTagUserEm = 72;
inline constexpr uint16_t kTagWidth = 80;
inline constexpr uint16_t kTagUnicodeToCharNumDict = 87;
// Zero is a real tag number, so it cannot double as a mark for no tag.
inline constexpr uint16_t kTagAscent = 0;
inline constexpr uint16_t kTagBasePoint = 2;
inline constexpr uint16_t kTagBboxFlags = 4;
inline constexpr uint16_t kTagBits = 7;
inline constexpr uint16_t kTagBlueScale = 8;
inline constexpr uint16_t kTagCharacterClass = 13;  // the tag "class"
inline constexpr uint16_t kTagClusters = 14;
inline constexpr uint16_t kTagDescent = 15;
inline constexpr uint16_t kTagFamilyName = 20;
inline constexpr uint16_t kTagItalicAngle = 30;
inline constexpr uint16_t kTagGuidelines = 31;
// Stands out of numeric order, between 31 and 35. That has no effect, as each constant states its
// own value.
inline constexpr uint16_t kTagHintDefaults = 26;
inline constexpr uint16_t kTagKernPairs = 35;
inline constexpr uint16_t kTagLeading = 36;
inline constexpr uint16_t kTagOriginalEncoding = 50;
// Bottom comes before top here, while the save zones below put top (89) before bottom (90).
// Swapping either pair would still compile.
inline constexpr uint16_t kTagPreviousBottom = 55;
inline constexpr uint16_t kTagPreviousTop = 56;
inline constexpr uint16_t kTagStyleName = 62;
inline constexpr uint16_t kTagUnderlinePosition = 67;
inline constexpr uint16_t kTagUnderlineThickness = 68;
inline constexpr uint16_t kTagUniqueID = 70;
inline constexpr uint16_t kTagUniqueTTID = 71;
inline constexpr uint16_t kTagUserStemSnapH = 73;
inline constexpr uint16_t kTagUserStemSnapV = 74;
inline constexpr uint16_t kTagVersion = 75;
inline constexpr uint16_t kTagVertOrigin = 76;
// The vertical tags sit at no fixed offset from their horizontal counterparts: width is 80 and
// this is 77, whereas kern pairs are 35 and 125. One cannot be computed from the other.
inline constexpr uint16_t kTagVertWidth = 77;
inline constexpr uint16_t kTagWeight = 78;
inline constexpr uint16_t kTagYZones = 82;
inline constexpr uint16_t kTagEmbedding = 85;
inline constexpr uint16_t kTagCopyright = 86;
inline constexpr uint16_t kTagSaveZoneTop = 89;
inline constexpr uint16_t kTagSaveZoneBottom = 90;
inline constexpr uint16_t kTagCapsHeight = 91;
inline constexpr uint16_t kTagXHeight = 92;
inline constexpr uint16_t kTagBitsMatrix3D = 117;
inline constexpr uint16_t kTagVertKernPairs = 125;
// The highest number in this list. Gaps such as 93 to 116 only mean that no constant is defined
// here, so check the full name table before taking one.
inline constexpr uint16_t kTagHintingOptions = 126;
