quill_fuzz_target(postscript_interpreter_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/postscript/interpreter_fuzz.cpp
  LIBS quill_postscript)
