# Fuzz targets of the font library's font model: its text-file readers and side-file readers.
if(TARGET quill_fontlib_font)
  quill_fuzz_target(fontlib_encoding_readers
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/font/fuzz/encoding_readers_fuzz.cpp
    LIBS quill_fontlib_font)
endif()
if(TARGET quill_fontlib_font)
  quill_fuzz_target(fontlib_font_operations
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/font/fuzz/font_operations_fuzz.cpp
    LIBS quill_fontlib_font)
endif()
if(TARGET quill_fontlib_font)
  quill_fuzz_target(fontlib_side_text
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/font/fuzz/side_text_fuzz.cpp
    LIBS quill_fontlib_font)
endif()
if(TARGET quill_fontlib_font)
  quill_fuzz_target(fontlib_pfm_metrics
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/font/fuzz/pfm_metrics_fuzz.cpp
    LIBS quill_fontlib_font)
endif()
if(TARGET quill_fontlib_font)
  quill_fuzz_target(fontlib_mm_metrics
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/font/fuzz/mm_metrics_fuzz.cpp
    LIBS quill_fontlib_font)
endif()
