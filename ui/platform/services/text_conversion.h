// The platform layer's names for the byte layer's text conversions (bytes/text_conversion.h).
#pragma once

#include "bytes/text_conversion.h"

namespace ui::platform {

using bytes::Encoding;
using bytes::kEncodingCount;
using bytes::kEncodingMacRoman;
using bytes::kEncodingUtf8;
using bytes::kEncodingWindowsLatin1;

using bytes::CodePageOfEncoding;
using bytes::ConvertCodePage;
using bytes::ConvertEncoding;
using bytes::IsValidUtf8;
using bytes::MacRomanToUtf8;
using bytes::StringPointersEqual;
using bytes::TextToUtf8;
using bytes::Utf8ToWide;
using bytes::Utf8ToWindowsLatin1;
using bytes::Utf8WideLength;
using bytes::WideToUtf8;
using bytes::WindowsLatin1ToUtf8;

}  // namespace ui::platform
