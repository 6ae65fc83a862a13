# Compressed bitmap rows and stored bitmaps read from documents.
quill_fuzz_target(bitmaps_rows_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/model/bitmaps/bitmap_rows_fuzz.cpp
  LIBS quill_model_bitmaps)
quill_fuzz_target(bitmaps_stored_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/model/bitmaps/stored_bitmap_fuzz.cpp
  LIBS quill_model_bitmaps)
# The autotrace contour tracer over arbitrary bitmaps.
quill_fuzz_target(bitmaps_contour_trace_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/model/bitmaps/contour_tracer_fuzz.cpp
  LIBS quill_model_bitmaps)
