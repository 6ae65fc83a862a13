// Numbers of the tags the document model reads and writes by name in its code (the full
// table of names is runtime/collections/tag_names.inc).
#pragma once

#include <cstdint>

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
