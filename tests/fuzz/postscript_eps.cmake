# EPS text read into outlines by the EPS reader, with the program's built-in prolog.
if(TARGET quill_app_shell)
  quill_fuzz_target(postscript_eps_read_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/postscript/eps/eps_read_fuzz.cpp
    LIBS quill_postscript_eps quill_app_shell)
  quill_add_resources(postscript_eps_read_fuzz SCRIPTS ${PROJECT_SOURCE_DIR}/resources/postscript.qres)
endif()
