# The vendor registry's text file.
if(TARGET quill_app_fontwindow)
  quill_fuzz_target(app_fontwindow_vendor_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/fuzz/vendor_read_fuzz.cpp
    LIBS quill_app_fontwindow)
endif()

# The stored text of a font's licence metadata (the recommendations of the font information
# dialog).
if(TARGET quill_app_fontwindow)
  quill_fuzz_target(app_fontwindow_licence_text_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/fuzz/licence_text_fuzz.cpp
    LIBS quill_app_fontwindow)
endif()
