quill_fuzz_target(model_document_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/model/document/document_fuzz.cpp
  LIBS quill_model_hints quill_model_document)
