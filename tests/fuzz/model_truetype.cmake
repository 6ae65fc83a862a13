# Glyph records of the document's TrueType glyphs ('glyf' simple and composite glyphs).
quill_fuzz_target(model_truetype_glyf_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/model/truetype/glyf_fuzz.cpp
  LIBS quill_model_truetype)
