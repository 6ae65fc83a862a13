# Compressed bitmap rows read from documents.
quill_fuzz_target(ui_bitmap_rows_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/ui/platform/bitmap_rows_fuzz.cpp
  LIBS quill_ui_platform)
