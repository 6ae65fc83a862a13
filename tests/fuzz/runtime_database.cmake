quill_fuzz_target(runtime_database_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/runtime/io/database_fuzz.cpp
  LIBS quill_runtime_io)
quill_fuzz_target(runtime_database_reader_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/runtime/collections/database_reader_fuzz.cpp
  LIBS quill_runtime_collections)
