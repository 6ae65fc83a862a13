# The vendor registry's text file.
if(TARGET quill_app_fontwindow)
  quill_fuzz_target(app_fontwindow_vendor_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/fontwindow/fuzz/vendor_read_fuzz.cpp
    LIBS quill_app_fontwindow)
endif()
