# The sfnt table directory and the character map read by the OpenType and TrueType libraries.
if(TARGET quill_sfnt AND TARGET quill_opentype AND TARGET quill_truetype)
  quill_fuzz_target(sfnt_directory_cmap_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/sfnt/fuzz_directory_cmap.cpp
    LIBS quill_sfnt quill_opentype quill_truetype)
endif()
