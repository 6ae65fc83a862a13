// The walk of the equivalence tables that turns rows of glyph text into classes of glyph
// codes: the common step of writing the tables to files and of making the document's classes
// from them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/metrics/equivalence_files.h"
#include "runtime/core/object.h"

namespace app::metrics {

// One usable metric row: its number among the usable rows, the class made (none unless asked
// for; the procedure owns it), the base glyph's source text and code, the offset in the units
// shown, the flags and the members' source texts one after another. False stops the walk.
using MetricEquRowProc = std::function<bool(int32_t index, ObjRef item, const std::string& base_text, int32_t base_code,
                                            double offset, int32_t flags, const std::string& member_text)>;
// Walks the rows in order and answers how many were usable: a row is usable when both texts
// name at least one glyph of the font (code above 0, not the space). The base is the first
// such glyph of the base text. Classes hold the offset in stored units (unit offsets
// converted with the current em scales).
int32_t MetricEquTableForEach(ObjRef font, std::span<const MetricEquRow> rows, const MetricEquRowProc& procedure,
                              bool make_classes);

// One usable kerning row: its number among the usable rows, the classes made for both sides
// (none unless asked for; the procedure owns them) and both sides' source texts.
using KernEquRowProc = std::function<bool(int32_t index, ObjRef first, ObjRef second, const std::string& first_text,
                                          const std::string& second_text)>;
// Walks the rows in order and answers how many were usable: both texts non-empty and each
// naming at least one glyph. Classes have base 0, offset 0 and the side's flags.
int32_t KernEquTableForEach(ObjRef font, std::span<const KernEquRow> rows, const KernEquRowProc& procedure,
                            bool make_classes);

// The source texts, spaces dropped, of the glyphs of `text` that can be in a class (a glyph
// of the font other than the space), one after another.
std::string ClassGlyphText(ObjRef font, const std::string& text);

// The text a metric file's glyph-code base stands for in `font`: the glyph's Unicode
// character as UTF-8; empty (the item is dropped) when the font has no such glyph or the
// glyph no Unicode value.
GlyphCodeText FontGlyphCodeText(ObjRef font);

// The text of a class spelled from its members' characters (ranges expanded, in entry order).
std::string ClassMembersText(ObjRef item, const GlyphCodeText& code_text);

// The document's lists beside each other: entry `index` of a list put in place (replacing the
// entry there, else appended), a text entry set in place or added, and a list of that tag
// when the document holds one.
void PutListEntry(ObjRef list, int32_t index, ObjRef value);
void PutListText(ObjRef list, int32_t index, const std::string& text);
ObjRef DocumentList(ObjRef document, uint16_t tag);
// The document's list of that tag, made empty (of `element` objects) when it has none.
ObjRef MadeDocumentList(ObjRef document, uint16_t tag, ClassId element);

// Raises the failure of a file the tables could not be written to (errno-style `error`).
void RaiseEquFileWriteFailure(int error);

// The usable rows of the tables written as files; false with errno-style `*error` when the
// file cannot be written (the old file stays as it was).
bool WriteMetricEquFile(const std::string& path, std::span<const MetricEquRow> rows, ObjRef font,
                        int* error = nullptr);
bool WriteKernEquFile(const std::string& path, std::span<const KernEquRow> rows, ObjRef font, int* error = nullptr);

}  // namespace app::metrics
