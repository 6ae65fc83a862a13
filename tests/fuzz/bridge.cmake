# OpenType fonts read into document fonts by the program's own reader.
if(TARGET quill_bridge)
  quill_fuzz_target(bridge_opentype_read_fuzz
    SOURCES ${PROJECT_SOURCE_DIR}/tests/bridge/fuzz_read_opentype_font.cpp
    LIBS quill_bridge)
endif()
