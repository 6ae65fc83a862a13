quill_fuzz_target(runtime_io_stream_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/runtime/io/stream_fuzz.cpp
  LIBS quill_runtime_io)
