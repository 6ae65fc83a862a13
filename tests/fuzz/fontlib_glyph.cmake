# Fuzz targets of the font library's glyph model: the byte forms a glyph record keeps.
if(TARGET quill_fontlib_glyph)
  quill_fuzz_target(fontlib_glyph_records
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/glyph/fuzz/glyph_records_fuzz.cpp
    LIBS quill_fontlib_glyph)
  # The kit autohinter's hinted glyph text.
  quill_fuzz_target(fontlib_kit_answer
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/glyph/fuzz/kit_answer_fuzz.cpp
    LIBS quill_fontlib_glyph)
endif()
