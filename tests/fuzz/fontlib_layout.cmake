# The font library's layout model: GSUB and GPOS tables read, named and applied.
if(TARGET quill_fontlib_layout)
  quill_fuzz_target(fontlib_layout_read
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/layout/fuzz/layout_read_fuzz.cpp
    LIBS quill_fontlib_layout)
endif()

# Feature text cut back into feature blocks, written and read again.
if(TARGET quill_fontlib_layout)
  quill_fuzz_target(fontlib_feature_text
    SOURCES ${PROJECT_SOURCE_DIR}/tests/fontlib/layout/fuzz/feature_text_fuzz.cpp
    LIBS quill_fontlib_layout)
endif()
