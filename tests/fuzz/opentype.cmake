# Whole fonts read by the OpenType table library, typed and raw, and written back.
if(TARGET quill_opentype)
  quill_fuzz_target(opentype_read_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/opentype/fuzz_read_font.cpp
    LIBS quill_opentype)
endif()
