# OpenType table library: the Type 2 interpreter over every charstring of a large CFF font.
quill_benchmark(opentype_type2_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/opentype_type2_bench.cpp
  LIBS quill_opentype)
