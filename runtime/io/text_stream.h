// Text on byte streams: formatted writing with the process-wide line-end mode, single
// bytes, strings, PostScript string bodies, lines and copies between streams.
//
// Formats write their line ends as a carriage return; the line-end mode decides what a
// carriage return in a format becomes on output: mode 0 keeps CR, mode 1 writes CR LF,
// mode 2 (and any other non-zero mode) writes LF. The mode is process-wide, 0 at start-up,
// main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/io/stream.h"

// Failures of the checked transfers.
inline constexpr int16_t kErrShortWrite = -202;
inline constexpr int16_t kErrNothingToRead = -1;

// Line-end kind to mode: 0 (the platform's convention) -> 1, 1 -> 0, 2 -> 2, 3 -> 1,
// any other kind -> 0.
int LineEndModeForKind(int kind);
void SelectLineEndMode(int kind);
void SetLineEndMode(int mode);
int GetLineEndMode();
// The format with each CR turned into CR LF (mode 1) or LF (other non-zero modes).
std::string TranslateLineEnds(std::string_view format);

// printf to the stream; answers the number of bytes written (0 when the text could not be
// held). Arguments are never translated.
int32_t StreamPrintf(MStream& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StreamWriteNewline(MStream& s);

bool StreamPutByte(MStream& s, uint8_t byte);
void StreamPutByteChecked(MStream& s, uint8_t byte);  // kErrShortWrite
int32_t StreamGetByte(MStream& s);                    // -1 when none could be read
uint8_t StreamGetByteChecked(MStream& s);             // kErrNothingToRead

void StreamWriteCString(MStream& s, std::string_view text);   // kErrShortWrite
void StreamWriteCStringZ(MStream& s, std::string_view text);  // text and a zero byte
// The length as one byte, then the characters; at most 255 characters.
void StreamWritePString(MStream& s, std::string_view text);
// The text as a PostScript string body: bytes 0-31 and 129-255 as a backslash and three
// octal digits, "(", ")" and backslash escaped; inside parentheses when asked. The whole text
// is written, however long.
void StreamWritePSString(MStream& s, std::string_view text, bool parenthesised);

// Reads one line, up to CR or LF (not stored). Returns 0, or the non-zero result of the read
// that failed (the end of the data included); the bytes read before it stay in `line`.
// A CR LF pair ends the line at the CR; the LF then reads as an empty line.
int16_t StreamReadLine(MStream& s, std::string& line);

// Copies n bytes from s to t in pieces of at most 260 bytes; with t null the bytes are only
// read. False as soon as a piece moved fewer bytes than asked.
bool StreamCopyBytes(MStream& s, MStream* t, int32_t n);
bool StreamCopyRest(MStream& s, MStream* t);
