# The metrics window's text files and its text line's parser and respelling.
if(TARGET quill_app_metrics)
  quill_fuzz_target(app_metrics_text_file_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/metrics/fuzz/text_file_fuzz.cpp
    LIBS quill_app_metrics)
  quill_fuzz_target(app_metrics_text_line_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/metrics/fuzz/text_line_fuzz.cpp
    LIBS quill_app_metrics)
  target_include_directories(app_metrics_text_line_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests/app/metrics)
endif()
# The metric and kerning equivalence files' readers.
if(TARGET quill_app_metrics)
  quill_fuzz_target(app_metrics_meq_file_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/metrics/fuzz/meq_file_fuzz.cpp
    LIBS quill_app_metrics)
  quill_fuzz_target(app_metrics_keq_file_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/metrics/fuzz/keq_file_fuzz.cpp
    LIBS quill_app_metrics)
endif()
# Auto kern's pairs file, read through the metrics readers.
if(TARGET quill_app_metrics)
  quill_fuzz_target(app_metrics_pairs_file_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/app/metrics/fuzz/pairs_file_fuzz.cpp
    LIBS quill_app_metrics)
endif()
