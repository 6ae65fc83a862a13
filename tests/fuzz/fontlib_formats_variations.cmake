# 'fvar' and 'gvar' read into a library font.
if(TARGET quill_fontlib_formats)
  quill_fuzz_target(fontlib_variation_tables
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/variation_tables_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
