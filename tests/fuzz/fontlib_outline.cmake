# Fuzz targets of the font library's outline model.
if(TARGET quill_fontlib_outline)
  quill_fuzz_target(fontlib_contour_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/outline/fuzz/contour_read_fuzz.cpp
    LIBS quill_fontlib_outline)
endif()
