# Fuzz target of the curve engine: overlap removal on outlines made from arbitrary bytes.
quill_fuzz_target(geometry_overlap_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/geometry/overlap_fuzz.cpp
  LIBS quill_geometry)
