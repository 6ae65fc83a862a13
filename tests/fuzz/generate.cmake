# Bitmap strikes imported from Windows raster font files.
quill_fuzz_target(generate_fon_import_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/generate/fon_import_fuzz.cpp
  LIBS quill_generate)
# The 'sfnt' resources of Mac font files listed and their data read.
quill_fuzz_target(generate_mac_sfnt_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/generate/mac_font_file_fuzz.cpp
  LIBS quill_generate)
# The Multiple Master setup file reader.
quill_fuzz_target(generate_mm_setup_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/generate/mm_setup_fuzz.cpp
  LIBS quill_generate)
# The Print Sample and Multigon preference records read back.
quill_fuzz_target(generate_print_records_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/generate/print_records_fuzz.cpp
  LIBS quill_generate)
# The text file of a printed sample read as the sheet reads it.
quill_fuzz_target(generate_print_text_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/generate/print_text_fuzz.cpp
  LIBS quill_generate)
