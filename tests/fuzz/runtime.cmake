quill_fuzz_target(runtime_document_entry_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/runtime/collections/document_entry_fuzz.cpp
  LIBS quill_runtime_collections)
