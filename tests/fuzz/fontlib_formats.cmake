# Fuzz targets of the font library's file formats.
if(TARGET quill_fontlib_formats)
  quill_fuzz_target(fontlib_type1_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/type1_read_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
if(TARGET quill_fontlib_formats)
  quill_fuzz_target(fontlib_kit_input
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/kit_input_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
