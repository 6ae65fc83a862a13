// The glyph objects of the TrueType writer and reader: `GenGlyph` (the glyph header and the
// dispatch between simple and composite glyphs on reading), `BasicGlyph` (end points,
// program, points), `CompGlyph` (component elements), `GlyphPoints` (the point array) and
// `GlyphInstructions` (a glyph program). Their file forms go through the 'glyf' codec; the
// stream messages read the bytes left in the stream, decode them, and leave the stream just
// after the glyph. Bytes the codec refuses fail with -1, as a read past the end does.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bytes/reader.h"
#include "bytes/writer.h"
#include "model/truetype/glyf_encoding.h"
#include "runtime/core/object.h"

inline constexpr int16_t kErrGlyphBytes = -1;

// Instance fields.
inline constexpr int32_t kGlyphInfoOffset = 12;          // GenGlyph: five 16-bit values
inline constexpr int32_t kGlyphInstructionsOffset = 22;  // BasicGlyph: GlyphInstructions or none
inline constexpr int32_t kGlyphPointsOffset = 26;        // BasicGlyph: GlyphPoints or none
inline constexpr int32_t kPointCountFieldOffset = 12;    // GlyphPoints: number of points
inline constexpr int32_t kProgramLengthOffset = 12;      // GlyphInstructions: bytes

// Attaches the methods of classes 98 to 102 (and of the classes they stand on).
void RegisterGlyphClasses();

ObjRef NewBasicGlyph();
ObjRef NewCompGlyph();
ObjRef NewGlyphPoints(int32_t n);

// The messages of the glyph classes as plain calls.
GlyphInfo GetGlyphInfo(ObjRef glyph);
void SetGlyphInfo(ObjRef glyph, const GlyphInfo& info);
bool GetNdxEndPt(ObjRef glyph, int32_t contour, int16_t& out);
void SetNdxEndPt(ObjRef glyph, int32_t contour, int16_t index);
// On a BasicGlyph or a GlyphPoints; false (out unchanged) past the last point.
bool GetGlyphPoint(ObjRef obj, int32_t index, GlyphPointRecord& out);
// Stores the fields given (null: unchanged); grows the array when needed. A glyph without
// points first gets an empty GlyphPoints.
void PutGlyphPoint(ObjRef obj, int32_t index, const uint16_t* flags, const int16_t* x,
                   const int16_t* y);

// Number of points (a GlyphPoints, or the points of a BasicGlyph).
int32_t GlyphPointCount(ObjRef obj);
ObjRef GlyphPointsOf(ObjRef glyph);
ObjRef GlyphInstructionsOf(ObjRef glyph);
// Replaces the program (retained), releasing the old one.
void SetGlyphInstructions(ObjRef glyph, ObjRef program);
// Removes `n` points from `index`.
void RemoveGlyphPoints(ObjRef points, int32_t index, int32_t n);

// A simple glyph object and its codec record.
SimpleGlyphRecord BasicGlyphRecord(ObjRef glyph);
ObjRef BasicGlyphFromRecord(const SimpleGlyphRecord& record);
std::vector<ComponentRecord> CompGlyphElements(ObjRef glyph);
void SetCompGlyphElement(ObjRef glyph, int32_t index, const ComponentRecord& element);
void AppendCompGlyphElement(ObjRef glyph, const ComponentRecord& element);

// Glyph programs.
ObjRef NewGlyphProgram(std::span<const uint8_t> code);
std::vector<uint8_t> GlyphProgramBytes(ObjRef program);

// The byte forms of the objects. Reading dispatches on the contour count: -1 is a
// CompGlyph, anything else a BasicGlyph (whose program is not kept). Null when the codec
// refuses the bytes (the reader is failed).
ObjRef ReadGlyphObject(bytes::Reader& in);
// A BasicGlyph with no contours writes nothing.
void WriteGlyphObject(ObjRef glyph, bytes::Writer& out);

// The same on a stream: reading leaves the stream just after the glyph and fails with
// kErrGlyphBytes on bytes the codec refuses.
class Filter;
ObjRef ReadGlyphFromStream(Filter& stream);
void WriteGlyphToStream(ObjRef glyph, Filter& stream);
