# Fuzz target of the font library's read entry point: collection headers and sfnt full names.
if(TARGET quill_fontlib_formats)
  quill_fuzz_target(fontlib_collection_names
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/formats/fuzz/collection_names_fuzz.cpp
    LIBS quill_fontlib_formats)
endif()
