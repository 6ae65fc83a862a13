// The library's small look-ups for the program: whether a PostScript font file holds a Type 3
// font, the full name and copyright notice of a TrueType or OpenType font file, the
// glyph-name table's names and Unicode values, and whether the library is present.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fontlib {

// True when the file's first line begins "%!PS-Adobe" and a line containing "/FontType" whose
// number reads 3 comes before any line containing "/Encoding". Only the file's first 64 KiB
// are looked at: a font's header stands near its start.
bool IsType3PostScriptFile(const char* path);

// The font file's full name (name ID 4) or copyright notice (name ID 0) in UTF-8, cut to fit
// `size` bytes with the terminating zero; false (the buffer untouched) when the file cannot be
// read as a TrueType or OpenType font or holds no such name.
bool ReadFontFileFullName(const char* path, char* buffer, size_t size);
bool ReadFontFileCopyright(const char* path, char* buffer, size_t size);

// The glyph-name table's name of the value, in at most `size` bytes with the terminating zero;
// false without a table or a name, or when the name does not fit.
bool GlyphNameOfUnicode(char* buffer, size_t size, int32_t unicode);
// The table's Unicode value of the name, or -1 (also without a table).
int32_t UnicodeOfGlyphName(const char* name);
// Every value the table gives the name, at most `capacity` of them copied; answers how many
// were copied (0 without a table).
int32_t UnicodesOfGlyphName(const char* name, int32_t* values, int32_t capacity);

// The library answers that it is linked in: 1 from both entries; the start-up entry, called
// once by the program's start, has nothing to do.
int32_t ZTLibraryPresent();
int32_t ZTLibraryLinked();
void ZTLibraryStartUp();

}  // namespace fontlib
