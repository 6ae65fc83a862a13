# Readers of licence-metadata tables and of fonts that carry them.
if(TARGET quill_epar)
  quill_fuzz_target(epar_table_reader
    SOURCES ${PROJECT_SOURCE_DIR}/tests/epar/fuzz/epar_table_fuzz.cpp
    LIBS quill_epar)
  quill_fuzz_target(epar_font_reader
    SOURCES ${PROJECT_SOURCE_DIR}/tests/epar/fuzz/epar_font_fuzz.cpp
    LIBS quill_epar)
  quill_fuzz_target(epar_import_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/epar/fuzz/epar_import_fuzz.cpp
    LIBS quill_epar)
endif()
