# Whole fonts read by the OpenType table library, typed and raw, and written back.
if(TARGET quill_opentype)
  quill_fuzz_target(opentype_read_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/opentype/fuzz_read_font.cpp
    LIBS quill_opentype)
endif()

# The 'CFF ' table on its own, and Type 2 charstrings with subroutines and accents.
if(TARGET quill_opentype)
  quill_fuzz_target(opentype_cff_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/opentype/fuzz_cff_table.cpp
    LIBS quill_opentype)
  quill_fuzz_target(opentype_type2_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/opentype/fuzz_type2.cpp
            ${PROJECT_SOURCE_DIR}/tests/opentype/cff_test_font.cpp
    LIBS quill_opentype)
endif()

# The glyph-name feature generator: its mapping-file and script-range readers and the
# analysis of names taken from the input.
if(TARGET quill_opentype)
  quill_fuzz_target(opentype_glyph_name_features
    SOURCES ${PROJECT_SOURCE_DIR}/tests/opentype/fuzz_glyph_name_features.cpp
    LIBS quill_opentype)
endif()
