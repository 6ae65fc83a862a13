# Fuzz targets of the font library's sfnt readers: the container with the OpenType reader,
# the CFF reader alone and the TrueType reader alone.
if(TARGET quill_fontlib_formats)
  quill_fuzz_target(fontlib_otf_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/otf_read_fuzz.cpp
    LIBS quill_fontlib_formats)
  quill_fuzz_target(fontlib_cff_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/cff_read_fuzz.cpp
    LIBS quill_fontlib_formats)
  quill_fuzz_target(fontlib_ttf_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/ttf_read_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
